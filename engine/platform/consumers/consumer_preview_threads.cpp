#include "consumer_preview_threads.h"

#include "consumer_preview_record.h"
#include "consumer_preview_recording.h"
#include "MltContext.h"
#include "base/PlatformUtils.h"
#include "mlt_audio.h"
#include "mlt_consumer.h"
#include "mlt_events.h"
#include "mlt_frame.h"
#include "mlt_producer.h"
#include "mlt_profile.h"
#include "mlt_properties.h"

#include <atomic>
#include <cstdio>

namespace {

// A consumer thread's settings, read when it starts.
struct ThreadSettings
{
    int buffer = 0;
    int threshold = 0;
};

ThreadSettings readSettings(consumer_preview_s *preview)
{
    ThreadSettings settings;
    settings.buffer = previewProperty(preview, "buffer");
    settings.threshold = previewPrefillThreshold(settings.buffer, previewProperty(preview, "prefill"));
    return settings;
}

void nameThread(const char *kind, consumer_preview_s *preview)
{
    char name[96];
    std::snprintf(name, sizeof name, "consumer_%s_%p_%p", kind, static_cast<void *>(preview),
                  reinterpret_cast<void *>(pthread_self()));
    tarvo::SetThreadName(name);
}

bool running(consumer_preview_s *preview)
{
    return preview->ahead.load() == 1;
}

int audioQueueCount(consumer_preview_s *preview)
{
    PreviewBlockLock hold(preview->audio);
    return preview->audio.count();
}

// Frames of a seek while paused, or pictures while playing: the read-ahead waits otherwise.
bool readAheadMustWait(consumer_preview_s *preview, PreviewWorkerBlock &worker)
{
    if (!running(preview))
        return false;
    const int state = preview->state.load();
    if (previewIsPlaying(state))
        return worker.count() >= previewAheadLimit(previewProperty(preview, "buffer"));
    if (previewIsPaused(state))
        return preview->seek_position.load() == -1;
    return false;
}

struct PendingSeek
{
    int64_t position = -1;
    int64_t flags = 0;
    int id = 0;
};

PendingSeek waitForWork(consumer_preview_s *preview)
{
    PreviewWorkerBlock &worker = *preview->worker.load();
    PreviewBlockLock hold(worker);
    while (readAheadMustWait(preview, worker))
        worker.wait();
    if (mlt_profile profile = previewProfile(preview))
        profile->fill_level = worker.count();
    PendingSeek seek;
    seek.position = preview->seek_position.exchange(-1);
    seek.flags = preview->seek_flag.load();
    seek.id = preview->seek_id.load();
    return seek;
}

void applySpeedCommand(consumer_preview_s *preview)
{
    const int command = preview->command.exchange(kPreviewCommandNone);
    if (command == kPreviewCommandPause)
        previewSetProducerSpeed(preview, false);
    else if (command == kPreviewCommandPlay)
        previewSetProducerSpeed(preview, true);
}

void writeSeekProperties(mlt_frame frame, const PendingSeek &seek, int strategy)
{
    mlt_properties properties = mlt_frame_properties(frame);
    mlt_properties_set_int(properties, "seek_id", seek.id);
    mlt_properties_set_int64(properties, "seek_position", seek.position);
    mlt_properties_set_int(properties, "seek.from_seek", seek.position >= 0 ? 1 : 0);
    if (seek.position >= 0)
        mlt_properties_set_int64(properties, "seek.seek_flag", seek.flags);
    mlt_properties_set_int(properties, "fps_strategy", strategy);
}

// The last position of the producer: its clip out point, else its play time minus one.
mlt_position endPosition(mlt_producer producer)
{
    const mlt_position out = mlt_producer_get_clip_out(producer);
    return out >= 0 ? out : mlt_producer_get_playtime(producer) - 1;
}

void markEnd(consumer_preview_s *preview, mlt_frame frame)
{
    mlt_producer producer = previewProducer(preview);
    if (!producer)
        return;
    if (mlt_frame_get_position(frame) >= endPosition(producer) &&
        mlt_properties_get_int(mlt_producer_properties(producer), "eof") == 0)
        mlt_properties_set_int(mlt_frame_properties(frame), "eof", 1);
}

void refreshAudioShape(consumer_preview_s *preview)
{
    mlt_profile profile = previewProfile(preview);
    if (!profile)
        return;
    const double fps = mlt_profile_fps(profile);
    if (fps > 0)
        preview->fps = fps;
    if (profile->frequency > 0)
        preview->frequency = profile->frequency;
    if (profile->channels > 0)
        preview->channels = profile->channels;
}

void fetchSound(consumer_preview_s *preview, mlt_frame frame)
{
    refreshAudioShape(preview);
    int frequency = preview->frequency.load();
    int channels = preview->channels.load();
    int samples = mlt_sample_calculator(frequency, preview->audio_counter++, preview->fps.load());
    auto format = mlt_audio_format(preview->audio_format.load());
    void *pcm = nullptr;
    mlt_frame_get_audio(frame, &pcm, &format, &frequency, &channels, &samples);
}

void pushAudio(consumer_preview_s *preview, mlt_frame frame)
{
    PreviewBlockLock hold(preview->audio);
    preview->audio.push(previewRetainFrame(frame));
    preview->audio.broadcast();
}

// Sound of the frame: fetched while playing, queued unless muted or queued by the render
// thread.
void handleSound(consumer_preview_s *preview, mlt_frame frame, int state, int strategy)
{
    mlt_properties properties = mlt_frame_properties(frame);
    const int testAudio = previewSoundOff(preview) || !previewIsPlaying(state);
    mlt_properties_set_int(properties, "test_audio", testAudio);
    if (!running(preview) || testAudio) {
        previewMarkFrame(frame, kPreviewFrameNoSound);
        return;
    }
    fetchSound(preview, frame);
    if (previewProperty(preview, "mute")) {
        previewMarkFrame(frame, kPreviewFrameNoSound);
        return;
    }
    if (strategy != 1)
        pushAudio(preview, frame);
}

// Queues the frame for the render thread; without a sound clock waits until it is rendered.
void handlePicture(consumer_preview_s *preview, mlt_frame frame, int state, int strategy)
{
    if (!running(preview) || previewProperty(preview, "video_off")) {
        previewMarkFrame(frame, kPreviewFrameNotRendered);
        return;
    }
    mlt_properties properties = mlt_frame_properties(frame);
    mlt_properties_set_int(properties, "state", state);
    const bool soundQueued = !mlt_properties_get_int(properties, "test_audio") && !previewProperty(preview, "mute");
    const bool freeRunning = state == ST_PLAY && soundQueued && strategy != 1;
    PreviewWorkerBlock &render = preview->render;
    PreviewBlockLock hold(render);
    render.push(previewRetainFrame(frame));
    render.broadcast();
    if (freeRunning)
        return;
    while (running(preview) && (render.count() > 0 || render.working.load()))
        render.wait();
}

void joinRenderThread(consumer_preview_s *preview)
{
    PreviewWorkerBlock &render = preview->render;
    int expected = 1;
    if (!render.started.compare_exchange_strong(expected, 0))
        return;
    render.running = 0;
    previewNotifyYield(preview, 1);
    int notJoined = 0;
    if (render.joining.compare_exchange_strong(notJoined, 1) && render.hasThread.load()) {
        pthread_join(render.thread, nullptr);
        render.hasThread = false;
    }
    previewNotifyYield(preview, 0);
}

void finishThread(consumer_preview_s *preview)
{
    previewPurge(preview);
    mlt_events_fire(previewProperties(preview), "consumer-thread-stopped", nullptr);
    mlt_consumer_close(preview->parent);
}

int imageFlagsFor(consumer_preview_s *preview, mlt_frame frame)
{
    mlt_profile profile = previewProfile(preview);
    int flags = profile && profile->is_preview ? kPreviewImageFlagPreview : 0;
    if (mlt_properties_get_int(mlt_frame_properties(frame), "seeking") == 1)
        flags |= kPreviewImageFlagSeek;
    return flags;
}

// Takes the oldest frame to render; a picture whose sound already played is dropped.
mlt_frame takeFrameToRender(consumer_preview_s *preview)
{
    PreviewWorkerBlock &render = preview->render;
    PreviewBlockLock hold(render);
    while (running(preview) && render.count() == 0)
        render.wait();
    mlt_frame frame = render.popOldest();
    if (frame && (previewFrameBits(frame) & kPreviewFrameSoundPlayed) && previewProperty(preview, "fps_strategy") == 0) {
        mlt_frame_close(frame);
        frame = nullptr;
    } else if (frame) {
        render.working = 1;
    }
    render.broadcast();
    return frame;
}

void waitForVideoRoom(consumer_preview_s *preview, int buffer)
{
    PreviewWorkerBlock &video = preview->video;
    while (running(preview) && video.count() >= buffer)
        video.wait();
}

// The rendered frame goes to the video queue, or is dropped when it no longer fits the state.
// Returns whether the consumer should prime.
bool queueRendered(consumer_preview_s *preview, mlt_frame frame, int strategy, const ThreadSettings &settings)
{
    PreviewWorkerBlock &video = preview->video;
    PreviewBlockLock hold(video);
    if (strategy != 3)
        waitForVideoRoom(preview, settings.buffer);
    const int state = preview->state.load();
    const bool pausedSeek = (previewFrameBits(frame) & kPreviewFramePausedSeek) != 0;
    // Read before the frame is dropped or handed to the video player.
    const int frameState = mlt_properties_get_int(mlt_frame_properties(frame), "state");
    const bool drop = (previewIsPaused(state) && !pausedSeek) || (previewIsPlaying(state) && pausedSeek) ||
                      (previewIsPlaying(state) && previewProperty(preview, "mute") && strategy == 3 &&
                       video.count() >= 4);
    if (drop)
        mlt_frame_close(frame);
    else
        video.push(frame);
    bool prime = false;
    if (!previewIsPlaying(state) && video.count() >= 4)
        mlt_frame_close(video.popOldest());
    else if (frameState == ST_PREFILL && video.count() >= settings.threshold)
        prime = true;
    if (!(state == ST_PREFILL && settings.threshold > 0))
        video.broadcast();
    return prime;
}

} // namespace

