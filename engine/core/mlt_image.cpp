/*
 * mlt_image.cpp -- names and buffer sizes of the image formats.
 */
#include "mlt_image.h"

#include <cstring>

namespace {

struct ImageFormatInfo
{
    const char *name;
    int bytesPerPixel;
};

// Indexed by mlt_image_format; the last entry is mlt_image_invalid.
constexpr ImageFormatInfo kImageFormats[] = {
    {"none", 0}, {"rgb24", 3},  {"rgb24a", 4},       {"yuv422", 2},  {"yuv420p", 1},
    {"opengl", 4}, {"glsl", 0}, {"glsl_texture", 0}, {"invalid", 0},
};
constexpr int kFormatCount = sizeof(kImageFormats) / sizeof(kImageFormats[0]);

// A GL image is a pointer to the pool's texture record; its slot is what callers size.
constexpr int kTextureSlotSize = 4;

bool isListed(mlt_image_format format)
{
    return format >= mlt_image_none && format < kFormatCount;
}

} // namespace

extern "C" {

const char *mlt_image_format_name(mlt_image_format format)
{
    return kImageFormats[isListed(format) ? format : mlt_image_invalid].name;
}

mlt_image_format mlt_image_format_id(const char *name)
{
    if (name) {
        for (int format = mlt_image_none; format < mlt_image_invalid; ++format) {
            if (std::strcmp(name, kImageFormats[format].name) == 0)
                return static_cast<mlt_image_format>(format);
        }
    }
    return mlt_image_invalid;
}

int mlt_image_format_size(mlt_image_format format, int width, int height, int *bpp)
{
    int bytesPerPixel = 0;
    int size = 0;
    // Sizes stay in int like every buffer size of the engine; the spare row lets scalers
    // that read one line ahead stay inside the buffer.
    const long long pixels = static_cast<long long>(width) * (height + 1);
    switch (format) {
    case mlt_image_rgb24:
    case mlt_image_rgb24a:
    case mlt_image_yuv422:
    case mlt_image_opengl:
        bytesPerPixel = kImageFormats[format].bytesPerPixel;
        size = static_cast<int>(pixels * bytesPerPixel);
        break;
    case mlt_image_yuv420p:
        bytesPerPixel = kImageFormats[format].bytesPerPixel;
        size = static_cast<int>(pixels * 3 / 2);
        break;
    case mlt_image_glsl:
    case mlt_image_glsl_texture:
        size = kTextureSlotSize;
        break;
    default:
        break;
    }
    if (bpp)
        *bpp = bytesPerPixel;
    return size;
}

} // extern "C"
