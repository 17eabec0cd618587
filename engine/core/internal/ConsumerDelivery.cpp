/*
 * ConsumerDelivery.cpp -- frame delivery of the consumer base: the synchronous mode, the
 * read-ahead thread with its lag and drop debt, and the worker threads with their queue.
 */
#include "internal/ConsumerDelivery.h"

#include "base/PlatformUtils.h"
#include "internal/ConsumerPrivate.h"
#include "internal/ReadAheadPacer.h"
#include "internal/WorkerDropPolicy.h"
#include "mlt_audio.h"
#include "mlt_consumer.h"
#include "mlt_deque.h"
#include "mlt_events.h"
#include "mlt_frame.h"
#include "mlt_log.h"
#include "mlt_producer.h"
#include "mlt_profile.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace mlt::internal {

namespace {

// Bits of the hint word handed to image rendering.
constexpr int kPreviewHint = 16;
constexpr int kSeekHint = 64;
constexpr int kDepthShift = 8;
constexpr int kDepthMask = 0xff;

// A paused read-ahead queue keeps at most this many frames.
constexpr int kPausedQueueLimit = 3;

// The purge sent down the graph when the read-ahead thread ends: every service releases its
// resources.
constexpr int kThreadEndPurge = 3;

mlt_properties bagOf(mlt_consumer consumer)
{
    return mlt_consumer_properties(consumer);
}

mlt_profile profileOf(mlt_consumer consumer)
{
    return mlt_service_profile(mlt_consumer_service(consumer));
}

// The profile fields that frame delivery shares with other threads are plain ints; they are
// accessed atomically here.
void setFillLevel(mlt_profile profile, int depth)
{
    if (profile)
        std::atomic_ref<int>(profile->fill_level).store(depth, std::memory_order_relaxed);
}

bool isPreview(mlt_profile profile)
{
    return profile && std::atomic_ref<int>(profile->is_preview).load(std::memory_order_relaxed) != 0;
}

int renderHints(bool preview, bool seeked, int depth)
{
    return (preview ? kPreviewHint : 0) | (seeked ? kSeekHint : 0) | ((depth & kDepthMask) << kDepthShift);
}

mlt_audio_format audioFormatNamed(const char *name)
{
    struct Entry
    {
        const char *name;
        mlt_audio_format format;
    };
    static const Entry kFormats[] = {
        {"none", mlt_audio_none},   {"s32", mlt_audio_s32},     {"s32le", mlt_audio_s32le},
        {"float", mlt_audio_float}, {"f32le", mlt_audio_f32le}, {"u8", mlt_audio_u8},
    };
    for (const Entry &entry : kFormats) {
        if (name && std::strcmp(name, entry.name) == 0)
            return entry.format;
    }
    return mlt_audio_s16;
}

// The format the threads render in: "preview_format" when both preview values are set.
mlt_image_format renderFormat(mlt_consumer consumer)
{
    mlt_properties properties = bagOf(consumer);
    const int preview = mlt_properties_get_int(properties, "preview_format");
    if (mlt_properties_get_int(properties, "preview_off") && preview > 0 && preview < mlt_image_invalid)
        return static_cast<mlt_image_format>(preview);
    return static_cast<mlt_image_format>(consumerPrivate(consumer)->image_format.load());
}

// Starts body(argument) on a new thread, with the consumer's "priority" (normal policy, system
// scope) when it is set and the system accepts it, else with default attributes.
bool createThread(pthread_t *thread, mlt_properties properties, void *(*body)(void *), void *argument)
{
    if (mlt_properties_get(properties, "priority")) {
        pthread_attr_t attributes;
        pthread_attr_init(&attributes);
        sched_param priority = {};
        priority.sched_priority = mlt_properties_get_int(properties, "priority");
        pthread_attr_setschedpolicy(&attributes, SCHED_OTHER);
        pthread_attr_setschedparam(&attributes, &priority);
        pthread_attr_setinheritsched(&attributes, PTHREAD_EXPLICIT_SCHED);
        pthread_attr_setscope(&attributes, PTHREAD_SCOPE_SYSTEM);
        const int error = pthread_create(thread, &attributes, body, argument);
        pthread_attr_destroy(&attributes);
        if (error == 0)
            return true;
    }
    return pthread_create(thread, nullptr, body, argument) == 0;
}

// Joins a delivery thread, or lets it go when the caller is that thread (the consumer is being
// destroyed by the last reference the thread itself dropped).
void joinThread(pthread_t thread)
{
    if (pthread_equal(thread, pthread_self()))
        pthread_detach(thread);
    else
        pthread_join(thread, nullptr);
}

void renderImage(mlt_consumer consumer, mlt_frame frame, mlt_image_format format, int width, int height,
                 int hints)
{
    mlt_properties properties = bagOf(consumer);
    mlt_events_fire(properties, "consumer-frame-render", frame, nullptr);
    uint8_t *image = nullptr;
    mlt_frame_get_image(frame, &image, &format, &width, &height, hints);
    mlt_events_fire(properties, "consumer-frame-rendered", frame, nullptr);
}

void renderAudio(mlt_frame frame, mlt_audio_format format, int frequency, int channels, int samples)
{
    void *buffer = nullptr;
    mlt_frame_get_audio(frame, &buffer, &format, &frequency, &channels, &samples);
}

// Seeks the producer to a pending "seek_position" and clears it; true when it did.
bool takePendingSeek(mlt_consumer consumer, ConsumerPrivate *state)
{
    mlt_properties properties = bagOf(consumer);
    MutexHolder hold(state->seek_lock);
    const mlt_position position = mlt_properties_get_position(properties, "seek_position");
    if (position < 0)
        return false;
    mlt_consumer_force_seek(consumer, position);
    mlt_properties_set_position(properties, "seek_position", -1);
    return true;
}

void createQueue(ConsumerPrivate *state)
{
    MutexHolder hold(state->queue_lock);
    if (!state->queue)
        state->queue = mlt_deque_init();
}

// ---- synchronous ------------------------------------------------------------------------

mlt_frame synchronousFrame(mlt_consumer consumer, ConsumerPrivate *state)
{
    if (!state->running.exchange(1))
        mlt_events_fire(bagOf(consumer), "consumer-thread-started", nullptr);
    mlt_frame frame = mlt_consumer_get_frame(consumer);
    if (frame)
        mlt_properties_set_int(mlt_frame_properties(frame), "rendered", 1);
    return frame;
}

// ---- read-ahead thread ------------------------------------------------------------------

struct ReadAheadSettings
{
    int width;
    int height;
    bool video_off;
    bool audio_off;
    mlt_image_format image_format;
    mlt_audio_format audio_format;
    double fps;
    int buffer;
    int drop_max;
    bool preview;
};

ReadAheadSettings readAheadSettings(mlt_consumer consumer)
{
    mlt_properties properties = bagOf(consumer);
    ReadAheadSettings settings;
    settings.width = mlt_properties_get_int(properties, "width");
    settings.height = mlt_properties_get_int(properties, "height");
    settings.video_off = mlt_properties_get_int(properties, "video_off") != 0;
    settings.audio_off = mlt_properties_get_int(properties, "audio_off") != 0;
    settings.image_format = renderFormat(consumer);
    settings.audio_format = audioFormatNamed(mlt_properties_get(properties, "mlt_audio_format"));
    settings.fps = mlt_properties_get_double(properties, "fps");
    settings.buffer = mlt_properties_get_int(properties, "buffer");
    settings.drop_max = mlt_properties_get_int(properties, "drop_max");
    settings.preview = isPreview(profileOf(consumer));
    return settings;
}

void pushFrame(ConsumerPrivate *state, mlt_frame frame)
{
    MutexHolder hold(state->queue_lock);
    mlt_deque_push_back(state->queue, frame);
    pthread_cond_broadcast(&state->queue_cond);
}

// Fetches, renders and queues the first frame; returns the audio steps it used.
int queueFirstFrame(mlt_consumer consumer, ConsumerPrivate *state, const ReadAheadSettings &settings)
{
    MutexHolder production(state->frame_lock);
    mlt_frame frame = mlt_consumer_get_frame(consumer);
    if (!frame)
        return 0;
    mlt_properties frameBag = mlt_frame_properties(frame);
    if (!settings.video_off)
        renderImage(consumer, frame, settings.image_format, settings.width, settings.height, 0);
    if (!settings.audio_off) {
        mlt_properties properties = bagOf(consumer);
        const int frequency = mlt_properties_get_int(properties, "frequency");
        mlt_properties_set_int(frameBag, "test_audio", state->paused.load());
        renderAudio(frame, settings.audio_format, frequency, mlt_properties_get_int(properties, "channels"),
                    mlt_sample_calculator(frequency, 0, settings.fps));
    }
    mlt_properties_set_int(frameBag, "rendered", 1);
    pushFrame(state, frame);
    return settings.audio_off ? 0 : 1;
}

// Waits until the thread may produce: the queue has room (playing) or a seek was asked for
// (paused). Returns the queue depth, also recorded as the profile's fill level.
int waitForRoom(mlt_consumer consumer, ConsumerPrivate *state, int buffer)
{
    mlt_properties properties = bagOf(consumer);
    MutexHolder hold(state->queue_lock);
    auto mustWait = [&] {
        if (!state->running.load())
            return false;
        // A stopping consumer produces nothing more; stop wakes the thread when it is done.
        if (state->stopping.load())
            return true;
        if (state->paused.load())
            return mlt_properties_get_position(properties, "seek_position") < 0;
        return mlt_deque_count(state->queue) > buffer;
    };
    while (mustWait())
        pthread_cond_wait(&state->queue_cond, &state->queue_lock);
    const int depth = mlt_deque_count(state->queue);
    setFillLevel(profileOf(consumer), depth);
    return depth;
}

// The last position of the producer's window: its clip window's end, else its playtime - 1.
mlt_position windowEnd(mlt_producer producer)
{
    const mlt_position clipOut = mlt_properties_get_position(mlt_producer_properties(producer), "_clip_out");
    return clipOut >= 0 ? clipOut : mlt_producer_get_playtime(producer) - 1;
}

void queueProducedFrame(mlt_consumer consumer, ConsumerPrivate *state, mlt_frame frame)
{
    mlt_properties properties = bagOf(consumer);
    MutexHolder hold(state->queue_lock);
    if (state->purge_pending) {
        mlt_frame_close(frame);
        state->purge_pending = 0;
        mlt_log(properties, MLT_LOG_DEBUG, "read-ahead: dropped the frame in flight of a purge\n");
    } else {
        if (state->paused.load() && mlt_deque_count(state->queue) >= kPausedQueueLimit)
            mlt_frame_close(static_cast<mlt_frame>(mlt_deque_pop_front(state->queue)));
        mlt_deque_push_back(state->queue, frame);
        mlt_log(properties, MLT_LOG_DEBUG, "read-ahead: queued frame %p, queue count %d\n",
                static_cast<void *>(frame), mlt_deque_count(state->queue));
    }
    pthread_cond_broadcast(&state->queue_cond);
}

struct ReadAheadRun
{
    mlt_consumer consumer;
    ConsumerPrivate *state;
    ReadAheadSettings settings;
    mlt_producer producer; // the producer in slot 0 when the thread started, one reference
    ReadAheadPacer pacer;
    int audio_steps;
};

// A frame made after a seek, while paused or at speed 0 plays no sound.
void muteIfStill(mlt_frame frame, bool seeked, bool paused)
{
    mlt_properties frameBag = mlt_frame_properties(frame);
    if (!seeked && !paused && mlt_properties_get_int(frameBag, "_speed") != 0)
        return;
    mlt_properties_set_int(frameBag, "test_audio", 1);
    if (seeked)
        mlt_properties_set_int(frameBag, "seeking", 1);
}

// Renders the frame's picture unless the pacer lets it go unrendered.
void renderPaced(ReadAheadRun &run, mlt_frame frame, bool forced, int hints)
{
    mlt_properties properties = bagOf(run.consumer);
    switch (run.pacer.choose(forced)) {
    case ReadAheadPacer::Choice::kRender:
        if (!run.settings.video_off)
            renderImage(run.consumer, frame, run.settings.image_format, run.settings.width, run.settings.height,
                        hints);
        mlt_properties_set_int(mlt_frame_properties(frame), "rendered", 1);
        break;
    case ReadAheadPacer::Choice::kSkipPastDropMax:
        mlt_log(properties, MLT_LOG_VERBOSE, "too many frames dropped - forcing next frame\n");
        break;
    case ReadAheadPacer::Choice::kSkip:
        break;
    }
}

// Every produced frame gets its sound, rendered or not, so that sound has no gaps.
void renderPassAudio(ReadAheadRun &run, mlt_frame frame)
{
    mlt_properties properties = bagOf(run.consumer);
    const int frequency = mlt_properties_get_int(properties, "frequency");
    renderAudio(frame, run.settings.audio_format, frequency, mlt_properties_get_int(properties, "channels"),
                mlt_sample_calculator(frequency, run.audio_steps, mlt_profile_fps(profileOf(run.consumer))));
    ++run.audio_steps;
}

// Produces one frame while holding the frame-production lock. Returns true when the frame
// was the last of the producer's window and playback should pause there.
bool produceFrame(ReadAheadRun &run, bool seeked, int depth)
{
    ConsumerPrivate *state = run.state;
    MutexHolder production(state->frame_lock);
    const bool paused = state->paused.load() != 0;
    if (!state->running.load() || state->stopping.load() || (paused && !seeked))
        return false;
    mlt_frame frame = mlt_consumer_get_frame(run.consumer);
    if (!frame)
        return false;
    muteIfStill(frame, seeked, paused);
    const mlt_position position = mlt_frame_get_position(frame);
    const bool atEnd = run.producer && position >= windowEnd(run.producer);
    const bool forced = state->real_time.load() == -1 || atEnd ||
                        mlt_properties_get_int(bagOf(run.consumer), "purging");
    renderPaced(run, frame, forced, renderHints(run.settings.preview, seeked, depth));
    renderPassAudio(run, frame);
    const bool endOfWindow = atEnd && mlt_properties_get_int(mlt_producer_properties(run.producer), "eof") == 0;
    if (endOfWindow)
        mlt_properties_set_int(mlt_frame_properties(frame), "eof", 1);
    queueProducedFrame(run.consumer, state, frame);
    run.pacer.queued(position, depth);
    return endOfWindow;
}

void readAheadPass(ReadAheadRun &run)
{
    const int depth = waitForRoom(run.consumer, run.state, run.settings.buffer);
    const bool seeked = takePendingSeek(run.consumer, run.state);
    if (!produceFrame(run, seeked, depth))
        return;
    pauseAtEndOfWindow(run.consumer);
    run.state->wakeQueue();
}

void finishReadAhead(mlt_consumer consumer, ConsumerPrivate *state)
{
    mlt_properties properties = bagOf(consumer);
    {
        MutexHolder hold(state->queue_lock);
        state->closeQueuedFrames();
    }
    int value = kThreadEndPurge;
    mlt_service_chain_notify(mlt_consumer_service(consumer), mlt_service_purge_event, &value, nullptr);
    mlt_events_fire(properties, "consumer-thread-stopped", nullptr);
    mlt_log(properties, MLT_LOG_INFO, "read_ahead_thread end\n");
}

void *readAheadThread(void *argument)
{
    tarvo::SetThreadName("consumer-ahead");
    auto consumer = static_cast<mlt_consumer>(argument);
    ConsumerPrivate *state = consumerPrivate(consumer);
    ReadAheadSettings settings = readAheadSettings(consumer);
    auto producer = reinterpret_cast<mlt_producer>(mlt_service_get_producer(mlt_consumer_service(consumer)));
    if (producer)
        mlt_properties_inc_ref(mlt_producer_properties(producer));

    mlt_events_fire(bagOf(consumer), "consumer-thread-started", nullptr);
    applyPauseProperties(consumer, state->paused.load());
    const int audioSteps = queueFirstFrame(consumer, state, settings);
    ReadAheadRun run{consumer, state, settings, producer, ReadAheadPacer(settings.buffer, settings.drop_max),
                     audioSteps};
    while (state->running.load())
        readAheadPass(run);

    finishReadAhead(consumer, state);
    mlt_producer_close(producer);
    mlt_consumer_close(consumer); // the reference taken when the thread was started
    return nullptr;
}

bool startReadAhead(mlt_consumer consumer, ConsumerPrivate *state)
{
    mlt_properties properties = bagOf(consumer);
    state->running.store(1);
    createQueue(state);
    mlt_properties_inc_ref(properties); // released by the thread when it ends
    if (!createThread(&state->ahead_thread, properties, readAheadThread, consumer)) {
        mlt_log(properties, MLT_LOG_ERROR, "cannot start the read-ahead thread\n");
        state->running.store(0);
        mlt_properties_dec_ref(properties);
        return false;
    }
    state->ahead_joinable = true;
    state->started.store(1);
    return true;
}

// Frames the first call waits for: "prefill" when it lies between 0 and "buffer", else
// "buffer" (at least 1).
int firstWait(mlt_properties properties)
{
    const int buffer = mlt_properties_get_int(properties, "buffer");
    const int prefill = mlt_properties_get_int(properties, "prefill");
    if (prefill > 0 && prefill < buffer)
        return prefill;
    return buffer < 2 ? 1 : buffer;
}

mlt_frame readAheadFrame(mlt_consumer consumer, ConsumerPrivate *state)
{
    mlt_properties properties = bagOf(consumer);
    int wanted = 1;
    if (!state->running.load()) {
        if (state->stopping.load())
            return nullptr;
        wanted = firstWait(properties);
        if (!startReadAhead(consumer, state))
            return nullptr;
    }
    mlt_frame frame = nullptr;
    {
        MutexHolder hold(state->queue_lock);
        auto mustWait = [&] {
            if (state->stopping.load() || !state->running.load())
                return false;
            const int count = mlt_deque_count(state->queue);
            if (count >= wanted)
                return false;
            return !(count > 0 && mlt_properties_get_int(properties, "eof_reached"));
        };
        while (mustWait())
            pthread_cond_wait(&state->queue_cond, &state->queue_lock);
        frame = static_cast<mlt_frame>(mlt_deque_pop_front(state->queue));
        setFillLevel(profileOf(consumer), mlt_deque_count(state->queue));
        pthread_cond_broadcast(&state->queue_cond);
    }
    mlt_log(properties, MLT_LOG_DEBUG, "mlt_consumer_rt_frame frame(%p)\n", static_cast<void *>(frame));
    return frame;
}

// ---- worker threads ---------------------------------------------------------------------

int threadCount(int mode)
{
    return mode == INT_MIN ? INT_MAX : std::abs(mode);
}

// The queue depth of worker mode: "_buffer" when set, else "buffer"; at least n * n + 2.
int workerDepth(mlt_properties properties, int threads)
{
    const int raised = mlt_properties_get_int(properties, "_buffer");
    const int depth = raised > 0 ? raised : mlt_properties_get_int(properties, "buffer");
    const long long least = static_cast<long long>(threads) * threads + 2;
    return static_cast<int>(std::max<long long>(depth, std::min<long long>(least, INT_MAX)));
}

// Index of the first queued frame no worker has claimed, from the process head (positive
// mode) or the front; the queue's count when there is none. The caller holds the queue lock.
int firstUnprocessed(ConsumerPrivate *state, bool fromHead)
{
    const int count = mlt_deque_count(state->queue);
    for (int index = fromHead ? std::max(0, state->drops.processHead()) : 0; index < count; ++index) {
        auto frame = static_cast<mlt_frame>(mlt_deque_peek(state->queue, index));
        if (frame && !frame->is_processing)
            return index;
    }
    return count;
}

// Takes the next frame for a worker, with a reference; null when the consumer stops.
mlt_frame claimFrame(mlt_consumer consumer, ConsumerPrivate *state)
{
    mlt_properties properties = bagOf(consumer);
    MutexHolder hold(state->queue_lock);
    const bool fromHead = state->real_time.load() > 0;
    int index = firstUnprocessed(state, fromHead);
    while (state->running.load() && index >= mlt_deque_count(state->queue)) {
        mlt_log(properties, MLT_LOG_DEBUG, "waiting in worker index = %d queue count = %d\n", index,
                mlt_deque_count(state->queue));
        pthread_cond_wait(&state->queue_cond, &state->queue_lock);
        index = firstUnprocessed(state, fromHead);
    }
    if (!state->running.load())
        return nullptr;
    auto frame = static_cast<mlt_frame>(mlt_deque_peek(state->queue, index));
    mlt_log(properties, MLT_LOG_DEBUG, "worker processing index = %d frame %lld queue count = %d\n", index,
            static_cast<long long>(mlt_frame_get_position(frame)), mlt_deque_count(state->queue));
    frame->is_processing = 1;
    mlt_properties_inc_ref(mlt_frame_properties(frame));
    return frame;
}

void *workerThread(void *argument)
{
    tarvo::SetThreadName("consumer-worker");
    auto consumer = static_cast<mlt_consumer>(argument);
    ConsumerPrivate *state = consumerPrivate(consumer);
    mlt_properties properties = bagOf(consumer);
    const bool videoOff = mlt_properties_get_int(properties, "video_off") != 0;
    const mlt_image_format format = renderFormat(consumer);
    mlt_events_fire(properties, "consumer-thread-started", nullptr);
    while (state->running.load()) {
        mlt_frame frame = claimFrame(consumer, state);
        if (!frame)
            break;
        if (!videoOff)
            renderImage(consumer, frame, format, mlt_properties_get_int(properties, "width"),
                        mlt_properties_get_int(properties, "height"), 0);
        mlt_properties_set_int(mlt_frame_properties(frame), "rendered", 1);
        mlt_frame_close(frame);
        state->wakeDone();
    }
    mlt_events_fire(properties, "consumer-thread-stopped", nullptr);
    mlt_consumer_close(consumer); // the reference taken when the worker was started
    return nullptr;
}

void startWorkerThreads(mlt_consumer consumer, ConsumerPrivate *state, int threads)
{
    mlt_properties properties = bagOf(consumer);
    state->workers.clear();
    for (int index = 0; index < threads; ++index) {
        pthread_t thread;
        mlt_properties_inc_ref(properties);
        if (createThread(&thread, properties, workerThread, consumer)) {
            state->workers.push_back(thread);
        } else {
            mlt_properties_dec_ref(properties);
            mlt_log(properties, MLT_LOG_ERROR, "cannot start consumer worker thread %d\n", index);
        }
    }
    state->worker_count.store(static_cast<int>(state->workers.size()));
}

void fetchIntoQueue(mlt_consumer consumer, ConsumerPrivate *state)
{
    mlt_frame frame = mlt_consumer_get_frame(consumer);
    if (!frame)
        return;
    MutexHolder hold(state->queue_lock);
    mlt_deque_push_back(state->queue, frame);
    pthread_cond_signal(&state->queue_cond);
}

int queueCount(ConsumerPrivate *state)
{
    MutexHolder hold(state->queue_lock);
    return mlt_deque_count(state->queue);
}

// Whether a reader may still wait for the workers: they run and the consumer is not stopping.
bool workersOwe(ConsumerPrivate *state)
{
    return state->running.load() && !state->stopping.load() && state->worker_count.load() > 0;
}

// Whether the reader keeps fetching frames into the worker queue.
bool keepsFetching(ConsumerPrivate *state)
{
    return state->running.load() && !state->stopping.load();
}

// Waits until the workers have claimed the first prefill frames (or all there are).
void waitForPrefill(ConsumerPrivate *state, int prefill, bool fromHead)
{
    MutexHolder done(state->done_lock);
    while (workersOwe(state)) {
        {
            MutexHolder hold(state->queue_lock);
            const int target = std::min(prefill, mlt_deque_count(state->queue));
            if (firstUnprocessed(state, fromHead) >= target)
                return;
        }
        pthread_cond_wait(&state->done_cond, &state->done_lock);
    }
}

void startWorkers(mlt_consumer consumer, ConsumerPrivate *state, int threads, int depth, bool fromHead)
{
    mlt_properties properties = bagOf(consumer);
    const int configured = mlt_properties_get_int(properties, "prefill");
    const int prefill = configured > 0 && configured < depth ? configured : depth;
    state->running.store(1);
    createQueue(state);
    {
        MutexHolder hold(state->queue_lock);
        state->drops.reset();
    }
    startWorkerThreads(consumer, state, threads);
    state->started.store(1);
    for (int index = 0; index < depth && keepsFetching(state); ++index)
        fetchIntoQueue(consumer, state);
    waitForPrefill(state, prefill, fromHead);
    MutexHolder hold(state->queue_lock);
    state->drops.setProcessHead(threads);
}

// Waits while the oldest frame is still owed by the workers: in negative mode until it is
// rendered; in positive mode only while a worker is rendering it, so that the reader never
// renders a frame a worker is still working on.
void waitForOldest(ConsumerPrivate *state, bool everyFrame)
{
    MutexHolder done(state->done_lock);
    while (workersOwe(state)) {
        {
            MutexHolder hold(state->queue_lock);
            auto oldest = static_cast<mlt_frame>(mlt_deque_peek_front(state->queue));
            if (!oldest || state->purge_pending ||
                mlt_properties_get_int(mlt_frame_properties(oldest), "rendered"))
                return;
            if (!everyFrame && !oldest->is_processing)
                return;
        }
        pthread_cond_wait(&state->done_cond, &state->done_lock);
    }
}

void applyDropDecision(mlt_consumer consumer, mlt_frame frame, const WorkerDropPolicy::Decision &decision)
{
    mlt_properties properties = bagOf(consumer);
    if (decision.action == WorkerDropPolicy::Action::kNone)
        return;
    mlt_log(properties, MLT_LOG_VERBOSE, "too many frames dropped - \n");
    if (decision.action == WorkerDropPolicy::Action::kIncreaseBuffer) {
        mlt_log(properties, MLT_LOG_VERBOSE, "increasing buffer to %d\n", decision.depth);
        mlt_properties_set_int(properties, "_buffer", decision.depth);
    } else {
        mlt_log(properties, MLT_LOG_VERBOSE, "forcing next frame\n");
        mlt_properties_set_int(mlt_frame_properties(frame), "rendered", 1);
    }
}

mlt_frame workerFrame(mlt_consumer consumer, ConsumerPrivate *state, int mode)
{
    mlt_properties properties = bagOf(consumer);
    const int threads = threadCount(mode);
    const int depth = workerDepth(properties, threads);
    if (!state->running.load()) {
        if (state->stopping.load())
            return nullptr;
        startWorkers(consumer, state, threads, depth, mode > 0);
    } else {
        // Nothing else reads a seek asked for while the workers run.
        takePendingSeek(consumer, state);
        while (keepsFetching(state) && queueCount(state) < depth)
            fetchIntoQueue(consumer, state);
    }
    waitForOldest(state, mode < 0);

    WorkerDropPolicy::Decision decision;
    bool purge = false;
    mlt_frame frame = nullptr;
    {
        MutexHolder hold(state->queue_lock);
        frame = static_cast<mlt_frame>(mlt_deque_pop_front(state->queue));
        if (!frame) {
            state->purge_pending = 0;
            return nullptr;
        }
        if (mode > 0) {
            const bool smallBuffer = mlt_properties_get_int(properties, "buffer") == 1 ||
                                     mlt_properties_get_int(properties, "prefill") == 1;
            decision = state->drops.account({mlt_properties_get_int(mlt_frame_properties(frame), "rendered") != 0,
                                             threads, depth, mlt_properties_get_int(properties, "drop_max"),
                                             smallBuffer, mlt_properties_get_double(properties, "fps")});
        }
        purge = state->purge_pending != 0;
        state->purge_pending = 0;
    }
    applyDropDecision(consumer, frame, decision);
    if (purge) {
        mlt_frame_close(frame);
        return nullptr;
    }
    return frame;
}

void joinReadAhead(ConsumerPrivate *state)
{
    if (!state->ahead_joinable)
        return;
    state->ahead_joinable = false;
    joinThread(state->ahead_thread);
}

void joinWorkers(ConsumerPrivate *state)
{
    for (pthread_t thread : state->workers)
        joinThread(thread);
    state->workers.clear();
    state->worker_count.store(0);
}

} // namespace

