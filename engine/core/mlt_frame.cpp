/*
 * mlt_frame.cpp -- the frame: properties, stacks of deferred work and their rendering.
 */
#include "mlt_frame.h"

#include "internal/AudioVolume.h"
#include "internal/FrameWaveform.h"
#include "mlt_pool.h"
#include "mlt_producer.h"
#include "mlt_profile.h"
#include "mlt_service.h"
#include "base/tarvo_log.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kDefaultWidth = 720;
constexpr int kDefaultHeight = 576;

// Silence made for a request that names no shape.
constexpr int kSilenceSamples = 1920;
constexpr int kSilenceChannels = 2;
constexpr int kSilenceFrequency = 48000;

// The waveform searches its sample rate upwards in these steps.
constexpr int kWaveformFrequencyStep = 16000;

// Luma and chroma of white in the YUV formats.
constexpr uint8_t kWhiteLuma = 235;
constexpr uint8_t kNeutralChroma = 128;

std::atomic<mlt_image_transfer> g_image_transfer{nullptr};

mlt_properties bagOf(mlt_frame frame)
{
    return &frame->parent;
}

void closeFrameData(void *frame)
{
    mlt_frame_close(static_cast<mlt_frame>(frame));
}

void frameDestroy(void *bag)
{
    auto self = static_cast<mlt_frame>(bag);
    mlt_deque_close(self->stack_image);
    mlt_deque_close(self->stack_audio);
    while (mlt_deque_peek_back(self->stack_service))
        mlt_service_close(static_cast<mlt_service>(mlt_deque_pop_back(self->stack_service)));
    mlt_deque_close(self->stack_service);
    self->stack_image = self->stack_audio = self->stack_service = nullptr;
}

// A pool buffer of size bytes filled by fill(buffer); null when the pool has none.
template <typename Fill>
uint8_t *filledPoolBuffer(int size, Fill &&fill)
{
    auto buffer = size > 0 ? static_cast<uint8_t *>(mlt_pool_alloc(size)) : nullptr;
    if (buffer)
        fill(buffer);
    return buffer;
}

// Formats whose test picture is a pixel buffer; the GL formats have none to make.
bool hasPixelBuffer(mlt_image_format format)
{
    return format >= mlt_image_rgb24 && format <= mlt_image_opengl;
}

// The generated picture of a frame nobody filled: white in the requested format. Null for the
// formats without pixel buffer and when the pool has no memory; *size is 0 then.
uint8_t *makeTestPicture(mlt_image_format format, int width, int height, int *size)
{
    uint8_t *picture = nullptr;
    int bytes = 0;
    switch (format) {
    case mlt_image_rgb24:
    case mlt_image_rgb24a:
    case mlt_image_opengl:
        bytes = mlt_image_format_size(format, width, height, nullptr);
        picture = filledPoolBuffer(bytes, [&](uint8_t *p) { std::memset(p, 255, bytes); });
        break;
    case mlt_image_yuv422:
        bytes = mlt_image_format_size(format, width, height, nullptr);
        picture = filledPoolBuffer(bytes, [&](uint8_t *p) {
            for (int i = 0; i + 1 < bytes; i += 2) {
                p[i] = kWhiteLuma;
                p[i + 1] = kNeutralChroma;
            }
        });
        break;
    case mlt_image_yuv420p: {
        const int luma = width * height;
        bytes = luma * 3 / 2;
        picture = filledPoolBuffer(bytes, [&](uint8_t *p) {
            std::memset(p, kWhiteLuma, luma);
            std::memset(p + luma, kNeutralChroma, bytes - luma);
        });
        break;
    }
    default:
        break;
    }
    *size = picture ? bytes : 0;
    return picture;
}

