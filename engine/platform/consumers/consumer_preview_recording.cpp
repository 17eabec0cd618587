#include "consumer_preview_recording.h"

#include "MltPlatformUtils.h"
#include "base/tarvo_log.h"
#include "consumer_avasset.h"
#include "consumer_preview_record.h"
#include "mlt_consumer.h"
#include "mlt_events.h"
#include "mlt_frame.h"
#include "mlt_profile.h"
#include "mlt_properties.h"
#include "writers/MltToolboxWriter.h"

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

namespace {

// The event code of a recording writer failure.
constexpr int kRecordFailureEvent = 10000;

// An "avasset" consumer of the preview's profile that only holds the recording's settings.
mlt_consumer settingsHolder(consumer_preview_s *preview, const char *path)
{
    mlt_profile profile = previewProfile(preview);
    auto holder = static_cast<mlt_consumer>(consumer_avasset_init(profile, mlt_service_consumer_type, "avasset", path));
    if (!holder)
        return nullptr;
    mlt_properties properties = mlt_consumer_properties(holder);
    mlt_properties_set_int(properties, "video_off", previewProperty(preview, "video_off"));
    mlt_properties_set_int(properties, "audio_off", previewProperty(preview, "audio_off"));
    const bool hevc = MLTSupportHEVCEncoder();
    mlt_properties_set_int(properties, "h265", hevc ? 1 : 0);
    mlt_properties_set_int(properties, "bframe", 1);
    mlt_properties_set_int(properties, "realtime", 0);
    const int64_t recommended = recommended_video_bitrate(profile ? profile->width : 0, profile ? profile->height : 0);
    mlt_properties_set_int64(properties, "bitrate", recommended * (hevc ? 80 : 100) / 100);
    return holder;
}

struct FinishSignal
{
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
};

void fireWriterFailure(consumer_preview_s *preview, MltToolboxWriter &writer)
{
    mlt_properties event = mlt_properties_new();
    if (!event)
        return;
    mlt_properties_set_int(event, "event", kRecordFailureEvent);
    const std::string error = writer.assetWriter() ? writer.assetWriter()->errorDescription() : "";
    char *copy = strdup(error.c_str());
    mlt_properties_set_data(event, "error", copy, int(error.size()), std::free, nullptr);
    mlt_events_fire(previewProperties(preview), "consumer-event", event, nullptr);
    mlt_properties_close(event);
}

} // namespace

bool previewStartRecording(consumer_preview_s *preview, const char *path)
{
    previewStopRecording(preview, false);
    if (!path || !*path)
        return false;
    mlt_consumer holder = settingsHolder(preview, path);
    if (!holder)
        return false;
    // Whole quarter turns of "record_rotation" become the video track's display transform.
    const int quarterTurns = previewProperty(preview, "record_rotation") / 90;
    std::shared_ptr<MltToolboxWriter> writer = MltToolboxWriter::initWithConsumer(holder);
    if (writer)
        writer->startRecordingInOrientation(ZKAffineTransform::makeRotation(quarterTurns * M_PI / 2));
    mlt_consumer_close(holder);
    if (!writer || !writer->isRecording()) {
        TARVO_LOGE(TARVO_LOG_MODULE_CONSUMER, "cannot record to %s\n", path);
        return false;
    }
    std::lock_guard<std::mutex> lock(preview->recordMutex);
    preview->writer = std::move(writer);
    preview->recording = true;
    return true;
}

void previewStopRecording(consumer_preview_s *preview, bool wait)
{
    std::shared_ptr<MltToolboxWriter> writer;
    {
        std::lock_guard<std::mutex> lock(preview->recordMutex);
        writer = std::move(preview->writer);
        preview->recording = false;
    }
    if (!writer)
        return;
    // A writer that never got to write has nothing to finish and would never answer.
    const bool finishing = writer->isRecording();
    auto signal = std::make_shared<FinishSignal>();
    writer->finishRecordingWithCompletionHandler([signal] {
        {
            std::lock_guard<std::mutex> lock(signal->mutex);
            signal->finished = true;
        }
        signal->done.notify_all();
    });
    if (wait && finishing) {
        std::unique_lock<std::mutex> lock(signal->mutex);
        if (!signal->done.wait_for(lock, std::chrono::seconds(kPreviewStopRecordWaitSeconds),
                                   [&] { return signal->finished; }))
            TARVO_LOGE(TARVO_LOG_MODULE_CONSUMER, "the recording did not finish in time\n");
    }
}

bool previewIsRecording(consumer_preview_s *preview)
{
    std::lock_guard<std::mutex> lock(preview->recordMutex);
    return preview->recording;
}

void previewRecordAudio(consumer_preview_s *preview, mlt_frame frame)
{
    std::lock_guard<std::mutex> lock(preview->recordMutex);
    if (preview->recording && preview->writer)
        preview->writer->processAudioFrame(frame);
}

void previewRecordVideo(consumer_preview_s *preview, mlt_frame frame)
{
    std::lock_guard<std::mutex> lock(preview->recordMutex);
    if (preview->recording && preview->writer)
        preview->writer->processVideoFrame(frame);
}

void previewRecordFrame(consumer_preview_s *preview, mlt_frame frame)
{
    std::shared_ptr<MltToolboxWriter> failed;
    {
        std::lock_guard<std::mutex> lock(preview->recordMutex);
        if (!preview->recording || !preview->writer)
            return;
        int error = 0;
        if (!previewProperty(preview, "video_off")) {
            mlt_properties properties = previewProperties(preview);
            if (mlt_properties_get_int64(properties, "record_start_absolute_time") == 0) {
                const double videoTime = mlt_properties_get_double(mlt_frame_properties(frame), "video_time");
                mlt_properties_set_int64(properties, "record_start_absolute_time", int64_t(videoTime * 1e9));
            }
            error |= preview->writer->processVideoFrame(frame);
        }
        if (!previewProperty(preview, "audio_off"))
            error |= preview->writer->processAudioFrame(frame);
        if (error)
            failed = preview->writer;
    }
    // Fired outside the record mutex: a listener may stop the recording.
    if (failed)
        fireWriterFailure(preview, *failed);
}
