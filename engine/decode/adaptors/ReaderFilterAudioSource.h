// The source link of an audio chain: sits on one stream reader and answers every failed read
// with 1024 silent samples at plausible times, so that the chain above always gets sound.
#ifndef ENGINE_DECODE_ADAPTORS_READER_FILTER_AUDIO_SOURCE_H
#define ENGINE_DECODE_ADAPTORS_READER_FILTER_AUDIO_SOURCE_H

#include "ReaderFilterBase.h"

class DefaultFrameUtil;
class ITarvoReader;
struct MltAudioStreamFormat;

class ReaderFilterAudioSource : public ReaderFilterBase
{
public:
    // The reader must have its demuxer open, its track selected and its decoder started.
    ReaderFilterAudioSource(tarvo::Bundle* config, const std::shared_ptr<ITarvoReader>& reader,
                            std::shared_ptr<DefaultFrameUtil> util);

    // Always 0: a failed reader seek is only logged.
    int32_t seek(TarvoRational target, TarvoRational tolerance, int64_t flags) override;
    std::shared_ptr<TarvoFrameBase> getSeekFrame(TarvoRational target, TarvoRational tolerance,
                                                 int64_t flags) override;
    std::shared_ptr<TarvoFrameBase> getNextFrame(int64_t flags) override;
    // Reads the next frame in stream order; target only places the silence of a failed read.
    std::shared_ptr<TarvoFrameBase> getNextFrame(TarvoRational target, TarvoRational tolerance,
                                                 int64_t flags) override;
    // Sound needs no conversion: 0.
    int32_t finalizeFrame(const std::shared_ptr<TarvoFrameBase>& decoded,
                          const std::shared_ptr<TarvoFrameBase>& target, int32_t render) override;
    // Set once a read met the end of the stream, until the next seek.
    bool isEOF() override { return endOfStream_; }

private:
    using FramePtr = std::shared_ptr<TarvoFrameBase>;

    void refreshStreamFormat();
    int64_t ptsOfTarget(TarvoRational target) const;
    FramePtr silence(int64_t pts);
    // A read that gave nothing becomes silence at pts.
    FramePtr replaceFailedRead(const FramePtr& frame, int64_t pts);
    void remember(const FramePtr& frame);

    std::shared_ptr<DefaultFrameUtil> defaultFrameUtil_;
    int64_t lastPts_ = -100000;
    int64_t lastDuration_ = 1000;
    std::shared_ptr<ITarvoReader> reader_;
    std::shared_ptr<MltAudioStreamFormat> streamFormat_;
    bool endOfStream_ = false;
};

#endif
