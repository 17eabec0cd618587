// Time segments: parsing and its refusals (overlaps above all), sorting and laying targets end to
// end, conversions both ways with gaps and holds, rates and indexes, and the producer reset.
#include "mlt_deque.h"
#include "mlt_producer.h"
#include "mlt_properties.h"
#include "mlt_property.h"
#include "mlt_timesegment.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class TimesegmentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        list = mlt_timesegment_new();
        ASSERT_NE(list, nullptr);
    }
    void TearDown() override { mlt_timesegment_close(list); }

    int64_t ticks(mlt_time time) { return mlt_timesegment_get_position_from_time(time.value, time.timescale); }

    mlt_timesegment list = nullptr;
};

TEST(TimesegmentNull, RefusedOrNeutral)
{
    EXPECT_EQ(mlt_timesegment_set(nullptr, "0:1", 10), -1);
    EXPECT_EQ(mlt_timesegment_get_deque_count(nullptr), 0);
    EXPECT_EQ(mlt_timesegment_get_timemapping(nullptr, 0), nullptr);
    mlt_timemapping mapping;
    EXPECT_EQ(mlt_timesegment_get_timemapping_by_index(nullptr, 0, &mapping), 0);
    EXPECT_EQ(mlt_timesegment_get_original_position(nullptr, 5), 0);
    EXPECT_EQ(mlt_timesegment_get_mapping_position(nullptr, 5), 0);
    EXPECT_EQ(mlt_timesegment_get_speed_at_original_position(nullptr, 5), 1.0);
    EXPECT_EQ(mlt_timesegment_get_index_at_mapping_position(nullptr, 5), 0);
    EXPECT_EQ(mlt_timesegment_reset_segments(nullptr, nullptr), -1);
    mlt_timesegment_clear(nullptr);
    mlt_timesegment_close(nullptr);
}

TEST(TimesegmentTime, PositionFromTime)
{
    const struct
    {
        int64_t value;
        int32_t timescale;
        int64_t ticks;
    } cases[] = {
        {30000, 30000, 30000}, {3, 1, 90000}, {1001, 30000, 1001}, {1, 3, 10000},
        {5, 7, 21428},         // truncated
        {-3, 2, -45000},       //
        {12345, 0, 12345},     // a timescale of 0 reads as the tick rate instead of dividing by 0
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(mlt_timesegment_get_position_from_time(c.value, c.timescale), c.ticks);
    }
}

TEST_F(TimesegmentTest, ParseResults)
{
    const struct
    {
        const char *segments;
        int64_t length;
        int result;
        int count;
    } cases[] = {
        {"30000:60000|0:30000", 90000, 0, 1},
        {"0:30000;30000:30000", 90000, 0, 2},          // touching is not overlapping
        {";;0:30000;;", 90000, 0, 1},                   // empty pieces skipped
        {"1/1:2/1|0:1/1", 90000, 0, 1},                 // seconds
        {"0:60000;30000:60000", 200000, 1, 2},          // overlap
        {"30000:60000;0:40000", 200000, 1, 2},          // overlap found after sorting
        {"0:100000", 90000, 1, 1},                      // ends after the media
        {"-30000:60000", 90000, 1, 1},                  // negative start
        {"0:30000|0:-10", 90000, 1, 1},                 // negative target duration
        {"0:1/0", 90000, 1, 0},                         // timescale 0: dropped, nothing left
        {"garbage", 90000, 1, 0},                       //
        {"", 90000, -1, 0},                             //
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.segments);
        EXPECT_EQ(mlt_timesegment_set(list, c.segments, c.length), c.result);
        EXPECT_EQ(mlt_timesegment_get_deque_count(list), c.count);
        mlt_timesegment_clear(list);
    }
    EXPECT_EQ(mlt_timesegment_set(list, nullptr, 90000), -1);
}

