#include "ReaderFilterAudioTimeRemapping.h"

#include "MltFrameAudioBuffer.h"
#include "ReaderFilterBase.h"

#include "SoundTouchContext.h"
#include "Timeremapping.h"
#include "base/tarvo_log.h"
#include "decoders/TarvoFFAudioFrame.h"
#include "demux/MltMediaFileInfo.h"
#include "mlt_audio.h"
#include "mlt_producer.h"
#include "mlt_profile.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/samplefmt.h>
}

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

// Below this speed the sound is silence.
constexpr double kSilentSpeed = 0.05;
// Speeds this close to 1 play the decoded samples unchanged.
constexpr double kPlainLow = 0.991;
constexpr double kPlainHigh = 1.009;

} // namespace

ReaderFilterAudioTimeRemapping::ReaderFilterAudioTimeRemapping(tarvo::Bundle* config,
                                                               const std::shared_ptr<ReaderFilterBase>& source,
                                                               const std::shared_ptr<DefaultFrameUtil>& util,
                                                               const std::shared_ptr<MltAudioStreamFormat>& format,
                                                               mlt_producer producer)
    : ReaderFilterTimeRemappingBase(config, source, util, producer), format_(format)
{
}

ReaderFilterAudioTimeRemapping::~ReaderFilterAudioTimeRemapping()
{
    clear();
}

TarvoRational ReaderFilterAudioTimeRemapping::getRemappingTimestamp(int64_t position) const
{
    return sourceTime(position, nullptr);
}

void ReaderFilterAudioTimeRemapping::openStretcher(int32_t channels, double speed)
{
    const int32_t rate = format_ && format_->sampleRate > 0 ? format_->sampleRate : profile_->frequency;
    stretcher_ = SoundTouchNew(rate, channels, speed);
    stretching_ = stretcher_ != nullptr;
}

void ReaderFilterAudioTimeRemapping::closeStretcher()
{
    if (stretcher_ != nullptr)
        SoundTouchClose(stretcher_);
    stretcher_ = nullptr;
    stretching_ = false;
}

void ReaderFilterAudioTimeRemapping::clear()
{
    closeStretcher();
    byteFifo_.clear();
}

int32_t ReaderFilterAudioTimeRemapping::seek(int64_t position, int64_t tolerance, int64_t flags)
{
    sourceEnded_ = false;
    const TarvoRational time = getRemappingTimestamp(position);
    // Bytes decoded for the old position would otherwise play first after the jump.
    clear();
    return source_->seek(time, TarvoRational{tolerance, kTicksPerSecond}, flags);
}

std::shared_ptr<MltFrameAudioBuffer> ReaderFilterAudioTimeRemapping::getSeekFrame(int64_t position, int64_t tolerance,
                                                                                  int64_t flags)
{
    sourceEnded_ = false;
    seek(position, tolerance, flags);
    return getNextFrame(position, flags);
}

bool ReaderFilterAudioTimeRemapping::appendFrame(const std::shared_ptr<TarvoFrameBase>& frame)
{
    const AVFrame* av = static_cast<TarvoFFAudioFrame*>(frame.get())->avFrame();
    // A frame whose buffer could not be had carries no samples to copy.
    if (av == nullptr || av->data[0] == nullptr || av->nb_samples <= 0)
        return false;
    const int64_t bytes = int64_t(av->nb_samples) * av->ch_layout.nb_channels *
                          av_get_bytes_per_sample(static_cast<AVSampleFormat>(av->format));
    if (bytes <= 0)
        return false;
    byteFifo_.write(av->data[0], static_cast<size_t>(std::min<int64_t>(bytes, av->linesize[0])));
    return true;
}

int32_t ReaderFilterAudioTimeRemapping::fillAudioBuffer(int32_t bytes)
{
    if (!sourceEnded_) {
        while (byteFifo_.size() < static_cast<size_t>(std::max(bytes, 0))) {
            std::shared_ptr<TarvoFrameBase> frame = source_->getNextFrame(0);
            if (source_->isEOF())
                break;
            if (!frame || frame->getType() != kTarvoFrameFFAudio) {
                TARVO_LOGE(TARVO_LOG_MODULE_PRODUCER, "bad frame type");
                sourceEnded_ = true;
                break;
            }
            if (!appendFrame(frame))
                break;
        }
        if (byteFifo_.empty())
            sourceEnded_ = true;
    }
    return static_cast<int32_t>(std::min<size_t>(byteFifo_.size(), static_cast<size_t>(std::max(bytes, 0))));
}

