#include "consumer_image.h"

#include "JPEGUtil.h"
#include "MltPhotoMetadata.h"
#include "MltPixelBuffer.h"
#include "MltRenderedPicture.h"
#include "MltStillImageDestination.h"
#include "base/tarvo_log.h"
#include "consumer_gl_thread.h"
#include "mlt_consumer.h"
#include "mlt_events.h"
#include "mlt_frame.h"
#include "mlt_profile.h"
#include "mlt_properties.h"
#include "mlt_service.h"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

enum ImageResult
{
    kResultWritten = 0,
    kResultStopped = 1,
    kResultNotWritten = 2,
};

constexpr double kQuality = 0.9;

mlt_profile profileOf(mlt_consumer consumer)
{
    return mlt_service_profile(mlt_consumer_service(consumer));
}

std::string errorText(int code)
{
    return code == MltStillImageDestination::kCreateFailed
               ? "kZKConsumerImageError -1: Destination image create failed"
               : "kZKConsumerImageError -2: Destination image finalize failed";
}

struct WriteOutcome
{
    bool written = false;
    std::string error;
};

WriteOutcome writePhoto(mlt_properties properties, mlt_properties frameProperties, MltPixelBuffer &pixels,
                        const std::string &target)
{
    MltPhotoMetadata metadata = MltPhotoMetadata::fromProperties(frameProperties);
    if (const char *identifier = mlt_properties_get(properties, "livephoto_identifier"))
        metadata.livePhotoIdentifier = identifier;
    std::remove(target.c_str());
    const MltStillImageType type = MltStillImageDestination::typeForPath(target);
    WriteOutcome outcome;
    pixels.lockBaseAddress(kMltPixelBufferLock_ReadOnly);
    const int status = MltStillImageDestination::write(target, type, pixels.baseAddress(), pixels.bytesPerRow(),
                                                       pixels.width(), pixels.height(), metadata.exifBlock(), kQuality);
    pixels.unlockBaseAddress(kMltPixelBufferLock_ReadOnly);
    // A failed finalize still leaves a picture behind.
    outcome.written = status == 0 || status == MltStillImageDestination::kFinalizeFailed;
    if (status != 0)
        outcome.error = errorText(status);
    if (outcome.written && mlt_properties_get_int(properties, "need_write_spherical_info")) {
        if (type != MltStillImageType::JPEG || jpeg_util_write_info(target.c_str()) != 0)
            TARVO_LOGE(TARVO_LOG_MODULE_CONSUMER, "spherical photo metadata not written to %s\n", target.c_str());
    }
    return outcome;
}

void finish(mlt_consumer consumer, int result, const std::string &error)
{
    mlt_properties properties = mlt_consumer_properties(consumer);
    if (!error.empty())
        mlt_properties_set_data(properties, "error", strdup(error.c_str()), int(error.size()), std::free, nullptr);
    mlt_properties_set_int(properties, "_result", result);
    mlt_consumer_stop(consumer);
    mlt_consumer_stopped(consumer);
    mlt_properties_set_int(properties, "_result", 0);
}

void runStill(mlt_consumer consumer)
{
    mlt_properties properties = mlt_consumer_properties(consumer);
    mlt_profile profile = profileOf(consumer);
    const char *target = mlt_properties_get(properties, "target");
    if (!profile || !target || !*target || profile->width <= 0 || profile->height <= 0) {
        // Nothing can be written; the consumer must not look as if it were still at work.
        mlt_properties_set_int(properties, "running", 0);
        return;
    }
    profile->is_preview = 0;

    mlt_frame frame = mlt_properties_get_int(properties, "running") ? mlt_consumer_rt_frame(consumer) : nullptr;
    uint8_t *image = nullptr;
    mlt_image_format format = mlt_image_glsl;
    int width = profile->width;
    int height = profile->height;
    const bool rendered = frame && mlt_frame_get_image(frame, &image, &format, &width, &height, 0) == 0 &&
                          format == mlt_image_glsl && image;
    MltPixelBuffer *pixels = rendered ? MltRenderedPicture::pixelsOf(image) : nullptr;

    WriteOutcome outcome;
    const bool stopped = !mlt_properties_get_int(properties, "running");
    if (pixels && !stopped)
        outcome = writePhoto(properties, mlt_frame_properties(frame), *pixels, target);
    if (rendered)
        mlt_events_fire(properties, "consumer-frame-show", frame, nullptr);
    mlt_frame_close(frame);

    const int result = outcome.written ? kResultWritten : stopped ? kResultStopped : kResultNotWritten;
    finish(consumer, result, outcome.error);
}

