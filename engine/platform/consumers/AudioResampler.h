// Converts interleaved signed 16-bit sound to a fixed sample rate and channel count through
// libswresample, with a byte queue of 40960 bytes in front of the converter: input that does
// not fit is dropped. The converter keeps its state between calls, so a stream converted a
// frame at a time stays continuous; it is rebuilt when the input's rate or channel count changes.
//
// One converting call at a time: callers serialise (the "resample" filter under its lock).
#ifndef AUDIO_RESAMPLER_H
#define AUDIO_RESAMPLER_H

#include "base/TarvoRational.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

struct MltSampleBuffer;
struct SwrContext;
class AudioResampler;

class AudioResamplerDelegate
{
public:
    virtual ~AudioResamplerDelegate() = default;
    virtual void didGetEncodedData(AudioResampler *resampler, const std::vector<uint8_t> &data,
                                   TarvoRational timeStamp) = 0;
};

class AudioResampler
{
public:
    static constexpr size_t kBufferSize = 40960;
    // Sample buffers are converted only once this much is queued.
    static constexpr size_t kSampleBufferThreshold = 8192;

    using BlockBuffer = std::vector<uint8_t>;

    // 48000 Hz, one channel.
    AudioResampler();
    AudioResampler(int64_t frequencyInHz, int64_t numberOfChannel);
    ~AudioResampler();
    AudioResampler(const AudioResampler &) = delete;
    AudioResampler &operator=(const AudioResampler &) = delete;

    // Make the converter for raw input of that rate and channel count, or for the buffer's.
    bool prepareEncodeWithFrequency(int frequency, int channel);
    bool prepareEncodeWithSampleBuffer(const MltSampleBuffer &sampleBuffer);

    // The converted sound (possibly empty while the converter fills), or nothing on failure.
    std::optional<BlockBuffer> resampleBuffer(const void *bytes, size_t length, int frequency, int channel,
                                              int samples);
    // Nothing until kSampleBufferThreshold bytes are queued; the queued bytes wait for the next call.
    std::optional<BlockBuffer> resampleSampleBuffer(const MltSampleBuffer &sampleBuffer);
    // The same into outputBuffer(); true when a conversion ran without error.
    bool encodeSampleBuffer(const MltSampleBuffer &sampleBuffer);
    void completeFrames() {}

    void setDelegate(std::weak_ptr<AudioResamplerDelegate> delegate);
    void notifyDelegateWithEncodedData(const std::vector<uint8_t> &data, TarvoRational timeStamp);
    bool delegateDataResponded() const { return delegateDataResponded_; }

    int64_t frequencyInHz() const { return frequencyInHz_; }
    int64_t numberOfChannel() const { return numberOfChannel_; }
    uint64_t bytesPerSample() const { return bytesPerSample_; }
    int32_t outputPacketMaxSize() const { return outputPacketMaxSize_; }
    size_t queuedBytes() const { return fillCount_.load(); }
    // The last conversion of encodeSampleBuffer.
    const uint8_t *outputBuffer() const { return outputBuffer_.data(); }
    size_t outputSize() const { return outputSize_; }

private:
    bool makeConverter(int inputFrequency, int inputChannels);
    void disposeConverter();
    bool enqueue(const void *bytes, size_t length);
    // Converts everything queued into outputBuffer_ (at most packetBudget sample frames);
    // false on a converter failure.
    bool convert(int64_t packetBudget);
    bool takeSampleBuffer(const MltSampleBuffer &sampleBuffer);

    int64_t frequencyInHz_ = 48000;
    int64_t numberOfChannel_ = 1;
    uint64_t bytesPerSample_ = 0;
    int32_t outputPacketMaxSize_ = 0;
    SwrContext *audioConverter_ = nullptr;
    int inFrequency_ = 0;
    int inChannels_ = 0;
    std::vector<uint8_t> queue_;
    std::atomic<size_t> fillCount_{0};
    std::vector<uint8_t> outputBuffer_;
    size_t outputSize_ = 0;
    std::weak_ptr<AudioResamplerDelegate> delegate_;
    bool delegateDataResponded_ = false;
};

#endif
