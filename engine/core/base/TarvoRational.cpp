#include "TarvoRational.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

using int128 = __int128;
using uint128 = unsigned __int128;

constexpr TarvoRational kZero{0, 1};
constexpr int64_t kApproximationDenominator = 1000000;
constexpr int64_t kInt64Max = std::numeric_limits<int64_t>::max();
constexpr int64_t kInt64Min = std::numeric_limits<int64_t>::min();
constexpr uint128 kInt64MinMagnitude = uint128(1) << 63;

uint128 magnitude(int128 value)
{
    // Unsigned negation keeps the most negative value well defined.
    return value < 0 ? uint128(0) - uint128(value) : uint128(value);
}

uint128 gcd(uint128 a, uint128 b)
{
    while (b != 0) {
        const uint128 rest = a % b;
        a = b;
        b = rest;
    }
    return a;
}

TarvoRational saturated(bool negative)
{
    return negative ? TarvoRational{kInt64Min, 1} : TarvoRational{kInt64Max, 1};
}

// llround is unspecified outside the int64 range, so the range is checked on the
// rounded value first.
bool round_to_int64(long double x, int64_t* out)
{
    const long double rounded = std::roundl(x);
    if (!(rounded >= -0x1p63L && rounded < 0x1p63L))
        return false;
    *out = static_cast<int64_t>(rounded);
    return true;
}

// The nearest millionth of a finite value. A value too large for millionths keeps
// whole units, and one beyond int64 saturates, rather than letting llround overflow.
TarvoRational approximate(long double x)
{
    int64_t rounded = 0;
    if (round_to_int64(x * kApproximationDenominator, &rounded))
        return rounded == 0 ? kZero : TarvoRational{rounded, int32_t(kApproximationDenominator)};
    if (round_to_int64(x, &rounded))
        return TarvoRational{rounded, 1};
    return saturated(x < 0);
}

// Brings an exact 128-bit fraction back into a canonical rational, or approximates it
// when the reduced fraction does not fit 64/31 bits.
TarvoRational fit(int128 num, int128 den)
{
    if (den < 0) {
        num = -num;
        den = -den;
    }
    if (num == 0)
        return kZero;
    if (den == 0)
        return saturated(num < 0);
    const int128 divisor = int128(gcd(magnitude(num), uint128(den)));
    num /= divisor;
    den /= divisor;
    if (den <= std::numeric_limits<int32_t>::max() && num >= kInt64Min && num <= kInt64Max)
        return TarvoRational{int64_t(num), int32_t(den)};
    return approximate(static_cast<long double>(num) / static_cast<long double>(den));
}

bool rounds_away(uint128 remainder, uint128 divisor, bool negative, int rounding)
{
    if (remainder == 0)
        return false;
    switch (rounding) {
    case TarvoRoundAwayFromZero:
        return true;
    case TarvoRoundDown:
        return negative;
    case TarvoRoundUp:
        return !negative;
    case TarvoRoundNearest:
        return remainder >= divisor - remainder;
    default:
        return false;
    }
}

int64_t apply_sign(uint128 value, bool negative)
{
    if (negative)
        return value >= kInt64MinMagnitude ? kInt64Min : -int64_t(value);
    return value > uint128(kInt64Max) ? kInt64Max : int64_t(value);
}

// x * factor / divisor, rounded and saturated. x * factor may exceed 128 bits, so the
// product is divided in two steps: (q * divisor + r) * factor = q * factor * divisor + r * factor.
// Needs divisor != 0 and divisor * factor < 2^128 (so that r * factor cannot wrap).
int64_t divide_rounded(uint128 x, uint128 factor, uint128 divisor, bool negative, int rounding)
{
    const uint128 saturation = uint128(1) << 64;
    const uint128 q = x / divisor;
    const uint128 carried = (x % divisor) * factor;
    uint128 quotient = (q != 0 && factor > saturation / q) ? saturation : q * factor;
    quotient += carried / divisor;
    if (rounds_away(carried % divisor, divisor, negative, rounding))
        ++quotient;
    return apply_sign(quotient, negative);
}

