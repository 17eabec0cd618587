#include "MltHalfFloat.h"

#include <array>
#include <cmath>

namespace {

float decode(uint16_t half)
{
    const int exponent = (half >> 10) & 0x1f;
    const int mantissa = half & 0x3ff;
    float value = 0;
    if (exponent == 0)
        value = std::ldexp(float(mantissa), -24);
    else if (exponent < 31)
        value = std::ldexp(float(mantissa | 0x400), exponent - 25);
    else
        value = mantissa != 0 ? 0.0f : INFINITY;
    return (half & 0x8000) != 0 ? -value : value;
}

} // namespace

float MltHalfFloat::toFloat(uint16_t half)
{
    static const std::array<float, 65536> table = [] {
        std::array<float, 65536> values{};
        for (uint32_t each = 0; each < values.size(); ++each)
            values[each] = decode(uint16_t(each));
        return values;
    }();
    return table[half];
}