// Renders the frame of the consumer's test-card producer in place of this frame's image.
// Returns 1 when the test card gave nothing usable and a picture must be generated instead.
int renderTestCard(mlt_frame self, uint8_t **buffer, mlt_image_format *format, int *width, int *height,
                   int writable, mlt_image_format requested, int *result)
{
    mlt_properties properties = bagOf(self);
    auto producer = static_cast<mlt_service>(mlt_properties_get_data(properties, "test_card_producer", nullptr));
    if (!producer)
        return 1;
    mlt_frame card = nullptr;
    mlt_service_get_frame(producer, &card, 0);
    if (!card) {
        mlt_properties_set_data(properties, "test_card_producer", nullptr, 0, nullptr, nullptr);
        return 1;
    }
    mlt_properties_set_data(properties, "test_card_frame", card, 0, closeFrameData, nullptr);
    mlt_properties_set(bagOf(card), "rescale.interp", mlt_properties_get(properties, "rescale.interp"));
    int error = mlt_frame_get_image(card, buffer, format, width, height, writable);
    if (error)
        return 1;
    if (buffer && *buffer) {
        mlt_properties_set_double(properties, "aspect_ratio", mlt_frame_get_aspect_ratio(card));
        mlt_properties_set_int(properties, "width", *width);
        mlt_properties_set_int(properties, "height", *height);
        if (card->convert_image && requested != mlt_image_none)
            card->convert_image(card, buffer, format, requested);
        mlt_properties_set_int(properties, "format", *format);
    }
    *result = 0;
    return 0;
}

int generateTestImage(mlt_frame self, uint8_t **buffer, mlt_image_format *format, int *width, int *height,
                      mlt_image_format requested)
{
    if (!buffer || requested == mlt_image_none)
        return 1;
    mlt_properties properties = bagOf(self);
    if (*width <= 0)
        *width = mlt_properties_get_int(properties, "width");
    if (*height <= 0)
        *height = mlt_properties_get_int(properties, "height");
    *format = requested;
    mlt_properties_set_int(properties, "format", *format);
    mlt_properties_set_int(properties, "width", *width);
    mlt_properties_set_int(properties, "height", *height);
    mlt_properties_set_double(properties, "aspect_ratio", 1.0);

    int size = 0;
    uint8_t *picture = makeTestPicture(*format, *width, *height, &size);
    if (hasPixelBuffer(*format))
        *buffer = picture;
    else if (*format == mlt_image_glsl_texture)
        *buffer = nullptr; // the texture, when there is one, is held elsewhere
    mlt_properties_set_data(properties, "image", *buffer, size, picture ? mlt_pool_release : nullptr, nullptr);
    mlt_properties_set_int(properties, "test_image", 1);
    return 0;
}

int testImage(mlt_frame self, uint8_t **buffer, mlt_image_format *format, int *width, int *height, int writable,
              mlt_image_format requested)
{
    int result = 0;
    if (renderTestCard(self, buffer, format, width, height, writable, requested, &result) == 0)
        return result;
    return generateTestImage(self, buffer, format, width, height, requested);
}

void convertImage(mlt_frame self, uint8_t **buffer, mlt_image_format *format, mlt_image_format requested)
{
    if (self->convert_image && *buffer && requested != mlt_image_none)
        self->convert_image(self, buffer, format, requested);
}

void convertAudio(mlt_frame self, void **buffer, mlt_audio_format *format, mlt_audio_format requested)
{
    if (self->convert_audio && *buffer && requested != mlt_audio_none)
        self->convert_audio(self, buffer, format, requested);
}

void storeAudioShape(mlt_properties properties, mlt_audio_format format, int frequency, int channels, int samples)
{
    mlt_properties_set_int(properties, "audio_frequency", frequency);
    mlt_properties_set_int(properties, "audio_channels", channels);
    mlt_properties_set_int(properties, "audio_samples", samples);
    mlt_properties_set_int(properties, "audio_format", format);
}

void makeSilence(mlt_frame self, void **buffer, mlt_audio_format *format, int *frequency, int *channels,
                 int *samples)
{
    mlt_properties properties = bagOf(self);
    if (*samples <= 0)
        *samples = kSilenceSamples;
    if (*channels <= 0)
        *channels = kSilenceChannels;
    if (*frequency <= 0)
        *frequency = kSilenceFrequency;
    storeAudioShape(properties, *format, *frequency, *channels, *samples);

    int size = 0;
    if (*format == mlt_audio_s16 || *format == mlt_audio_s32 || *format == mlt_audio_float)
        size = mlt_audio_format_size(*format, *samples, *channels);
    *buffer = size > 0 ? mlt_pool_alloc(size) : nullptr;
    if (*buffer)
        std::memset(*buffer, 0, size);
    mlt_properties_set_data(properties, "audio", *buffer, *buffer ? size : 0, *buffer ? mlt_pool_release : nullptr,
                            nullptr);
    mlt_properties_set_int(properties, "test_audio", 1);
}

