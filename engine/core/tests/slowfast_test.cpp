// Speed maps: conversions both ways, rebuilds from curves (steps, end and length points),
// resets from a producer's speed properties, range lists, copies, and speeds at or below 0.
#include "Slowfast.h"
#include "mlt_deque.h"
#include "mlt_producer.h"
#include "mlt_properties.h"
#include "mlt_slowfast.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

struct Point
{
    double original;
    double slowfast;
    double speed;
};

std::vector<Point> pointsOf(mlt_slowfast map)
{
    std::vector<Point> points;
    for (int index = 0; index < mlt_slowfast_get_deque_count(map); ++index) {
        const mlt_slowfast_point *point = mlt_slowfast_get_point(map, index);
        points.push_back({point->original, point->slowfast, point->speed});
    }
    return points;
}

void expectPoints(mlt_slowfast map, const std::vector<Point> &expected)
{
    const std::vector<Point> points = pointsOf(map);
    ASSERT_EQ(points.size(), expected.size());
    for (std::size_t index = 0; index < points.size(); ++index) {
        SCOPED_TRACE(index);
        EXPECT_DOUBLE_EQ(points[index].original, expected[index].original);
        EXPECT_DOUBLE_EQ(points[index].slowfast, expected[index].slowfast);
        EXPECT_DOUBLE_EQ(points[index].speed, expected[index].speed);
    }
}

std::vector<mlt_speed_range> takeRanges(mlt_deque deque)
{
    std::vector<mlt_speed_range> ranges;
    while (mlt_deque_count(deque) > 0) {
        auto *range = static_cast<mlt_speed_range *>(mlt_deque_pop_front(deque));
        ranges.push_back(*range);
        free(range);
    }
    mlt_deque_close(deque);
    return ranges;
}

class SlowfastTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        map = mlt_slowfast_new();
        ASSERT_NE(map, nullptr);
    }
    void TearDown() override { mlt_slowfast_close(map); }

    mlt_slowfast map = nullptr;
};

// A producer whose properties carry a clip's speed settings.
class SlowfastProducerTest : public SlowfastTest
{
protected:
    void SetUp() override
    {
        SlowfastTest::SetUp();
        producer = mlt_producer_new(nullptr);
        ASSERT_NE(producer, nullptr);
        properties = mlt_producer_properties(producer);
    }
    void TearDown() override
    {
        mlt_producer_close(producer);
        SlowfastTest::TearDown();
    }

    void setClip(int64_t mediaLength, int64_t in, int64_t out)
    {
        mlt_properties_set_int64(properties, "segments_length", mediaLength);
        mlt_properties_set_int64(properties, "length", mediaLength);
        mlt_properties_set_int64(properties, "in", in);
        mlt_properties_set_int64(properties, "out", out);
    }
    void setSpeed(int curve, const char *speed)
    {
        mlt_properties_set_int(properties, "is_curve_speed", curve);
        mlt_properties_set(properties, "speed", speed);
    }
    int64_t get(const char *name) { return mlt_properties_get_int64(properties, name); }

    mlt_producer producer = nullptr;
    mlt_properties properties = nullptr;
};

TEST(SlowfastNull, RefusedOrNeutral)
{
    EXPECT_EQ(mlt_slowfast_copy(nullptr), nullptr);
    EXPECT_EQ(mlt_slowfast_clear(nullptr), -1);
    EXPECT_EQ(mlt_slowfast_set(nullptr, 10, 0, 9, "1", 1), -1);
    EXPECT_EQ(mlt_slowfast_set_points(nullptr, "1"), -1);
    EXPECT_EQ(mlt_slowfast_set_original_in_out(nullptr, 0, 9), -1);
    EXPECT_EQ(mlt_slowfast_set_point(nullptr, 0, 0, 1), -1);
    EXPECT_EQ(mlt_slowfast_get_point(nullptr, 0), nullptr);
    EXPECT_EQ(mlt_slowfast_get_deque_count(nullptr), 0);
    EXPECT_EQ(mlt_slowfast_get_original_position(nullptr, 5), -1);
    EXPECT_EQ(mlt_slowfast_get_slowfast_position(nullptr, 5), -1);
    EXPECT_EQ(mlt_slowfast_get_speed_at_original_position(nullptr, 5), 1.0);
    EXPECT_EQ(mlt_slowfast_get_speed_at_slowfast_position(nullptr, 5), 1.0);
    EXPECT_EQ(mlt_slowfast_reset_speed(nullptr, nullptr), -1);
    mlt_deque empty = mlt_slowfast_get_points(nullptr);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(mlt_deque_count(empty), 0);
    mlt_deque_close(empty);
    mlt_slowfast_close(nullptr);
    mlt_slowfast_set_frame_rate_den(nullptr, 10);
}

