// Time remapping: segments and a speed map composed, positions both ways, speeds, segment
// indexes, the full rebuild from a producer, refused segment strings and the range list.
#include "Timeremapping.h"
#include "mlt_deque.h"
#include "mlt_producer.h"
#include "mlt_properties.h"
#include "mlt_timeremapping.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>
#include <vector>

namespace {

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

TEST(TimeremappingNull, RefusedOrNeutral)
{
    EXPECT_EQ(mlt_timeremapping_get_original_position(nullptr, 5), -1);
    EXPECT_EQ(mlt_timeremapping_get_remapping_position(nullptr, 5), -1);
    EXPECT_EQ(mlt_timeremapping_get_speed_at_original_position(nullptr, 5), 1.0);
    EXPECT_EQ(mlt_timeremapping_get_speed_at_remapping_position(nullptr, 5), 1.0);
    EXPECT_EQ(mlt_timeremapping_get_segment_index_at_original_position(nullptr, 5), 0);
    EXPECT_EQ(mlt_timeremapping_get_segment_id_at_remapping_position(nullptr, 5), 0);
    EXPECT_EQ(mlt_timeremapping_get_error(nullptr), -1);
    EXPECT_EQ(mlt_timeremapping_reset_remapping(nullptr, nullptr), -1);
    int64_t start = 0, end = 0;
    EXPECT_EQ(mlt_timeremapping_get_remapped_segment_range_at_index(nullptr, 0, &start, &end), 0);
    mlt_timeremapping_close(nullptr);
}

class TimeremappingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        remapping = mlt_timeremapping_new();
        ASSERT_NE(remapping, nullptr);
        producer = mlt_producer_new(nullptr);
        ASSERT_NE(producer, nullptr);
        properties = mlt_producer_properties(producer);
        // A freshly opened three-second file at its own speed.
        mlt_properties_set_int64(properties, "length", 90000);
        mlt_properties_set_int64(properties, "in", 0);
        mlt_properties_set_int64(properties, "out", 89999);
        mlt_properties_set_int64(properties, "segments_length", 90000);
        mlt_properties_set_int(properties, "is_curve_speed", 0);
        mlt_properties_set(properties, "speed", "1");
    }
    void TearDown() override
    {
        mlt_producer_close(producer);
        mlt_timeremapping_close(remapping);
    }

    int reset(const char *segments, const char *speed)
    {
        mlt_properties_set(properties, "segments", segments);
        mlt_properties_set(properties, "speed", speed);
        return mlt_timeremapping_reset_remapping(remapping, producer);
    }
    int64_t get(const char *name) { return mlt_properties_get_int64(properties, name); }
    int64_t remapped(int64_t original) { return mlt_timeremapping_get_remapping_position(remapping, original); }
    int64_t original(int64_t remapped) { return mlt_timeremapping_get_original_position(remapping, remapped); }

    mlt_timeremapping remapping = nullptr;
    mlt_producer producer = nullptr;
    mlt_properties properties = nullptr;
};

TEST_F(TimeremappingTest, FreshRemappingIsTheIdentity)
{
    EXPECT_EQ(mlt_timeremapping_get_error(remapping), -1);
    EXPECT_EQ(remapped(1234), 1234);
    EXPECT_EQ(original(1234), 1234);
    EXPECT_EQ(original(-1), -2);
    EXPECT_EQ(mlt_timeremapping_get_speed_at_remapping_position(remapping, 10), 1.0);
}

// One segment playing two seconds of source from second 1 in one second, with a constant
// speed on top.
TEST_F(TimeremappingTest, SegmentThenSpeedBothWays)
{
    const struct
    {
        const char *speed;
        int64_t original;
        int64_t remapped;
        double speedAt;
    } cases[] = {
        {"1", 60000, 15000, 2}, {"1", 30000, 0, 2}, {"1", 20000, -2, 1},
        {"2", 60000, 7500, 4},  {"2", 30000, 0, 4}, {"0.5", 60000, 30000, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.speed << " " << c.original);
        ASSERT_EQ(reset("30000:60000|0:30000", c.speed), 0);
        EXPECT_EQ(mlt_timeremapping_get_error(remapping), 0);
        EXPECT_EQ(remapped(c.original), c.remapped);
        if (c.remapped >= 0) {
            EXPECT_EQ(original(c.remapped), c.original);
            EXPECT_DOUBLE_EQ(mlt_timeremapping_get_speed_at_remapping_position(remapping, c.remapped), c.speedAt);
            EXPECT_DOUBLE_EQ(mlt_timeremapping_get_speed_at_original_position(remapping, c.original), c.speedAt);
        }
    }
}

TEST_F(TimeremappingTest, RebuildRewritesTheClipAndKeepsTheSpeed)
{
    ASSERT_EQ(reset("30000:60000|0:30000", "2"), 0);
    EXPECT_EQ(get("_in"), 0);
    EXPECT_EQ(get("_out"), 89999);
    EXPECT_EQ(get("_length"), 90000);
    EXPECT_EQ(get("segments_length"), 30000);
    EXPECT_EQ(get("length"), 15000);
    EXPECT_EQ(get("in"), 0);
    EXPECT_EQ(get("out"), 14999);
    EXPECT_STREQ(mlt_properties_get(properties, "speed"), "2");
    EXPECT_EQ(mlt_properties_get_int(properties, "is_curve_speed"), 0);

    // A second rebuild starts again from the remembered original range.
    ASSERT_EQ(reset("0:90000", "1"), 0);
    EXPECT_EQ(get("length"), 90000);
    EXPECT_EQ(get("out"), 89999);
}

