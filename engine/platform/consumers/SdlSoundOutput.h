// The sound of the "sdl" play consumer: interleaved 16-bit PCM queued into an SDL output queue
// (PreviewAudioQueue) in a few buffers, with the time of what has played as the clock the
// pictures follow. Queuing waits for a free buffer, so a caller that queues every frame's sound
// runs as fast as the sound plays.
#ifndef SDL_SOUND_OUTPUT_H
#define SDL_SOUND_OUTPUT_H

#include "PreviewAudioQueue.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

class SdlSoundOutput
{
public:
    static constexpr int kBufferCount = 4;
    static constexpr uint32_t kBufferBytes = 32768;

    // Null when the audio device cannot be opened (for example while another holds SDL's only
    // dummy device).
    static std::unique_ptr<SdlSoundOutput> open(int sampleRate, int channels);
    ~SdlSoundOutput();

    // Queues count sample frames in the output's layout, waiting for room while keepWaiting()
    // holds. Returns the time (seconds on the clock) at which they begin to play, or a negative
    // value when they were not queued.
    double queue(const int16_t *samples, int count, const std::function<bool()> &keepWaiting);
    // Seconds played since the output was made or last reset.
    double playedSeconds() const;
    // Drops what is queued and starts the clock again at zero.
    void reset();
    void setVolume(double volume);
    int sampleRate() const { return queue_->sampleRate(); }
    int channels() const { return queue_->channels(); }

private:
    SdlSoundOutput() = default;
    void onPlayed(PreviewAudioQueue::Buffer *buffer);

    std::unique_ptr<PreviewAudioQueue> queue_;
    mutable std::mutex mutex_;
    std::condition_variable freed_;
    std::deque<PreviewAudioQueue::Buffer *> free_;
    bool started_ = false;
    double clockBase_ = 0;  // played seconds of the queue at the last reset
    double queuedEnd_ = 0;  // clock seconds at which the sound queued so far ends
};

#endif