TEST_F(SlowfastTest, NewMapHasDefaultsAndRefusesNullStrings)
{
    EXPECT_EQ(map->multiplier, 1.0);
    EXPECT_EQ(map->frame_rate_den, 1000);
    EXPECT_EQ(mlt_slowfast_set(map, 10, 0, 9, nullptr, 1), -1);
    EXPECT_EQ(mlt_slowfast_set_points(map, nullptr), -1);
    EXPECT_EQ(mlt_slowfast_get_deque_count(map), 0);
}

TEST_F(SlowfastTest, EmptyMapIsTheIdentity)
{
    const struct
    {
        double in;
        double out;
    } cases[] = {{0, 0}, {1234.5, 1234.5}, {300000, 300000}, {-1, 0}, {-50000, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(mlt_slowfast_get_original_position(map, c.in), c.out);
        EXPECT_EQ(mlt_slowfast_get_slowfast_position(map, c.in), c.out);
    }
    EXPECT_EQ(mlt_slowfast_get_speed_at_original_position(map, 100), 1.0);
    EXPECT_EQ(mlt_slowfast_get_speed_at_slowfast_position(map, 100), 1.0);
}

// Points {0, 0, 1}, {30000, 30000, 2}, {90000, 60000, 0.5}: a second at normal speed, two
// seconds of source in one, then slow motion on past the last point.
TEST_F(SlowfastTest, ConvertsBothWaysAcrossPoints)
{
    ASSERT_EQ(mlt_slowfast_set_point(map, 0, 0, 1), 0);
    ASSERT_EQ(mlt_slowfast_set_point(map, 30000, 30000, 2), 0);
    ASSERT_EQ(mlt_slowfast_set_point(map, 90000, 60000, 0.5), 0);
    const struct
    {
        double original;
        double slowfast;
        double speed;
    } cases[] = {
        {0, 0, 1},           {15000, 15000, 1},     {30000, 30000, 2},   {60000, 45000, 2},
        {89999, 59999.5, 2}, {90000, 60000, 0.5},   {120000, 120000, 0.5}, // past the end: linear
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.original);
        EXPECT_DOUBLE_EQ(mlt_slowfast_get_slowfast_position(map, c.original), c.slowfast);
        EXPECT_DOUBLE_EQ(mlt_slowfast_get_original_position(map, c.slowfast), c.original);
        EXPECT_EQ(mlt_slowfast_get_speed_at_original_position(map, int64_t(c.original)), c.speed);
    }
    EXPECT_EQ(mlt_slowfast_get_speed_at_slowfast_position(map, 44999), 2);
    EXPECT_EQ(mlt_slowfast_get_speed_at_slowfast_position(map, 60000), 0.5);
    EXPECT_EQ(mlt_slowfast_get_slowfast_position(map, -10), 0);
    EXPECT_EQ(mlt_slowfast_get_original_position(map, -10), 0);
}

