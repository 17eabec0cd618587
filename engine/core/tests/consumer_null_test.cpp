// The "null" consumer: runs a producer to its end on its own thread in every delivery mode and
// stops by itself; starting and stopping twice, concurrently, and starting again.
#include "consumer_test_support.h"

#include "consumer_null.h"
#include "mlt_consumer.h"
#include "mlt_factory.h"
#include "mlt_repository.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace consumer_test;

class NullConsumerTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        mlt_repository_register(mlt_factory_init(nullptr), mlt_service_consumer_type, "null", consumer_null_init);
        profile_ = makeProfile();
        consumer_ = mlt_factory_consumer(profile_, "null", nullptr);
        ASSERT_NE(consumer_, nullptr);
    }

    void TearDown() override
    {
        mlt_consumer_stop(consumer_);
        mlt_consumer_close(consumer_);
        mlt_producer_close(producer_);
        mlt_profile_close(profile_);
        EngineTest::TearDown();
    }

    void Connect(int frames, int eof)
    {
        producer_ = newSource(profile_, frames, eof);
        mlt_consumer_connect(consumer_, mlt_producer_service(producer_));
    }

    mlt_properties Bag() { return mlt_consumer_properties(consumer_); }

    mlt_profile profile_ = nullptr;
    mlt_consumer consumer_ = nullptr;
    mlt_producer producer_ = nullptr;
};

class NullRunTest : public NullConsumerTest, public testing::WithParamInterface<int>
{
};

TEST_P(NullRunTest, RunsTheProducerToItsEndAndStopsByItself)
{
    constexpr int kFrames = 10;
    Connect(kFrames, 0);
    mlt_properties_set_int(Bag(), "real_time", GetParam());
    mlt_properties_set_int(Bag(), "terminate_on_pause", 1);
    EventCounter events(Bag(), {"consumer-frame-show", "consumer-stopped"});
    ASSERT_EQ(mlt_consumer_start(consumer_), 0);
    events.waitFor("consumer-stopped", 1);

    const std::vector<mlt_position> shown = events.positions("consumer-frame-show");
    ASSERT_GE(shown.size(), static_cast<size_t>(kFrames));
    for (int index = 0; index < kFrames; ++index)
        EXPECT_EQ(shown[index], index * kStep) << "frame " << index;
    // At most the paused producer's repeat of its last frame follows.
    for (size_t index = kFrames; index < shown.size(); ++index)
        EXPECT_EQ(shown[index], (kFrames - 1) * kStep);
    EXPECT_NE(mlt_consumer_is_stopped(consumer_), 0);
    EXPECT_EQ(mlt_consumer_position(consumer_), (kFrames - 1) * kStep);

    mlt_consumer_stop(consumer_);
    EXPECT_EQ(events.count("consumer-stopped"), 1);
    EXPECT_EQ(mlt_properties_get_int(Bag(), "joined"), 1);
}

INSTANTIATE_TEST_SUITE_P(DeliveryModes, NullRunTest, testing::Values(0, 1, -1, 2, -2));

TEST_F(NullConsumerTest, StartingTwiceStartsOneThreadAndConcurrentStopsJoinItOnce)
{
    Connect(100, 1); // loops: the thread runs until stopped
    mlt_properties_set_int(Bag(), "real_time", 0);
    EventCounter events(Bag(), {"consumer-thread-started", "consumer-stopped", "consumer-frame-show"});
    ASSERT_EQ(mlt_consumer_start(consumer_), 0);
    void *thread = mlt_properties_get_data(Bag(), "thread", nullptr);
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(mlt_properties_get_int(Bag(), "running"), 1);
    // The hook itself refuses a second thread as well as the base does.
    EXPECT_EQ(mlt_consumer_start(consumer_), 0);
    EXPECT_EQ(consumer_->start(consumer_), 0);
    EXPECT_EQ(mlt_properties_get_data(Bag(), "thread", nullptr), thread);

    events.waitFor("consumer-frame-show", 3);
    std::thread first([&] { mlt_consumer_stop(consumer_); });
    std::thread second([&] { mlt_consumer_stop(consumer_); });
    first.join();
    second.join();
    EXPECT_EQ(events.count("consumer-thread-started"), 1);
    EXPECT_EQ(events.count("consumer-stopped"), 1);
    EXPECT_EQ(mlt_properties_get_int(Bag(), "running"), 0);
    EXPECT_EQ(mlt_properties_get_int(Bag(), "joined"), 1);
}

TEST_F(NullConsumerTest, StartsAgainAfterEndingByItself)
{
    Connect(4, 0);
    mlt_properties_set_int(Bag(), "real_time", -1);
    mlt_properties_set_int(Bag(), "terminate_on_pause", 1);
    EventCounter events(Bag(), {"consumer-frame-show", "consumer-stopped"});
    ASSERT_EQ(mlt_consumer_start(consumer_), 0);
    events.waitFor("consumer-stopped", 1);
    mlt_consumer_stop(consumer_);

    mlt_producer_seek(producer_, 0);
    ASSERT_EQ(mlt_consumer_start(consumer_), 0);
    events.waitFor("consumer-stopped", 2);
    const std::vector<mlt_position> shown = events.positions("consumer-frame-show");
    const std::vector<mlt_position> expected = {0, 1000, 2000, 3000, 0, 1000, 2000, 3000};
    EXPECT_EQ(shown, expected);
    mlt_consumer_stop(consumer_); // before the counter goes
}

TEST_F(NullConsumerTest, AThreadThatEndedByItselfIsJoinedByTheNextStart)
{
    Connect(3, 0);
    mlt_properties_set_int(Bag(), "real_time", 0);
    mlt_properties_set_int(Bag(), "terminate_on_pause", 1);
    EventCounter events(Bag(), {"consumer-stopped"});
    ASSERT_EQ(mlt_consumer_start(consumer_), 0);
    events.waitFor("consumer-stopped", 1);
    EXPECT_EQ(mlt_properties_get_int(Bag(), "joined"), 0);
    // Started again without a stop in between: the finished thread is joined first.
    mlt_producer_seek(producer_, 0);
    mlt_producer_set_speed(producer_, static_cast<double>(kStep));
    ASSERT_EQ(mlt_consumer_start(consumer_), 0);
    events.waitFor("consumer-stopped", 2);
    mlt_consumer_stop(consumer_);
}

} // namespace
