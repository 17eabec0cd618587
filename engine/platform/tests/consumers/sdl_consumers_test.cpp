// The "sdl_still" and "sdl_preview" consumers: they start, report what they should and stop
// cleanly, twice in a row, around the host's lock functions.
#include "consumers/consumer_sdl_preview.h"
#include "consumers/consumer_sdl_still.h"
#include "mlt_consumer.h"
#include "mlt_events.h"
#include "mlt_factory.h"
#include "mlt_frame.h"
#include "mlt_producer.h"
#include "mlt_profile.h"
#include "mlt_properties.h"
#include "mlt_service.h"
#include "producers/producer_marker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

// The host's user-interface lock as the consumers see it: two plain functions.
std::atomic<int> g_locks{0};
std::atomic<int> g_unlocks{0};
std::mutex g_waitMutex;
std::condition_variable g_wait;

void appLock()
{
    g_locks.fetch_add(1);
    std::lock_guard<std::mutex> lock(g_waitMutex);
    g_wait.notify_all();
}

void appUnlock()
{
    g_unlocks.fetch_add(1);
}

bool waitForLocks(int count)
{
    std::unique_lock<std::mutex> lock(g_waitMutex);
    return g_wait.wait_for(lock, std::chrono::seconds(30), [count] { return g_locks.load() >= count; });
}

struct Shows
{
    std::atomic<int> count{0};
    std::atomic<mlt_position> last{-1};
};

void on_show(mlt_properties, Shows *shows, mlt_frame frame)
{
    shows->last = mlt_frame_get_position(frame);
    shows->count.fetch_add(1);
}

class SdlConsumerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_locks = 0;
        g_unlocks = 0;
        profile_ = mlt_profile_new();
        profile_->width = 160;
        profile_->height = 90;
        mlt_profile_set_fps(profile_, 30);
        producer_ = static_cast<mlt_producer>(
            producer_marker_init(profile_, mlt_service_producer_type, "marker", "sdl.marker"));
        ASSERT_NE(producer_, nullptr);
    }
    void TearDown() override
    {
        mlt_producer_close(producer_);
        mlt_profile_close(profile_);
    }

    void giveHostLock(mlt_consumer consumer)
    {
        mlt_properties properties = mlt_consumer_properties(consumer);
        mlt_properties_set_data(properties, "app_lock", reinterpret_cast<void *>(appLock), 0, nullptr, nullptr);
        mlt_properties_set_data(properties, "app_unlock", reinterpret_cast<void *>(appUnlock), 0, nullptr, nullptr);
    }

    mlt_profile profile_ = nullptr;
    mlt_producer producer_ = nullptr;
};

TEST_F(SdlConsumerTest, StillReportsAPausedPictureOnceAndStopsCleanly)
{
    auto consumer =
        static_cast<mlt_consumer>(consumer_sdl_still_init(profile_, mlt_service_consumer_type, "sdl_still", "160x90"));
    ASSERT_NE(consumer, nullptr);
    mlt_properties properties = mlt_consumer_properties(consumer);
    EXPECT_STREQ(mlt_properties_get(properties, "rescale"), "nearest");
    EXPECT_EQ(mlt_properties_get_int(properties, "real_time"), 0);
    giveHostLock(consumer);
    Shows shows;
    mlt_events_listen(properties, &shows, "consumer-frame-show", reinterpret_cast<mlt_listener>(on_show));
    mlt_consumer_connect(consumer, mlt_producer_service(producer_));

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const int showsBefore = shows.count.load();
        mlt_consumer_pause(consumer); // every frame shows the same position
        ASSERT_EQ(mlt_consumer_start(consumer), 0);
        EXPECT_FALSE(mlt_consumer_is_stopped(consumer));
        ASSERT_TRUE(waitForLocks(g_locks.load() + 20));
        mlt_consumer_stop(consumer);
        EXPECT_TRUE(mlt_consumer_is_stopped(consumer));
        mlt_consumer_stop(consumer); // harmless
        // A new start forgets the last position: the picture is reported once again.
        EXPECT_EQ(shows.count.load() - showsBefore, 1);
        EXPECT_EQ(g_locks.load(), g_unlocks.load());
    }
    mlt_consumer_close(consumer);
}

void on_cost(mlt_properties, double *seen, void *cost)
{
    *seen = *static_cast<double *>(cost);
}

TEST_F(SdlConsumerTest, StillForwardsTheRenderCost)
{
    auto consumer =
        static_cast<mlt_consumer>(consumer_sdl_still_init(profile_, mlt_service_consumer_type, "sdl_still", nullptr));
    ASSERT_NE(consumer, nullptr);
    double seen = 0;
    mlt_events_listen(mlt_consumer_properties(consumer), &seen, "consumer-frame-render-cost",
                      reinterpret_cast<mlt_listener>(on_cost));
    consumer_preview_frame_render_cost_cb_sdl(consumer, 12.5);
    EXPECT_EQ(seen, 12.5);
    mlt_consumer_close(consumer);
}

TEST_F(SdlConsumerTest, PreviewWrapperStartsAndStopsCleanlyWithoutAPlayConsumer)
{
    auto consumer = static_cast<mlt_consumer>(
        consumer_sdl_preview_init(profile_, mlt_service_consumer_type, "sdl_preview", "320x180"));
    ASSERT_NE(consumer, nullptr);
    mlt_properties properties = mlt_consumer_properties(consumer);
    EXPECT_EQ(mlt_properties_get_int(properties, "width"), 320);
    EXPECT_EQ(mlt_properties_get_int(properties, "height"), 180);
    EXPECT_STREQ(mlt_properties_get(properties, "mlt_image_format"), "glsl");
    EXPECT_EQ(mlt_properties_get_int(properties, "buffer"), 8);
    EXPECT_EQ(mlt_properties_get_int(properties, "real_time"), -1);
    mlt_producer_set_speed(producer_, mlt_profile_speed(profile_));
    mlt_consumer_connect(consumer, mlt_producer_service(producer_));

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        mlt_output_file = 1;
        ASSERT_EQ(mlt_consumer_start(consumer), 0);
        EXPECT_EQ(mlt_output_file, 0);
        EXPECT_FALSE(mlt_consumer_is_stopped(consumer));
        mlt_properties_set_int(properties, "refresh", 1);
        mlt_events_fire(properties, "consumer-start-record", nullptr, nullptr);
        mlt_consumer_stop(consumer);
        EXPECT_TRUE(mlt_consumer_is_stopped(consumer));
        mlt_consumer_stop(consumer);
    }
    mlt_consumer_close(consumer);
}

TEST_F(SdlConsumerTest, RegisteredUnderTheirIds)
{
    for (const char *id : {"sdl_still", "sdl_preview", "pixbuf"}) {
        mlt_consumer consumer = mlt_factory_consumer(profile_, id, nullptr);
        EXPECT_NE(consumer, nullptr) << id;
        mlt_consumer_close(consumer);
    }
}

} // namespace