TEST_F(SlowfastTest, GetPointsReturnsIndependentCopies)
{
    mlt_slowfast_set_point(map, 0, 0, 1);
    mlt_slowfast_set_point(map, 100, 50, 2);
    mlt_deque copies = mlt_slowfast_get_points(map);
    ASSERT_EQ(mlt_deque_count(copies), 2);
    auto *second = static_cast<mlt_slowfast_point *>(mlt_deque_peek(copies, 1));
    EXPECT_EQ(second->slowfast, 50);
    EXPECT_NE(second, mlt_slowfast_get_point(map, 1));
    mlt_slowfast_clear(map);
    EXPECT_EQ(second->speed, 2); // still readable after the map dropped its own
    while (mlt_deque_count(copies) > 0)
        free(mlt_deque_pop_back(copies));
    mlt_deque_close(copies);
    EXPECT_EQ(mlt_slowfast_get_point(map, 0), nullptr);
}

TEST_F(SlowfastTest, ConstantCurveGivesFirstAndLengthPoints)
{
    ASSERT_EQ(mlt_slowfast_set(map, 30000, 0, 29999, "0=0.5", 1.0), 0);
    expectPoints(map, {{0, 0, 0.5}, {30000, 60000, 0.5}});
    EXPECT_EQ(map->slowfast_in, 0);
    EXPECT_EQ(map->slowfast_out, 59999);
    EXPECT_EQ(map->slowfast_length, 60000);
}

TEST_F(SlowfastTest, MultiplierScalesTheWalkButNotTheFirstSample)
{
    // 1 x 2: the first point keeps the raw 1, the walk at once steps to 2, the whole second of
    // source then takes half a second.
    ASSERT_EQ(mlt_slowfast_set(map, 30000, 0, 29999, "0=1", 2.0), 0);
    expectPoints(map, {{0, 0, 1}, {0, 0, 2}, {30000, 15000, 2}});
    EXPECT_EQ(map->slowfast_out, 14999);
    EXPECT_EQ(map->slowfast_length, 15000);
    // A negative multiplier counts as 1.
    ASSERT_EQ(mlt_slowfast_set(map, 30000, 0, 29999, "0=1", -3.0), 0);
    expectPoints(map, {{0, 0, 1}, {30000, 30000, 1}});
}

TEST_F(SlowfastTest, InPointShiftsTheSlowfastRange)
{
    ASSERT_EQ(mlt_slowfast_set(map, 90000, 30000, 59999, "0=2", 1.0), 0);
    expectPoints(map, {{0, 0, 2}, {90000, 45000, 2}});
    EXPECT_EQ(map->slowfast_in, 15000);
    EXPECT_EQ(map->slowfast_out, 29999);
    EXPECT_EQ(map->slowfast_length, 45000);
}

// Which curves add points inside the clip: below 1 the held speed moves in steps of 1/32,
// above 1 in steps of 1/8, and never below 1/32.
TEST_F(SlowfastTest, CurveStepsDecideWherePointsAppear)
{
    const struct
    {
        const char *curve;
        bool pointsInside;
    } cases[] = {
        {"0=1;30000=1.02", false},  // within 1/32 of the start
        {"0=1;30000=1.06", false},  // above 1 the step is 1/8
        {"0=1;30000=0.001", true},  // falls: steps down to 1/32
        {"0=1;30000=3", true},      // rises by steps of 1/8
        {"0=0.5;30000=0.51", false}, // within one step below 1
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.curve);
        ASSERT_EQ(mlt_slowfast_set(map, 30000, 0, 29999, c.curve, 1.0), 0);
        const std::vector<Point> points = pointsOf(map);
        ASSERT_GE(points.size(), 2u);
        int inside = 0;
        for (std::size_t index = 1; index + 1 < points.size(); ++index) {
            if (points[index].original > 0 && points[index].original < 29999)
                ++inside;
            EXPECT_GT(points[index].speed, 0);
            EXPECT_GE(points[index].slowfast, points[index - 1].slowfast);
            EXPECT_GE(points[index].original, points[index - 1].original);
        }
        EXPECT_EQ(inside > 0, c.pointsInside);
        EXPECT_EQ(points.back().original, 30000);
        EXPECT_EQ(points.back().slowfast, map->slowfast_length);
    }
}

