// Rational time values, ranges and mappings: exactness, rounding, the edge cases of the zero
// timescale and of values near the 64-bit limits.
#include "mlt_time.h"
#include "base/tarvo_log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

mlt_time T(int64_t value, int32_t timescale)
{
    return mlt_time_make(value, timescale);
}

mlt_timerange R(mlt_time start, mlt_time duration)
{
    return mlt_timerange_make(start, duration);
}

void ExpectTime(mlt_time actual, int64_t value, int32_t timescale, uint32_t flags = 0)
{
    EXPECT_EQ(actual.value, value);
    EXPECT_EQ(actual.timescale, timescale);
    EXPECT_EQ(actual.flags, flags);
}

// Collects the lines of the base logger for the duration of a test.
class BaseLogCapture
{
  public:
    BaseLogCapture()
    {
        lines_.clear();
        tarvo_log_set_callback(&BaseLogCapture::Collect);
    }
    ~BaseLogCapture() { tarvo_log_set_callback(tarvo_log_default_callback); }
    static const std::vector<std::pair<int, std::string>> &Lines() { return lines_; }

  private:
    static void Collect(int level, const char *, const char *format, va_list args)
    {
        char buffer[1024];
        vsnprintf(buffer, sizeof buffer, format, args);
        lines_.emplace_back(level, buffer);
    }
    static inline std::vector<std::pair<int, std::string>> lines_;
};

bool EndsWith(const std::string &text, const std::string &suffix)
{
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

TEST(TimeValueTest, MakeWithSecondsRoundsHalvesAwayFromZero)
{
    struct Case
    {
        double seconds;
        int32_t timescale;
        int64_t value;
    } cases[] = {
        {0.5, 1, 1}, {-0.5, 1, -1}, {1.49, 1, 1}, {1.0 / 3.0, 30000, 10000}, {2.5, 25, 63}, {-2.5, 25, -63},
        {1e300, 30000, kMax}, {-1e300, 30000, kMin}, {NAN, 30000, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.seconds);
        ExpectTime(mlt_time_make_with_seconds(c.seconds, c.timescale), c.value, c.timescale);
    }
}

TEST(TimeValueTest, ConvertScaleTruncatesTowardZeroAndNeverDividesByZero)
{
    struct Case
    {
        mlt_time in;
        int32_t timescale;
        int64_t value;
    } cases[] = {
        {T(1, 3), 30000, 10000},
        {T(-2, 3), 1, 0},
        {T(2, 3), 1, 0},
        {T(30000, 30000), 25, 25},
        {T(5, 0), 30000, 5}, // a zero timescale reads as the tick rate
        {T(kMax, 1), 30000, kMax},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.in.value);
        const mlt_time out = mlt_time_convert_scale(c.in, c.timescale);
        EXPECT_EQ(out.value, c.value);
        EXPECT_EQ(out.timescale, c.timescale);
    }
}

TEST(TimeValueTest, AddAndSubtractAreExactOnTheCommonTimescale)
{
    ExpectTime(mlt_time_add(T(1, 3), T(1, 6)), 3, 6); // not reduced
    ExpectTime(mlt_time_subtract(T(1, 3), T(1, 6)), 1, 6);
    ExpectTime(mlt_time_add(T(1, 30000), T(1, 25)), 1201, 30000);
    ExpectTime(mlt_time_subtract(T(0, 1), T(1, 25)), -1, 25);
    // A timescale of 0 reads as the tick rate instead of poisoning the common timescale.
    ExpectTime(mlt_time_add(T(0, 0), T(5, 30000)), 5, 30000);
    ExpectTime(mlt_time_add(T(3, 0), T(0, 0)), 3, 30000);
}

TEST(TimeValueTest, AddStaysInRangeWhereTheExactResultDoesNotFit)
{
    // Two prime timescales: the exact common timescale needs 40 bits.
    const mlt_time sum = mlt_time_add(T(1, 1000003), T(1, 999983));
    EXPECT_GT(sum.timescale, 0);
    EXPECT_NEAR(mlt_time_get_seconds(sum), 1.0 / 1000003 + 1.0 / 999983, 1e-6);

    // A common timescale that reduces back into 32 bits stays exact.
    const mlt_time exact = mlt_time_add(T(1000003, 1000003), T(999983, 999983));
    EXPECT_EQ(mlt_time_compare(exact, T(2, 1)), 0);

    ExpectTime(mlt_time_add(T(kMax, 1), T(kMax, 1)), kMax, 1);
    ExpectTime(mlt_time_subtract(T(kMin, 1), T(kMax, 1)), kMin, 1);
}