void stopDelivery(mlt_consumer consumer)
{
    ConsumerPrivate *state = consumerPrivate(consumer);
    if (!state)
        return;
    MutexHolder stopping(state->stop_lock);
    int started = 1;
    if (!state->started.compare_exchange_strong(started, 0)) {
        // Synchronous mode, nothing started, or another caller is stopping the threads.
        state->running.store(0);
        return;
    }
    {
        MutexHolder hold(state->queue_lock);
        state->running.store(0);
        pthread_cond_broadcast(&state->queue_cond);
    }
    state->wakePut();
    state->wakeDone();
    joinReadAhead(state);
    joinWorkers(state);
    MutexHolder hold(state->queue_lock);
    state->closeQueuedFrames();
    mlt_deque_close(state->queue);
    state->queue = nullptr;
}

} // namespace mlt::internal

extern "C" {

mlt_frame mlt_consumer_rt_frame(mlt_consumer self)
{
    using namespace mlt::internal;
    ConsumerPrivate *state = consumerPrivate(self);
    if (!state)
        return nullptr;
    const int mode = state->real_time.load();
    if (mode == 0)
        return synchronousFrame(self, state);
    if (mode == 1 || mode == -1)
        return readAheadFrame(self, state);
    return workerFrame(self, state, mode);
}

void mlt_consumer_lock_thread_frame(mlt_consumer self)
{
    if (mlt::internal::ConsumerPrivate *state = mlt::internal::consumerPrivate(self))
        pthread_mutex_lock(&state->frame_lock);
}

void mlt_consumer_unlock_thread_frame(mlt_consumer self)
{
    if (mlt::internal::ConsumerPrivate *state = mlt::internal::consumerPrivate(self))
        pthread_mutex_unlock(&state->frame_lock);
}

void mlt_consumer_wait_thread_frame(mlt_consumer self)
{
    if (mlt::internal::ConsumerPrivate *state = mlt::internal::consumerPrivate(self))
        pthread_cond_wait(&state->frame_cond, &state->frame_lock);
}

void mlt_consumer_broadcast_thread_frame(mlt_consumer self)
{
    if (mlt::internal::ConsumerPrivate *state = mlt::internal::consumerPrivate(self))
        pthread_cond_broadcast(&state->frame_cond);
}

} // extern "C"