void *consumer_preview_read_ahead_thread(void *argument)
{
    auto *preview = static_cast<consumer_preview_s *>(argument);
    nameThread("ahead", preview);
    if (mlt_profile profile = previewProfile(preview))
        std::atomic_ref<int>(profile->is_preview).store(1, std::memory_order_relaxed);
    const ThreadSettings settings = readSettings(preview);
    previewApplyFormats(preview);
    previewApplyPause(preview, previewProperty(preview, "pause") != 0);

    while (running(preview)) {
        const PendingSeek seek = waitForWork(preview);
        applySpeedCommand(preview);
        if (seek.position >= 0)
            mlt_consumer_force_seek(preview->parent, seek.position);
        mlt_frame frame = mlt_consumer_get_frame(preview->parent);
        if (!frame)
            continue;
        const int state = preview->state.load();
        const int strategy = previewProperty(preview, "fps_strategy");
        writeSeekProperties(frame, seek, strategy);
        if (previewIsPaused(state) && seek.position >= 0) {
            previewMarkFrame(frame, kPreviewFramePausedSeek);
            mlt_properties_set_int(mlt_frame_properties(frame), "seeking", 1);
        } else if (previewIsPlaying(state)) {
            markEnd(preview, frame);
        }
        handleSound(preview, frame, state, strategy);
        handlePicture(preview, frame, state, strategy);
        mlt_frame_close(frame);
        if (previewProperty(preview, "video_off") && state == ST_PREFILL &&
            audioQueueCount(preview) >= settings.threshold)
            consumer_prime(preview);
    }

    joinRenderThread(preview);
    finishThread(preview);
    return nullptr;
}

