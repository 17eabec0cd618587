/*
 * AudioVolume.cpp -- gain on signed 16-bit samples.
 */
#include "internal/AudioVolume.h"

#include <algorithm>
#include <cstring>

namespace mlt::internal {

void scaleS16Samples(int16_t *samples, long long count, double volume)
{
    constexpr double kLimit = 32767.0;
    for (long long index = 0; index < count; ++index) {
        double scaled = std::clamp(samples[index] * volume, -kLimit, kLimit);
        samples[index] = static_cast<int16_t>(scaled);
    }
}

void silenceS16Samples(int16_t *samples, long long count)
{
    if (count > 0)
        std::memset(samples, 0, static_cast<size_t>(count) * sizeof(int16_t));
}

} // namespace mlt::internal
