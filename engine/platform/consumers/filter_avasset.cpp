#include "filter_avasset.h"

#include "GlslManager.h"
#include "base/tarvo_log.h"
#include "glsl_texture.h"
#include "mlt_filter.h"
#include "mlt_frame.h"
#include "mlt_profile.h"
#include "mlt_properties.h"
#include "mlt_service.h"
#include "writers/MltMovieWriter.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// How long closing the filter waits for the movie to be completed.
constexpr auto kFinishWaitLimit = std::chrono::seconds(30);

struct AvassetFilter
{
    std::unique_ptr<MltMovieWriter> writer;
};

AvassetFilter *recordOf(mlt_filter filter)
{
    return static_cast<AvassetFilter *>(filter->child);
}

int filter_get_image(mlt_frame frame, uint8_t **image, mlt_image_format *format, int *width, int *height,
                     int writable)
{
    auto filter = static_cast<mlt_filter>(mlt_frame_pop_service(frame));
    *format = mlt_image_glsl;
    const int error = mlt_frame_get_image(frame, image, format, width, height, writable);
    AvassetFilter *record = recordOf(filter);
    if (error == 0 && *format == mlt_image_glsl && *image && record && record->writer)
        record->writer->processTexture(reinterpret_cast<glsl_texture_s *>(*image)->texture);
    return error;
}

mlt_frame filter_process(mlt_filter filter, mlt_frame frame)
{
    mlt_frame_push_service(frame, filter);
    mlt_frame_push_get_image(frame, filter_get_image);
    return frame;
}

// Completes the movie before the filter goes, so that closing the filter leaves a whole file.
void finishMovie(std::unique_ptr<MltMovieWriter> writer, const std::string &path)
{
    struct Done
    {
        std::mutex mutex;
        std::condition_variable signal;
        bool finished = false;
    };
    auto done = std::make_shared<Done>();
    writer->finishRecordingWithCompletionHandler([done, path] {
        TARVO_LOGI(TARVO_LOG_MODULE_FILTER, "avasset filter finished recording %s\n", path.c_str());
        std::lock_guard<std::mutex> lock(done->mutex);
        done->finished = true;
        done->signal.notify_all();
    });
    std::unique_lock<std::mutex> lock(done->mutex);
    if (done->signal.wait_for(lock, kFinishWaitLimit, [&] { return done->finished; })) {
        lock.unlock();
        writer.reset();
        return;
    }
    lock.unlock();
    TARVO_LOGE(TARVO_LOG_MODULE_FILTER, "avasset filter: %s not completed within %lld s\n", path.c_str(),
               static_cast<long long>(kFinishWaitLimit.count()));
    // The writer waits for its own finish when it goes; that wait must not hold up the close.
    std::thread([late = std::move(writer)]() mutable { late.reset(); }).detach();
}

void filter_close(mlt_filter filter)
{
    std::unique_ptr<AvassetFilter> record(recordOf(filter));
    filter->child = nullptr;
    filter->close = nullptr;
    if (record && record->writer) {
        const char *resource = mlt_properties_get(mlt_filter_properties(filter), "resource");
        finishMovie(std::move(record->writer), resource ? resource : "");
    }
}

} // namespace

extern "C" void *filter_avasset_init(mlt_profile profile, mlt_service_type, const char *, const void *arg)
{
    if (!GlslManager::get_instance())
        return nullptr;
    mlt_filter filter = mlt_filter_new();
    if (!filter)
        return nullptr;
    const char *path = static_cast<const char *>(arg);
    filter->process = filter_process;
    filter->close = filter_close;
    mlt_properties_set(mlt_filter_properties(filter), "resource", path);
    mlt_service_set_profile(mlt_filter_service(filter), profile);

    auto *record = new AvassetFilter;
    filter->child = record;
    if (profile && path) {
        const MltSize size{double(profile->width), double(profile->height)};
        record->writer = MltMovieWriter::initWithMoviePath(path, size, int64_t(mlt_profile_fps(profile)),
                                                           int64_t(profile->width) * profile->height * 8);
        record->writer->setHasAudioTrack(false);
        record->writer->startRecording();
    }
    return filter;
}
