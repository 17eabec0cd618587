#include "base/TarvoRational.h"
#include "base/TarvoRationalRange.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>

namespace {

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
constexpr int32_t kDenMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kDenMin = std::numeric_limits<int32_t>::min();

TarvoRational Q(int64_t num, int32_t den)
{
    return TarvoRational{num, den};
}

// Field-wise: the tests check the exact representation, not only the value.
void ExpectSame(TarvoRational expected, TarvoRational actual)
{
    EXPECT_EQ(expected.num, actual.num);
    EXPECT_EQ(expected.den, actual.den);
}

TEST(TarvoRational, MakeProducesCanonicalForm)
{
    const struct
    {
        int64_t num;
        int32_t den;
        TarvoRational expected;
    } cases[] = {
        {6, -4, Q(-3, 2)},
        {-6, -4, Q(3, 2)},
        {0, 7, Q(0, 1)},
        {7, 0, Q(0, 1)},
        {10, 5, Q(2, 1)},
        {kMin, kDenMin, Q(int64_t(1) << 32, 1)},
        // -INT64_MIN has no 64-bit form: the sign move saturates instead of overflowing.
        {kMin, -1, Q(kMax, 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.num << "/" << c.den);
        ExpectSame(c.expected, tarvo_rational_make(c.num, c.den));
        ExpectSame(c.expected, tarvo_rational_reduce(c.num, c.den));
    }
}

enum class Op { Add, Sub, Mul, Div, Inv };

struct ArithmeticCase
{
    const char* name;
    Op op;
    TarvoRational a;
    TarvoRational b;
    TarvoRational expected;
};

TarvoRational Apply(Op op, TarvoRational a, TarvoRational b)
{
    switch (op) {
    case Op::Add:
        return tarvo_rational_add(a, b);
    case Op::Sub:
        return tarvo_rational_sub(a, b);
    case Op::Mul:
        return tarvo_rational_mul(a, b);
    case Op::Div:
        return tarvo_rational_div(a, b);
    case Op::Inv:
        return tarvo_rational_inv(a);
    }
    return Q(-1, -1);
}

TEST(TarvoRational, ArithmeticIsExactOrDegradesToFixedValues)
{
    const ArithmeticCase cases[] = {
        {"add reduces", Op::Add, Q(1, 3), Q(1, 6), Q(1, 2)},
        {"sub of itself", Op::Sub, Q(5, 7), Q(5, 7), Q(0, 1)},
        {"sub of most negative", Op::Sub, Q(0, 1), Q(kMin, 1), Q(kMax, 1)},
        {"add zero den", Op::Add, Q(1, 0), Q(1, 2), Q(0, 1)},
        {"sub zero den", Op::Sub, Q(1, 2), Q(1, 0), Q(0, 1)},
        {"mul zero den", Op::Mul, Q(1, 2), Q(3, 0), Q(0, 1)},
        {"div zero den", Op::Div, Q(1, 0), Q(1, 2), Q(0, 1)},
        {"div by zero value", Op::Div, Q(1, 2), Q(0, 1), Q(0, 1)},
        {"inv of zero", Op::Inv, Q(0, 1), Q(0, 1), Q(0, 1)},
        {"inv zero den", Op::Inv, Q(3, 0), Q(0, 1), Q(0, 1)},
        {"inv moves sign", Op::Inv, Q(-2, 3), Q(0, 1), Q(-3, 2)},
        {"div", Op::Div, Q(3, 4), Q(-9, 8), Q(-2, 3)},
        // Intermediates beyond 64 bits that reduce back to small values.
        {"mul big cancel", Op::Mul, Q(kMax, kDenMax), Q(kDenMax, 1), Q(kMax, 1)},
        {"div big cancel", Op::Div, Q(kMax, 3), Q(kMax, 6), Q(2, 1)},
        {"add big dens", Op::Add, Q(1, kDenMax), Q(-1, kDenMax), Q(0, 1)},
        // Not exact: approximated in millionths.
        {"mul tiny rounds to zero", Op::Mul, Q(1, kDenMax), Q(1, 2), Q(0, 1)},
        {"mul approximated", Op::Mul, Q(1000000007, 65536), Q(1, 65536), Q(232831, 1000000)},
        // Too large for millionths: whole units (half away from zero), then saturation.
        {"mul whole units", Op::Mul, Q(4611686018427387903, 1), Q(3, 2), Q(6917529027641081855, 1)},
        {"add saturates up", Op::Add, Q(kMax, 1), Q(1, 1), Q(kMax, 1)},
        {"sub saturates down", Op::Sub, Q(kMin, 1), Q(kMax, 1), Q(kMin, 1)},
        {"mul saturates", Op::Mul, Q(kMax, 1), Q(-2, 1), Q(kMin, 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectSame(c.expected, Apply(c.op, c.a, c.b));
    }
}

TEST(TarvoRational, MakeIqMultipliesInteger)
{
    ExpectSame(Q(1, 2), tarvo_rational_make_iq(3, Q(1, 6)));
    ExpectSame(Q(0, 1), tarvo_rational_make_iq(5, Q(1, 0)));
    ExpectSame(Q(0, 1), tarvo_rational_make_iq(0, Q(1, 6)));
    ExpectSame(Q(kMax, 1), tarvo_rational_make_iq(kMax, Q(2, 1)));
}

TEST(TarvoRational, DoubleConversions)
{
    const struct
    {
        double x;
        TarvoRational expected;
    } cases[] = {
        {0.5, Q(500000, 1000000)},
        {-0.25, Q(-250000, 1000000)},
        {1e-7, Q(0, 1)},
        {-4e-7, Q(0, 1)},
        {std::numeric_limits<double>::infinity(), Q(0, 1)},
        {-std::numeric_limits<double>::infinity(), Q(0, 1)},
        {std::nan(""), Q(0, 1)},
        // Millionths would overflow int64: whole units, then saturation.
        {1e14, Q(100000000000000, 1)},
        {1e300, Q(kMax, 1)},
        {-1e300, Q(kMin, 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        ExpectSame(c.expected, tarvo_rational_from_double(c.x));
    }
    EXPECT_EQ(0.0, tarvo_rational_to_double(Q(1, 0)));
    EXPECT_EQ(-0.25, tarvo_rational_to_double(Q(-1, 4)));
}

TEST(TarvoRational, CompareAndEquality)
{
    const struct
    {
        TarvoRational a;
        TarvoRational b;
        int order;
    } cases[] = {
        {Q(1, 3), Q(2, 6), 0},
        {Q(1, 3), Q(1, 2), -1},
        {Q(-1, 2), Q(-1, 3), -1},
        {Q(kMax, 1), Q(kMax, 2), 1},
        {Q(kMin, 1), Q(kMax, 1), -1},
        {Q(kMax, kDenMax), Q(kMax - 1, kDenMax), 1},
        // A negative denominator is not canonical but still compares by value.
        {Q(1, -2), Q(1, 3), -1},
        {Q(-1, -2), Q(1, 3), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a.num << "/" << c.a.den << " vs " << c.b.num << "/" << c.b.den);
        EXPECT_EQ(c.order, tarvo_rational_compare(c.a, c.b));
        EXPECT_EQ(-c.order, tarvo_rational_compare(c.b, c.a));
        EXPECT_EQ(c.order == 0, tarvo_rational_eq(c.a, c.b));
    }
}

struct RescaleCase
{
    int64_t a;
    int64_t b;
    int64_t c;
    int rounding;
    int64_t expected;
};

std::ostream& operator<<(std::ostream& out, const RescaleCase& c)
{
    return out << c.a << "*" << c.b << "/" << c.c << " mode " << c.rounding;
}

class TarvoRescale : public testing::TestWithParam<RescaleCase>
{
};

TEST_P(TarvoRescale, RoundsAndSaturates)
{
    const RescaleCase& c = GetParam();
    EXPECT_EQ(c.expected, tarvo_rescale(c.a, c.b, c.c, static_cast<TarvoRounding>(c.rounding)));
}

INSTANTIATE_TEST_SUITE_P(
    Table, TarvoRescale,
    testing::Values(
        // 3.5 and -3.5 in every mode; 4 and 7 are not modes and truncate.
        RescaleCase{7, 1, 2, 0, 3}, RescaleCase{7, 1, 2, 1, 4}, RescaleCase{7, 1, 2, 2, 3},
        RescaleCase{7, 1, 2, 3, 4}, RescaleCase{7, 1, 2, 5, 4}, RescaleCase{7, 1, 2, 4, 3},
        RescaleCase{7, 1, 2, 7, 3}, RescaleCase{-7, 1, 2, 0, -3}, RescaleCase{-7, 1, 2, 1, -4},
        RescaleCase{-7, 1, 2, 2, -4}, RescaleCase{-7, 1, 2, 3, -3}, RescaleCase{-7, 1, 2, 5, -4},
        RescaleCase{-7, 1, 2, 4, -3},
        // The sign of the divisor counts too.
        RescaleCase{7, 1, -2, 2, -4}, RescaleCase{-7, 1, -2, 3, 4}, RescaleCase{7, -1, -2, 0, 3},
        // Nearest: halves away from zero, others to the closer integer.
        RescaleCase{1, 1, 2, 5, 1}, RescaleCase{-1, 1, 2, 5, -1}, RescaleCase{1, 1, 3, 5, 0},
        RescaleCase{2, 1, 3, 5, 1}, RescaleCase{-2, 1, 3, 5, -1}, RescaleCase{-1, 1, 3, 2, -1},
        // Exact quotients are never adjusted.
        RescaleCase{6, 1, 2, 1, 3}, RescaleCase{-6, 1, 2, 2, -3}, RescaleCase{0, 5, -3, 2, 0},
        // Zero divisor.
        RescaleCase{5, 3, 0, 0, std::numeric_limits<int64_t>::max()},
        RescaleCase{-5, 3, 0, 5, std::numeric_limits<int64_t>::min()},
        RescaleCase{0, 3, 0, 1, std::numeric_limits<int64_t>::max()},
        // 128-bit products, saturation at both ends, and the exact extremes.
        RescaleCase{kMax, 4, 2, 0, kMax}, RescaleCase{kMax, kMax, kMax, 0, kMax},
        RescaleCase{kMax, kMax - 1, kMax, 3, kMax - 1}, RescaleCase{kMin, kMin, kMin, 0, kMin},
        RescaleCase{kMin, 1, 1, 0, kMin}, RescaleCase{kMin, 1, -1, 0, kMax},
        RescaleCase{kMin, kMin, 1, 0, kMax}, RescaleCase{kMin, kMax, 1, 0, kMin},
        RescaleCase{kMax, 3, 6, 0, 4611686018427387903}, RescaleCase{kMax, 3, 6, 5, 4611686018427387904},
        RescaleCase{kMax, 3, 6, 2, 4611686018427387903}, RescaleCase{-kMax, 3, 6, 2, -4611686018427387904},
        RescaleCase{-kMax, 3, 6, 3, -4611686018427387903}));

TEST(TarvoRescaleQ, ConvertsBetweenTimeBases)
{
    const struct
    {
        const char* name;
        int64_t a;
        TarvoRational bq;
        TarvoRational cq;
        int rounding;
        int64_t expected;
    } cases[] = {
        {"90 kHz to ms", 90000, Q(1, 90000), Q(1, 1000), 0, 1000},
        {"zero bq den", 5, Q(1, 0), Q(1, 1000), 1, 0},
        {"zero cq num", 5, Q(1, 90000), Q(0, 1000), 1, 0},
        {"zero cq den", 5, Q(1, 90000), Q(1, 0), 1, 0},
        {"third nearest down", 1, Q(1, 3), Q(1, 1000), 5, 333},
        {"two thirds nearest up", 2, Q(1, 3), Q(1, 1000), 5, 667},
        {"negative down", -1, Q(1, 3), Q(1, 1000), 2, -334},
        {"negative up", -1, Q(1, 3), Q(1, 1000), 3, -333},
        {"negative den", 3, Q(1, -2), Q(1, 1), 2, -2},
        // a * bq.num * cq.den needs more than 128 bits here.
        {"triple product exact", kMax, Q(kMax, kDenMax), Q(kMax, kDenMax), 0, kMax},
        {"triple product half", kMax, Q(3, kDenMax), Q(6, kDenMax), 5, 4611686018427387904},
        {"triple product saturates", kMax, Q(kMax, 1), Q(1, kDenMax), 0, kMax},
        {"triple product saturates down", kMin, Q(kMax, 1), Q(1, kDenMax), 0, kMin},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, tarvo_rescale_q(c.a, c.bq, c.cq, static_cast<TarvoRounding>(c.rounding)));
    }
}

TEST(TarvoRescaleQ, ValueToTicks)
{
    EXPECT_EQ(1500, tarvo_rescale_q2i(Q(3, 2), Q(1, 1000), TarvoRoundTowardZero));
    EXPECT_EQ(30000, tarvo_rescale_q2i(Q(1, 3), Q(1, 90000), TarvoRoundTowardZero));
    EXPECT_EQ(34, tarvo_rescale_q2i(Q(1, 3), Q(1, 100), TarvoRoundUp));
    EXPECT_EQ(0, tarvo_rescale_q2i(Q(1, 0), Q(1, 1000), TarvoRoundUp));
}

TEST(TarvoRationalRange, KeepsFieldsAndAddsEnd)
{
    const TarvoRationalRange range = tarvo_rationalrange_make(Q(1, 2), Q(1, 3));
    ExpectSame(Q(1, 2), range.start);
    ExpectSame(Q(1, 3), range.duration);
    ExpectSame(Q(5, 6), tarvo_rationalrange_get_end(range));
    ExpectSame(Q(0, 1), tarvo_rationalrange_get_end(tarvo_rationalrange_make(Q(1, 0), Q(1, 3))));
}

} // namespace