TEST_F(TimeremappingTest, RefusedSegmentsLeavePositionsUnsegmented)
{
    for (const char *segments : {"0:60000;30000:60000", "0:200000", "nothing"}) {
        SCOPED_TRACE(segments);
        EXPECT_EQ(reset(segments, "1"), 1);
        EXPECT_EQ(mlt_timeremapping_get_error(remapping), 1);
        EXPECT_EQ(remapped(45000), 45000);
        EXPECT_EQ(original(45000), 45000);
    }
}

TEST_F(TimeremappingTest, SegmentIndexesAndRemappedBounds)
{
    ASSERT_EQ(reset("0:30000;60000:30000", "2"), 0); // mapping line 0..60000, remapped 0..30000
    const struct
    {
        int64_t remapped;
        int index;
    } cases[] = {{0, 0}, {14999, 0}, {15000, 1}, {29999, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.remapped);
        EXPECT_EQ(mlt_timeremapping_get_segment_index_at_remapping_position(remapping, c.remapped), c.index);
        EXPECT_EQ(mlt_timeremapping_get_segment_id_at_remapping_position(remapping, c.remapped), c.index);
    }
    EXPECT_EQ(mlt_timeremapping_get_segment_index_at_original_position(remapping, 45000), 0);
    EXPECT_EQ(mlt_timeremapping_get_segment_index_at_original_position(remapping, 60000), 1);
    EXPECT_EQ(original(15000), 60000);
    EXPECT_EQ(remapped(45000), -2); // in the gap

    int64_t start = -1, end = -1;
    ASSERT_EQ(mlt_timeremapping_get_remapped_segment_range_at_index(remapping, 1, &start, &end), 1);
    EXPECT_EQ(start, 15000);
    EXPECT_EQ(end, 30000);
    EXPECT_EQ(mlt_timeremapping_get_remapped_segment_range_at_index(remapping, 2, &start, &end), 0);
}

TEST_F(TimeremappingTest, RangeListSplitsAtSegmentBorders)
{
    ASSERT_EQ(reset("0:30000;60000:30000", "1"), 0);
    mlt_deque deque = mlt_deque_init();
    ASSERT_EQ(mlt_timeremapping_get_time_range_array(remapping, producer, deque, true, 0), 0);
    const std::vector<mlt_speed_range> ranges = takeRanges(deque);
    ASSERT_EQ(ranges.size(), 2u);
    EXPECT_EQ(ranges[0].start, 60000); // last segment first
    EXPECT_EQ(ranges[0].duration, 30000);
    EXPECT_EQ(ranges[0].scale_duration, 30000);
    EXPECT_EQ(ranges[1].start, 0);
    EXPECT_EQ(ranges[1].duration, 30000);
    EXPECT_EQ(ranges[1].scale_duration, 30000);
}

TEST_F(TimeremappingTest, RangeListRefusals)
{
    mlt_deque deque = mlt_deque_init();
    EXPECT_EQ(mlt_timeremapping_get_time_range_array(remapping, nullptr, deque, true, 0), -1);
    EXPECT_EQ(mlt_timeremapping_get_time_range_array(remapping, producer, nullptr, true, 0), -1);
    mlt_properties_set_int(properties, "is_curve_speed", 1); // a curve map without points
    EXPECT_EQ(mlt_timeremapping_get_time_range_array(remapping, producer, deque, true, 0), -1);
    EXPECT_EQ(mlt_deque_count(deque), 0);
    mlt_deque_close(deque);
}

TEST_F(TimeremappingTest, WrapperLocksAndForwards)
{
    Timeremapping wrapper;
    std::lock_guard<Timeremapping> guard(wrapper);
    {
        std::lock_guard<Timeremapping> again(wrapper); // recursive
    }
    mlt_properties_set(properties, "segments", "30000:60000|0:30000");
    ASSERT_EQ(wrapper.reset_remapping(producer), 0);
    EXPECT_EQ(wrapper.get_error(), 0);
    EXPECT_EQ(wrapper.get_remapping_position(60000), 15000);
    EXPECT_EQ(wrapper.get_original_position(15000), 60000);
    EXPECT_EQ(wrapper.get_speed_at_remapping_position(15000), 2.0);
    EXPECT_EQ(wrapper.get_segment_index_at_remapping_position(15000), 0);
    mlt_properties_set(properties, "speed", "2");
    EXPECT_EQ(wrapper.reset_speed(producer), 0);
    EXPECT_EQ(wrapper.get_remapping_position(60000), 7500);
    int64_t start = 0, end = 0;
    EXPECT_EQ(wrapper.get_remapped_segment_range_at_index(0, &start, &end), 1);
    EXPECT_EQ(end, 15000);
}

} // namespace
