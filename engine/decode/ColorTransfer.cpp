#include "ColorTransfer.h"

#include "ColorSpace.h"
#include "base/tarvo_log.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

enum YuvFormat
{
    kPlanarUV = 19,
    kPlanarVU = 20,
    kInterleavedUV = 21,
    kInterleavedVU = 39,
};

double clamp01(double value)
{
    return std::clamp(value, 0.0, 1.0);
}

// Limited-range BT.709 decoding of one Y, U, V triple to RGB in [0, 1].
void decodeYuv(const uint8_t in[3], float rgb[3])
{
    const double y = 1.164 * (in[0] - 16.0);
    const double u = in[1] - 128.0;
    const double v = in[2] - 128.0;
    rgb[0] = static_cast<float>(clamp01((y + 1.793 * v) / 255.0));
    rgb[1] = static_cast<float>(clamp01((y - 0.213 * u - 0.533 * v) / 255.0));
    rgb[2] = static_cast<float>(clamp01((y + 2.112 * u) / 255.0));
}

uint8_t toByteRounded(double value)
{
    return static_cast<uint8_t>(std::round(std::clamp(value * 255.0, 0.0, 255.0)));
}

// The encoding coefficients are the tuned ones the tone curves were matched with, not the
// textbook BT.709 ones.
void encodeYuv(const float rgb[3], uint8_t out[3])
{
    const double r = rgb[0], g = rgb[1], b = rgb[2];
    out[0] = toByteRounded(0.1826 * r + 0.6283 * g + 0.0634 * b + 0.0625);
    out[1] = toByteRounded(-0.0984 * r - 0.3386 * g + 0.4392 * b + 0.5);
    out[2] = toByteRounded(0.4294 * r - 0.3989 * g - 0.0403 * b + 0.5);
}

void bt2020ToBt709(float rgb[3])
{
    const double r = rgb[0], g = rgb[1], b = rgb[2];
    rgb[0] = static_cast<float>(clamp01(1.660491 * r - 0.587641 * g - 0.07285 * b));
    rgb[1] = static_cast<float>(clamp01(-0.124551 * r + 1.1329 * g - 0.008349 * b));
    rgb[2] = static_cast<float>(clamp01(-0.018151 * r - 0.100579 * g + 1.11873 * b));
}

double pqTone(double c)
{
    const double e = c < 0.0181 ? 4.5 * c : 1.0993 * std::pow(c, 0.45) - 0.0993;
    const double p = std::pow(e, 1.0 / 78.84375);
    const double linear =
        std::pow(std::max(p - 0.8359375, 0.0) / (18.8515625 - 18.6875 * p), 1.0 / 0.1593017578125);
    return clamp01(3.0 * std::pow(linear, 0.7));
}

double hlgTone(double c)
{
    const double x = std::pow(c, 0.31);
    return x < 0.5 ? x * x / 3.0 : (std::exp((x - 0.55991073) / 0.17883277) + 0.28466892) / 12.0;
}

void pqHdrTransfer(float rgb[3])
{
    for (int i = 0; i < 3; ++i)
        rgb[i] = static_cast<float>(pqTone(rgb[i]));
    bt2020ToBt709(rgb);
}

void hlgHdrTransfer(float rgb[3])
{
    for (int i = 0; i < 3; ++i)
        rgb[i] = static_cast<float>(hlgTone(rgb[i]));
    bt2020ToBt709(rgb);
}

void pqHdrYuvColorTransfer(const uint8_t in[3], uint8_t out[3])
{
    float rgb[3];
    decodeYuv(in, rgb);
    pqHdrTransfer(rgb);
    encodeYuv(rgb, out);
}

void hlgHdrYuvColorTransfer(const uint8_t in[3], uint8_t out[3])
{
    float rgb[3];
    decodeYuv(in, rgb);
    hlgHdrTransfer(rgb);
    encodeYuv(rgb, out);
}

// Where the chroma samples of a pixel live after the luma plane.
struct ChromaLayout
{
    size_t uOffset;
    size_t vOffset;
    size_t rowStride;
    size_t step;

