#include "ReaderFilterVideoSource.h"

#include "DefaultFrameUtil.h"

#include "base/tarvo_log.h"
#include "decoders/TarvoFrameTime.h"
#include "decoders/TarvoGlslFrame.h"
#include "demux/MltMediaFileInfo.h"
#include "reader/ITarvoReader.h"

extern "C" {
#include <libavutil/error.h>
}

#include <algorithm>

namespace {

// The reader's word for a decoder that must be made anew (a lost hardware session).
constexpr int32_t kDecoderLost = -10000;
// Seek targets stay this far before the stream's end.
constexpr TarvoRational kEndMargin{10, 30000};

} // namespace

ReaderFilterVideoSource::ReaderFilterVideoSource(tarvo::Bundle* config, const std::shared_ptr<ITarvoReader>& reader,
                                                 const std::shared_ptr<DefaultFrameUtil>& util)
    : ReaderFilterBase(config), defaultFrameUtil_(util), reader_(reader)
{
}

void ReaderFilterVideoSource::refreshStreamFormat()
{
    int32_t kind = 0;
    std::shared_ptr<MltStreamFormat> format = reader_->getStreamFormat(&kind);
    endOfStream_ = false;
    if (kind != 0) {
        TARVO_LOGE(TARVO_LOG_MODULE_PRODUCER, "You use video source filter on audio stream");
        streamFormat_.reset();
        return;
    }
    streamFormat_ = std::move(format);
}

TarvoRational ReaderFilterVideoSource::clampIntoStream(TarvoRational target)
{
    if (std::shared_ptr<MltStreamFormat> format = reader_->getStreamFormat(nullptr)) {
        const TarvoRational end =
            tarvo_rational_sub(tarvo_rational_make_iq(format->duration, format->timeBase), kEndMargin);
        const TarvoRational start = tarvo_rational_make_iq(format->startTime, format->timeBase);
        if (tarvo_rational_compare(target, end) > 0)
            target = end;
        if (tarvo_rational_compare(target, start) < 0)
            target = start;
    }
    if (target.num < 0)
        target = TarvoRational{0, 1};
    return target;
}

int64_t ReaderFilterVideoSource::ptsOfTarget(TarvoRational target) const
{
    return streamFormat_ ? tarvo_rescale_q2i(target, streamFormat_->timeBase, TarvoRoundDown) : 0;
}

ReaderFilterVideoSource::FramePtr ReaderFilterVideoSource::cachedFrame()
{
    return frameCache_.Contains(cachedKey_) ? frameCache_.Get(cachedKey_) : nullptr;
}

ReaderFilterVideoSource::FramePtr ReaderFilterVideoSource::cachedFrameAt(TarvoRational target, TarvoRational tolerance)
{
    FramePtr cached = cachedFrame();
    if (cached && tarvo::frameMeetTimeRequirement(target, tolerance, cached) == 0)
        return cached;
    return nullptr;
}

void ReaderFilterVideoSource::putInCache(const FramePtr& frame)
{
    cachedKey_ = frame->getPtsInStreamTimeBase();
    frameCache_.Put(cachedKey_, frame);
}

ReaderFilterVideoSource::FramePtr ReaderFilterVideoSource::readWithRebuild(const std::function<FramePtr()>& read,
                                                                           TarvoRational start, int32_t& error)
{
    FramePtr frame = read();
    if (frame)
        return frame;
    error = reader_->getErrorCode();
    if (error != kDecoderLost)
        return nullptr;
    reader_->uninitDecoder();
    reader_->initDecoder(start);
    frame = read();
    return frame;
}

ReaderFilterVideoSource::FramePtr ReaderFilterVideoSource::defaultFrame(int64_t pts)
{
    return defaultFrameUtil_->refVideoDefaultFrame(pts, lastDuration_, lastTimeBase_);
}

ReaderFilterVideoSource::FramePtr ReaderFilterVideoSource::replaceFailedRead(int32_t error, const FramePtr& previous,
                                                                             int64_t pts)
{
    if (error == AVERROR_EOF) {
        if (previous && !previous->empty()) {
            auto copy = std::make_shared<TarvoGlslFrame>();
            copy->ref(previous.get());
            return copy;
        }
        return defaultFrame(pts);
    }
    TARVO_LOGE(TARVO_LOG_MODULE_PRODUCER, "decode error: %d", error);
    FramePtr frame = defaultFrame(pts);
    frame->setErrorCode(-14);
    return frame;
}