TEST(TimeValueTest, MultiplicationsSaturateAndKeepTimescaleAndFlags)
{
    mlt_time flagged = T(10, 7);
    flagged.flags = 0x5;
    ExpectTime(mlt_time_multiply(flagged, 3), 30, 7, 0x5);
    ExpectTime(mlt_time_multiply(T(kMax / 2 + 1, 7), 2), kMax, 7);
    ExpectTime(mlt_time_multiply(T(kMax, 7), -2), kMin, 7);
    ExpectTime(mlt_time_by_ratio(flagged, 3, 4), 7, 7, 0x5); // 30 / 4 truncated
    ExpectTime(mlt_time_by_ratio(T(-10, 7), 3, 4), -7, 7);
    ExpectTime(mlt_time_by_ratio(T(kMax, 7), kMax, kMax), kMax, 7); // exact in 128 bits
    ExpectTime(mlt_time_by_ratio(T(10, 7), 3, 0), 30, 7);            // a zero denominator reads as 1
}

TEST(TimeValueTest, MultiplyFloat64)
{
    struct Case
    {
        mlt_time in;
        double factor;
        int64_t value;
        int32_t timescale;
    } cases[] = {
        {T(1, 25), 2.0, 2, 25},          // rescaled to 1200/30000, doubled, reduced by 1200
        {T(1, 25), 0.0, 0, 30000},       // a zero product keeps the rescaled timescale
        {T(60000, 90000), 0.5, 1, 3},    // no rescale at 30000 and above
        {T(1, 25), 0.5, 1, 50},
        {T(3, 30000), -1.0, -1, 10000},  // exact negation, then reduced
        {T(7, 0), 1.0, 7, 30000},        // a zero timescale reads as the tick rate
        {T(1, 1), NAN, 0, 30000},
        {T(kMax, 1), 1.0, kMax, 30000},  // the rescale to 30000 saturates
        {T(kMax / 2, 30000), 1e300, kMax, 30000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.factor);
        ExpectTime(mlt_time_multiply_float64(c.in, c.factor), c.value, c.timescale);
    }
    mlt_time flagged = T(1, 25);
    flagged.flags = 3;
    EXPECT_EQ(mlt_time_multiply_float64(flagged, 2.0).flags, 0u);
}

TEST(TimeValueTest, Divide)
{
    ExpectTime(mlt_time_divide(T(1, 25), 2.0), 1, 50);
    ExpectTime(mlt_time_divide(T(1, 25), 0.0), 0, 0);
    ExpectTime(mlt_time_divide(T(kMax / 2, 30000), 1e-300), kMax, 30000);
}

TEST(TimeValueTest, CompareMinimumMaximum)
{
    struct Case
    {
        mlt_time a, b;
        int order;
    } cases[] = {
        {T(1, 2), T(2, 4), 0},        {T(1, 3), T(1, 2), -1},         {T(-1, 2), T(-1, 3), -1},
        {T(kMax, 1), T(kMax, 2), 1}, // exact beyond 64 bits
        {T(kMin, 1), T(kMax, 1), -1}, {T(1, 0), T(1, 30000), 0}, // a zero timescale reads as the tick rate
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.a.value << "/" << c.a.timescale);
        EXPECT_EQ(mlt_time_compare(c.a, c.b), c.order);
        EXPECT_EQ(mlt_time_compare(c.b, c.a), -c.order);
    }
    // On a tie the first argument comes back.
    ExpectTime(mlt_time_minimum(T(1, 2), T(2, 4)), 1, 2);
    ExpectTime(mlt_time_minimum(T(2, 4), T(1, 2)), 2, 4);
    ExpectTime(mlt_time_maximum(T(2, 4), T(1, 2)), 2, 4);
    ExpectTime(mlt_time_minimum(T(1, 2), T(1, 3)), 1, 3);
    ExpectTime(mlt_time_maximum(T(1, 3), T(1, 2)), 1, 2);
}

TEST(TimeValueTest, AbsoluteValue)
{
    mlt_time flagged = T(-5, 3);
    flagged.flags = 9;
    ExpectTime(mlt_time_absolute_value(flagged), 5, 3, 9);
    ExpectTime(mlt_time_absolute_value(T(5, 3)), 5, 3);
    ExpectTime(mlt_time_absolute_value(T(kMin, 3)), kMax, 3);
}

