#include "PreviewAudioQueue.h"

#include "SdlSubsystem.h"
#include "base/PlatformUtils.h"
#include "base/tarvo_log.h"

#include <SDL.h>

#include <algorithm>
#include <mutex>
#include <cstring>

namespace {

// About 21 ms of sound per device callback at 48000 Hz.
constexpr int kDeviceSamples = 1024;

void scale(int16_t *samples, size_t count, double volume)
{
    for (size_t i = 0; i < count; ++i) {
        const double value = samples[i] * volume;
        samples[i] = int16_t(std::clamp(value, -32768.0, 32767.0));
    }
}

} // namespace

std::unique_ptr<PreviewAudioQueue> PreviewAudioQueue::newOutput(int sampleRate, int channels, OutputCallback callback)
{
    if (sampleRate <= 0 || channels <= 0 || channels > 8)
        return nullptr;
    std::unique_ptr<PreviewAudioQueue> queue(new PreviewAudioQueue(std::move(callback)));
    if (!SdlSubsystem::startAudio() || !queue->open(sampleRate, channels))
        return nullptr;
    queue->callbackThread_ = std::thread([q = queue.get()] { q->callbackLoop(); });
    return queue;
}

PreviewAudioQueue::PreviewAudioQueue(OutputCallback callback) : callback_(std::move(callback)) {}

PreviewAudioQueue::~PreviewAudioQueue()
{
    if (device_) {
        stop();
        close();
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        quit_ = true;
    }
    changed_.notify_all();
    if (callbackThread_.joinable())
        callbackThread_.join();
}

bool PreviewAudioQueue::open(int sampleRate, int channels)
{
    SDL_AudioSpec wanted{};
    wanted.freq = sampleRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = Uint8(channels);
    wanted.samples = kDeviceSamples;
    wanted.callback = deviceCallback;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    // No changes allowed: SDL converts to what the device takes.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device == 0) {
        TARVO_LOGE(TARVO_LOG_MODULE_CONSUMER, "SDL_OpenAudioDevice failed: %s\n", SDL_GetError());
        return false;
    }
    device_ = device;
    sampleRate_ = sampleRate;
    channels_ = channels;
    return true;
}

void PreviewAudioQueue::close()
{
    if (device_)
        SDL_CloseAudioDevice(device_);
    device_ = 0;
}

int PreviewAudioQueue::reopen(int sampleRate, int channels)
{
    if (sampleRate == sampleRate_ && channels == channels_)
        return 0;
    if (sampleRate <= 0 || channels <= 0 || channels > 8)
        return -1;
    stop();
    const int oldRate = sampleRate_;
    const int oldChannels = channels_;
    close();
    if (open(sampleRate, channels))
        return 0;
    open(oldRate, oldChannels); // keep a working output
    return -1;
}

PreviewAudioQueue::Buffer *PreviewAudioQueue::allocateBuffer(uint32_t capacity)
{
    auto buffer = std::make_unique<Buffer>();
    buffer->data.assign(capacity, 0);
    buffers_.push_back(std::move(buffer));
    return buffers_.back().get();
}

int PreviewAudioQueue::enqueue(Buffer *buffer)
{
    if (!buffer || buffer->byteSize == 0 || buffer->byteSize > buffer->data.size())
        return -1;
    std::lock_guard<std::mutex> lock(mutex_);
    enqueued_.push_back(buffer);
    return 0;
}

int PreviewAudioQueue::start()
{
    if (!device_)
        return -1;
    SDL_PauseAudioDevice(device_, 0);
    return 0;
}

int PreviewAudioQueue::pause()
{
    if (!device_)
        return -1;
    SDL_PauseAudioDevice(device_, 1);
    return 0;
}

int PreviewAudioQueue::stop()
{
    // Once paused, SDL runs the device callback no more.
    if (device_)
        SDL_PauseAudioDevice(device_, 1);
    std::unique_lock<std::mutex> lock(mutex_);
    while (!enqueued_.empty()) {
        played_.push_back(enqueued_.front());
        enqueued_.pop_front();
    }
    playOffset_ = 0;
    changed_.notify_all();
    if (std::this_thread::get_id() == callbackThread_.get_id())
        return 0;
    changed_.wait(lock, [this] { return quit_ || (played_.empty() && !callbackBusy_); });
    return 0;
}

double PreviewAudioQueue::currentTime() const
{
    const int bytesPerSecond = sampleRate_ * channels_ * 2;
    return bytesPerSecond > 0 ? double(bytesPlayed_.load()) / bytesPerSecond : 0;
}

void PreviewAudioQueue::deviceCallback(void *userData, uint8_t *stream, int length)
{
    static_cast<PreviewAudioQueue *>(userData)->fill(stream, length);
}

void PreviewAudioQueue::fill(uint8_t *stream, int length)
{
    const double volume = volume_.load();
    int written = 0;
    bool returned = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        while (written < length && !enqueued_.empty()) {
            Buffer *buffer = enqueued_.front();
            const uint32_t left = buffer->byteSize - playOffset_;
            const uint32_t copy = std::min<uint32_t>(left, uint32_t(length - written));
            std::memcpy(stream + written, buffer->data.data() + playOffset_, copy);
            written += int(copy);
            playOffset_ += copy;
            if (playOffset_ >= buffer->byteSize) {
                enqueued_.pop_front();
                played_.push_back(buffer);
                playOffset_ = 0;
                returned = true;
            }
        }
    }
    if (volume != 1.0)
        scale(reinterpret_cast<int16_t *>(stream), size_t(written) / 2, volume);
    if (written < length)
        std::memset(stream + written, 0, size_t(length - written));
    bytesPlayed_ += written;
    if (returned)
        changed_.notify_all();
}

void PreviewAudioQueue::callbackLoop()
{
    tarvo::SetThreadName("preview_audio_queue");
    std::unique_lock<std::mutex> lock(mutex_);
    while (true) {
        changed_.wait(lock, [this] { return quit_ || !played_.empty(); });
        if (played_.empty())
            break; // quitting with nothing left to hand back
        Buffer *buffer = played_.front();
        played_.pop_front();
        callbackBusy_ = true;
        lock.unlock();
        if (callback_)
            callback_(buffer);
        lock.lock();
        callbackBusy_ = false;
        changed_.notify_all();
    }
}
