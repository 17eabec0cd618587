// An output audio queue over SDL2: the caller enqueues buffers of interleaved signed 16-bit
// PCM, the device plays them in order, and each played buffer is handed back to the output
// callback on the queue's own callback thread, where the caller refills and re-enqueues it.
//
// The device callback only copies bytes from the enqueued buffers (silence when none is
// there) and never waits for the caller; a played buffer's callback runs on the callback
// thread. Where there is no sound card SDL's dummy driver (SDL_AUDIODRIVER=dummy) consumes the
// sound at the device rate, so the queue keeps time all the same.
#ifndef PREVIEW_AUDIO_QUEUE_H
#define PREVIEW_AUDIO_QUEUE_H

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class PreviewAudioQueue
{
public:
    struct Buffer
    {
        std::vector<uint8_t> data; // the capacity
        uint32_t byteSize = 0;     // bytes to play
        void *userData = nullptr;
    };
    using OutputCallback = std::function<void(Buffer *buffer)>;

    // A stopped queue for that format; null when the audio device cannot be opened.
    static std::unique_ptr<PreviewAudioQueue> newOutput(int sampleRate, int channels, OutputCallback callback);
    ~PreviewAudioQueue();
    PreviewAudioQueue(const PreviewAudioQueue &) = delete;
    PreviewAudioQueue &operator=(const PreviewAudioQueue &) = delete;

    // Owned by the queue.
    Buffer *allocateBuffer(uint32_t capacity);
    // 0, or -1 for a buffer that is empty or too large.
    int enqueue(Buffer *buffer);
    int start();
    int pause();
    // Stops at once: every enqueued buffer goes back through the callback before this returns
    // (unless called on the callback thread itself).
    int stop();
    // Another format; only while stopped. 0 on success.
    int reopen(int sampleRate, int channels);
    void setVolume(double volume) { volume_.store(volume); }

    // Seconds of sound played since the queue was made.
    double currentTime() const;
    int sampleRate() const { return sampleRate_; }
    int channels() const { return channels_; }

private:
    PreviewAudioQueue(OutputCallback callback);
    bool open(int sampleRate, int channels);
    void close();
    static void deviceCallback(void *userData, uint8_t *stream, int length);
    void fill(uint8_t *stream, int length);
    void callbackLoop();

    OutputCallback callback_;
    uint32_t device_ = 0;
    int sampleRate_ = 0;
    int channels_ = 0;
    std::atomic<double> volume_{1.0};
    std::atomic<int64_t> bytesPlayed_{0};
    std::vector<std::unique_ptr<Buffer>> buffers_;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Buffer *> enqueued_;
    uint32_t playOffset_ = 0; // bytes of the first enqueued buffer already played
    std::deque<Buffer *> played_;
    bool callbackBusy_ = false;
    bool quit_ = false;
    std::thread callbackThread_;
};

#endif
