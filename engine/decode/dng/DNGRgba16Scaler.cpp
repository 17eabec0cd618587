#include "DNGRgba16Scaler.h"

#include "RgbaResampler.h"
#include "mlt_log.h"

#include <algorithm>
#include <new>

namespace {

constexpr int kChannels = 4;

int evenSide(float side)
{
    int value = static_cast<int>(side);
    value &= ~1;
    return value < 3 ? 2 : value;
}

} // namespace

DNGRgba16Scaler::Size DNGRgba16Scaler::keepAspectSize(int width, int height, int max_width, int max_height)
{
    if (width < 1 || height < 1 || max_width < 1 || max_height < 1)
        return {};
    const float scale = std::min(float(max_height) / float(height), float(max_width) / float(width));
    return {evenSide(float(width) * scale), evenSide(scale * float(height))};
}

std::vector<uint16_t> DNGRgba16Scaler::scaleKeepAspect(const uint16_t* pixels, int width, int height,
                                                       int max_width, int max_height, Size& scaled)
{
    scaled = keepAspectSize(width, height, max_width, max_height);
    std::vector<uint16_t> result;
    bool made = false;
    if (pixels && scaled.width > 0)
    {
        try
        {
            result.resize(size_t(scaled.width) * scaled.height * kChannels);
            made = RgbaResampler::resample(pixels, width, height, size_t(width) * kChannels * sizeof(uint16_t),
                                           result.data(), scaled.width, scaled.height);
        }
        catch (const std::bad_alloc&)
        {
            made = false;
        }
    }
    if (!made)
    {
        mlt_log(nullptr, MLT_LOG_ERROR, "[consumer_dng] mac_scale_rgba16_keep_aspect vImageScale error %ld", -1L);
        scaled = {};
        return {};
    }
    return result;
}
