#include "MltDeepYuvConverter.h"

#include "MltHalfFloat.h"
#include "MltPixelTransfer.h"

extern "C" {
#include <libavutil/common.h>
#include <libavutil/error.h>
#include <libavutil/pixdesc.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

struct Rgb
{
    float r, g, b;
};

template <typename T> T readAt(const uint8_t *row, size_t index)
{
    T value;
    std::memcpy(&value, row + index * sizeof(T), sizeof(T));
    return value;
}

Rgb rgbAt(const MltImageView &source, const uint8_t *row, int x)
{
    if (source.halfFloatRgba)
        return {MltHalfFloat::toFloat(readAt<uint16_t>(row, size_t(x) * 4)),
                MltHalfFloat::toFloat(readAt<uint16_t>(row, size_t(x) * 4 + 1)),
                MltHalfFloat::toFloat(readAt<uint16_t>(row, size_t(x) * 4 + 2))};
    switch (source.format) {
    case AV_PIX_FMT_BGRA:
        return {row[x * 4 + 2] / 255.0f, row[x * 4 + 1] / 255.0f, row[x * 4] / 255.0f};
    case AV_PIX_FMT_RGBA64LE:
        return {readAt<uint16_t>(row, size_t(x) * 4) / 65535.0f, readAt<uint16_t>(row, size_t(x) * 4 + 1) / 65535.0f,
                readAt<uint16_t>(row, size_t(x) * 4 + 2) / 65535.0f};
    default: { // X2RGB10LE: blue in the low bits
        const uint32_t word = readAt<uint32_t>(row, size_t(x));
        return {((word >> 20) & 0x3ff) / 1023.0f, ((word >> 10) & 0x3ff) / 1023.0f, (word & 0x3ff) / 1023.0f};
    }
    }
}

// 0 for a picture this converter does not read.
int bytesPerPixel(const MltImageView &source)
{
    if (source.halfFloatRgba || source.format == AV_PIX_FMT_RGBA64LE)
        return 8;
    return source.format == AV_PIX_FMT_BGRA || source.format == AV_PIX_FMT_X2RGB10LE ? 4 : 0;
}

void store(AVFrame *frame, int plane, int x, int y, double value, int maximum)
{
    const auto sample = uint16_t(std::clamp<long>(std::lround(value), 0, maximum));
    std::memcpy(frame->data[plane] + size_t(y) * size_t(frame->linesize[plane]) + size_t(x) * 2, &sample,
                sizeof sample);
}

} // namespace

bool MltDeepYuvConverter::canConvert(const MltImageView &source, const AVFrame *destination)
{
    const AVPixFmtDescriptor *descriptor = av_pix_fmt_desc_get(AVPixelFormat(destination->format));
    return descriptor && !(descriptor->flags & (AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_BE)) &&
           (descriptor->flags & AV_PIX_FMT_FLAG_PLANAR) && descriptor->nb_components >= 3 &&
           descriptor->comp[0].depth > 8 && descriptor->comp[0].depth <= 16 && bytesPerPixel(source) > 0 &&
           source.planes[0] && source.width == destination->width && source.height == destination->height &&
           source.width > 0 && source.height > 0 && source.strides[0] >= source.width * bytesPerPixel(source);
}

int MltDeepYuvConverter::convert(const MltImageView &source, bool bt2020, AVFrame *destination)
{
    if (!canConvert(source, destination))
        return AVERROR(EINVAL);
    const AVPixFmtDescriptor *descriptor = av_pix_fmt_desc_get(AVPixelFormat(destination->format));
    const int depth = descriptor->comp[0].depth;
    const int maximum = (1 << depth) - 1;
    const double scale = double(1 << (depth - 8)); // video range: 16..235 and 16..240 at 8 bits
    const double kr = bt2020 ? 0.2627 : 0.2126;
    const double kb = bt2020 ? 0.0593 : 0.0722;
    const int shiftX = descriptor->log2_chroma_w;
    const int shiftY = descriptor->log2_chroma_h;
    const int width = source.width;
    const int height = source.height;
    const int chromaWidth = AV_CEIL_RSHIFT(width, shiftX);
    std::vector<double> cb(static_cast<size_t>(chromaWidth));
    std::vector<double> cr(static_cast<size_t>(chromaWidth));
    std::vector<int> count(static_cast<size_t>(chromaWidth));
    for (int chromaRow = 0; chromaRow < AV_CEIL_RSHIFT(height, shiftY); ++chromaRow) {
        std::fill(cb.begin(), cb.end(), 0.0);
        std::fill(cr.begin(), cr.end(), 0.0);
        std::fill(count.begin(), count.end(), 0);
        for (int y = chromaRow << shiftY; y < std::min(height, (chromaRow + 1) << shiftY); ++y) {
            const uint8_t *row = source.planes[0] + size_t(y) * size_t(source.strides[0]);
            for (int x = 0; x < width; ++x) {
                const Rgb rgb = rgbAt(source, row, x);
                const double r = std::clamp(double(rgb.r), 0.0, 1.0);
                const double g = std::clamp(double(rgb.g), 0.0, 1.0);
                const double b = std::clamp(double(rgb.b), 0.0, 1.0);
                const double luma = kr * r + (1 - kr - kb) * g + kb * b;
                store(destination, 0, x, y, (16 + 219 * luma) * scale, maximum);
                cb[size_t(x >> shiftX)] += (b - luma) / (2 * (1 - kb));
                cr[size_t(x >> shiftX)] += (r - luma) / (2 * (1 - kr));
                count[size_t(x >> shiftX)] += 1;
            }
        }
        for (int x = 0; x < chromaWidth; ++x) {
            store(destination, 1, x, chromaRow, (128 + 224 * cb[size_t(x)] / count[size_t(x)]) * scale, maximum);
            store(destination, 2, x, chromaRow, (128 + 224 * cr[size_t(x)] / count[size_t(x)]) * scale, maximum);
        }
    }
    return 0;
}
