/*
 * Ticks.cpp -- saturating conversions and sums of tick positions.
 */
#include "Ticks.h"

#include <cmath>
#include <limits>

namespace mlt::internal {

namespace {

using wide = __int128;

int64_t saturate(wide value)
{
    if (value > std::numeric_limits<int64_t>::max())
        return std::numeric_limits<int64_t>::max();
    if (value < std::numeric_limits<int64_t>::min())
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(value);
}

// value has no fraction left (or is not finite) here.
int64_t saturateWhole(double value)
{
    if (std::isnan(value))
        return 0;
    constexpr double limit = 9223372036854775808.0; // 2^63
    if (value >= limit)
        return std::numeric_limits<int64_t>::max();
    if (value < -limit)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(value);
}

} // namespace

int64_t roundTicks(double position)
{
    return saturateWhole(std::round(position));
}

int64_t truncTicks(double position)
{
    return saturateWhole(std::trunc(position));
}

int64_t saturateTicks(__int128 value)
{
    return saturate(value);
}

int64_t addTicks(int64_t a, int64_t b)
{
    return saturate(wide(a) + b);
}

int64_t subtractTicks(int64_t a, int64_t b)
{
    return saturate(wide(a) - b);
}

} // namespace mlt::internal