TEST(TimeValueTest, Parse)
{
    struct Case
    {
        const char *text;
        int32_t timescale;
        int64_t value;
        int32_t result_timescale;
    } cases[] = {
        {"", 0, 0, 0},         {nullptr, 25, 0, 25},    {"90", 0, 90, 30000}, {"90", -5, 90, 30000},
        {"90", 25, 90, 25},    {"3/4", 7, 3, 4},        {"0x10/25", 0, 16, 25}, {"-12/1000", 0, -12, 1000},
        {"9000000000", 1, 9000000000LL, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(null)");
        ExpectTime(mlt_time_parse(c.text, c.timescale), c.value, c.result_timescale);
    }
}

TEST(TimeValueTest, PrintWritesValueTimescaleAndFlags)
{
    mlt_time time = T(-1, 4);
    time.flags = 0x1F;
    testing::internal::CaptureStdout();
    mlt_time_print(time);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "mlt_time {-1/4 = -0.250000} Value: -1, Timescale: 4, flags 0x0000001F\n");
}

TEST(TimeRangeTest, EndAndFromTimeToTimeAreExact)
{
    const mlt_timerange range = mlt_timerange_from_time2time(T(1, 2), T(3, 4));
    ExpectTime(range.start, 1, 2);
    EXPECT_EQ(mlt_time_compare(range.duration, T(1, 4)), 0);
    EXPECT_EQ(mlt_time_compare(mlt_timerange_get_end(range), T(3, 4)), 0);
}

TEST(TimeRangeTest, ContainsTimeIncludesStartExcludesEnd)
{
    const mlt_timerange range = R(T(1, 1), T(2, 1)); // [1 s, 3 s)
    struct Case
    {
        mlt_time time;
        int inside;
    } cases[] = {
        {T(1, 1), 1}, {T(30000, 30000), 1}, {T(89999, 30000), 1}, {T(3, 1), 0}, {T(29999, 30000), 0}, {T(-1, 1), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.time.value << "/" << c.time.timescale);
        EXPECT_EQ(mlt_timerange_contains_time(range, c.time), c.inside);
    }
}

TEST(TimeRangeTest, ContainsTimerangeComparesExactly)
{
    const mlt_timerange outer = R(T(0, 1), T(1, 1));
    struct Case
    {
        mlt_timerange inner;
        int inside;
    } cases[] = {
        {R(T(0, 1), T(1, 1)), 1},
        {R(T(15000, 30000), T(15000, 30000)), 1}, // ends exactly together
        {R(T(15000, 30000), T(15001, 30000)), 0},
        {R(T(-1, 30000), T(1, 30000)), 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(mlt_timerange_contains_timerange(outer, c.inner), c.inside);
}

TEST(TimeRangeTest, EqualHoldsOnlyWhenStartAndDurationAreBothEqual)
{
    const mlt_timerange range = R(T(1, 2), T(3, 4));
    struct Case
    {
        mlt_timerange other;
        int equal;
    } cases[] = {
        {R(T(1, 2), T(3, 4)), 1},
        {R(T(15000, 30000), T(22500, 30000)), 1}, // the same times on another timescale
        {R(T(1, 3), T(3, 4)), 0},
        {R(T(1, 2), T(3, 5)), 0},
        {R(T(1, 3), T(3, 5)), 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(mlt_timerange_equal(range, c.other), c.equal);
        EXPECT_EQ(mlt_timerange_equal(c.other, range), c.equal);
    }
}

TEST(TimeRangeTest, Parse)
{
    mlt_timerange range = mlt_timerange_parse("1/2:3/4", 0);
    ExpectTime(range.start, 1, 2);
    ExpectTime(range.duration, 3, 4);

    range = mlt_timerange_parse("10:20", 0);
    ExpectTime(range.start, 10, 30000);
    ExpectTime(range.duration, 20, 30000);

    range = mlt_timerange_parse("10:20", 25);
    ExpectTime(range.start, 10, 25);
    ExpectTime(range.duration, 20, 25);

    for (const char *text : {"1020", static_cast<const char *>(nullptr)}) {
        range = mlt_timerange_parse(text, 25);
        ExpectTime(range.start, 0, 0);
        ExpectTime(range.duration, 0, 0);
    }
}

TEST(TimeRangeTest, PrintWritesAndLogsTheSameText)
{
    BaseLogCapture log;
    testing::internal::CaptureStdout();
    mlt_timerange_print(R(T(-3, 25), T(9000000000LL, 30000)));
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed, "mlt_timerange Start: (-3, 25), Duration: (9000000000, 30000)\n");
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].first, TARVO_LOG_LEVEL_INFO);
    EXPECT_TRUE(EndsWith(log.Lines()[0].second, "mlt_timerange Start: (-3, 25), Duration: (9000000000, 30000)"))
        << log.Lines()[0].second;
}

