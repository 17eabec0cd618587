// The preview's sound: frames of the consumer's "audio" queue are copied into a ring of ten
// playback buffers of an output audio queue (PreviewAudioQueue). When a buffer has played, its
// frame is marked as played and, while the consumer plays, reported shown with media 2, so
// that sound is the clock of the preview; the buffer is then refilled from the queue, or with
// silence when no frame waits, so the output never runs dry while playing.
//
// A frame whose sound is longer than one buffer is split over as many buffers as it needs; the
// frame is reported when its last part has played.
#ifndef PREVIEW_AUDIO_PLAYER_H
#define PREVIEW_AUDIO_PLAYER_H

#include "PreviewAudioQueue.h"
#include "mlt_types.h"

#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

struct consumer_preview_s;

constexpr int kPreviewAudioBufferCount = 10;
constexpr uint32_t kPreviewAudioBufferBytes = 32768;
// A primed silent buffer: 1600 stereo 16-bit samples.
constexpr uint32_t kPreviewAudioSilenceBytes = 6400;

enum PreviewAudioState : int
{
    kPreviewAudioStopped = 0,
    kPreviewAudioCreated = 1,
    kPreviewAudioStarted = 2,
    kPreviewAudioPaused = 3,
};

struct PreviewAudioSlot
{
    int64_t position = 0;
    int index = 0;
    double time = 0;             // media time in seconds when the buffer was filled
    mlt_frame frame = nullptr;   // one reference, or null
};

struct preview_audio_player_s
{
    consumer_preview_s *consumer = nullptr; // not owned
    pthread_mutex_t stateMutex;
    pthread_cond_t stateCond;
    std::atomic<int> state{kPreviewAudioStopped};
    std::mutex stopMutex; // stops come from the consumer's threads and from its host
    mlt_deque queue = nullptr; // free playback buffers
    std::mutex queueMutex;
    PreviewAudioSlot slots[kPreviewAudioBufferCount];
    int frequency = 48000;
    int channels = 2;
    std::unique_ptr<PreviewAudioQueue> audioQueue;
    // The frame whose sound is being split over several buffers (one reference) and the number
    // of its sample frames already copied; touched by the callback thread and by priming,
    // which never run at once (priming happens with the output stopped).
    mlt_frame pending = nullptr;
    int pendingOffset = 0;
};
typedef preview_audio_player_s *preview_audio_player;

// Creates the player for the consumer's "channels" and "frequency"; null when the output
// cannot be made.
preview_audio_player preview_audio_player_init2(mlt_consumer consumer);
// Opens the output for another format; only while stopped. 0 on success.
int preview_audio_player_configure(preview_audio_player player, int frequency, int channels);
// Queues the first two buffers: silence for missing frames, then the oldest queued frames.
void preview_audio_player_prime(preview_audio_player player);
int preview_audio_player_pause_resume(preview_audio_player player, int pause);
int preview_audio_player_pause(preview_audio_player player);
int preview_audio_player_resume(preview_audio_player player);
int preview_audio_player_stop(preview_audio_player player);
void preview_audio_player_close(preview_audio_player player);

// Copies the next part of the frame's sound that fits into the buffer (converted to the
// player's channel count). Returns the sample frames copied; *finished tells whether the
// frame's sound is now complete. 0 with *finished set when the frame has no sound.
int preview_audio_player_copy_sound(preview_audio_player player, mlt_frame frame, int offset,
                                    PreviewAudioQueue::Buffer *buffer, bool *finished);

#endif