TEST_F(SlowfastTest, FallingCurveBottomsOutAtOneThirtySecond)
{
    ASSERT_EQ(mlt_slowfast_set(map, 30000, 0, 29999, "0=1;30000=0.001", 1.0), 0);
    const std::vector<Point> points = pointsOf(map);
    ASSERT_GE(points.size(), 3u);
    // The walk's points stop at 1/32; only the end point carries the raw end value.
    for (std::size_t index = 0; index + 2 < points.size(); ++index)
        EXPECT_GE(points[index].speed, 1.0 / 32) << index;
    EXPECT_EQ(points[points.size() - 3].speed, 1.0 / 32);
}

TEST_F(SlowfastTest, EndPointOnlyWhenTheRawEndValueDiffers)
{
    ASSERT_EQ(mlt_slowfast_set(map, 30000, 0, 29999, "0=1;30000=1.02", 1.0), 0);
    const std::vector<Point> points = pointsOf(map);
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[1].original, 29999);
    EXPECT_NEAR(points[1].speed, 1.02, 0.001); // not quantised
    EXPECT_EQ(points[2].speed, points[1].speed);
}

TEST_F(SlowfastTest, SetPointsAndInOutRebuildWithStoredValues)
{
    ASSERT_EQ(mlt_slowfast_set(map, 60000, 0, 59999, "0=1", 1.0), 0);
    EXPECT_EQ(map->slowfast_length, 60000);
    ASSERT_EQ(mlt_slowfast_set_points(map, "0=2"), 0);
    EXPECT_EQ(map->slowfast_length, 30000);
    ASSERT_EQ(mlt_slowfast_set_original_in_out(map, 30000, 59999), 0);
    EXPECT_EQ(map->slowfast_in, 15000);
    EXPECT_EQ(map->slowfast_out, 29999);
    EXPECT_EQ(map->slowfast_length, 30000);
}

// A speed at or below 0 never divides a position: the map holds 1/32 instead.
TEST_F(SlowfastTest, SpeedsAtOrBelowZeroAreClamped)
{
    for (const char *curve : {"0=0", "0=-2", "0=0;30000=-1"}) {
        SCOPED_TRACE(curve);
        ASSERT_EQ(mlt_slowfast_set(map, 30000, 0, 29999, curve, 1.0), 0);
        for (const Point &point : pointsOf(map))
            EXPECT_EQ(point.speed, 1.0 / 32);
        EXPECT_EQ(map->slowfast_length, 30000 * 32);
        EXPECT_TRUE(std::isfinite(mlt_slowfast_get_slowfast_position(map, 1000)));
    }
    EXPECT_EQ(mlt_slowfast_set_point(map, 0, 0, 0), -1);
    EXPECT_EQ(mlt_slowfast_set_point(map, 0, 0, -1), -1);
    EXPECT_EQ(mlt_slowfast_set_point(map, 0, 0, NAN), -1);
}

TEST_F(SlowfastTest, StepOfZeroIsIgnored)
{
    mlt_slowfast_set_frame_rate_den(map, 0);
    mlt_slowfast_set_frame_rate_den(map, -5);
    EXPECT_EQ(map->frame_rate_den, 1000);
    mlt_slowfast_set_frame_rate_den(map, 500);
    EXPECT_EQ(map->frame_rate_den, 500);
    ASSERT_EQ(mlt_slowfast_set(map, 30000, 0, 29999, "0=1;30000=0.5", 1.0), 0);
    EXPECT_GT(map->slowfast_length, 30000);
}

TEST_F(SlowfastTest, CopyIsIndependentAndKeepsThePoints)
{
    ASSERT_EQ(mlt_slowfast_set(map, 30000, 0, 29999, "0=1;30000=0.25", 1.0), 0);
    mlt_slowfast copy = mlt_slowfast_copy(map);
    ASSERT_NE(copy, nullptr);
    const std::vector<Point> before = pointsOf(map);
    expectPoints(copy, before);
    EXPECT_EQ(copy->slowfast_length, map->slowfast_length);
    mlt_slowfast_set_points(map, "0=4");
    expectPoints(copy, before);
    mlt_slowfast_close(copy);
}

