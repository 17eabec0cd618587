// Small sources for the composition tests (multitrack, tractor, field, playlist): each frame's
// picture and sound carry the id of the producer that made it and the source position it was
// made for, so a test can tell which track or clip reached the output, and where in it.
#ifndef TESTS_STAMP_PRODUCER_H
#define TESTS_STAMP_PRODUCER_H

#include "mlt_frame.h"
#include "mlt_producer.h"
#include "mlt_transition.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace stamp {

// The picture is 2 x 1 RGBA: byte 0 the id, bytes 4 to 7 the source position.
constexpr int kWidth = 2;
constexpr int kHeight = 1;
constexpr int kImageSize = kWidth * kHeight * 4;
constexpr int kSamples = 4;

struct Producer
{
    struct mlt_producer_s base;
    int id;
    int purges;     // purge notifications received
    int lastPurge;  // the value of the last one
};

inline mlt_properties bag(mlt_frame frame)
{
    return mlt_frame_properties(frame);
}

inline uint8_t *makeImage(int id, int64_t position)
{
    auto *image = static_cast<uint8_t *>(std::calloc(kImageSize, 1));
    image[0] = static_cast<uint8_t>(id);
    const auto value = static_cast<uint32_t>(position);
    std::memcpy(image + 4, &value, sizeof(value));
    return image;
}

inline int image(mlt_frame frame, uint8_t **buffer, mlt_image_format *format, int *width, int *height, int)
{
    uint8_t *picture = makeImage(mlt_properties_get_int(bag(frame), "stamp.id"),
                                 mlt_properties_get_position(bag(frame), "stamp.position"));
    mlt_frame_set_image(frame, picture, kImageSize, std::free);
    *buffer = picture;
    *format = mlt_image_rgb24a;
    *width = kWidth;
    *height = kHeight;
    return 0;
}

inline int audio(mlt_frame frame, void **buffer, mlt_audio_format *format, int *frequency, int *channels,
                 int *samples)
{
    auto *sound = static_cast<int16_t *>(std::calloc(kSamples, sizeof(int16_t)));
    for (int index = 0; index < kSamples; ++index)
        sound[index] = static_cast<int16_t>(mlt_properties_get_int(bag(frame), "stamp.id"));
    mlt_frame_set_audio(frame, sound, mlt_audio_s16, kSamples * sizeof(int16_t), std::free);
    *buffer = sound;
    *format = mlt_audio_s16;
    *frequency = 48000;
    *channels = 1;
    *samples = kSamples;
    return 0;
}

inline int getFrame(mlt_producer producer, mlt_frame *frame, int)
{
    auto *self = static_cast<Producer *>(producer->child);
    *frame = mlt_frame_init(mlt_producer_service(producer));
    mlt_properties_set_int(bag(*frame), "stamp.id", self->id);
    mlt_properties_set_position(bag(*frame), "stamp.position", mlt_producer_frame(producer));
    mlt_frame_set_position(*frame, mlt_producer_position(producer));
    mlt_frame_push_get_image(*frame, image);
    mlt_frame_push_audio(*frame, reinterpret_cast<void *>(audio));
    mlt_producer_prepare_next(producer);
    return 0;
}

inline void chainNotify(mlt_producer producer, mlt_service_event event, void *value, void *)
{
    auto *self = static_cast<Producer *>(producer->child);
    if (event == mlt_service_purge_event) {
        ++self->purges;
        self->lastPurge = value ? *static_cast<int *>(value) : 0;
    }
}

// A producer of the given id whose window is 0 to length - 1.
inline Producer *make(int id, mlt_position length)
{
    auto *self = static_cast<Producer *>(mlt_zero_alloc(sizeof(Producer)));
    mlt_producer_init(&self->base, self);
    self->id = id;
    self->base.get_frame = getFrame;
    self->base.chain_notify = chainNotify;
    mlt_properties_set_position(mlt_producer_properties(&self->base), "length", length);
    mlt_producer_set_in_and_out(&self->base, 0, length - 1);
    return self;
}

inline mlt_producer producer(Producer *self)
{
    return &self->base;
}

struct Picture
{
    int id = 0;            // 0 for a test image
    int64_t position = -1; // the source position stamped into it
};

// Renders the frame's picture; id 0 when only a test image came out.
inline Picture render(mlt_frame frame)
{
    uint8_t *buffer = nullptr;
    mlt_image_format format = mlt_image_rgb24a;
    int width = kWidth;
    int height = kHeight;
    Picture picture;
    if (mlt_frame_get_image(frame, &buffer, &format, &width, &height, 0) != 0 || !buffer ||
        mlt_properties_get_int(bag(frame), "test_image"))
        return picture;
    uint32_t position = 0;
    std::memcpy(&position, buffer + 4, sizeof(position));
    picture.id = buffer[0];
    picture.position = position;
    return picture;
}

// Renders the frame's sound; the value of its first sample (0 for silence).
inline int sound(mlt_frame frame)
{
    void *buffer = nullptr;
    mlt_audio_format format = mlt_audio_s16;
    int frequency = 48000;
    int channels = 1;
    int samples = kSamples;
    mlt_frame_get_audio(frame, &buffer, &format, &frequency, &channels, &samples);
    return buffer ? static_cast<int16_t *>(buffer)[0] : 0;
}

// A video transition that blends A over B: its picture's id is 10 x A's id + B's id and it
// carries A's position.
struct Blend
{
    struct mlt_transition_s base;
    int calls;
};

inline int blendImage(mlt_frame a, uint8_t **buffer, mlt_image_format *format, int *width, int *height, int writable)
{
    auto b = mlt_frame_pop_frame(a);
    uint8_t *bImage = nullptr;
    mlt_image_format bFormat = *format;
    int bWidth = *width;
    int bHeight = *height;
    mlt_frame_get_image(b, &bImage, &bFormat, &bWidth, &bHeight, writable);
    const int bId = bImage && !mlt_properties_get_int(bag(b), "test_image") ? bImage[0] : 0;
    if (mlt_frame_get_image(a, buffer, format, width, height, writable) != 0 || !*buffer)
        return 1;
    uint32_t position = 0;
    std::memcpy(&position, *buffer + 4, sizeof(position));
    uint8_t *blended = makeImage((*buffer)[0] * 10 + bId, position);
    mlt_frame_set_image(a, blended, kImageSize, std::free);
    *buffer = blended;
    return 0;
}

inline mlt_frame blendProcess(mlt_transition self, mlt_frame a, mlt_frame b)
{
    ++static_cast<Blend *>(self->child)->calls;
    mlt_frame_push_frame(a, b);
    mlt_frame_push_get_image(a, blendImage);
    return a;
}

inline Blend *makeBlend()
{
    auto *self = static_cast<Blend *>(mlt_zero_alloc(sizeof(Blend)));
    mlt_transition_init(&self->base, self);
    self->base.process = blendProcess;
    mlt_properties_set_int(mlt_transition_properties(&self->base), "_transition_type", 1);
    mlt_properties_set(mlt_transition_properties(&self->base), "mlt_type", "transition"); // as the factory does
    return self;
}

inline mlt_transition transition(Blend *self)
{
    return &self->base;
}

} // namespace stamp

#endif
