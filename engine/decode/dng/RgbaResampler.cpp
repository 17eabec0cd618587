#include "RgbaResampler.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <numbers>
#include <vector>

namespace {

constexpr int kChannels = 4;
constexpr double kLobes = 3.0;

double lanczos(double x)
{
    x = std::fabs(x);
    if (x < 1e-9)
        return 1.0;
    if (x >= kLobes)
        return 0.0;
    const double pi_x = std::numbers::pi * x;
    return kLobes * std::sin(pi_x) * std::sin(pi_x / kLobes) / (pi_x * pi_x);
}

// The source pixels one destination pixel is made of, with weights that sum to 1.
struct Taps
{
    int first = 0;
    std::vector<float> weights;
};

std::vector<Taps> tapsFor(int source_size, int size)
{
    const double scale = double(source_size) / size;
    const double stretch = std::max(scale, 1.0);
    const double support = kLobes * stretch;
    std::vector<Taps> all(static_cast<size_t>(size));
    for (int out = 0; out < size; ++out)
    {
        const double centre = (out + 0.5) * scale;
        const int first = std::max(0, static_cast<int>(std::floor(centre - support)));
        const int last = std::min(source_size - 1, static_cast<int>(std::ceil(centre + support)));
        Taps& taps = all[static_cast<size_t>(out)];
        taps.first = first;
        double sum = 0.0;
        std::vector<double> weights;
        for (int in = first; in <= last; ++in)
        {
            weights.push_back(lanczos((in + 0.5 - centre) / stretch));
            sum += weights.back();
        }
        if (std::fabs(sum) < 1e-12)
        {
            // Only possible at a border far from every lobe: take the nearest pixel.
            taps.first = std::clamp(static_cast<int>(centre), 0, source_size - 1);
            taps.weights = {1.0f};
            continue;
        }
        for (double weight : weights)
            taps.weights.push_back(static_cast<float>(weight / sum));
    }
    return all;
}

template <typename Sample>
Sample toSample(float value)
{
    const float limit = static_cast<float>(std::numeric_limits<Sample>::max());
    return static_cast<Sample>(std::clamp(std::lround(value), 0L, static_cast<long>(limit)));
}

template <typename Sample>
bool resampleSamples(const Sample* source, int source_width, int source_height, size_t source_stride,
                     Sample* destination, int width, int height)
{
    const size_t row_bytes = size_t(source_width) * kChannels * sizeof(Sample);
    if (!source || !destination || source_width < 1 || source_height < 1 || width < 1 || height < 1 ||
        source_stride < row_bytes)
        return false;
    const auto* bytes = reinterpret_cast<const uint8_t*>(source);
    if (width == source_width && height == source_height)
    {
        for (int y = 0; y < height; ++y)
            std::memcpy(destination + size_t(y) * width * kChannels, bytes + size_t(y) * source_stride, row_bytes);
        return true;
    }
    const std::vector<Taps> across = tapsFor(source_width, width);
    const std::vector<Taps> down = tapsFor(source_height, height);
    // Rows filtered across, kept in float until the second pass.
    std::vector<float> rows;
    try
    {
        rows.assign(size_t(source_height) * width * kChannels, 0.0f);
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    for (int y = 0; y < source_height; ++y)
    {
        const auto* row = reinterpret_cast<const Sample*>(bytes + size_t(y) * source_stride);
        float* out = rows.data() + size_t(y) * width * kChannels;
        for (int x = 0; x < width; ++x)
        {
            const Taps& taps = across[size_t(x)];
            float sum[kChannels] = {};
            for (size_t t = 0; t < taps.weights.size(); ++t)
            {
                const Sample* pixel = row + size_t(taps.first + int(t)) * kChannels;
                for (int c = 0; c < kChannels; ++c)
                    sum[c] += taps.weights[t] * float(pixel[c]);
            }
            std::copy(sum, sum + kChannels, out + size_t(x) * kChannels);
        }
    }
    for (int y = 0; y < height; ++y)
    {
        const Taps& taps = down[size_t(y)];
        Sample* out = destination + size_t(y) * width * kChannels;
        for (int x = 0; x < width * kChannels; ++x)
        {
            float sum = 0.0f;
            for (size_t t = 0; t < taps.weights.size(); ++t)
                sum += taps.weights[t] * rows[size_t(taps.first + int(t)) * width * kChannels + size_t(x)];
            out[x] = toSample<Sample>(sum);
        }
    }
    return true;
}

} // namespace

bool RgbaResampler::resample(const uint8_t* source, int source_width, int source_height, size_t source_stride,
                             uint8_t* destination, int width, int height)
{
    return resampleSamples(source, source_width, source_height, source_stride, destination, width, height);
}

bool RgbaResampler::resample(const uint16_t* source, int source_width, int source_height, size_t source_stride,
                             uint16_t* destination, int width, int height)
{
    return resampleSamples(source, source_width, source_height, source_stride, destination, width, height);
}