TEST_F(SlowfastProducerTest, ConstantSpeedResetWritesTheScaledClip)
{
    setClip(300000, 0, 299999);
    setSpeed(0, "2");
    ASSERT_EQ(mlt_slowfast_reset_speed(map, producer), 0);
    expectPoints(map, {{0, 0, 2}, {300000, 150000, 2}});
    EXPECT_EQ(get("length"), 150000);
    EXPECT_EQ(get("in"), 0);
    EXPECT_EQ(get("out"), 149999);
    EXPECT_EQ(get("is_curve_speed_last"), 0);
    EXPECT_EQ(mlt_slowfast_get_slowfast_position(map, 400000), 200000); // past the end

    // A copy of a map made from a constant speed converts as the map does, although the map
    // holds no curve string describing its points.
    mlt_slowfast copy = mlt_slowfast_copy(map);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(mlt_slowfast_get_slowfast_position(copy, 300000), 150000);
    mlt_slowfast_close(copy);
}

TEST_F(SlowfastProducerTest, ConstantSpeedOfZeroIsClamped)
{
    setClip(30000, 0, 29999);
    setSpeed(0, "0");
    ASSERT_EQ(mlt_slowfast_reset_speed(map, producer), 0);
    EXPECT_EQ(get("length"), 30000 * 32);
    expectPoints(map, {{0, 0, 1.0 / 32}, {30000, 30000 * 32, 1.0 / 32}});
}

// The host switches to a curve in two steps: speed "1" without the flag, then the curve.
TEST_F(SlowfastProducerTest, CurveResetAndLeavingTheCurve)
{
    setClip(60000, 0, 59999);
    setSpeed(0, "1");
    ASSERT_EQ(mlt_slowfast_reset_speed(map, producer), 0);
    setSpeed(1, "0=2");
    ASSERT_EQ(mlt_slowfast_reset_speed(map, producer), 0);
    EXPECT_EQ(get("length"), 30000);
    EXPECT_EQ(get("in"), 0);
    EXPECT_EQ(get("out"), 29999);
    EXPECT_EQ(get("speed_src_length"), 60000);
    EXPECT_EQ(get("is_curve_speed_last"), 1);
    EXPECT_EQ(map->original_length, 60000);

    // Back to speed 1: the map becomes the identity and the clip its original range.
    setSpeed(0, "1");
    ASSERT_EQ(mlt_slowfast_reset_speed(map, producer), 0);
    EXPECT_EQ(mlt_slowfast_get_deque_count(map), 0);
    EXPECT_EQ(get("length"), 60000);
    EXPECT_EQ(get("in"), 0);
    EXPECT_EQ(get("out"), 59999);
    EXPECT_EQ(get("is_curve_speed_last"), 0);
}

TEST_F(SlowfastProducerTest, ConstantRangeListCoversTheClip)
{
    setClip(300000, 0, 299999);
    setSpeed(0, "2");
    ASSERT_EQ(mlt_slowfast_reset_speed(map, producer), 0); // length 150000, in 0
    mlt_properties_set_int64(properties, "in", 3000);

    mlt_deque deque = mlt_deque_init();
    ASSERT_EQ(mlt_slowfast_get_time_range_array(map, producer, deque, false, 1000), 0);
    std::vector<mlt_speed_range> ranges = takeRanges(deque);
    ASSERT_EQ(ranges.size(), 1u);
    EXPECT_EQ(ranges[0].start, 8000); // (3000 + 1000) x 2
    EXPECT_EQ(ranges[0].duration, 299999 - 8000 + 1);
    EXPECT_EQ(ranges[0].scale_duration, 150000 - 4000);
    EXPECT_EQ(ranges[0].speed, 0);

    deque = mlt_deque_init();
    ASSERT_EQ(mlt_slowfast_get_time_range_array(map, producer, deque, true, 0), 0);
    ranges = takeRanges(deque);
    ASSERT_EQ(ranges.size(), 1u);
    EXPECT_EQ(ranges[0].start, 0);
    EXPECT_EQ(ranges[0].duration, 300000);
}