// The one-shot "meta.volume" of the next 16-bit request. Unlike mlt_audio_update_volume a
// negative volume inverts the samples rather than silencing them.
void applyOneShotVolume(mlt_frame self, void *buffer, mlt_audio_format format, int channels, int samples)
{
    mlt_properties properties = bagOf(self);
    if (format != mlt_audio_s16 || !mlt_properties_get(properties, "meta.volume"))
        return;
    double volume = mlt_properties_get_double(properties, "meta.volume");
    auto pcm = static_cast<int16_t *>(buffer);
    long long count = static_cast<long long>(samples) * channels;
    if (pcm && count > 0) {
        if (volume == 0.0)
            mlt::internal::silenceS16Samples(pcm, count);
        else if (volume != 1.0)
            mlt::internal::scaleS16Samples(pcm, count, volume);
    }
    mlt_properties_set(properties, "meta.volume", nullptr);
}

// Copies size bytes into a pool buffer stored under name on the clone.
void copyIntoPool(mlt_properties clone, const char *name, const void *data, int size)
{
    void *copy = data && size > 0 ? mlt_pool_alloc(size) : nullptr;
    if (copy)
        std::memcpy(copy, data, size);
    mlt_properties_set_data(clone, name, copy, copy ? size : 0, copy ? mlt_pool_release : nullptr, nullptr);
}

void shareData(mlt_properties clone, mlt_properties source, const char *name)
{
    int size = 0;
    void *data = mlt_properties_get_data(source, name, &size);
    mlt_properties_set_data(clone, name, data, size, nullptr, nullptr);
}

void deepCopyMedia(mlt_properties clone, mlt_properties source)
{
    int size = 0;
    void *audio = mlt_properties_get_data(source, "audio", &size);
    if (audio) {
        if (size == 0)
            size = mlt_audio_format_size(
                static_cast<mlt_audio_format>(mlt_properties_get_int(source, "audio_format")),
                mlt_properties_get_int(source, "audio_samples"), mlt_properties_get_int(source, "audio_channels"));
        copyIntoPool(clone, "audio", audio, size);
    }

    auto format = static_cast<mlt_image_format>(mlt_properties_get_int(source, "format"));
    void *image = mlt_properties_get_data(source, "image", &size);
    // A texture record belongs to the GL pool and cannot be duplicated byte-wise.
    if (!image || format == mlt_image_glsl || format == mlt_image_glsl_texture)
        return;
    int width = mlt_properties_get_int(source, "width");
    int height = mlt_properties_get_int(source, "height");
    if (size == 0)
        size = mlt_image_format_size(format, width, height, nullptr);
    copyIntoPool(clone, "image", image, size);

    void *alpha = mlt_properties_get_data(source, "alpha", &size);
    if (alpha) {
        if (size == 0)
            size = width * height;
        copyIntoPool(clone, "alpha", alpha, size);
    }
}

// The frame rate that paces the frame's source: that of the cut parent of its producer.
double sourceFrameRate(mlt_frame self)
{
    mlt_producer producer = mlt_frame_get_original_producer(self);
    return producer ? mlt_producer_get_fps(mlt_producer_cut_parent(producer)) : 0.0;
}

} // namespace