ReaderFilterAudioTimeRemapping::Output ReaderFilterAudioTimeRemapping::outputFor(int64_t position) const
{
    Output output;
    output.format = static_cast<mlt_audio_format>(profile_->audio_format);
    output.frequency = profile_->frequency;
    output.channels = profile_->channels;
    output.samples = mlt_sample_calculator(output.frequency, position, mlt_profile_fps(profile_));
    return output;
}

std::shared_ptr<MltFrameAudioBuffer> ReaderFilterAudioTimeRemapping::getNextFrame(int64_t position, int64_t flags)
{
    int32_t segmentId = 0;
    double speed = 1.0;
    if (timeRemapping_) {
        std::lock_guard<Timeremapping> lock(*timeRemapping_);
        segmentId = timeRemapping_->get_segment_id_at_remapping_position(position);
        speed = timeRemapping_->get_speed_at_remapping_position(position);
    }
    bool sought = false;
    if (segmentId != currentSegmentId_) {
        seek(position, 0, flags);
        currentSegmentId_ = segmentId;
        sought = true;
    }
    const bool plain = (mlt_properties_get(producerProperties_, "speed") == nullptr ||
                        (speed > kPlainLow && speed < kPlainHigh)) &&
                       mlt_properties_get_int(producerProperties_, "is_curve_speed") == 0;
    const Output output = outputFor(position);

    if (speed < kSilentSpeed || (!plain && output.channels != 1 && output.channels != 2)) {
        closeStretcher();
        return MltFrameAudioBuffer::create(nullptr, output.samples, position, mlt_audio_s16, output.frequency,
                                           output.channels);
    }
    if (plain) {
        closeStretcher();
    } else if (!stretching_) {
        if (!sought)
            seek(position, 0, flags);
        openStretcher(output.channels, speed);
    }

    const int32_t total = mlt_audio_format_size(output.format, output.samples, output.channels);
    std::vector<uint8_t> buffer(static_cast<size_t>(std::max(total, 0)));
    if (stretching_)
        readStretched(buffer.data(), total, speed);
    else
        readPlain(buffer.data(), total);
    return MltFrameAudioBuffer::create(buffer.data(), output.samples, position, output.format, output.frequency,
                                       output.channels);
}

void ReaderFilterAudioTimeRemapping::readStretched(uint8_t* buffer, int32_t total, double speed)
{
    int misses = 0;
    std::vector<uint8_t> input;
    for (;;) {
        const int32_t need = total - SoundTouchDataSize(stretcher_);
        if (need <= 0)
            break;
        const int32_t got = fillAudioBuffer(need);
        if (got > 0 && !sourceEnded_) {
            input.resize(static_cast<size_t>(got));
            byteFifo_.read(input.data(), input.size());
            SoundTouchWrite(stretcher_, input.data(), got, speed);
            misses = 0;
            continue;
        }
        if (misses > 0)
            break;
        ++misses;
        if (sourceEnded_)
            break;
    }
    // Takes what is there and zero-fills the shortfall.
    SoundTouchRead(stretcher_, buffer, total);
}

void ReaderFilterAudioTimeRemapping::readPlain(uint8_t* buffer, int32_t total)
{
    int32_t remaining = total;
    int misses = 0;
    while (remaining > 0) {
        const int32_t got = fillAudioBuffer(remaining);
        const int32_t offset = total - remaining;
        if (got > 0 && !sourceEnded_) {
            byteFifo_.read(buffer + offset, static_cast<size_t>(got));
            remaining -= got;
            misses = 0;
            continue;
        }
        if (sourceEnded_ || misses > 0) {
            if (misses > 0)
                TARVO_LOGE(TARVO_LOG_MODULE_PRODUCER, "mProducer cannot get enough audio data : [expected %d, real %d]",
                           total, offset);
            std::memset(buffer + offset, 0, static_cast<size_t>(remaining));
            return;
        }
        ++misses;
    }
}
