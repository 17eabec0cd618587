// The head of a video chain: maps each requested engine position through the producer's speed
// curve and time segments to a source time, reads the picture there (a jump into another speed
// segment becomes a seek) and converts the decoded picture into a GL texture frame.
#ifndef ENGINE_DECODE_ADAPTORS_READER_FILTER_VIDEO_TIME_REMAPPING_H
#define ENGINE_DECODE_ADAPTORS_READER_FILTER_VIDEO_TIME_REMAPPING_H

#include "ReaderFilterTimeRemappingBase.h"

#include "base/Bundle.h"
#include "base/TarvoRational.h"
#include "mlt_types.h"

#include <cstdint>
#include <functional>
#include <memory>

class DefaultFrameUtil;
class ReaderFilterBase;
class TarvoFrameBase;
struct MltVideoStreamFormat;

class ReaderFilterVideoTimeRemapping : public ReaderFilterTimeRemappingBase
{
public:
    using DropFunction = std::function<bool(std::shared_ptr<TarvoFrameBase>, int64_t)>;

    ReaderFilterVideoTimeRemapping(tarvo::Bundle* config, const std::shared_ptr<ReaderFilterBase>& source,
                                   const std::shared_ptr<DefaultFrameUtil>& util,
                                   const std::shared_ptr<MltVideoStreamFormat>& format, mlt_producer producer);
    ReaderFilterVideoTimeRemapping(const ReaderFilterVideoTimeRemapping&) = delete;
    ReaderFilterVideoTimeRemapping& operator=(const ReaderFilterVideoTimeRemapping&) = delete;

    // position/30000 s of the source, after the producer's speed curve and time segments.
    TarvoRational getRemappingTimestamp(int64_t position, int32_t* segmentIndex) const;
    // tolerance is in ticks; flags are the engine frame's seek flags.
    int32_t seek(int64_t position, int64_t tolerance, int64_t flags);
    // A TarvoGlslFrame, or empty.
    std::shared_ptr<TarvoFrameBase> getSeekFrame(int64_t position, int64_t tolerance, int64_t flags);
    std::shared_ptr<TarvoFrameBase> getNextFrame(int64_t position, int64_t flags);
    // The size of the converted pictures; 0 means the decoded picture's own.
    void setOutputSize(int32_t width, int32_t height);
    // An empty function installs one that drops nothing.
    void setFastDropFrameFunc(DropFunction fn);

private:
    std::shared_ptr<TarvoFrameBase> finish(const std::shared_ptr<TarvoFrameBase>& frame, int64_t position);
    // The conversion target: decoders that convert in software render into a texture of the
    // output size that the target brings; the others bring their own.
    std::shared_ptr<TarvoFrameBase> newTarget(const std::shared_ptr<TarvoFrameBase>& decoded);

    std::shared_ptr<MltVideoStreamFormat> format_;
    int32_t currentSegment_ = -1000000000;
    DropFunction fastDropFrameFunc_;
    int32_t outputWidth_ = 0;
    int32_t outputHeight_ = 0;
};

#endif