extern "C" {

mlt_frame mlt_frame_init(mlt_service service)
{
    auto self = static_cast<mlt_frame>(std::calloc(1, sizeof(struct mlt_frame_s)));
    if (!self)
        return nullptr;
    if (mlt_properties_init(bagOf(self), self) != 0) {
        std::free(self);
        return nullptr;
    }
    self->parent.close = frameDestroy;
    self->stack_image = mlt_deque_init();
    self->stack_audio = mlt_deque_init();
    self->stack_service = mlt_deque_init();
    if (!self->stack_image || !self->stack_audio || !self->stack_service) {
        mlt_frame_close(self);
        return nullptr;
    }

    mlt_properties properties = bagOf(self);
    mlt_profile profile = mlt_service_profile(service);
    mlt_properties_set_position(properties, "_position", 0);
    mlt_properties_set_data(properties, "image", nullptr, 0, nullptr, nullptr);
    mlt_properties_set_int(properties, "width", profile ? profile->width : kDefaultWidth);
    mlt_properties_set_int(properties, "height", profile ? profile->height : kDefaultHeight);
    mlt_properties_set_double(properties, "aspect_ratio", 0.0);
    mlt_properties_set_data(properties, "audio", nullptr, 0, nullptr, nullptr);
    mlt_properties_set_data(properties, "alpha", nullptr, 0, nullptr, nullptr);
    return self;
}

void mlt_frame_close(mlt_frame self)
{
    if (self)
        mlt_properties_close(bagOf(self));
}

mlt_properties mlt_frame_properties(mlt_frame self)
{
    return self ? bagOf(self) : nullptr;
}

mlt_position mlt_frame_get_position(mlt_frame self)
{
    mlt_position position = self ? mlt_properties_get_position(bagOf(self), "_position") : 0;
    return position < 0 ? 0 : position;
}

mlt_position mlt_frame_original_position(mlt_frame self)
{
    mlt_position position = self ? mlt_properties_get_position(bagOf(self), "original_position") : 0;
    return position < 0 ? 0 : position;
}

int mlt_frame_set_position(mlt_frame self, mlt_position value)
{
    if (!self)
        return 1;
    mlt_properties properties = bagOf(self);
    if (!mlt_properties_get(properties, "original_position"))
        mlt_properties_set_position(properties, "original_position", value);
    return mlt_properties_set_position(properties, "_position", value);
}

double mlt_frame_get_aspect_ratio(mlt_frame self)
{
    return self ? mlt_properties_get_double(bagOf(self), "aspect_ratio") : 0.0;
}

int mlt_frame_set_aspect_ratio(mlt_frame self, double value)
{
    return self ? mlt_properties_set_double(bagOf(self), "aspect_ratio", value) : 1;
}

int mlt_frame_is_test_card(mlt_frame self)
{
    return self && (mlt_deque_count(self->stack_image) == 0 || mlt_properties_get_int(bagOf(self), "test_image"));
}

int mlt_frame_is_test_audio(mlt_frame self)
{
    return self && (mlt_deque_count(self->stack_audio) == 0 || mlt_properties_get_int(bagOf(self), "test_audio"));
}

int mlt_frame_push_get_image(mlt_frame self, mlt_get_image get_image)
{
    return self ? mlt_deque_push_back(self->stack_image, reinterpret_cast<void *>(get_image)) : 1;
}

mlt_get_image mlt_frame_pop_get_image(mlt_frame self)
{
    return self ? reinterpret_cast<mlt_get_image>(mlt_deque_pop_back(self->stack_image)) : nullptr;
}

int mlt_frame_push_frame(mlt_frame self, mlt_frame that)
{
    return self ? mlt_deque_push_back(self->stack_image, that) : 1;
}

mlt_frame mlt_frame_pop_frame(mlt_frame self)
{
    return self ? static_cast<mlt_frame>(mlt_deque_pop_back(self->stack_image)) : nullptr;
}

int mlt_frame_push_service(mlt_frame self, void *that)
{
    return self ? mlt_deque_push_back(self->stack_image, that) : 1;
}

void *mlt_frame_pop_service(mlt_frame self)
{
    return self ? mlt_deque_pop_back(self->stack_image) : nullptr;
}

int mlt_frame_push_service_int(mlt_frame self, int that)
{
    return self ? mlt_deque_push_back_int(self->stack_image, that) : 1;
}

int mlt_frame_pop_service_int(mlt_frame self)
{
    return self ? mlt_deque_pop_back_int(self->stack_image) : 0;
}

int mlt_frame_push_audio(mlt_frame self, void *that)
{
    return self ? mlt_deque_push_back(self->stack_audio, that) : 1;
}

void *mlt_frame_pop_audio(mlt_frame self)
{
    return self ? mlt_deque_pop_back(self->stack_audio) : nullptr;
}

mlt_deque mlt_frame_service_stack(mlt_frame self)
{
    return self ? self->stack_service : nullptr;
}

int mlt_frame_set_image(mlt_frame self, uint8_t *image, int size, mlt_destructor destroy)
{
    return self ? mlt_properties_set_data(bagOf(self), "image", image, size, destroy, nullptr) : 1;
}

int mlt_frame_set_alpha(mlt_frame self, uint8_t *alpha, int size, mlt_destructor destroy)
{
    if (!self)
        return 1;
    self->get_alpha_mask = nullptr;
    return mlt_properties_set_data(bagOf(self), "alpha", alpha, size, destroy, nullptr);
}

void mlt_frame_replace_image(mlt_frame self, uint8_t *image, mlt_image_format format, int width, int height)
{
    if (!self)
        return;
    while (mlt_deque_pop_back(self->stack_image))
        ;
    mlt_properties properties = bagOf(self);
    mlt_properties_set_data(properties, "image", image, 0, nullptr, nullptr);
    mlt_properties_set_int(properties, "width", width);
    mlt_properties_set_int(properties, "height", height);
    mlt_properties_set_int(properties, "format", format);
    self->get_alpha_mask = nullptr;
}

int mlt_frame_get_image(mlt_frame self, uint8_t **buffer, mlt_image_format *format, int *width, int *height,
                        int writable)
{
    if (!self || !format || !width || !height)
        return 1;
    mlt_properties properties = bagOf(self);
    const mlt_image_format requested = *format;
    mlt_get_image get_image = mlt_frame_pop_get_image(self);

    if (get_image) {
        mlt_properties_set_int(properties, "image_count", mlt_properties_get_int(properties, "image_count") - 1);
        int error = get_image(self, buffer, format, width, height, writable);
        if (!error && buffer && *buffer) {
            mlt_properties_set_int(properties, "width", *width);
            mlt_properties_set_int(properties, "height", *height);
            convertImage(self, buffer, format, requested);
            mlt_properties_set_int(properties, "format", *format);
            return 0;
        }
    } else if (buffer) {
        void *image = mlt_properties_get_data(properties, "image", nullptr);
        auto stored = static_cast<mlt_image_format>(mlt_properties_get_int(properties, "format"));
        // A "glsl_texture" frame may hold its texture elsewhere (under "lumo_texture").
        if (image || stored == mlt_image_glsl_texture) {
            *format = stored;
            *buffer = static_cast<uint8_t *>(image);
            *width = mlt_properties_get_int(properties, "width");
            *height = mlt_properties_get_int(properties, "height");
            if (self->convert_image && *buffer && requested != mlt_image_none) {
                self->convert_image(self, buffer, format, requested);
                mlt_properties_set_int(properties, "format", *format);
            }
            return 0;
        }
    }
    return testImage(self, buffer, format, width, height, writable, requested);
}

uint8_t *mlt_frame_get_alpha_mask(mlt_frame self)
{
    if (!self)
        return nullptr;
    if (self->get_alpha_mask) {
        if (uint8_t *mask = self->get_alpha_mask(self))
            return mask;
    }
    mlt_properties properties = bagOf(self);
    if (auto alpha = static_cast<uint8_t *>(mlt_properties_get_data(properties, "alpha", nullptr)))
        return alpha;
    long long size = static_cast<long long>(mlt_properties_get_int(properties, "width")) *
                     mlt_properties_get_int(properties, "height");
    if (size <= 0 || size > INT32_MAX)
        return nullptr;
    auto alpha = static_cast<uint8_t *>(mlt_pool_alloc(static_cast<int>(size)));
    if (alpha) {
        std::memset(alpha, 255, static_cast<size_t>(size));
        mlt_properties_set_data(properties, "alpha", alpha, static_cast<int>(size), mlt_pool_release, nullptr);
    }
    return alpha;
}

int mlt_frame_get_audio(mlt_frame self, void **buffer, mlt_audio_format *format, int *frequency, int *channels,
                        int *samples)
{
    if (!self || !buffer || !format || !frequency || !channels || !samples)
        return 0;
    mlt_properties properties = bagOf(self);
    const mlt_audio_format requested = *format;
    auto get_audio = reinterpret_cast<mlt_get_audio>(mlt_frame_pop_audio(self));

    if (!mlt_properties_get_int(properties, "test_audio") && get_audio) {
        get_audio(self, buffer, format, frequency, channels, samples);
        storeAudioShape(properties, *format, *frequency, *channels, *samples);
        convertAudio(self, buffer, format, requested);
    } else if (void *audio = mlt_properties_get_data(properties, "audio", nullptr)) {
        *buffer = audio;
        *format = static_cast<mlt_audio_format>(mlt_properties_get_int(properties, "audio_format"));
        *frequency = mlt_properties_get_int(properties, "audio_frequency");
        *channels = mlt_properties_get_int(properties, "audio_channels");
        *samples = mlt_properties_get_int(properties, "audio_samples");
        convertAudio(self, buffer, format, requested);
    } else {
        makeSilence(self, buffer, format, frequency, channels, samples);
    }
    applyOneShotVolume(self, *buffer, *format, *channels, *samples);
    return 0;
}

int mlt_frame_set_audio(mlt_frame self, void *buffer, mlt_audio_format format, int size, mlt_destructor destroy)
{
    if (!self)
        return 1;
    mlt_properties_set_int(bagOf(self), "audio_format", format);
    return mlt_properties_set_data(bagOf(self), "audio", buffer, size, destroy, nullptr);
}

unsigned char *mlt_frame_get_waveform(mlt_frame self, int width, int height)
{
    if (!self || width <= 0 || height <= 0 || static_cast<long long>(width) * height > INT32_MAX)
        return nullptr;
    const double fps = sourceFrameRate(self);
    if (!(fps > 0.0)) // without a frame rate no sample rate yields a column per sample
        return nullptr;

    const mlt_position position = mlt_frame_get_position(self);
    int frequency = kWaveformFrequencyStep;
    int samples = mlt_sample_calculator(frequency, position, fps);
    while (samples < width) {
        if (frequency > INT32_MAX - kWaveformFrequencyStep)
            return nullptr;
        frequency += kWaveformFrequencyStep;
        samples = mlt_sample_calculator(frequency, position, fps);
    }

    void *pcm = nullptr;
    mlt_audio_format format = mlt_audio_s16;
    int channels = 2;
    mlt_frame_get_audio(self, &pcm, &format, &frequency, &channels, &samples);

    const int size = width * height;
    auto bitmap = static_cast<unsigned char *>(mlt_pool_alloc(size));
    if (!bitmap)
        return nullptr;
    std::memset(bitmap, 0, size);
    mlt_properties_set_data(bagOf(self), "waveform", bitmap, size, mlt_pool_release, nullptr);
    if (pcm && format == mlt_audio_s16)
        mlt::internal::drawWaveform(bitmap, width, height, static_cast<const int16_t *>(pcm), samples, channels);
    return bitmap;
}

mlt_producer mlt_frame_get_original_producer(mlt_frame self)
{
    return self ? static_cast<mlt_producer>(mlt_properties_get_data(bagOf(self), "_producer", nullptr)) : nullptr;
}

mlt_properties mlt_frame_unique_properties(mlt_frame self, mlt_service service)
{
    if (!self || !service)
        return nullptr;
    const char *id = mlt_properties_get(mlt_service_properties(service), "_unique_id");
    if (!id)
        return nullptr;
    mlt_properties properties = bagOf(self);
    auto unique = static_cast<mlt_properties>(mlt_properties_get_data(properties, id, nullptr));
    if (!unique) {
        unique = mlt_properties_new();
        mlt_properties_set_data(properties, id, unique, 0, reinterpret_cast<mlt_destructor>(mlt_properties_close),
                                nullptr);
    }
    return unique;
}

mlt_frame mlt_frame_clone(mlt_frame self, int deep)
{
    if (!self)
        return nullptr;
    mlt_frame clone = mlt_frame_init(nullptr);
    if (!clone)
        return nullptr;
    mlt_properties source = bagOf(self);
    mlt_properties target = bagOf(clone);
    mlt_properties_inherit(target, source);
    mlt_properties_set_data(target, "_producer", mlt_properties_get_data(source, "_producer", nullptr), 0, nullptr,
                            nullptr);
    mlt_properties_set_data(target, "movit.convert", mlt_properties_get_data(source, "movit.convert", nullptr), 0,
                            nullptr, nullptr);
    if (deep) {
        deepCopyMedia(target, source);
    } else {
        // The shared buffers stay valid as long as the source lives, so the clone keeps it.
        mlt_properties_inc_ref(source);
        mlt_properties_set_data(target, "_cloned_frame", self, 0, closeFrameData, nullptr);
        shareData(target, source, "audio");
        shareData(target, source, "image");
        shareData(target, source, "alpha");
    }
    return clone;
}

void mlt_frame_write_ppm(mlt_frame self)
{
    if (!self)
        return;
    mlt_properties properties = bagOf(self);
    int width = mlt_properties_get_int(properties, "width");
    int height = mlt_properties_get_int(properties, "height");
    mlt_image_format format = mlt_image_rgb24;
    uint8_t *image = nullptr;
    if (mlt_frame_get_image(self, &image, &format, &width, &height, 0) != 0 || !image || format != mlt_image_rgb24)
        return;
    char name[64];
    std::snprintf(name, sizeof(name), "frame-%05d.ppm", static_cast<int>(mlt_frame_get_position(self)));
    FILE *file = std::fopen(name, "wb");
    if (!file)
        return;
    std::fprintf(file, "P6\n%d %d\n255\n", width, height);
    std::fwrite(image, static_cast<size_t>(width) * 3, static_cast<size_t>(height), file);
    std::fclose(file);
}

void mlt_frame_set_consumer_frame(mlt_frame self, mlt_frame outer)
{
    if (self)
        self->consumer_frame = outer;
}

mlt_frame mlt_frame_consumer_frame(mlt_frame self)
{
    return self && self->consumer_frame ? self->consumer_frame : self;
}

#define SEEK_STATUS_LOG(format)                                                                          \
    tarvo_log_c(TARVO_LOG_LEVEL_ERROR, TARVO_LOG_TAG, TARVO_LOG_PREFIX format, tarvo_log_get_instance(),  \
                tarvo_log_module_name(TARVO_LOG_MODULE_PRODUCER), "XplatProducerUtil", __LINE__)

void mlt_frame_get_seek_status(mlt_frame self, int *from_seek, int64_t *seek_flag)
{
    if (!self || !from_seek || !seek_flag) {
        SEEK_STATUS_LOG("[Fatal] bad param");
        return;
    }
    mlt_properties properties = mlt_frame_properties(self);
    // A frame without a link to a consumer frame is the outermost frame of its render, the one
    // the consumer asked for (a producer connected straight to the consumer, or the sound of a
    // track): its own marks, or their absence, are the consumer's.
    if (!mlt_properties_get_property(properties, "seek.from_seek"))
        properties = mlt_frame_properties(mlt_frame_consumer_frame(self));
    *seek_flag = mlt_properties_get_int64(properties, "seek.seek_flag");
    *from_seek = mlt_properties_get_int(properties, "seek.from_seek");
}

void mlt_frame_set_tractor_frame(mlt_frame self, mlt_frame tractor_frame)
{
    if (self)
        self->tractor_frame = tractor_frame;
}

mlt_frame mlt_frame_tractor_frame(mlt_frame self)
{
    return self && self->tractor_frame ? self->tractor_frame : self;
}

void mlt_frame_set_image_transfer(mlt_image_transfer transfer)
{
    g_image_transfer.store(transfer);
}

void *mlt_frame_transfer_image(mlt_frame self, mlt_frame from)
{
    mlt_image_transfer transfer = g_image_transfer.load();
    return transfer ? transfer(self, from) : nullptr;
}

} // extern "C"
