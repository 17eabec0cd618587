// The record of one "preview" consumer, shared by the consumer's hooks, its threads and its
// two players, with the state word, the frame status bits and the small rules that several of
// them apply (thresholds, formats, the clock, priming).
#ifndef CONSUMER_PREVIEW_RECORD_H
#define CONSUMER_PREVIEW_RECORD_H

#include "PreviewWorkerBlock.h"
#include "mlt_types.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

class DisplayRenderInterface;
class MltContext;
class MltToolboxWriter;
class PreviewVideoPlayer;
struct preview_audio_player_s;

// The state word: the low four bits give the mode, 0x10 marks a transition.
enum PreviewState : int
{
    ST_STOP = 0,
    ST_STOPPING = 16,
    ST_STARTING = 17,
    ST_PREFILL = 18, // play requested, waiting until the queues hold the prefill threshold
    ST_PLAY = 2,
    ST_PAUSE = 3,
};

// "Playing" includes ST_PREFILL; code that means exactly 2 or 18 says so.
inline bool previewIsPlaying(int state)
{
    return (state & 0xf) == ST_PLAY;
}
inline bool previewIsPaused(int state)
{
    return (state & 0xf) == ST_PAUSE;
}

// Bits of a frame's is_processing word.
enum PreviewFrameBits : int
{
    kPreviewFrameRendered = 0x0001,    // the picture is being or has been rendered
    kPreviewFrameNoSound = 0x0010,     // no sound was fetched or queued for the frame
    kPreviewFrameNotRendered = 0x0020, // the frame was not queued for rendering
    kPreviewFrameSoundPlayed = 0x0100, // its sound has finished playing
    kPreviewFrameShown = 0x0400,       // reported shown
    kPreviewFramePausedSeek = 0x1000,  // produced for a seek while paused
};

// Pending speed commands for the read-ahead thread.
enum PreviewCommand : int
{
    kPreviewCommandNone = 0,
    kPreviewCommandPlay = 2,
    kPreviewCommandPause = 3,
};

// Image flags of a preview render and of a paused seek's frame.
constexpr int kPreviewImageFlagPreview = 0x10;
constexpr int kPreviewImageFlagSeek = 0x40;

struct consumer_preview_s
{
    mlt_consumer parent = nullptr;

    // The read-ahead block.
    pthread_t thread{}; // the read-ahead or real-time thread
    std::atomic<bool> hasThread{false};
    std::atomic<int> ahead{0};
    std::atomic<int> started{0};
    std::atomic<int> state{ST_STOP};
    std::atomic<int> joined{0};
    std::atomic<int64_t> audio_pos{0};
    std::atomic<int64_t> video_pos{0};
    std::atomic<int> image_format{6}; // "glsl"
    std::atomic<int> audio_format{1}; // "s16"
    std::atomic<int> command{kPreviewCommandNone};
    std::atomic<int64_t> seek_position{-1};
    std::atomic<int64_t> seek_flag{0};
    std::atomic<int> seek_id{0};
    std::atomic<int> seek_reached{0};
    std::atomic<int64_t> position{0};
    std::atomic<int> audio_counter{0};
    std::atomic<double> fps{0};
    std::atomic<int> channels{0};
    std::atomic<int> frequency{0};

    PreviewWorkerBlock render;
    PreviewWorkerBlock audio;
    PreviewWorkerBlock video;

    // Recording; the record mutex guards the writer and the flag.
    std::shared_ptr<MltToolboxWriter> writer;
    bool recording = false;
    std::mutex recordMutex;

    // The block whose queue the read-ahead thread fills and throttles on.
    std::atomic<PreviewWorkerBlock *> worker{nullptr};

    mlt_filter glManager = nullptr;
    std::mutex control; // start and stop
    std::shared_ptr<MltContext> renderContext;
    DisplayRenderInterface *display = nullptr; // the host's, not owned
    std::unique_ptr<PreviewVideoPlayer> videoPlayer;
    std::atomic<int64_t> renderCount{0};
    std::atomic<int> renderStatus{0};
    preview_audio_player_s *audioPlayer = nullptr;
};

// The record of a preview consumer (its child).
consumer_preview_s *previewRecordOf(mlt_consumer consumer);
mlt_properties previewProperties(consumer_preview_s *preview);
mlt_profile previewProfile(consumer_preview_s *preview);
// The producer connected to the consumer, or null.
mlt_producer previewProducer(consumer_preview_s *preview);
int previewProperty(consumer_preview_s *preview, const char *name);
// "audio_off", or no sound output could be opened: then the picture is the clock.
bool previewSoundOff(consumer_preview_s *preview);

// Sets bits of a frame's status word; the render thread and the players set bits concurrently.
void previewMarkFrame(mlt_frame frame, int bits);
int previewFrameBits(mlt_frame frame);
// One more reference to the frame, returned for convenience.
mlt_frame previewRetainFrame(mlt_frame frame);

// The number of queued frames that playback waits for before it starts.
int previewPrefillThreshold(int buffer, int prefill);
// The read-ahead thread's limit on its worker queue while playing.
int previewAheadLimit(int buffer);
// The audio format named by "mlt_audio_format", or current for a name it does not know.
mlt_audio_format previewAudioFormatNamed(const char *name, mlt_audio_format current);
// Reads "mlt_audio_format" and "mlt_image_format" into the record.
void previewApplyFormats(consumer_preview_s *preview);

// Picks the worker block: audio when sound is on, else video in real-time mode, else render.
void previewChooseWorker(consumer_preview_s *preview);
// State 3, "pause" 1 and producer speed 0; or state 18, "pause" 0 and the profile's speed.
void previewApplyPause(consumer_preview_s *preview, bool pause);
// Sets the producer speed to the profile's play speed (play) or to 0.
void previewSetProducerSpeed(consumer_preview_s *preview, bool play);
// Notifies the service chain of the consumer with the yield event.
void previewNotifyYield(consumer_preview_s *preview, int value);

// Moves ST_PREFILL to ST_PLAY once the queues hold enough: primes the audio player and starts
// both players, unless a pause came in between.
void consumer_prime(consumer_preview_s *preview);

// Closes every queued frame of the render, video and audio queues, then drops the video
// player's held frame (the consumer's purge hook).
void previewPurge(consumer_preview_s *preview);

// The frame's texture (a rendered "glsl" picture) is copied down for a texture display.
void previewRenderFrame(consumer_preview_s *preview, mlt_frame frame, int imageFlags);

#endif
