/*
 * consumer_avasset.cpp -- the export consumer: its export thread, the render-only pass and the
 * GL context of the render thread.
 */
#include "consumer_avasset.h"

#include "ConsumerRecord.h"

#include "MltPlatformUtils.h"
#include "base/PlatformUtils.h"
#include "base/tarvo_log.h"
#include "consumer_gl_thread.h"
#include "mlt_consumer.h"
#include "mlt_events.h"
#include "mlt_frame.h"
#include "mlt_producer.h"
#include "mlt_profile.h"
#include "mlt_properties.h"
#include "mlt_service.h"
#include "writers/MltEncoderReport.h"
#include "writers/MltToolboxWriter.h"

#include <pthread.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>

namespace {

enum ExportResult
{
    kResultComplete = 0,
    kResultStopped = 1,
    kResultFailed = 2,
};

// Serialises start and stop: "running", "joined" and the thread handle change together.
struct AvassetConsumer
{
    std::mutex control;
    bool joinable = false; // the export thread has not been joined or detached yet
};

AvassetConsumer *recordOf(mlt_consumer consumer)
{
    return static_cast<AvassetConsumer *>(consumer->child);
}

mlt_profile profileOf(mlt_consumer consumer)
{
    return mlt_service_profile(mlt_consumer_service(consumer));
}

void eis_param_update_finish_event(mlt_listener listener, mlt_properties owner, mlt_service service, void **args)
{
    using Listener = void (*)(mlt_properties, mlt_service, const char *);
    reinterpret_cast<Listener>(listener)(owner, service, args ? static_cast<const char *>(args[0]) : nullptr);
}

int64_t fileSize(const char *path)
{
    struct stat status = {};
    return path && stat(path, &status) == 0 ? int64_t(status.st_size) : 0;
}

void setError(mlt_properties properties, const std::string &error)
{
    if (error.empty())
        mlt_properties_set_data(properties, "error", nullptr, 0, nullptr, nullptr);
    else
        mlt_properties_set_data(properties, "error", strdup(error.c_str()), int(error.size()), std::free, nullptr);
}

struct PassOutcome
{
    int frames = 0;
};

struct ExportTotals
{
    mlt_position playtime = 0;
    int finalFrames = 0;
};

mlt_position playtimeOf(mlt_consumer consumer)
{
    mlt_service producer = mlt_service_get_producer(mlt_consumer_service(consumer));
    return producer ? mlt_producer_get_playtime(reinterpret_cast<mlt_producer>(producer)) : 0;
}

// The pull loop of both modes. Encoding hands each moving frame to the writer (when there is
// one); render-only shows it, or delivers the panorama parameter update and ends the pass.
PassOutcome pullFrames(mlt_consumer consumer, MltToolboxWriter *writer, bool encoding, mlt_position lastPosition)
{
    mlt_properties properties = mlt_consumer_properties(consumer);
    const bool eisUpdate = mlt_properties_get_int(properties, "eis_param_update") != 0;
    bool eisDelivered = false;
    PassOutcome outcome;
    while (mlt_properties_get_int(properties, "running")) {
        mlt_frame frame = mlt_consumer_rt_frame(consumer);
        if (!frame)
            break;
        outcome.frames += 1;
        mlt_properties frameProperties = mlt_frame_properties(frame);
        const mlt_position position = mlt_frame_get_position(frame);
        const bool terminated = mlt_properties_get_double(frameProperties, "_speed") == 0;
        TARVO_LOGD(TARVO_LOG_MODULE_CONSUMER, "frames=%d,terminated=%d\n", outcome.frames, int(terminated));
        bool end = terminated;
        if (!terminated && encoding) {
            const int error = writer ? writer->processFrame(frame) : 0;
            mlt_events_fire(properties, "consumer-frame-show", frame, nullptr);
            if (error) {
                TARVO_LOGE(TARVO_LOG_MODULE_CONSUMER,
                           "ERROR assetWriter processFrame:frame--------- frames=%d,terminated=%d\n", outcome.frames,
                           int(terminated));
                end = true;
            }
        } else if (!terminated) {
            if (eisUpdate && mlt_properties_get_int(frameProperties, "panorama.eis_param_update.finished")) {
                const char *json = mlt_properties_get(frameProperties, "panorama.eis_param_update.ie_json");
                mlt_events_fire(properties, "on_eis_param_update_finish_event", json ? json : "", nullptr);
                eisDelivered = true;
                end = true;
            } else {
                mlt_events_fire(properties, "consumer-frame-show", frame, nullptr);
            }
        }
        mlt_frame_close(frame);
        if (end || position >= lastPosition)
            break;
    }
    if (!encoding && eisUpdate && !eisDelivered)
        mlt_events_fire(properties, "on_eis_param_update_finish_event", "", nullptr);
    return outcome;
}

// Completes or abandons the movie for the pass's result and says whether the movie made it.
bool settleMovie(MltToolboxWriter &writer, int result)
{
    if (result == kResultFailed) {
        // A failed export must not replace what is at the target with a broken movie.
        writer.cancelRecording();
        return false;
    }
    writer.finishRecording();
    return writer.assetWriter()->status() == MltAssetWriterStatus::Completed;
}

void sendReport(const char *function, mlt_properties properties, const ExportTotals &totals, int frames,
                const std::string &error)
{
    const double freeMiB = double(MLTFreeDiskSpace()) / 1048576.0;
    MltEncoderReport::send({{"function", function},
                            {"playtime", std::to_string(totals.playtime)},
                            {"frames", std::to_string(frames)},
                            {"final_frames", std::to_string(totals.finalFrames)},
                            {"error", error},
                            {"st_size", std::to_string(fileSize(mlt_properties_get(properties, "target")))},
                            {"free_disk_space", std::to_string(freeMiB)},
                            {"AppUsedMemory", MltEncoderReport::appUsedMemory()}});
}

void runExport(mlt_consumer consumer, bool encoding)
{
    mlt_properties properties = mlt_consumer_properties(consumer);
    mlt_profile profile = profileOf(consumer);
    // Render-only passes make no movie, so they touch no file.
    std::shared_ptr<MltToolboxWriter> writer = encoding ? MltToolboxWriter::initWithConsumer(consumer) : nullptr;

    const mlt_position playtime = playtimeOf(consumer);
    const mlt_position lastPosition = playtime - mlt_position(mlt_profile_speed(profile));
    if (profile)
        profile->is_preview = 0; // file output, not preview
    if (writer)
        writer->startRecording();

    const PassOutcome outcome = pullFrames(consumer, writer.get(), encoding, lastPosition);

    ExportTotals totals;
    totals.playtime = playtimeOf(consumer);
    totals.finalFrames = int(mlt_profile_frame_for_position(profile, totals.playtime));
    int result = kResultFailed;
    if (!mlt_properties_get_int(properties, "running"))
        result = kResultStopped;
    else if (totals.playtime == playtime && std::abs(outcome.frames - totals.finalFrames) < 2)
        result = kResultComplete;

    std::string error;
    if (encoding) {
        // Frames that never reached a movie are no success.
        const bool written = writer && writer->isRecording() && writer->processingError() == 0;
        if (result == kResultComplete && !written)
            result = kResultFailed;
        if (writer && !settleMovie(*writer, result) && result == kResultComplete)
            result = kResultFailed;
        error = writer ? writer->assetWriter()->errorDescription() : "no movie can be written to the target";
        if (error.empty() && result == kResultFailed)
            error = !written ? "the movie writer could not write the frames" : "the export did not get every frame";
    }
    writer.reset();
    setError(properties, error);
    if (!error.empty() || result == kResultFailed)
        sendReport(encoding ? "consumer_thread" : "consumer_thread_no_encoder", properties, totals, outcome.frames,
                   error);

    mlt_properties_set_int(properties, "_result", result);
    mlt_consumer_stop(consumer);
    mlt_consumer_stopped(consumer);
    mlt_properties_set_int(properties, "_result", 0);
    mlt_consumer_close(consumer); // the reference taken at start
}

void *consumer_thread(void *argument)
{
    char name[64];
    std::snprintf(name, sizeof name, "consumer_avasset_%p", reinterpret_cast<void *>(pthread_self()));
    tarvo::SetThreadName(name);
    runExport(static_cast<mlt_consumer>(argument), true);
    return nullptr;
}

void *consumer_thread_no_encoder(void *argument)
{
    runExport(static_cast<mlt_consumer>(argument), false);
    return nullptr;
}

pthread_t *threadOf(mlt_properties properties)
{
    return static_cast<pthread_t *>(mlt_properties_get_data(properties, "thread", nullptr));
}

// Joins the export thread unless the caller is that thread, which lets itself go instead.
void releaseThread(pthread_t thread)
{
    if (pthread_equal(thread, pthread_self()))
        pthread_detach(thread);
    else
        pthread_join(thread, nullptr);
}

int consumer_start(mlt_consumer consumer)
{
    mlt_properties properties = mlt_consumer_properties(consumer);
    mlt_output_file = 1;
    if (mlt_profile profile = profileOf(consumer))
        mlt_properties_set_int(mlt_profile_properties(profile), "parallel_pipeline_available", 1);
    AvassetConsumer *record = recordOf(consumer);
    std::lock_guard<std::mutex> control(record->control);
    if (mlt_properties_get_int(properties, "running"))
        return 0;
    // A thread that ended by itself has not been joined yet.
    if (record->joinable) {
        if (pthread_t *previous = threadOf(properties))
            releaseThread(*previous);
        record->joinable = false;
    }
    auto thread = static_cast<pthread_t *>(std::calloc(1, sizeof(pthread_t)));
    if (!thread)
        return 1;
    mlt_properties_set_int(properties, "running", 1);
    mlt_properties_set_int(properties, "joined", 0);
    mlt_properties_inc_ref(properties); // released by the export thread when it ends
    const bool renderOnly = mlt_properties_get_int(properties, "disable_encoder") != 0;
    if (pthread_create(thread, nullptr, renderOnly ? consumer_thread_no_encoder : consumer_thread, consumer) != 0) {
        TARVO_LOGE(TARVO_LOG_MODULE_CONSUMER, "cannot start the export thread\n");
        mlt_properties_dec_ref(properties);
        mlt_properties_set_int(properties, "running", 0);
        mlt_properties_set_int(properties, "joined", 1);
        std::free(thread);
        return 1;
    }
    mlt_properties_set_data(properties, "thread", thread, sizeof(pthread_t), std::free, nullptr);
    record->joinable = true;
    return 0;
}

int consumer_stop(mlt_consumer consumer)
{
    mlt_properties properties = mlt_consumer_properties(consumer);
    AvassetConsumer *record = recordOf(consumer);
    pthread_t thread{};
    bool join = false;
    {
        std::lock_guard<std::mutex> control(record->control);
        if (!mlt_properties_get_int(properties, "joined")) {
            mlt_properties_set_int(properties, "running", 0);
            mlt_properties_set_int(properties, "joined", 1);
            pthread_t *handle = threadOf(properties);
            // The export thread stopping itself is joined later, by the next start or the close.
            if (handle && record->joinable && !pthread_equal(*handle, pthread_self())) {
                thread = *handle;
                record->joinable = false;
                join = true;
            }
        }
    }
    // Joined outside the lock: the export thread itself stops the consumer on its way out.
    if (join)
        pthread_join(thread, nullptr);
    if (mlt_profile profile = profileOf(consumer))
        mlt_properties_set(mlt_profile_properties(profile), "parallel_pipeline_available", nullptr);
    return 0;
}

int consumer_is_stopped(mlt_consumer consumer)
{
    return !mlt_properties_get_int(mlt_consumer_properties(consumer), "running");
}

void consumer_destroy(mlt_consumer consumer)
{
    mlt_consumer_stop(consumer);
    AvassetConsumer *record = recordOf(consumer);
    if (record->joinable) {
        if (pthread_t *thread = threadOf(mlt_consumer_properties(consumer)))
            releaseThread(*thread);
    }
    delete record;
    consumer->child = nullptr;
}

void setDefaults(mlt_properties properties, mlt_profile profile)
{
    mlt_properties_set_int(properties, "buffer", 4);
    mlt_properties_set_int(properties, "terminate_on_pause", 1);
    mlt_properties_set_int(properties, "real_time", -1);
    mlt_properties_set_int(properties, "h265", MLTSupportHEVCEncoder() ? 1 : 0);
    mlt_properties_set_int(properties, "bframe", 1);
    mlt_properties_set_int(properties, "realtime", 0);
    mlt_properties_set_int(properties, "full_framerate_playback", 1);
    mlt_properties_set_int(properties, "hdr_metadata_mode", 1);
    const int width = profile ? profile->width : 0;
    const int height = profile ? profile->height : 0;
    mlt_properties_set_int64(properties, "bitrate",
                             default_video_bitrate(width, height, MLTSupportHEVCEncoder() ? 1 : 0, 8,
                                                   profile ? mlt_profile_fps(profile) : 0));
    mlt_properties_set(properties, "mlt_image_format", "glsl");
}

} // namespace

extern "C" {

void *consumer_avasset_init(mlt_profile profile, mlt_service_type, const char *, const void *arg)
{
    mlt_consumer consumer = attachNewConsumer(profile, new (std::nothrow) AvassetConsumer());
    if (!consumer)
        return nullptr;
    mlt_properties properties = mlt_consumer_properties(consumer);
    mlt_events_register(properties, "on_eis_param_update_finish_event", eis_param_update_finish_event);
    if (arg)
        mlt_properties_set(properties, "target", static_cast<const char *>(arg));
    setDefaults(properties, profileOf(consumer));
    consumer->start = consumer_start;
    consumer->stop = consumer_stop;
    consumer->is_stopped = consumer_is_stopped;
    consumer->close = consumer_destroy;
    // The render thread gets its own GL context of the engine's share group.
    consumer_gl_thread_listen(consumer, 0);
    return consumer;
}

} // extern "C"