// a + b_num / b_den.
TarvoRational sum(TarvoRational a, int128 b_num, int32_t b_den)
{
    if (a.den == 0 || b_den == 0)
        return kZero;
    return fit(int128(a.num) * b_den + b_num * a.den, int128(a.den) * b_den);
}

} // namespace

extern "C" {

TarvoRational tarvo_rational_make(int64_t num, int32_t den)
{
    if (num == 0 || den == 0)
        return kZero;
    return fit(num, den);
}

TarvoRational tarvo_rational_reduce(int64_t num, int32_t den)
{
    return tarvo_rational_make(num, den);
}

TarvoRational tarvo_rational_inv(TarvoRational q)
{
    if (q.den == 0 || q.num == 0)
        return kZero;
    return fit(q.den, q.num);
}

TarvoRational tarvo_rational_add(TarvoRational a, TarvoRational b)
{
    return sum(a, b.num, b.den);
}

TarvoRational tarvo_rational_sub(TarvoRational a, TarvoRational b)
{
    // Negated in 128 bits: -INT64_MIN has no 64-bit form.
    return sum(a, -int128(b.num), b.den);
}

TarvoRational tarvo_rational_mul(TarvoRational a, TarvoRational b)
{
    if (a.den == 0 || b.den == 0)
        return kZero;
    return fit(int128(a.num) * b.num, int128(a.den) * b.den);
}

TarvoRational tarvo_rational_div(TarvoRational a, TarvoRational b)
{
    if (a.den == 0 || b.den == 0 || b.num == 0)
        return kZero;
    return fit(int128(a.num) * b.den, int128(a.den) * b.num);
}

int tarvo_rational_compare(TarvoRational a, TarvoRational b)
{
    const int128 lhs = int128(a.num) * b.den;
    const int128 rhs = int128(b.num) * a.den;
    const int order = (lhs > rhs) - (lhs < rhs);
    // Cross-multiplying by one negative denominator flips the order; callers holding
    // non-canonical values still get the right answer.
    return (a.den < 0) != (b.den < 0) ? -order : order;
}

bool tarvo_rational_eq(TarvoRational a, TarvoRational b)
{
    return int128(a.num) * b.den == int128(b.num) * a.den;
}

double tarvo_rational_to_double(TarvoRational q)
{
    if (q.den == 0)
        return 0.0;
    return double(q.num) / double(q.den);
}

TarvoRational tarvo_rational_from_double(double x)
{
    if (!std::isfinite(x))
        return kZero;
    return approximate(static_cast<long double>(x));
}

TarvoRational tarvo_rational_make_iq(int64_t i, TarvoRational q)
{
    if (q.den == 0)
        return kZero;
    return fit(int128(i) * q.num, q.den);
}

int64_t tarvo_rescale(int64_t a, int64_t b, int64_t c, TarvoRounding rounding)
{
    if (c == 0)
        return a >= 0 ? kInt64Max : kInt64Min;
    const int128 product = int128(a) * b;
    const bool negative = (product < 0) != (c < 0);
    return divide_rounded(magnitude(product), 1, magnitude(c), negative, rounding);
}

int64_t tarvo_rescale_q(int64_t a, TarvoRational bq, TarvoRational cq, TarvoRounding rounding)
{
    if (bq.den == 0 || cq.num == 0)
        return 0;
    const int128 numerator = int128(a) * bq.num;
    const int128 denominator = int128(bq.den) * cq.num;
    const bool negative = ((numerator < 0) != (cq.den < 0)) != (denominator < 0);
    return divide_rounded(magnitude(numerator), magnitude(cq.den), magnitude(denominator), negative,
                          rounding);
}

int64_t tarvo_rescale_q2i(TarvoRational q, TarvoRational tb, TarvoRounding rounding)
{
    return tarvo_rescale_q(q.num, TarvoRational{1, q.den}, tb, rounding);
}

} // extern "C"
