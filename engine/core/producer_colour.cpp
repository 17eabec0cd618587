/*
 * producer_colour.cpp -- the producer of frames of one solid colour.
 */
#include "producer_colour.h"

#include "mlt_frame.h"
#include "mlt_image.h"
#include "mlt_pool.h"
#include "mlt_producer.h"
#include "mlt_profile.h"
#include "mlt_properties.h"
#include "mlt_service.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

constexpr const char *kOpaqueBlack = "0x000000ff";

struct NamedColour
{
    const char *name;
    mlt_color colour;
};

constexpr NamedColour kNamedColours[] = {
    {"red", {255, 0, 0, 255}},   {"green", {0, 255, 0, 255}},     {"blue", {0, 0, 255, 255}},
    {"black", {0, 0, 0, 255}},   {"white", {255, 255, 255, 255}},
};

// The picture a request is answered with.
struct ImageShape
{
    mlt_image_format format;
    int width;
    int height;
};

// ---- Colour --------------------------------------------------------------------------------

// A path names its colour with its last element ("path/to/green").
void dropColourPath(mlt_properties properties)
{
    const char *resource = mlt_properties_get(properties, "resource");
    const char *slash = resource ? std::strrchr(resource, '/') : nullptr;
    if (!slash)
        return;
    const std::string colour(slash + 1); // the cell's text goes away with the write
    mlt_properties_set(properties, "resource", colour.c_str());
}