    size_t uIndex(size_t row, size_t column) const { return uOffset + (row / 2) * rowStride + (column / 2) * step; }
    size_t vIndex(size_t row, size_t column) const { return vOffset + (row / 2) * rowStride + (column / 2) * step; }
};

bool chromaLayoutOf(int format, size_t width, size_t height, ChromaLayout& layout)
{
    const size_t lumaSize = width * height;
    const size_t planeSize = (width / 2) * (height / 2);
    switch (format) {
    case kPlanarUV:
        layout = {lumaSize, lumaSize + planeSize, width / 2, 1};
        return true;
    case kPlanarVU:
        layout = {lumaSize + planeSize, lumaSize, width / 2, 1};
        return true;
    case kInterleavedUV:
        layout = {lumaSize, lumaSize + 1, width, 2};
        return true;
    case kInterleavedVU:
        layout = {lumaSize + 1, lumaSize, width, 2};
        return true;
    default:
        return false;
    }
}

uint8_t toByteTruncated(float value)
{
    return static_cast<uint8_t>(std::clamp(value, 0.0f, 1.0f) * 255.0f);
}

} // namespace

extern "C" void doYuvColorTransfer(uint8_t* data, int width, int height, int format, int standard, int transfer)
{
    const bool pq = ColorSpace::isPQHDR(standard, transfer);
    const bool hlg = ColorSpace::isHLGHDR(standard, transfer);
    ChromaLayout layout{};
    // Odd sizes would put the last chroma sample outside the 4:2:0 planes.
    if ((!pq && !hlg) || !data || width <= 0 || height <= 0 || width % 2 != 0 || height % 2 != 0 ||
        !chromaLayoutOf(format, static_cast<size_t>(width), static_cast<size_t>(height), layout))
        return;
    if (pq)
        TARVO_LOG(TARVO_LOG_LEVEL_INFO, TARVO_LOG_MODULE_GENERAL, "PQHDR");
    else
        TARVO_LOG(TARVO_LOG_LEVEL_INFO, TARVO_LOG_MODULE_GENERAL, "HLGHDR");
    void (*convert)(const uint8_t[3], uint8_t[3]) = pq ? pqHdrYuvColorTransfer : hlgHdrYuvColorTransfer;

    const size_t w = static_cast<size_t>(width);
    const size_t h = static_cast<size_t>(height);
    uint8_t in[3] = {};
    uint8_t out[3] = {};
    for (size_t row = 0; row < h; ++row) {
        for (size_t column = 0; column < w; ++column) {
            const size_t u = layout.uIndex(row, column);
            const size_t v = layout.vIndex(row, column);
            in[0] = data[row * w + column];
            if (column % 2 == 0) {
                in[1] = data[u];
                in[2] = data[v];
            }
            convert(in, out);
            data[row * w + column] = out[0];
            // The block's chroma comes from its bottom-right pixel, written after all four
            // pixels have read the original chroma.
            if (row % 2 == 1 && column % 2 == 1) {
                data[u] = out[1];
                data[v] = out[2];
            }
        }
    }
}

extern "C" void doRgbColorTransfer(uint32_t* pixels, int width, int height, int standard, int transfer)
{
    const bool pq = ColorSpace::isPQHDR(standard, transfer);
    const bool hlg = ColorSpace::isHLGHDR(standard, transfer);
    if ((!pq && !hlg) || !pixels || width <= 0 || height <= 0)
        return;
    void (*tone)(float[3]) = pq ? pqHdrTransfer : hlgHdrTransfer;
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    for (size_t i = 0; i < count; ++i) {
        const uint32_t pixel = pixels[i];
        float rgb[3] = {((pixel >> 16) & 0xFFu) / 255.0f, ((pixel >> 8) & 0xFFu) / 255.0f, (pixel & 0xFFu) / 255.0f};
        tone(rgb);
        pixels[i] = (pixel & 0xFF000000u) | (uint32_t{toByteTruncated(rgb[0])} << 16) |
                    (uint32_t{toByteTruncated(rgb[1])} << 8) | toByteTruncated(rgb[2]);
    }
}
