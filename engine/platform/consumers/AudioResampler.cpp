#include "AudioResampler.h"

#include "base/tarvo_log.h"
#include "writers/MltMovieWriter.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cstring>

namespace {

constexpr int kBytesPerChannelSample = 2; // signed 16-bit

} // namespace

AudioResampler::AudioResampler() : AudioResampler(48000, 1) {}

AudioResampler::AudioResampler(int64_t frequencyInHz, int64_t numberOfChannel)
    : frequencyInHz_(frequencyInHz), numberOfChannel_(numberOfChannel), queue_(kBufferSize),
      outputBuffer_(kBufferSize)
{
}

AudioResampler::~AudioResampler()
{
    disposeConverter();
}

void AudioResampler::disposeConverter()
{
    swr_free(&audioConverter_);
    inFrequency_ = 0;
    inChannels_ = 0;
}

bool AudioResampler::makeConverter(int inputFrequency, int inputChannels)
{
    disposeConverter();
    fillCount_ = 0;
    if (inputFrequency <= 0 || inputChannels <= 0 || frequencyInHz_ <= 0 || numberOfChannel_ <= 0) {
        TARVO_LOGE(TARVO_LOG_MODULE_FILTER, "Error setting up audio encoder %ld\n", long(AVERROR(EINVAL)));
        return false;
    }
    AVChannelLayout in = {};
    AVChannelLayout out = {};
    av_channel_layout_default(&in, inputChannels);
    av_channel_layout_default(&out, int(numberOfChannel_));
    SwrContext *converter = nullptr;
    int status = swr_alloc_set_opts2(&converter, &out, AV_SAMPLE_FMT_S16, int(frequencyInHz_), &in, AV_SAMPLE_FMT_S16,
                                     inputFrequency, 0, nullptr);
    if (status >= 0)
        status = swr_init(converter);
    av_channel_layout_uninit(&in);
    av_channel_layout_uninit(&out);
    if (status < 0) {
        swr_free(&converter);
        TARVO_LOGE(TARVO_LOG_MODULE_FILTER, "Error setting up audio encoder %ld\n", long(status));
        return false;
    }
    audioConverter_ = converter;
    inFrequency_ = inputFrequency;
    inChannels_ = inputChannels;
    bytesPerSample_ = uint64_t(kBytesPerChannelSample * numberOfChannel_);
    outputPacketMaxSize_ = int32_t(bytesPerSample_);
    return true;
}

bool AudioResampler::prepareEncodeWithFrequency(int frequency, int channel)
{
    return makeConverter(frequency, channel);
}

bool AudioResampler::prepareEncodeWithSampleBuffer(const MltSampleBuffer &sampleBuffer)
{
    return makeConverter(sampleBuffer.sampleRate, sampleBuffer.channels);
}

bool AudioResampler::enqueue(const void *bytes, size_t length)
{
    const size_t filled = fillCount_.load();
    if (!bytes || length > kBufferSize - filled)
        return false;
    std::memcpy(queue_.data() + filled, bytes, length);
    fillCount_.fetch_add(length);
    return true;
}

bool AudioResampler::convert(int64_t packetBudget)
{
    const size_t frameBytes = size_t(kBytesPerChannelSample * inChannels_);
    const size_t queued = fillCount_.load() / frameBytes * frameBytes;
    const uint8_t *in[] = {queue_.data()};
    uint8_t *out[] = {outputBuffer_.data()};
    const int64_t capacity = std::min<int64_t>(packetBudget, int64_t(kBufferSize / bytesPerSample_));
    const int produced = swr_convert(audioConverter_, out, int(capacity), queued ? in : nullptr,
                                     int(queued / frameBytes));
    // The converter takes all it is handed, so the queue empties (a torn sample frame stays).
    const size_t rest = fillCount_.load() - queued;
    std::memmove(queue_.data(), queue_.data() + queued, rest);
    fillCount_ = rest;
    if (produced < 0) {
        TARVO_LOGE(TARVO_LOG_MODULE_FILTER, "AudioConverterFillComplexBuffer failed\n");
        outputSize_ = 0;
        return false;
    }
    outputSize_ = size_t(produced) * bytesPerSample_;
    return true;
}

std::optional<AudioResampler::BlockBuffer> AudioResampler::resampleBuffer(const void *bytes, size_t length,
                                                                          int frequency, int channel, int)
{
    if ((!audioConverter_ || frequency != inFrequency_ || channel != inChannels_) &&
        !makeConverter(frequency, channel))
        return std::nullopt;
    enqueue(bytes, length);
    if (!convert(int64_t(kBufferSize / bytesPerSample_)))
        return std::nullopt;
    return BlockBuffer(outputBuffer_.begin(), outputBuffer_.begin() + std::ptrdiff_t(outputSize_));
}

bool AudioResampler::takeSampleBuffer(const MltSampleBuffer &sampleBuffer)
{
    if (sampleBuffer.compressed || sampleBuffer.channels <= 0) {
        TARVO_LOGE(TARVO_LOG_MODULE_FILTER, "sample buffer holds no PCM sound\n");
        return false;
    }
    if ((!audioConverter_ || sampleBuffer.sampleRate != inFrequency_ || sampleBuffer.channels != inChannels_) &&
        !prepareEncodeWithSampleBuffer(sampleBuffer))
        return false;
    enqueue(sampleBuffer.data.data(), sampleBuffer.data.size());
    return true;
}

std::optional<AudioResampler::BlockBuffer> AudioResampler::resampleSampleBuffer(const MltSampleBuffer &sampleBuffer)
{
    if (!takeSampleBuffer(sampleBuffer) || fillCount_.load() < kSampleBufferThreshold)
        return std::nullopt;
    if (!convert(int64_t(kBufferSize / 2)))
        return std::nullopt;
    return BlockBuffer(outputBuffer_.begin(), outputBuffer_.begin() + std::ptrdiff_t(outputSize_));
}

bool AudioResampler::encodeSampleBuffer(const MltSampleBuffer &sampleBuffer)
{
    if (!takeSampleBuffer(sampleBuffer) || fillCount_.load() < kSampleBufferThreshold)
        return false;
    return convert(int64_t(kBufferSize / 2));
}

void AudioResampler::setDelegate(std::weak_ptr<AudioResamplerDelegate> delegate)
{
    delegate_ = std::move(delegate);
    delegateDataResponded_ = !delegate_.expired();
}

void AudioResampler::notifyDelegateWithEncodedData(const std::vector<uint8_t> &data, TarvoRational timeStamp)
{
    if (auto delegate = delegate_.lock())
        delegate->didGetEncodedData(this, data, timeStamp);
}
