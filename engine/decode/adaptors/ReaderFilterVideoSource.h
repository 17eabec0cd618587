// The source link of a video chain: sits on one stream reader and turns its failures into
// well-formed frames (a black default frame with plausible times, or the last good picture again
// at the end of the stream), rebuilds the decoder when the reader asks for it, clamps seek times
// into the stream and keeps the last converted picture, so that a request for the same time is
// answered without decoding.
#ifndef ENGINE_DECODE_ADAPTORS_READER_FILTER_VIDEO_SOURCE_H
#define ENGINE_DECODE_ADAPTORS_READER_FILTER_VIDEO_SOURCE_H

#include "ReaderFilterBase.h"

#include "demux/OrderedLRUCache.h"

#include <functional>

class DefaultFrameUtil;
class ITarvoReader;
struct MltStreamFormat;

class ReaderFilterVideoSource : public ReaderFilterBase
{
public:
    // The reader must have its demuxer open, its track selected and its decoder started.
    ReaderFilterVideoSource(tarvo::Bundle* config, const std::shared_ptr<ITarvoReader>& reader,
                            const std::shared_ptr<DefaultFrameUtil>& util);

    // Always 0: a failed reader seek is only logged.
    int32_t seek(TarvoRational target, TarvoRational tolerance, int64_t flags) override;
    std::shared_ptr<TarvoFrameBase> getSeekFrame(TarvoRational target, TarvoRational tolerance,
                                                 int64_t flags) override;
    std::shared_ptr<TarvoFrameBase> getNextFrame(int64_t flags) override;
    std::shared_ptr<TarvoFrameBase> getNextFrame(TarvoRational target, TarvoRational tolerance,
                                                 int64_t flags) override;
    // 0, or the reader's code when the picture cannot be converted: target then holds no
    // picture and carries that code as its error code.
    int32_t finalizeFrame(const std::shared_ptr<TarvoFrameBase>& decoded,
                          const std::shared_ptr<TarvoFrameBase>& target, int32_t render) override;
    // Whether the last read met the end of the stream.
    bool isEOF() override { return endOfStream_; }

private:
    using FramePtr = std::shared_ptr<TarvoFrameBase>;

    void refreshStreamFormat();
    TarvoRational clampIntoStream(TarvoRational target);
    int64_t ptsOfTarget(TarvoRational target) const;
    // The last finalised picture, or null.
    FramePtr cachedFrame();
    FramePtr cachedFrameAt(TarvoRational target, TarvoRational tolerance);
    void putInCache(const FramePtr& frame);
    // Reads once; when the reader asks for a new decoder, rebuilds it at start and reads again.
    // error receives the reader's code when no frame came.
    FramePtr readWithRebuild(const std::function<FramePtr()>& read, TarvoRational start, int32_t& error);
    // What a failed read gives: at the end of the stream a new frame on previous (when it shows
    // a picture), else a black frame at pts; other failures a black frame marked -14.
    FramePtr replaceFailedRead(int32_t error, const FramePtr& previous, int64_t pts);
    // A frame from the reader without a picture becomes a black one at its own pts.
    FramePtr replaceEmpty(const FramePtr& frame);
    FramePtr defaultFrame(int64_t pts);
    void remember(const FramePtr& frame);

    tarvo::OrderedLRUCache<int64_t, FramePtr> frameCache_{1};
    int64_t cachedKey_ = 0;
    std::shared_ptr<DefaultFrameUtil> defaultFrameUtil_;
    int64_t lastPts_ = -100000;
    int64_t lastDuration_ = 1001;
    TarvoRational lastTimeBase_{1, 30000};
    std::shared_ptr<ITarvoReader> reader_;
    std::shared_ptr<MltStreamFormat> streamFormat_;
    bool endOfStream_ = false;
};

#endif