TEST_F(TimesegmentTest, StoresTheStringAndLaysTargetsEndToEnd)
{
    ASSERT_EQ(mlt_timesegment_set(list, "60000:30000|999:15000;0:30000", 90000), 0);
    EXPECT_STREQ(mlt_property_get_string(list->segments_string), "60000:30000|999:15000;0:30000");
    ASSERT_EQ(mlt_timesegment_get_deque_count(list), 2);
    mlt_timemapping first, second;
    ASSERT_EQ(mlt_timesegment_get_timemapping_by_index(list, 0, &first), 1);
    ASSERT_EQ(mlt_timesegment_get_timemapping_by_index(list, 1, &second), 1);
    EXPECT_EQ(mlt_timesegment_get_timemapping_by_index(list, 2, &second), 0);
    EXPECT_EQ(ticks(first.source.start), 0);
    EXPECT_EQ(ticks(first.target.start), 0);
    EXPECT_EQ(ticks(second.source.start), 60000);
    EXPECT_EQ(ticks(second.target.start), 30000); // the given 999 is recomputed
    EXPECT_EQ(ticks(second.target.duration), 15000);
    EXPECT_EQ(mlt_timesegment_get_timemapping(list, 1)->source.start.value, second.source.start.value);
    EXPECT_EQ(mlt_timesegment_get_timemapping(list, -1), nullptr);

    mlt_deque copies = mlt_deque_init();
    mlt_timesegment_get(list, copies);
    ASSERT_EQ(mlt_deque_count(copies), 2);
    EXPECT_NE(mlt_deque_peek(copies, 0), mlt_timesegment_get_timemapping(list, 0));
    while (mlt_deque_count(copies) > 0)
        free(mlt_deque_pop_back(copies));
    mlt_deque_close(copies);
}

// Two seconds of source from second 1 played in one second, at rate 2.
TEST_F(TimesegmentTest, OneFastSegmentBothWays)
{
    ASSERT_EQ(mlt_timesegment_set(list, "30000:60000|0:30000", 90000), 0);
    const struct
    {
        double original;
        double mapping;
    } forward[] = {{60000, 15000}, {30000, 0}, {45000, 7500}, {20000, -1}, {90000, -1}, {-5, 0}};
    for (const auto &c : forward) {
        SCOPED_TRACE(c.original);
        EXPECT_EQ(mlt_timesegment_get_mapping_position(list, c.original), c.mapping);
    }
    const struct
    {
        double mapping;
        double original;
    } backward[] = {{15000, 60000}, {0, 30000}, {7500, 45000}, {40000, 90000}, {-5, 0}};
    for (const auto &c : backward) {
        SCOPED_TRACE(c.mapping);
        EXPECT_EQ(mlt_timesegment_get_original_position(list, c.mapping), c.original);
    }
    EXPECT_EQ(mlt_timesegment_get_speed_at_original_position(list, 60000), 2.0);
    EXPECT_EQ(mlt_timesegment_get_speed_at_mapping_position(list, 15000), 2.0);
    EXPECT_EQ(mlt_timesegment_get_speed_at_original_position(list, 20000), 1.0); // before the first
    EXPECT_EQ(mlt_timesegment_get_speed_at_original_position(list, -1), 1.0);
}

TEST_F(TimesegmentTest, TwoSegmentsWithAGap)
{
    ASSERT_EQ(mlt_timesegment_set(list, "60000:30000|0:15000;0:30000", 90000), 0);
    const struct
    {
        double original;
        double mapping;
        int index;
        double rate;
    } cases[] = {
        {0, 0, 0, 1},          {29999, 29999, 0, 1}, {45000, -1, 0, 1}, // in the gap
        {60000, 30000, 1, 2},  {75000, 37500, 1, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.original);
        EXPECT_EQ(mlt_timesegment_get_mapping_position(list, c.original), c.mapping);
        EXPECT_EQ(mlt_timesegment_get_index_at_original_position(list, int64_t(c.original)), c.index);
        EXPECT_EQ(mlt_timesegment_get_id_at_original_position(list, int64_t(c.original)), c.index);
        EXPECT_EQ(mlt_timesegment_get_speed_at_original_position(list, int64_t(c.original)), c.rate);
        if (c.mapping >= 0) {
            EXPECT_EQ(mlt_timesegment_get_original_position(list, c.mapping), c.original);
        }
    }
    EXPECT_EQ(mlt_timesegment_get_index_at_mapping_position(list, 29999), 0);
    EXPECT_EQ(mlt_timesegment_get_index_at_mapping_position(list, 30000), 1);
    EXPECT_EQ(mlt_timesegment_get_speed_at_mapping_position(list, 40000), 2.0);
    EXPECT_EQ(mlt_timesegment_get_original_position(list, 50000), 90000); // past every target
}

