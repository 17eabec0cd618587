/*
 * producer_consumer.cpp -- the "consumer" producer: a source played through a nested consumer
 * at a profile of its own; the outer frames hand out copies of the nested pictures and sound.
 */
#include "producer_consumer.h"

#include "mlt_audio.h"
#include "mlt_consumer.h"
#include "mlt_factory.h"
#include "mlt_frame.h"
#include "mlt_image.h"
#include "mlt_pool.h"
#include "mlt_producer.h"
#include "mlt_profile.h"

#include <algorithm>
#include <cstring>

namespace {

// Made on the first frame request and kept as the producer's "context".
struct Context
{
    mlt_producer self;
    mlt_producer producer; // the nested source, owned
    mlt_consumer consumer; // pulls from the nested source, owned
    mlt_profile profile;   // the nested profile, owned
    int64_t audio_counter;
    mlt_position last_audio_position; // of the nested frame whose audio went out last
};

constexpr const char *kPassedToConsumer = "buffer prefill deinterlace_method rescale";

mlt_properties bagOf(mlt_producer self)
{
    return mlt_producer_properties(self);
}

Context *contextOf(mlt_producer self)
{
    return static_cast<Context *>(mlt_properties_get_data(bagOf(self), "context", nullptr));
}

// The nested profile named by "profile" or "mlt_profile" (explicit), else a copy of the
// producer's own (not explicit).
mlt_profile nestedProfile(mlt_producer self, const char *name)
{
    if (name) {
        mlt_profile profile = mlt_profile_init(name);
        if (profile)
            profile->is_explicit = 1;
        return profile;
    }
    mlt_profile profile = mlt_profile_clone(mlt_service_profile(mlt_producer_service(self)));
    if (!profile)
        profile = mlt_profile_new();
    if (profile)
        profile->is_explicit = 0;
    return profile;
}

mlt_producer openSource(mlt_profile profile, const char *resource, bool derive)
{
    mlt_producer source = mlt_factory_producer(profile, nullptr, resource);
    if (!source || !derive)
        return source;
    // Opened once to learn the source's own format, then again on the profile derived from it.
    mlt_profile_from_producer(profile, source);
    mlt_producer_close(source);
    return mlt_factory_producer(profile, nullptr, resource);
}

mlt_consumer openNestedConsumer(mlt_producer self, mlt_profile profile, mlt_producer source)
{
    mlt_consumer consumer = mlt_consumer_new(profile);
    if (!consumer)
        return nullptr;
    mlt_properties properties = mlt_consumer_properties(consumer);
    mlt_properties_set_int(properties, "real_time", mlt_properties_get_int(bagOf(self), "real_time"));
    mlt_properties_pass_list(properties, bagOf(self), kPassedToConsumer);
    mlt_consumer_connect(consumer, mlt_producer_service(source));
    mlt_consumer_start(consumer);
    return consumer;
}

Context *makeContext(mlt_producer self)
{
    mlt_properties properties = bagOf(self);
    const char *name = mlt_properties_get(properties, "profile");
    if (!name)
        name = mlt_properties_get(properties, "mlt_profile");
    mlt_profile profile = nestedProfile(self, name);
    if (!profile)
        return nullptr;
    auto context = static_cast<Context *>(mlt_pool_alloc(sizeof(Context)));
    if (!context) {
        mlt_profile_close(profile);
        return nullptr;
    }
    const bool derive = (name && std::strcmp(name, "auto") == 0) || mlt_properties_get_int(properties, "autoprofile");
    context->self = self;
    context->profile = profile;
    context->producer = openSource(profile, mlt_properties_get(properties, "resource"), derive);
    // The outer producer drives the nested one by seeking.
    mlt_producer_set_speed(context->producer, 0);
    context->consumer = openNestedConsumer(self, profile, context->producer);
    context->audio_counter = 0;
    context->last_audio_position = -1;
    mlt_properties_set_data(properties, "context", context, 0, mlt_pool_release, nullptr);
    return context;
}

// Where the nested source is seeked for the outer producer's current frame. Positions of both
// profiles are ticks of the same clock, so the same tick is the same moment in both,
// whatever the two frame rates and whether the outer producer plays or stands.
mlt_position nestedPosition(mlt_producer self)
{
    return mlt_producer_frame(self);
}

// The length of the data item that holds buffer on frame under name, or fallback when the
// frame does not hold that buffer there.
int heldLength(mlt_frame frame, const char *name, const void *buffer, int fallback)
{
    int length = 0;
    if (mlt_properties_get_data(mlt_frame_properties(frame), name, &length) == buffer && length > 0)
        return std::min(length, fallback);
    return fallback;
}

// A pool copy of size bytes whose first available bytes come from source, the rest zero.
void *poolCopy(const void *source, int size, int available)
{
    auto copy = static_cast<uint8_t *>(mlt_pool_alloc(size));
    if (!copy)
        return nullptr;
    std::memcpy(copy, source, static_cast<size_t>(available));
    std::memset(copy + available, 0, static_cast<size_t>(size - available));
    return copy;
}

void copyAlpha(mlt_frame frame, mlt_frame nested)
{
    int size = 0;
    void *alpha = mlt_properties_get_data(mlt_frame_properties(nested), "alpha", &size);
    if (!alpha || size <= 0)
        return;
    if (void *copy = poolCopy(alpha, size, size))
        mlt_frame_set_alpha(frame, static_cast<uint8_t *>(copy), size, mlt_pool_release);
}

int nestedImage(mlt_frame frame, uint8_t **image, mlt_image_format *format, int *width, int *height, int writable)
{
    auto context = static_cast<Context *>(mlt_frame_pop_service(frame));
    auto nested = static_cast<mlt_frame>(mlt_frame_pop_service(frame));
    if (!context || !nested)
        return 1;
    *width = context->profile->width;
    *height = context->profile->height;
    uint8_t *picture = nullptr;
    const int result = mlt_frame_get_image(nested, &picture, format, width, height, writable);
    if (result != 0 || !picture)
        return result;
    const int size = mlt_image_format_size(*format, *width, *height, nullptr);
    if (size <= 0)
        return result;
    void *copy = poolCopy(picture, size, heldLength(nested, "image", picture, size));
    if (!copy)
        return 1;
    mlt_frame_set_image(frame, static_cast<uint8_t *>(copy), size, mlt_pool_release);
    *image = static_cast<uint8_t *>(copy);
    mlt_properties_set_int(mlt_frame_properties(frame), "progressive",
                           mlt_properties_get_int(mlt_frame_properties(nested), "progressive"));
    copyAlpha(frame, nested);
    return result;
}

int nestedAudio(mlt_frame frame, void **buffer, mlt_audio_format *format, int *frequency, int *channels,
                int *samples)
{
    auto context = static_cast<Context *>(mlt_frame_pop_audio(frame));
    auto nested = static_cast<mlt_frame>(mlt_frame_pop_audio(frame));
    *buffer = nullptr;
    if (!context || !nested) {
        *samples = 0;
        return 1;
    }
    const mlt_position position = mlt_frame_get_position(nested);
    if (position == context->last_audio_position) {
        // The same nested frame shown again: its sound already went out.
        *samples = 0;
        return 0;
    }
    const double fps = std::min(mlt_profile_fps(context->profile), mlt_producer_get_fps(context->self));
    *samples = mlt_sample_calculator(*frequency, context->audio_counter++, fps);
    void *sound = nullptr;
    const int result = mlt_frame_get_audio(nested, &sound, format, frequency, channels, samples);
    const int size = mlt_audio_format_size(*format, *samples, *channels);
    if (sound && size > 0) {
        if (void *copy = poolCopy(sound, size, heldLength(nested, "audio", sound, size))) {
            mlt_frame_set_audio(frame, copy, *format, size, mlt_pool_release);
            *buffer = copy;
        }
    }
    context->last_audio_position = position;
    return result;
}

void describeFrame(mlt_frame frame, mlt_profile profile)
{
    mlt_properties properties = mlt_frame_properties(frame);
    mlt_properties_set_double(properties, "aspect_ratio", mlt_profile_sar(profile));
    mlt_properties_set_int(properties, "width", profile->width);
    mlt_properties_set_int(properties, "height", profile->height);
    mlt_properties_set_int(properties, "meta.media.width", profile->width);
    mlt_properties_set_int(properties, "meta.media.height", profile->height);
    mlt_properties_set_int(properties, "progressive", profile->progressive);
}

int getFrame(mlt_producer self, mlt_frame *frame, int index)
{
    Context *context = contextOf(self);
    if (!context)
        context = makeContext(self);
    *frame = mlt_frame_init(mlt_producer_service(self));
    if (!*frame)
        return 1;
    if (!context) {
        mlt_producer_prepare_next(self);
        return 0; // an empty frame renders a test image
    }
    mlt_producer_seek(context->producer, nestedPosition(self));
    mlt_frame nested = mlt_consumer_rt_frame(context->consumer);

    mlt_frame_push_service(*frame, nested);
    mlt_frame_push_service(*frame, context);
    mlt_frame_push_get_image(*frame, nestedImage);
    mlt_frame_push_audio(*frame, nested);
    mlt_frame_push_audio(*frame, context);
    mlt_frame_push_audio(*frame, reinterpret_cast<void *>(nestedAudio));

    mlt_frame_set_position(*frame, mlt_producer_position(self));
    mlt_properties_set_data(mlt_frame_properties(*frame), "_producer_consumer.frame", nested, 0,
                            reinterpret_cast<mlt_destructor>(mlt_frame_close), nullptr);
    describeFrame(*frame, context->profile);
    mlt_producer_prepare_next(self);
    return 0;
}

void closeProducer(mlt_producer self)
{
    Context *context = contextOf(self);
    if (!context)
        return;
    mlt_consumer_stop(context->consumer);
    mlt_consumer_close(context->consumer);
    mlt_producer_close(context->producer);
    mlt_profile_close(context->profile);
    context->consumer = nullptr;
    context->producer = nullptr;
    context->profile = nullptr;
}

} // namespace

extern "C" {

void *producer_consumer_init(mlt_profile profile, mlt_service_type type, const char *id, const void *resource)
{
    const auto *name = static_cast<const char *>(resource);
    mlt_producer self = mlt_producer_new(profile);
    mlt_profile probe = mlt_profile_clone(profile);
    if (probe)
        probe->is_explicit = 0;
    mlt_producer source = mlt_factory_producer(probe, nullptr, name);
    if (self && source) {
        self->get_frame = getFrame;
        self->close = closeProducer;
        mlt_properties properties = bagOf(self);
        mlt_properties_set(properties, "resource", name);
        mlt_properties_pass_list(properties, mlt_producer_properties(source), "out, length");
    } else {
        mlt_producer_close(self);
        self = nullptr;
    }
    // Reopened on the first frame request, with the nested profile.
    mlt_producer_close(source);
    mlt_profile_close(probe);
    return self;
}

} // extern "C"