// A named colour, else the integer RRGGBBAA.
mlt_color colourOf(mlt_properties properties)
{
    const char *text = mlt_properties_get(properties, "resource");
    for (const NamedColour &named : kNamedColours) {
        if (text && std::strcmp(text, named.name) == 0)
            return named.colour;
    }
    const auto value = static_cast<uint32_t>(mlt_properties_get_int(properties, "resource"));
    return mlt_color{static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
                     static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
}

// ---- Filling a picture ---------------------------------------------------------------------

struct Yuv
{
    uint8_t y, u, v;
};

Yuv yuvOf(mlt_color c)
{
    const int r = c.r, g = c.g, b = c.b;
    return {static_cast<uint8_t>(((263 * r + 516 * g + 100 * b) >> 10) + 16),
            static_cast<uint8_t>(((450 * b - 152 * r - 300 * g) >> 10) + 128),
            static_cast<uint8_t>(((450 * r - 377 * g - 73 * b) >> 10) + 128)};
}

int chromaSize(int length)
{
    return (length + 1) / 2;
}

// Bytes the fill writes: the picture without the buffer's spare row.
int64_t filledBytes(const ImageShape &shape)
{
    const int64_t pixels = static_cast<int64_t>(shape.width) * shape.height;
    switch (shape.format) {
    case mlt_image_rgb24:
        return pixels * 3;
    case mlt_image_yuv422:
        return pixels * 2;
    case mlt_image_yuv420p:
        return pixels + 2 * static_cast<int64_t>(chromaSize(shape.width)) * chromaSize(shape.height);
    default:
        return pixels * 4;
    }
}

// Rows of Y U Y V per pixel pair; a trailing odd pixel gets Y U.
void fillYuv422(uint8_t *image, const ImageShape &shape, mlt_color colour)
{
    const Yuv yuv = yuvOf(colour);
    for (int row = 0; row < shape.height; ++row) {
        for (int x = 0; x < shape.width; ++x) {
            *image++ = yuv.y;
            *image++ = x % 2 == 0 ? yuv.u : yuv.v;
        }
    }
}

// Planar: the luma plane, then the U and V planes at half size in both directions.
void fillYuv420p(uint8_t *image, const ImageShape &shape, mlt_color colour)
{
    const Yuv yuv = yuvOf(colour);
    const size_t luma = static_cast<size_t>(shape.width) * shape.height;
    const size_t chroma = static_cast<size_t>(chromaSize(shape.width)) * chromaSize(shape.height);
    std::memset(image, yuv.y, luma);
    std::memset(image + luma, yuv.u, chroma);
    std::memset(image + luma + chroma, yuv.v, chroma);
}

void fillPacked(uint8_t *image, const ImageShape &shape, mlt_color colour, int bytesPerPixel)
{
    const uint8_t pixel[4] = {colour.r, colour.g, colour.b, colour.a};
    const int64_t pixels = static_cast<int64_t>(shape.width) * shape.height;
    for (int64_t index = 0; index < pixels; ++index) {
        std::memcpy(image, pixel, static_cast<size_t>(bytesPerPixel));
        image += bytesPerPixel;
    }
}

void fillImage(uint8_t *image, const ImageShape &shape, mlt_color colour)
{
    switch (shape.format) {
    case mlt_image_yuv422:
        fillYuv422(image, shape, colour);
        break;
    case mlt_image_yuv420p:
        fillYuv420p(image, shape, colour);
        break;
    case mlt_image_rgb24:
        fillPacked(image, shape, colour, 3);
        break;
    default:
        fillPacked(image, shape, colour, 4);
        break;
    }
}

// ---- The cached picture --------------------------------------------------------------------

// Formats without a pixel layout (none, the GL formats) are answered in rgb24a; a size of 0 or
// less is the profile's.
ImageShape shapeFor(mlt_image_format format, int width, int height, mlt_profile profile)
{
    int bytesPerPixel = 0;
    mlt_image_format_size(format, 1, 1, &bytesPerPixel);
    ImageShape shape{bytesPerPixel > 0 ? format : mlt_image_rgb24a, width, height};
    if (shape.width <= 0 && profile)
        shape.width = profile->width;
    if (shape.height <= 0 && profile)
        shape.height = profile->height;
    return shape;
}

// The buffer size for the shape: the format's own size, never less than the fill writes. 0 when
// the shape has no pixels or does not fit a buffer size.
int bufferBytes(const ImageShape &shape)
{
    if (shape.width <= 0 || shape.height <= 0)
        return 0;
    constexpr int64_t kLargestPixel = 4;
    if (static_cast<int64_t>(shape.width) * (static_cast<int64_t>(shape.height) + 1) * kLargestPixel > INT_MAX)
        return 0;
    const int formatBytes = mlt_image_format_size(shape.format, shape.width, shape.height, nullptr);
    return static_cast<int>(std::max<int64_t>(formatBytes, filledBytes(shape)));
}

bool cacheMatches(mlt_properties properties, const ImageShape &shape)
{
    const char *resource = mlt_properties_get(properties, "resource");
    const char *cached = mlt_properties_get(properties, "_resource");
    return mlt_properties_get_data(properties, "image", nullptr) && resource && cached &&
           std::strcmp(resource, cached) == 0 && mlt_properties_get_int(properties, "_width") == shape.width &&
           mlt_properties_get_int(properties, "_height") == shape.height &&
           mlt_properties_get_int(properties, "_format") == shape.format;
}

// Renders the picture into a new cached buffer; false when there is no memory for it.
bool renewCache(mlt_properties properties, const ImageShape &shape, mlt_color colour)
{
    const int size = bufferBytes(shape);
    auto image = size > 0 ? static_cast<uint8_t *>(mlt_pool_alloc(size)) : nullptr;
    if (!image)
        return false;
    fillImage(image, shape, colour);
    mlt_properties_set_data(properties, "image", image, size, mlt_pool_release, nullptr);
    mlt_properties_set_int(properties, "_width", shape.width);
    mlt_properties_set_int(properties, "_height", shape.height);
    mlt_properties_set_int(properties, "_format", shape.format);
    mlt_properties_set(properties, "_resource", mlt_properties_get(properties, "resource"));
    return true;
}

uint8_t *poolCopy(const uint8_t *source, int size)
{
    auto copy = static_cast<uint8_t *>(mlt_pool_alloc(size));
    if (copy)
        std::memcpy(copy, source, static_cast<size_t>(size));
    return copy;
}

// The frame's own copy of the cached picture and the colour it shows.
struct FrameImage
{
    uint8_t *image; // null when there is none
    int size;
    mlt_color colour;
};

// Reads, renews and copies the cache under the service lock, so that no frame copies a
// half-filled or replaced picture.
FrameImage copyCurrentImage(mlt_producer producer, const ImageShape &shape)
{
    mlt_service service = mlt_producer_service(producer);
    mlt_properties properties = mlt_producer_properties(producer);
    FrameImage copy{nullptr, 0, {}};
    mlt_service_lock(service);
    dropColourPath(properties);
    copy.colour = colourOf(properties);
    if (cacheMatches(properties, shape) || renewCache(properties, shape, copy.colour)) {
        auto cached = static_cast<const uint8_t *>(mlt_properties_get_data(properties, "image", &copy.size));
        copy.image = cached && copy.size > 0 ? poolCopy(cached, copy.size) : nullptr;
    }
    mlt_service_unlock(service);
    return copy;
}

// ---- Service hooks -------------------------------------------------------------------------

int colourGetImage(mlt_frame frame, uint8_t **buffer, mlt_image_format *format, int *width, int *height, int)
{
    mlt_properties frameProperties = mlt_frame_properties(frame);
    auto producer = static_cast<mlt_producer>(mlt_properties_get_data(frameProperties, "producer_colour", nullptr));
    if (buffer)
        *buffer = nullptr;
    if (!producer)
        return 0;
    const ImageShape shape =
        shapeFor(*format, *width, *height, mlt_service_profile(mlt_producer_service(producer)));
    const FrameImage copy = copyCurrentImage(producer, shape);
    if (!copy.image)
        return 0; // the frame falls back to its test picture
    const int pixels = shape.width * shape.height;
    auto alpha = static_cast<uint8_t *>(mlt_pool_alloc(pixels));
    if (alpha)
        std::memset(alpha, copy.colour.a, static_cast<size_t>(pixels));
    mlt_frame_set_image(frame, copy.image, copy.size, mlt_pool_release);
    mlt_frame_set_alpha(frame, alpha, alpha ? pixels : 0, alpha ? mlt_pool_release : nullptr);
    mlt_frame_set_aspect_ratio(frame, mlt_properties_get_double(mlt_producer_properties(producer), "aspect_ratio"));
    mlt_properties_set_int(frameProperties, "meta.media.width", shape.width);
    mlt_properties_set_int(frameProperties, "meta.media.height", shape.height);
    if (buffer)
        *buffer = copy.image;
    *format = shape.format;
    *width = shape.width;
    *height = shape.height;
    return 0;
}

int colourGetFrame(mlt_producer producer, mlt_frame *frame, int)
{
    mlt_properties properties = mlt_producer_properties(producer);
    if (const char *colour = mlt_properties_get(properties, "colour")) {
        const std::string text(colour);
        mlt_properties_set(properties, "resource", text.c_str());
    }
    *frame = mlt_frame_init(mlt_producer_service(producer));
    if (*frame) {
        mlt_properties frameProperties = mlt_frame_properties(*frame);
        mlt_properties_set_data(frameProperties, "producer_colour", producer, 0, nullptr, nullptr);
        mlt_frame_set_position(*frame, mlt_producer_position(producer));
        mlt_properties_set_int(frameProperties, "progressive", 1);
        mlt_frame_set_aspect_ratio(*frame, mlt_profile_sar(mlt_service_profile(mlt_producer_service(producer))));
        mlt_frame_push_get_image(*frame, colourGetImage);
    }
    mlt_producer_prepare_next(producer);
    return 0;
}

} // namespace

extern "C" {

void *producer_colour_init(mlt_profile profile, mlt_service_type, const char *, const void *argument)
{
    mlt_producer producer = mlt_producer_new(profile);
    if (!producer)
        return nullptr;
    producer->get_frame = colourGetFrame;
    mlt_properties properties = mlt_producer_properties(producer);
    const auto colour = static_cast<const char *>(argument);
    mlt_properties_set(properties, "resource", colour && *colour ? colour : kOpaqueBlack);
    mlt_properties_set(properties, "_resource", "");
    mlt_properties_set_double(properties, "aspect_ratio", mlt_profile_sar(profile));
    return producer;
}

} // extern "C"
