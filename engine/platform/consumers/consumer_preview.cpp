/*
 * consumer_preview.cpp -- the "preview" consumer: creation, the consumer hooks (start, stop,
 * pause, resume, seek, refresh, purge, close), the frame-show report and the GL context of
 * the render thread.
 */
#include "consumer_preview.h"

#include "ConsumerRecord.h"
#include "DisplayRenderInterface.h"
#include "MltContext.h"
#include "PreviewVideoPlayer.h"
#include "base/tarvo_log.h"
#include "consumer_preview_record.h"
#include "consumer_preview_recording.h"
#include "consumer_preview_threads.h"
#include "mlt_consumer.h"
#include "mlt_events.h"
#include "mlt_factory.h"
#include "mlt_filter.h"
#include "mlt_frame.h"
#include "mlt_profile.h"
#include "mlt_properties.h"
#include "mlt_service.h"
#include "preview_audio_player.h"

#include <new>

namespace {

// Listeners of "start-record", "stop-record" and "consumer-frame-render-cost" get the owner,
// their data and the first argument of the fire.
void firstArgumentTransmitter(mlt_listener listener, mlt_properties owner, mlt_service service, void **args)
{
    using Listener = void (*)(mlt_properties, mlt_service, void *);
    reinterpret_cast<Listener>(listener)(owner, service, args ? args[0] : nullptr);
}

void setDefaults(mlt_properties properties)
{
    mlt_properties_set_double(properties, "volume", 1.0);
    mlt_properties_set(properties, "rescale", "nearest");
    mlt_properties_set(properties, "deinterlace_method", "onefield");
    mlt_properties_set_int(properties, "top_field_first", -1);
    mlt_properties_set(properties, "mlt_image_format", "glsl");
    mlt_properties_set_int(properties, "real_time", 0);
    mlt_properties_set_int(properties, "buffer", 8);
    mlt_properties_set_int(properties, "prefill", 2);
}

// The render thread's own GL context, of the engine's share group.
void onThreadStarted(mlt_properties, mlt_consumer consumer)
{
    consumer_preview_s *preview = previewRecordOf(consumer);
    auto context = std::make_shared<MltContext>();
    context->useSharegroup(MltContext::sharedMltContext()->context());
    context->useAsCurrentContext();
    preview->renderContext = std::move(context);
    if (preview->glManager)
        mlt_events_fire(mlt_filter_properties(preview->glManager), "init glsl", nullptr);
}

// The render context gives its pooled GL resources back before it goes.
void onThreadStopped(mlt_properties, mlt_consumer consumer)
{
    consumer_preview_s *preview = previewRecordOf(consumer);
    if (!preview->renderContext)
        return;
    preview->renderContext->useAsCurrentContext();
    int value = 0;
    mlt_service_chain_notify(mlt_consumer_service(consumer), mlt_service_purge_event, &value, nullptr);
    if (preview->glManager)
        mlt_events_fire(mlt_filter_properties(preview->glManager), "purge glsl", nullptr);
    MltContext::clearCurrentContext();
    preview->renderContext.reset();
}

void onStartRecord(mlt_properties, mlt_consumer consumer, const char *path)
{
    previewStartRecording(previewRecordOf(consumer), path);
}

void onStopRecord(mlt_properties, mlt_consumer consumer, void *wait)
{
    previewStopRecording(previewRecordOf(consumer), wait != nullptr);
}

void copyStartSettings(consumer_preview_s *preview)
{
    mlt_properties properties = previewProperties(preview);
    preview->fps = mlt_properties_get_double(properties, "fps");
    preview->channels = mlt_properties_get_int(properties, "channels");
    preview->frequency = mlt_properties_get_int(properties, "frequency");
}

// Opens a block that is not running yet; true when it was set up now.
bool setUpBlock(PreviewWorkerBlock &block)
{
    if (block.running.load())
        return false;
    block.running = 1;
    block.joining = 0;
    PreviewBlockLock hold(block);
    block.openQueue();
    return true;
}

bool startThread(pthread_t *thread, void *(*body)(void *), consumer_preview_s *preview)
{
    mlt_properties_inc_ref(previewProperties(preview)); // released by the thread when it ends
    if (pthread_create(thread, nullptr, body, preview) == 0)
        return true;
    TARVO_LOGE(TARVO_LOG_MODULE_CONSUMER, "cannot start a preview thread\n");
    mlt_properties_dec_ref(previewProperties(preview));
    return false;
}

int consumer_start(mlt_consumer consumer)
{
    consumer_preview_s *preview = previewRecordOf(consumer);
    std::lock_guard<std::mutex> control(preview->control);
    mlt_output_file = 0;
    previewChooseWorker(preview);
    const bool first = preview->ahead.load() == 0;
    if (first) {
        preview->ahead = 1;
        preview->joined = 0;
        preview->seek_id = 0;
        preview->audio_counter = 0;
        // Without a seek to wait for, the reported position follows the shown pictures from
        // the first one on.
        if (preview->seek_position.load() < 0)
            preview->seek_reached = 1;
        copyStartSettings(preview);
        // The sound plays in the format the frames are fetched in.
        preview_audio_player_configure(preview->audioPlayer, preview->frequency.load(), preview->channels.load());
    }
    const bool realtime = previewProperty(preview, "realtime") == 1;
    const bool renderSetUp = !realtime && setUpBlock(preview->render);
    setUpBlock(preview->audio);
    const bool videoSetUp = setUpBlock(preview->video);
    if (first) {
        preview->state = ST_STARTING;
        if (startThread(&preview->thread, realtime ? consumer_preview_realtime_thread : consumer_preview_read_ahead_thread,
                        preview)) {
            preview->hasThread = true;
            preview->started = 1;
        }
    }
    if (renderSetUp && preview->hasThread.load()) {
        preview->render.joining = 0;
        if (startThread(&preview->render.thread, consumer_preview_render_thread, preview)) {
            preview->render.hasThread = true;
            preview->render.started = 1;
        }
    }
    if (videoSetUp)
        preview->videoPlayer->startProcessing();
    return 0;
}

void closeQueues(consumer_preview_s *preview)
{
    for (PreviewWorkerBlock *block : {&preview->audio, &preview->video, &preview->render}) {
        PreviewBlockLock hold(*block);
        block->closeQueue();
        block->running = 0;
        block->broadcast();
    }
}

int consumer_stop(mlt_consumer consumer)
{
    consumer_preview_s *preview = previewRecordOf(consumer);
    std::lock_guard<std::mutex> control(preview->control);
    preview->state = ST_STOPPING;
    int wasStarted = 1;
    if (preview->started.compare_exchange_strong(wasStarted, 0)) {
        preview->ahead = 0;
        preview->audio.lockedBroadcast();
        preview->video.lockedBroadcast();
        preview->render.lockedBroadcast();
        int notJoined = 0;
        if (preview->joined.compare_exchange_strong(notJoined, 1) && preview->hasThread.load()) {
            preview->videoPlayer->stopProcessing();
            preview->video.running = 0;
            preview_audio_player_stop(preview->audioPlayer);
            preview->audio.running = 0;
            pthread_join(preview->thread, nullptr);
            preview->hasThread = false;
        }
        previewPurge(preview);
        closeQueues(preview);
    }
    preview->state = ST_STOP;
    return 0;
}

int consumer_is_stopped(mlt_consumer consumer)
{
    consumer_preview_s *preview = previewRecordOf(consumer);
    return preview->ahead.load() == 0 && !preview->hasThread.load();
}

int consumer_pause(mlt_consumer consumer)
{
    consumer_preview_s *preview = previewRecordOf(consumer);
    previewApplyPause(preview, true);
    previewChooseWorker(preview);
    previewNotifyYield(preview, 1);
    preview->videoPlayer->pauseProcessing(true);
    mlt_consumer_purge(consumer);
    if (!previewSoundOff(preview) && !previewProperty(preview, "mute"))
        preview_audio_player_pause(preview->audioPlayer);
    previewNotifyYield(preview, 0);
    preview->command = kPreviewCommandPause;
    return 0;
}

int consumer_seek(mlt_consumer consumer, mlt_position position, int flags);

int consumer_resume(mlt_consumer consumer)
{
    consumer_preview_s *preview = previewRecordOf(consumer);
    previewApplyPause(preview, false);
    previewChooseWorker(preview);
    const int64_t position = preview->position.load();
    if (position >= 0)
        consumer_seek(consumer, position, 1);
    else
        preview->worker.load()->lockedBroadcast();
    preview->command = kPreviewCommandPlay;
    return 0;
}

int consumer_refresh(mlt_consumer consumer)
{
    consumer_preview_s *preview = previewRecordOf(consumer);
    mlt_properties_set_int(previewProperties(preview), "refresh", 1);
    return mlt_consumer_seek(consumer, preview->position.load(), 9);
}

// Stores a seek: a refresh (bit 8) keeps bit 4 of the seek before it.
void storeSeek(consumer_preview_s *preview, mlt_position position, int flags)
{
    preview->video_pos = -1;
    preview->seek_position = position;
    int64_t stored = flags;
    if (flags & 8)
        stored |= preview->seek_flag.load() & 4;
    preview->seek_flag = stored;
    preview->position = position;
    ++preview->seek_id;
    preview->seek_reached = 0;
}

int consumer_seek(mlt_consumer consumer, mlt_position position, int flags)
{
    consumer_preview_s *preview = previewRecordOf(consumer);
    PreviewWorkerBlock &worker = *preview->worker.load();
    const bool running = preview->ahead.load() == 1 && preview->started.load() == 1;
    {
        PreviewBlockLock hold(worker);
        if (running)
            worker.closeAll();
        storeSeek(preview, position, flags);
        if (running)
            worker.broadcast();
    }
    if (running)
        mlt_service_chain_notify(mlt_consumer_service(consumer), mlt_consumer_seek_event, &position, nullptr);
    return 0;
}

mlt_position consumer_position(mlt_consumer consumer, int)
{
    return previewRecordOf(consumer)->position.load();
}

void consumer_purge(mlt_consumer consumer)
{
    previewPurge(previewRecordOf(consumer));
}

void consumer_close(mlt_consumer consumer)
{
    consumer_preview_s *preview = previewRecordOf(consumer);
    if (!preview)
        return;
    mlt_consumer_stop(consumer);
    previewStopRecording(preview, true);
    preview_audio_player_close(preview->audioPlayer);
    preview->audioPlayer = nullptr;
    preview->videoPlayer.reset();
    mlt_filter_close(preview->glManager);
    delete preview;
    consumer->child = nullptr;
}

void installHooks(mlt_consumer consumer)
{
    consumer->start = consumer_start;
    consumer->stop = consumer_stop;
    consumer->is_stopped = consumer_is_stopped;
    consumer->pause = consumer_pause;
    consumer->resume = consumer_resume;
    consumer->refresh = consumer_refresh;
    consumer->seek = consumer_seek;
    consumer->position = consumer_position;
    consumer->purge = consumer_purge;
    consumer->close = consumer_close;
}

void listenToSelf(mlt_consumer consumer)
{
    mlt_properties properties = mlt_consumer_properties(consumer);
    mlt_events_register(properties, "start-record", firstArgumentTransmitter);
    mlt_events_register(properties, "stop-record", firstArgumentTransmitter);
    mlt_events_register(properties, "consumer-frame-render-cost", firstArgumentTransmitter);
    mlt_events_listen(properties, consumer, "consumer-thread-started", reinterpret_cast<mlt_listener>(onThreadStarted));
    mlt_events_listen(properties, consumer, "consumer-thread-stopped", reinterpret_cast<mlt_listener>(onThreadStopped));
    mlt_events_listen(properties, consumer, "start-record", reinterpret_cast<mlt_listener>(onStartRecord));
    mlt_events_listen(properties, consumer, "stop-record", reinterpret_cast<mlt_listener>(onStopRecord));
}

} // namespace