TEST_F(TimesegmentTest, ZeroSourceDurationHoldsAFrame)
{
    ASSERT_EQ(mlt_timesegment_set(list, "30000:0|0:60000", 90000), 0);
    EXPECT_EQ(mlt_timesegment_get_original_position(list, 0), 30000);
    EXPECT_EQ(mlt_timesegment_get_original_position(list, 59999), 30000);
    EXPECT_EQ(mlt_timesegment_get_speed_at_mapping_position(list, 10000), 0.0);
}

TEST_F(TimesegmentTest, ZeroTargetDurationHasNoInfiniteRate)
{
    ASSERT_EQ(mlt_timesegment_set(list, "0:30000|0:0;30000:30000", 90000), 0);
    EXPECT_EQ(mlt_timesegment_get_speed_at_original_position(list, 100), 1.0);
    EXPECT_EQ(mlt_timesegment_get_mapping_position(list, 30000), 0);
}

TEST_F(TimesegmentTest, FailedParseKeepsTheSortedSegments)
{
    ASSERT_EQ(mlt_timesegment_set(list, "30000:60000;0:40000", 200000), 1);
    ASSERT_EQ(mlt_timesegment_get_deque_count(list), 2);
    EXPECT_EQ(ticks(mlt_timesegment_get_timemapping(list, 0)->source.start), 0);
}

TEST_F(TimesegmentTest, EmptyListPassesPositionsThrough)
{
    EXPECT_EQ(mlt_timesegment_get_mapping_position(list, 1234), 1234);
    EXPECT_EQ(mlt_timesegment_get_original_position(list, 1234), 1234);
    EXPECT_EQ(mlt_timesegment_get_speed_at_mapping_position(list, 1234), 1.0);
    EXPECT_EQ(mlt_timesegment_get_index_at_original_position(list, 1234), 0);
}

class TimesegmentResetTest : public TimesegmentTest
{
protected:
    void SetUp() override
    {
        TimesegmentTest::SetUp();
        producer = mlt_producer_new(nullptr);
        ASSERT_NE(producer, nullptr);
        properties = mlt_producer_properties(producer);
        mlt_properties_set_int64(properties, "length", 90000);
        mlt_properties_set_int64(properties, "_length", 90000);
        mlt_properties_set_int64(properties, "in", 0);
        mlt_properties_set_int64(properties, "out", 89999);
    }
    void TearDown() override
    {
        mlt_producer_close(producer);
        TimesegmentTest::TearDown();
    }
    int64_t get(const char *name) { return mlt_properties_get_int64(properties, name); }

    mlt_producer producer = nullptr;
    mlt_properties properties = nullptr;
};

TEST_F(TimesegmentResetTest, RewritesTheClipOnTheMappingLine)
{
    mlt_properties_set(properties, "segments", "60000:30000|0:15000;0:30000");
    ASSERT_EQ(mlt_timesegment_reset_segments(list, producer), 0);
    EXPECT_EQ(get("in"), 0);
    EXPECT_EQ(get("out"), 44999);            // 89999 lies in the second segment
    EXPECT_EQ(get("segments_length"), 45000); // "_length" maps nowhere: out + 1
}

TEST_F(TimesegmentResetTest, InOrOutInAGapFallsBackToTheTargetBounds)
{
    mlt_properties_set(properties, "segments", "30000:30000");
    mlt_properties_set_int64(properties, "in", 10000);
    mlt_properties_set_int64(properties, "out", 70000);
    ASSERT_EQ(mlt_timesegment_reset_segments(list, producer), 0);
    EXPECT_EQ(get("in"), 0);
    EXPECT_EQ(get("out"), 29999);
    EXPECT_EQ(get("segments_length"), 30000);
}

TEST_F(TimesegmentResetTest, FailuresLeaveTheListEmpty)
{
    ASSERT_EQ(mlt_timesegment_reset_segments(list, producer), -1); // no "segments"
    for (const char *segments : {"0:60000;30000:60000", "0:100000", ""}) {
        SCOPED_TRACE(segments);
        mlt_properties_set(properties, "segments", segments);
        EXPECT_NE(mlt_timesegment_reset_segments(list, producer), 0);
        EXPECT_EQ(mlt_timesegment_get_deque_count(list), 0);
        EXPECT_EQ(mlt_property_get_string(list->segments_string), nullptr);
        EXPECT_EQ(mlt_timesegment_get_mapping_position(list, 500), 500);
    }
    EXPECT_EQ(get("in"), 0);
    EXPECT_EQ(get("out"), 89999);
}

} // namespace