TEST_F(SlowfastProducerTest, CurveRangeListComesLastPieceFirst)
{
    setClip(60000, 0, 59999);
    mlt_properties_set_int(properties, "is_curve_speed", 1);
    mlt_slowfast_set_point(map, 0, 0, 1);
    mlt_slowfast_set_point(map, 30000, 30000, 2);
    mlt_slowfast_set_point(map, 60000, 45000, 2);

    mlt_deque deque = mlt_deque_init();
    ASSERT_EQ(mlt_slowfast_get_time_range_array(map, producer, deque, true, 0), 0);
    std::vector<mlt_speed_range> ranges = takeRanges(deque);
    ASSERT_EQ(ranges.size(), 2u);
    EXPECT_EQ(ranges[0].start, 30000);
    EXPECT_EQ(ranges[0].duration, 30001);
    EXPECT_EQ(ranges[0].scale_duration, 15001);
    EXPECT_EQ(ranges[1].start, 0);
    EXPECT_EQ(ranges[1].duration, 30001);
    EXPECT_EQ(ranges[1].scale_duration, 30001);

    // From a slowfast in point inside the second piece the list stops there.
    mlt_properties_set_int64(properties, "in", 37500); // original 45000
    deque = mlt_deque_init();
    ASSERT_EQ(mlt_slowfast_get_time_range_array(map, producer, deque, false, 0), 0);
    ranges = takeRanges(deque);
    ASSERT_EQ(ranges.size(), 1u);
    EXPECT_EQ(ranges[0].start, 45000);
    EXPECT_EQ(ranges[0].duration, 15001);
    EXPECT_EQ(ranges[0].scale_duration, 45000 - 37500 + 1);
}

TEST_F(SlowfastProducerTest, CurveRangeListEdgeCases)
{
    mlt_properties_set_int(properties, "is_curve_speed", 1);
    mlt_deque deque = mlt_deque_init();
    EXPECT_EQ(mlt_slowfast_get_time_range_array(map, producer, deque, true, 0), -1); // no points
    mlt_slowfast_set_point(map, 0, 0, 1);
    EXPECT_EQ(mlt_slowfast_get_time_range_array(map, producer, deque, true, 0), 0); // one point
    EXPECT_EQ(mlt_deque_count(deque), 0);
    EXPECT_EQ(mlt_slowfast_get_time_range_array(map, nullptr, deque, true, 0), -1);
    EXPECT_EQ(mlt_slowfast_get_time_range_array(map, producer, nullptr, true, 0), -1);
    mlt_deque_close(deque);
}

TEST_F(SlowfastProducerTest, WrapperRoundsAndForwards)
{
    Slowfast slowfast;
    setClip(300000, 0, 299999);
    setSpeed(0, "3");
    ASSERT_EQ(slowfast.reset_speed(producer), 0);
    EXPECT_EQ(slowfast.get_slowfast_position(1000), 333); // 333.33
    EXPECT_EQ(slowfast.get_slowfast_position(2000), 667); // 666.67
    EXPECT_EQ(slowfast.get_original_position(100), 300);
    EXPECT_EQ(slowfast.get_speed_at_original_position(10), 3);
    EXPECT_EQ(slowfast.get_speed_at_slowfast_position(10), 3);
    mlt_deque deque = mlt_deque_init();
    EXPECT_EQ(slowfast.get_time_range_array(producer, deque, true, 0), 0);
    EXPECT_EQ(takeRanges(deque).size(), 1u);
    EXPECT_EQ(slowfast.clear(), 0);
    EXPECT_EQ(slowfast.get_slowfast_position(1000), 1000);
}

} // namespace