void *consumer_preview_render_thread(void *argument)
{
    auto *preview = static_cast<consumer_preview_s *>(argument);
    nameThread("render", preview);
    const ThreadSettings settings = readSettings(preview);
    mlt_events_fire(previewProperties(preview), "consumer-thread-started", nullptr);

    while (running(preview)) {
        mlt_frame frame = takeFrameToRender(preview);
        if (!frame)
            continue;
        mlt_properties properties = mlt_frame_properties(frame);
        const int strategy = mlt_properties_get_int(properties, "fps_strategy");
        const int frameState = mlt_properties_get_int(properties, "state");
        if (strategy == 1)
            pushAudio(preview, frame);
        if (!previewProperty(preview, "audio_off") && running(preview) && (frameState & 0xf) == ST_PLAY)
            previewRecordAudio(preview, frame);
        if (strategy != 3) {
            PreviewBlockLock hold(preview->video);
            waitForVideoRoom(preview, settings.buffer);
        }
        if (running(preview) && !previewProperty(preview, "video_off"))
            previewRenderFrame(preview, frame, imageFlagsFor(preview, frame));
        {
            PreviewBlockLock hold(preview->render);
            preview->render.working = 0;
            preview->render.broadcast();
        }
        if (mlt_properties_get_int(properties, "flag")) {
            mlt_frame_close(frame); // the producer is shutting down: nothing to show
            continue;
        }
        if (!previewProperty(preview, "video_off") && (frameState & 0xf) == ST_PLAY && running(preview))
            previewRecordVideo(preview, frame);
        if (queueRendered(preview, frame, strategy, settings))
            consumer_prime(preview);
    }
    // The read-ahead thread makes this thread's GL context current after the join to release
    // it, which a context still current here would refuse.
    MltContext::clearCurrentContext();
    mlt_consumer_close(preview->parent);
    return nullptr;
}