TEST(TimeRangeTest, ClampToRange)
{
    const mlt_timerange range = R(T(1, 1), T(1, 1)); // [1 s, 2 s)
    ExpectTime(mlt_time_clamp_to_range(T(1, 2), range), 1, 1);
    ExpectTime(mlt_time_clamp_to_range(T(3, 2), range), 3, 2);
    EXPECT_EQ(mlt_time_compare(mlt_time_clamp_to_range(T(2, 1), range), T(2, 1)), 0);
    EXPECT_EQ(mlt_time_compare(mlt_time_clamp_to_range(T(9, 1), range), T(2, 1)), 0);
}

// Union and intersection on ranges of different timescales; each expected range is written as
// its exact start and end.
TEST(TimeRangeTest, UnionAndIntersection)
{
    struct Case
    {
        const char *name;
        mlt_timerange a, b;
        mlt_time unionStart, unionEnd;
        mlt_time sharedStart, sharedEnd;
    };
    const Case cases[] = {
        // [1/2 s, 3/2 s) and [1 s, 2 s)
        {"overlapping", R(T(1, 2), T(1, 1)), R(T(30000, 30000), T(25, 25)), T(1, 2), T(2, 1), T(1, 1), T(3, 2)},
        // [0, 3 s) holds [1/3 s, 2/3 s)
        {"nested", R(T(0, 1), T(3, 1)), R(T(1, 3), T(1, 3)), T(0, 1), T(3, 1), T(1, 3), T(2, 3)},
        // [0, 1 s) and [1 s, 2 s) touch: nothing shared, an empty range at 1 s
        {"touching", R(T(0, 1), T(1, 1)), R(T(1, 1), T(1, 1)), T(0, 1), T(2, 1), T(1, 1), T(1, 1)},
        // [5 s, 6 s) and [0, 1/25 s): the union spans the gap, the intersection is empty at 5 s
        {"apart", R(T(5, 1), T(1, 1)), R(T(0, 25), T(1, 25)), T(0, 25), T(6, 1), T(5, 1), T(5, 1)},
        // [-1 s, 1 s) and [-1001/30000 s, 1001/30000 s)
        {"negative starts", R(T(-1, 1), T(2, 1)), R(T(-1001, 30000), T(1001, 30000)), T(-1, 1), T(1, 1),
         T(-1001, 30000), T(0, 1)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (bool swapped : {false, true}) {
            const mlt_timerange a = swapped ? c.b : c.a;
            const mlt_timerange b = swapped ? c.a : c.b;
            const mlt_timerange all = mlt_timerange_get_union(a, b);
            EXPECT_EQ(mlt_time_compare(all.start, c.unionStart), 0);
            EXPECT_EQ(mlt_time_compare(mlt_timerange_get_end(all), c.unionEnd), 0);
            const mlt_timerange shared = mlt_timerange_get_intersection(a, b);
            EXPECT_EQ(mlt_time_compare(shared.start, c.sharedStart), 0);
            EXPECT_EQ(mlt_time_compare(mlt_timerange_get_end(shared), c.sharedEnd), 0);
            EXPECT_GE(mlt_time_compare(shared.duration, T(0, 1)), 0);
        }
    }
}

// Folding maps a time t into [start, start + d) as start + (t - start) - d * floor((t - start) / d).
TEST(TimeRangeTest, FoldIntoRange)
{
    const mlt_timerange range = R(T(1, 1), T(3, 2)); // [1 s, 5/2 s)
    struct Case
    {
        mlt_time time;
        mlt_time folded;
    };
    const Case cases[] = {
        {T(1, 1), T(1, 1)},                // the start stays
        {T(2, 1), T(2, 1)},                // inside stays
        {T(5, 2), T(1, 1)},                // the end folds to the start
        {T(3, 1), T(3, 2)},                // 1 + (2 - 3/2)
        {T(300000, 30000), T(1, 1)},       // 1 + (9 - 6 * 3/2)
        {T(0, 1), T(3, 2)},                // 1 + (-1 + 3/2)
        {T(-7, 4), T(5, 4)},               // 1 + (-11/4 + 2 * 3/2)
        {T(1001, 30000), T(46001, 30000)}, // 1 + (1001/30000 - 1 + 3/2)
    };
    for (const Case &c : cases) {
        const mlt_time folded = mlt_time_fold_into_range(c.time, range);
        EXPECT_EQ(mlt_time_compare(folded, c.folded), 0)
            << c.time.value << "/" << c.time.timescale << " gave " << folded.value << "/" << folded.timescale;
    }
    // Times at the ends of the 64-bit range still land inside.
    for (int64_t value : {kMax, kMin, kMax - 1})
        EXPECT_TRUE(mlt_timerange_contains_time(range, mlt_time_fold_into_range(T(value, 30000), range)));
    // A range without a positive duration has only its start to give.
    ExpectTime(mlt_time_fold_into_range(T(7, 1), R(T(2, 1), T(0, 1))), 2, 1);
    ExpectTime(mlt_time_fold_into_range(T(7, 1), R(T(2, 1), T(-1, 1))), 2, 1);
}

TEST(TimeMappingTest, EqualDurationsShiftExactly)
{
    const mlt_timerange source = R(T(1, 1), T(1, 1));
    const mlt_timerange target = R(T(5, 1), T(30000, 30000));
    const mlt_time mapped = mlt_time_map_time_from_range2range(T(3, 2), source, target);
    EXPECT_EQ(mlt_time_compare(mapped, T(11, 2)), 0);
    EXPECT_EQ(mlt_time_compare(mlt_timemapping_time(T(3, 2), mlt_timemapping_make(source, target)), T(11, 2)), 0);
    EXPECT_EQ(mlt_time_compare(mlt_timemapping_time(T(3, 2), mlt_timemapping_make_empty(source)), T(3, 2)), 0);
}

TEST(TimeMappingTest, DifferentDurationsScaleLinearly)
{
    const mlt_timerange source = R(T(0, 1), T(2, 1));
    const mlt_timerange target = R(T(10, 1), T(4, 1));
    struct Case
    {
        mlt_time time;
        mlt_time mapped;
    } cases[] = {
        {T(0, 1), T(10, 1)}, {T(1, 1), T(12, 1)}, {T(1, 2), T(11, 1)}, {T(2, 1), T(14, 1)}, {T(-1, 1), T(8, 1)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.time.value << "/" << c.time.timescale);
        EXPECT_EQ(mlt_time_compare(mlt_time_map_time_from_range2range(c.time, source, target), c.mapped), 0);
    }
    EXPECT_EQ(mlt_time_compare(mlt_time_map_duration_from_range2range(T(1, 2), source, target), T(1, 1)), 0);
}

TEST(TimeMappingTest, EmptySourceMapsOntoTheTargetStart)
{
    const mlt_timerange empty = R(T(1, 1), T(0, 1));
    const mlt_timerange target = R(T(10, 1), T(4, 1));
    EXPECT_EQ(mlt_time_compare(mlt_time_map_time_from_range2range(T(3, 1), empty, target), T(10, 1)), 0);
    EXPECT_EQ(mlt_time_map_duration_from_range2range(T(3, 1), empty, target).value, 0);
}

TEST(TimeMappingTest, Parse)
{
    const mlt_timemapping unset = mlt_timemapping_parse("", 25);
    for (const mlt_timerange &range : {unset.source, unset.target}) {
        ExpectTime(range.start, 0, 0, 1);
        ExpectTime(range.duration, 0, 1, 0);
    }
    const mlt_timemapping also_unset = mlt_timemapping_parse(nullptr, 25);
    EXPECT_EQ(also_unset.target.start.flags, 1u);

    const mlt_timemapping same = mlt_timemapping_parse("10:20", 0);
    ExpectTime(same.source.start, 10, 30000);
    ExpectTime(same.target.duration, 20, 30000);

    const mlt_timemapping both = mlt_timemapping_parse("0/1:2/1|5/1:4/1", 0);
    ExpectTime(both.source.duration, 2, 1);
    ExpectTime(both.target.start, 5, 1);
    EXPECT_EQ(mlt_time_compare(mlt_timemapping_time(T(1, 1), both), T(7, 1)), 0);
}

TEST(TimeMappingTest, PrintLogsSecondsOfBothRanges)
{
    BaseLogCapture log;
    mlt_timemapping_print(mlt_timemapping_make(R(T(1, 2), T(1, 1)), R(T(0, 0), T(3, 4))));
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].first, TARVO_LOG_LEVEL_INFO);
    EXPECT_TRUE(EndsWith(log.Lines()[0].second,
                         "[timeremapping] mlt_timemapping source: (0.500000,1.000000), target: (0.000000,0.750000)"))
        << log.Lines()[0].second;
}

} // namespace
