#include "ZKAffineTransform.h"

#include <cmath>
#include <limits>

namespace {

constexpr double kFixedOne = 65536.0; // 16.16
constexpr int32_t kProjectiveOne = 1 << 30; // 2.30

int32_t toFixed(double value)
{
    // A transform out of the fixed-point range cannot be stored; clamping keeps the
    // conversion defined.
    const double scaled = std::round(value * kFixedOne);
    if (!(scaled > std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    if (scaled >= std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(scaled);
}

} // namespace

ZKAffineTransform ZKAffineTransform::makeRotation(double radians)
{
    const double cosine = std::cos(radians);
    const double sine = std::sin(radians);
    return ZKAffineTransform{cosine, sine, -sine, cosine, 0, 0};
}

ZKAffineTransform ZKAffineTransform::fromDisplayMatrix(const int32_t matrix[9])
{
    return ZKAffineTransform{matrix[0] / kFixedOne, matrix[1] / kFixedOne, matrix[3] / kFixedOne,
                             matrix[4] / kFixedOne, matrix[6] / kFixedOne, matrix[7] / kFixedOne};
}

void ZKAffineTransform::toDisplayMatrix(int32_t matrix[9]) const
{
    matrix[0] = toFixed(a);
    matrix[1] = toFixed(b);
    matrix[2] = 0;
    matrix[3] = toFixed(c);
    matrix[4] = toFixed(d);
    matrix[5] = 0;
    matrix[6] = toFixed(tx);
    matrix[7] = toFixed(ty);
    matrix[8] = kProjectiveOne;
}

bool ZKAffineTransform::isIdentity() const
{
    return a == 1 && b == 0 && c == 0 && d == 1 && tx == 0 && ty == 0;
}