extern "C" {

void *consumer_preview_init(mlt_profile profile, mlt_service_type, const char *, const void *arg)
{
    auto *preview = new (std::nothrow) consumer_preview_s();
    mlt_consumer consumer = attachNewConsumer(profile, preview);
    if (!consumer)
        return nullptr;
    preview->parent = consumer;
    preview->display = static_cast<DisplayRenderInterface *>(const_cast<void *>(arg));
    mlt_properties properties = mlt_consumer_properties(consumer);
    setDefaults(properties);
    installHooks(consumer);
    listenToSelf(consumer);
    mlt_profile own = previewProfile(preview);
    preview->glManager = mlt_factory_filter(own, "glsl.manager", nullptr);
    // Stereo at 48000 Hz until a start finds other settings.
    preview->audioPlayer = preview_audio_player_init2(consumer);
    preview->worker = &preview->video;
    preview->videoPlayer = PreviewVideoPlayer::initWithPreviewConsumer(preview, preview->display);
    preview->videoPlayer->setPrefillCapacity(1);
    preview->videoPlayer->setFrameRate(own ? mlt_profile_fps(own) : 0);
    return consumer;
}

int consumer_preview_frame_show_cb(mlt_consumer consumer, mlt_frame frame, int media)
{
    consumer_preview_s *preview = previewRecordOf(consumer);
    if (!preview || !frame)
        return 0;
    mlt_properties frameProperties = mlt_frame_properties(frame);
    const mlt_position position = mlt_frame_get_position(frame);
    const bool end = mlt_properties_get_int(frameProperties, "eof") != 0;
    const int seekId = mlt_properties_get_int(frameProperties, "seek_id");
    const int64_t seekPosition = mlt_properties_get_int64(frameProperties, "seek_position");
    previewMarkFrame(frame, kPreviewFrameShown);
    mlt_properties_set_int(frameProperties, "media", media);

    const bool pictureClock = previewProperty(preview, "fps_strategy") == 2 ||
                              previewProperty(preview, "fps_strategy") == 3 || previewProperty(preview, "mute") ||
                              previewSoundOff(preview) || previewProperty(preview, "pause");
    const int clock = pictureClock ? 1 : 2;
    if (media == 2) {
        preview->audio_pos = position;
    } else {
        preview->video_pos = position;
        if (preview->seek_reached.load()) {
            preview->position = position;
        } else if (seekId == preview->seek_id.load() && seekPosition >= 0) {
            preview->seek_reached = 1;
            preview->position = position;
        }
    }
    if (media != clock && !end)
        return preview->state.load();
    mlt_events_fire(previewProperties(preview), "consumer-frame-show", frame, nullptr);
    if (preview->state.load() == ST_PLAY && end)
        return mlt_consumer_pause(consumer);
    return preview->state.load();
}

void consumer_preview_frame_render_cost_cb(mlt_consumer consumer, mlt_frame, double cost)
{
    if (consumer)
        mlt_events_fire(mlt_consumer_properties(consumer), "consumer-frame-render-cost", &cost, nullptr);
}

} // extern "C"