void *consumer_thread(void *argument)
{
    auto consumer = static_cast<mlt_consumer>(argument);
    runStill(consumer);
    mlt_consumer_close(consumer); // the reference taken at start
    return nullptr;
}

pthread_t *threadOf(mlt_properties properties)
{
    return static_cast<pthread_t *>(mlt_properties_get_data(properties, "thread", nullptr));
}

int consumer_start(mlt_consumer consumer)
{
    mlt_output_file = 1;
    mlt_properties properties = mlt_consumer_properties(consumer);
    if (mlt_properties_get_int(properties, "running"))
        return 0;
    // A thread that ended by itself is joined before its handle goes.
    if (pthread_t *previous = threadOf(properties); previous && !mlt_properties_get_int(properties, "_detached")) {
        pthread_join(*previous, nullptr);
        mlt_properties_set_int(properties, "_detached", 1);
    }
    auto *thread = static_cast<pthread_t *>(std::calloc(1, sizeof(pthread_t)));
    if (!thread)
        return 1;
    mlt_properties_set_int(properties, "running", 1);
    mlt_properties_set_int(properties, "joined", 0);
    mlt_properties_inc_ref(properties);
    if (pthread_create(thread, nullptr, consumer_thread, consumer) != 0) {
        TARVO_LOGE(TARVO_LOG_MODULE_CONSUMER, "cannot start the still-image thread\n");
        mlt_properties_dec_ref(properties);
        mlt_properties_set_int(properties, "running", 0);
        mlt_properties_set_int(properties, "joined", 1);
        std::free(thread);
        return 1;
    }
    mlt_properties_set_data(properties, "thread", thread, sizeof(pthread_t), std::free, nullptr);
    mlt_properties_set_int(properties, "_detached", 0);
    return 0;
}

int consumer_stop(mlt_consumer consumer)
{
    mlt_properties properties = mlt_consumer_properties(consumer);
    if (mlt_properties_get_int(properties, "joined"))
        return 0;
    mlt_properties_set_int(properties, "running", 0);
    mlt_properties_set_int(properties, "joined", 1);
    pthread_t *thread = threadOf(properties);
    if (!thread || mlt_properties_get_int(properties, "_detached"))
        return 0;
    // The thread stops the consumer itself on its way out: it cannot join itself, the next
    // start or the close does.
    if (!pthread_equal(*thread, pthread_self())) {
        pthread_join(*thread, nullptr);
        mlt_properties_set_int(properties, "_detached", 1);
    }
    return 0;
}

int consumer_is_stopped(mlt_consumer consumer)
{
    return !mlt_properties_get_int(mlt_consumer_properties(consumer), "running");
}

void consumer_close(mlt_consumer consumer)
{
    mlt_consumer_stop(consumer);
    mlt_properties properties = mlt_consumer_properties(consumer);
    pthread_t *thread = threadOf(properties);
    if (thread && !mlt_properties_get_int(properties, "_detached")) {
        if (pthread_equal(*thread, pthread_self()))
            pthread_detach(*thread);
        else
            pthread_join(*thread, nullptr);
        mlt_properties_set_int(properties, "_detached", 1);
    }
}

} // namespace

extern "C" void *consumer_image_init(mlt_profile profile, mlt_service_type, const char *, const void *path)
{
    mlt_consumer consumer = mlt_consumer_new(profile);
    if (!consumer)
        return nullptr;
    consumer->child = consumer;
    mlt_properties properties = mlt_consumer_properties(consumer);
    if (path)
        mlt_properties_set(properties, "target", static_cast<const char *>(path));
    mlt_properties_set_int(properties, "buffer", 1);
    mlt_properties_set_int(properties, "terminate_on_pause", 1);
    mlt_properties_set_int(properties, "real_time", -1);
    mlt_properties_set(properties, "mlt_image_format", "glsl");
    consumer->start = consumer_start;
    consumer->stop = consumer_stop;
    consumer->is_stopped = consumer_is_stopped;
    consumer->close = consumer_close;
    consumer_gl_thread_listen(consumer, 0);
    return consumer;
}