void *consumer_preview_realtime_thread(void *argument)
{
    auto *preview = static_cast<consumer_preview_s *>(argument);
    nameThread("realtime", preview);
    const ThreadSettings settings = readSettings(preview);
    const int limit = settings.buffer < 2 ? 1 : settings.buffer;
    previewApplyFormats(preview);
    mlt_events_fire(previewProperties(preview), "consumer-thread-started", nullptr);
    previewApplyPause(preview, previewProperty(preview, "pause") != 0);

    while (running(preview)) {
        mlt_frame frame = mlt_consumer_get_frame(preview->parent);
        if (!frame)
            continue;
        const bool videoOn = !previewProperty(preview, "video_off");
        if (videoOn && running(preview))
            previewRenderFrame(preview, frame, 0);
        if (videoOn) {
            bool prime = false;
            {
                PreviewWorkerBlock &video = preview->video;
                PreviewBlockLock hold(video);
                video.push(previewRetainFrame(frame));
                if (video.count() > limit)
                    mlt_frame_close(video.popOldest());
                else if (preview->state.load() == ST_PREFILL && video.count() >= settings.threshold)
                    prime = true;
                video.broadcast();
            }
            if (prime)
                consumer_prime(preview);
        }
        const int state = preview->state.load();
        if (previewIsPlaying(state) && !previewSoundOff(preview)) {
            fetchSound(preview, frame);
            if (!previewProperty(preview, "mute"))
                pushAudio(preview, frame);
            else
                previewMarkFrame(frame, kPreviewFrameNoSound);
        }
        if (previewIsPlaying(state))
            previewRecordFrame(preview, frame);
        mlt_frame_close(frame);
        if (!videoOn && preview->state.load() == ST_PREFILL && audioQueueCount(preview) >= settings.threshold)
            consumer_prime(preview);
    }

    joinRenderThread(preview);
    finishThread(preview);
    return nullptr;
}