ReaderFilterVideoSource::FramePtr ReaderFilterVideoSource::replaceEmpty(const FramePtr& frame)
{
    if (!frame->empty())
        return frame;
    FramePtr replaced = defaultFrame(frame->getPtsInStreamTimeBase());
    replaced->setErrorCode(0);
    return replaced;
}

void ReaderFilterVideoSource::remember(const FramePtr& frame)
{
    lastPts_ = frame->getPtsInStreamTimeBase();
    lastDuration_ = frame->getDurationInStreamTimeBase();
    lastTimeBase_ = frame->getTimeBase();
}

int32_t ReaderFilterVideoSource::seek(TarvoRational target, TarvoRational tolerance, int64_t flags)
{
    refreshStreamFormat();
    endOfStream_ = false;
    int32_t result = reader_->seek(target, tolerance, flags);
    if (result == kDecoderLost) {
        reader_->uninitDecoder();
        reader_->initDecoder(target);
        result = reader_->seek(target, tolerance, flags);
    }
    if (result < 0)
        TARVO_LOGE(TARVO_LOG_MODULE_PRODUCER, "reader seek failed with %d", result);
    return 0;
}

std::shared_ptr<TarvoFrameBase> ReaderFilterVideoSource::getSeekFrame(TarvoRational target, TarvoRational tolerance,
                                                                      int64_t flags)
{
    refreshStreamFormat();
    endOfStream_ = false;
    target = clampIntoStream(target);
    if (FramePtr cached = cachedFrameAt(target, tolerance))
        return cached;
    const FramePtr previous = cachedFrame();
    int32_t error = 0;
    FramePtr frame = readWithRebuild([&] { return reader_->getSeekFrame(target, tolerance, flags); }, target, error);
    frame = frame ? replaceEmpty(frame) : replaceFailedRead(error, previous, ptsOfTarget(target));
    remember(frame);
    return frame;
}

std::shared_ptr<TarvoFrameBase> ReaderFilterVideoSource::getNextFrame(int64_t flags)
{
    refreshStreamFormat();
    int32_t error = 0;
    FramePtr frame = readWithRebuild([&] { return reader_->getNextFrame(flags); },
                                     tarvo_rational_make_iq(lastPts_, lastTimeBase_), error);
    if (frame) {
        frame = replaceEmpty(frame);
    } else {
        const int64_t next = std::max<int64_t>(lastPts_ + lastDuration_, 0);
        endOfStream_ = error == AVERROR_EOF;
        frame = replaceFailedRead(error, cachedFrame(), next);
    }
    remember(frame);
    return frame;
}

std::shared_ptr<TarvoFrameBase> ReaderFilterVideoSource::getNextFrame(TarvoRational target, TarvoRational tolerance,
                                                                      int64_t flags)
{
    refreshStreamFormat();
    if (FramePtr cached = cachedFrameAt(target, tolerance))
        return cached;
    const FramePtr previous = cachedFrame();
    int32_t error = 0;
    FramePtr frame = readWithRebuild([&] { return reader_->getNextFrame(target, tolerance, flags); },
                                     tarvo_rational_make_iq(lastPts_, lastTimeBase_), error);
    if (frame) {
        frame = replaceEmpty(frame);
    } else {
        endOfStream_ = error == AVERROR_EOF;
        frame = replaceFailedRead(error, previous, std::max<int64_t>(ptsOfTarget(target), 0));
    }
    remember(frame);
    return frame;
}

int32_t ReaderFilterVideoSource::finalizeFrame(const std::shared_ptr<TarvoFrameBase>& decoded,
                                               const std::shared_ptr<TarvoFrameBase>& target, int32_t render)
{
    if (!decoded)
        return 0;
    if (decoded->getType() == kTarvoFrameGlsl) {
        if (target) {
            target->unref();
            target->ref(decoded.get());
        }
        putInCache(decoded);
        return 0;
    }
    const int64_t decodedPts = decoded->getPtsInStreamTimeBase();
    const int32_t result = reader_->finalizeFrame(decoded, target, render);
    if (!target)
        return 0;
    if (result >= 0) {
        putInCache(target);
        return 0;
    }
    // A picture that cannot be converted is a failure of this frame, not a black picture: the
    // target keeps its times but no picture, and carries the code.
    TARVO_LOGE(TARVO_LOG_MODULE_PRODUCER, "finalize frame failed! %d", result);
    target->unref();
    target->setPtsInStreamTimeBase(decodedPts);
    target->setErrorCode(result);
    return result;
}
