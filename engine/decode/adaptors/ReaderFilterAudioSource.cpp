#include "ReaderFilterAudioSource.h"

#include "DefaultFrameUtil.h"

#include "base/tarvo_log.h"
#include "decoders/TarvoFFAudioFrame.h"
#include "demux/MltMediaFileInfo.h"
#include "reader/ITarvoReader.h"

extern "C" {
#include <libavutil/error.h>
}

#include <algorithm>

namespace {

constexpr int kSilentSamples = 1024;
constexpr int kFallbackRate = 48000;

} // namespace

ReaderFilterAudioSource::ReaderFilterAudioSource(tarvo::Bundle* config, const std::shared_ptr<ITarvoReader>& reader,
                                                 std::shared_ptr<DefaultFrameUtil> util)
    : ReaderFilterBase(config), defaultFrameUtil_(std::move(util)), reader_(reader)
{
}

void ReaderFilterAudioSource::refreshStreamFormat()
{
    int32_t kind = 0;
    std::shared_ptr<MltStreamFormat> format = reader_->getStreamFormat(&kind);
    if (kind == 1) {
        streamFormat_ = std::dynamic_pointer_cast<MltAudioStreamFormat>(format);
        return;
    }
    TARVO_LOGE(TARVO_LOG_MODULE_PRODUCER, "fatal: you use audio source on video straem");
    streamFormat_.reset();
}

int64_t ReaderFilterAudioSource::ptsOfTarget(TarvoRational target) const
{
    return streamFormat_ ? tarvo_rescale_q2i(target, streamFormat_->timeBase, TarvoRoundDown) : 0;
}

ReaderFilterAudioSource::FramePtr ReaderFilterAudioSource::silence(int64_t pts)
{
    if (streamFormat_)
        return defaultFrameUtil_->refAudioDefaultFrame(kSilentSamples, streamFormat_->sampleRate, pts,
                                                       streamFormat_->timeBase);
    return defaultFrameUtil_->refAudioDefaultFrame(kSilentSamples, kFallbackRate, pts, TarvoRational{1, kFallbackRate});
}

ReaderFilterAudioSource::FramePtr ReaderFilterAudioSource::replaceFailedRead(const FramePtr& frame, int64_t pts)
{
    if (frame)
        return frame;
    if (reader_->getErrorCode() == AVERROR_EOF)
        endOfStream_ = true;
    return silence(pts);
}

void ReaderFilterAudioSource::remember(const FramePtr& frame)
{
    lastPts_ = frame->getPtsInStreamTimeBase();
    lastDuration_ = frame->getDurationInStreamTimeBase();
}

int32_t ReaderFilterAudioSource::seek(TarvoRational target, TarvoRational tolerance, int64_t flags)
{
    refreshStreamFormat();
    endOfStream_ = false;
    if (const int32_t result = reader_->seek(target, tolerance, flags); result < 0)
        TARVO_LOGE(TARVO_LOG_MODULE_PRODUCER, "reader seek failed with %d", result);
    return 0;
}

std::shared_ptr<TarvoFrameBase> ReaderFilterAudioSource::getSeekFrame(TarvoRational target, TarvoRational tolerance,
                                                                      int64_t flags)
{
    refreshStreamFormat();
    endOfStream_ = false;
    FramePtr frame = replaceFailedRead(reader_->getSeekFrame(target, tolerance, flags), ptsOfTarget(target));
    remember(frame);
    return frame;
}

std::shared_ptr<TarvoFrameBase> ReaderFilterAudioSource::getNextFrame(int64_t flags)
{
    refreshStreamFormat();
    FramePtr frame = replaceFailedRead(reader_->getNextFrame(flags), std::max<int64_t>(lastPts_ + lastDuration_, 0));
    remember(frame);
    return frame;
}

std::shared_ptr<TarvoFrameBase> ReaderFilterAudioSource::getNextFrame(TarvoRational target, TarvoRational,
                                                                      int64_t flags)
{
    refreshStreamFormat();
    FramePtr frame = replaceFailedRead(reader_->getNextFrame(flags), std::max<int64_t>(ptsOfTarget(target), 0));
    remember(frame);
    return frame;
}

int32_t ReaderFilterAudioSource::finalizeFrame(const std::shared_ptr<TarvoFrameBase>&,
                                               const std::shared_ptr<TarvoFrameBase>&, int32_t)
{
    return 0;
}
