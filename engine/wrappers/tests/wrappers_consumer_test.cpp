// Mlt::Consumer::run: starts the consumer and returns once it announced its stop.
#include "wrappers_test_support.h"

#include "consumer_test_support.h"
#include "wrappers/MltConsumer.h"
#include "wrappers/MltProducer.h"
#include "wrappers/MltProfile.h"

#include "mlt_consumer.h"
#include "mlt_profile.h"
#include "mlt_properties.h"

#include <atomic>
#include <memory>
#include <thread>

namespace {

using wrappers_test::WrapperTest;

// A consumer whose thread announces the stop right away and only then reports stopped, so the
// announcement may come before or after run starts waiting, but never unseen.
struct Announcing
{
    std::atomic<int> stopped{1};
    int start_result = 0;
    std::thread thread;
};

Announcing *announcingOf(mlt_consumer consumer)
{
    return static_cast<Announcing *>(mlt_properties_get_data(mlt_consumer_properties(consumer), "test.record", nullptr));
}

int announcingStart(mlt_consumer consumer)
{
    Announcing *record = announcingOf(consumer);
    record->stopped.store(0);
    if (record->start_result == 0) {
        record->thread = std::thread([consumer, record] {
            mlt_consumer_stopped(consumer);
            record->stopped.store(1);
        });
    }
    return record->start_result;
}

int announcingIsStopped(mlt_consumer consumer)
{
    return announcingOf(consumer)->stopped.load();
}

class WrapperConsumerRunTest : public WrapperTest
{
protected:
    void SetUp() override
    {
        WrapperTest::SetUp();
        profile_ = std::make_unique<Mlt::Profile>();
    }

    void TearDown() override
    {
        profile_.reset();
        WrapperTest::TearDown();
    }

    // A "wrap_consumer" driven by the record.
    std::unique_ptr<Mlt::Consumer> announcing(Announcing &record)
    {
        auto consumer = std::make_unique<Mlt::Consumer>(*profile_, "wrap_consumer");
        consumer->set("test.record", &record, 0);
        consumer->get_consumer()->start = announcingStart;
        consumer->get_consumer()->is_stopped = announcingIsStopped;
        return consumer;
    }

    std::unique_ptr<Mlt::Profile> profile_;
};

TEST_F(WrapperConsumerRunTest, RunReturnsAfterTheStopAnnouncement)
{
    Announcing record;
    auto consumer = announcing(record);
    EXPECT_EQ(consumer->run(), 0);
    record.thread.join();
    EXPECT_TRUE(consumer->is_stopped());
    // The ended wait left no listener behind.
    EXPECT_EQ(consumer->fire_event("consumer-stopped"), 0);
}

TEST_F(WrapperConsumerRunTest, RunReturnsAFailedStartWithoutWaiting)
{
    Announcing record;
    record.start_result = 1;
    auto consumer = announcing(record);
    // The consumer reports itself running, but a failed start will never announce a stop.
    EXPECT_EQ(consumer->run(), 1);
    EXPECT_FALSE(record.thread.joinable());
}

TEST_F(WrapperConsumerRunTest, RunOfAnInvalidConsumerReturns)
{
    Mlt::Consumer nothing(static_cast<mlt_consumer>(nullptr));
    EXPECT_EQ(nothing.run(), 0);
}

// The null consumer plays a producer to its end and stops by itself. The producer's first frame
// waits until run has asked whether the consumer is still running, so run certainly waits.
mlt_producer g_gated = nullptr;
int (*g_null_is_stopped)(mlt_consumer) = nullptr;

int openGateWhenAskedWhileRunning(mlt_consumer consumer)
{
    const int stopped = g_null_is_stopped(consumer);
    if (!stopped)
        consumer_test::sourceOf(g_gated)->open();
    return stopped;
}

TEST_F(WrapperConsumerRunTest, RunPlaysThroughTheNullConsumer)
{
    constexpr int kFrames = 3;
    mlt_profile made = consumer_test::makeProfile();
    Mlt::Profile profile(made);
    mlt_profile_close(made);
    Mlt::Consumer consumer(profile, "null");
    ASSERT_TRUE(consumer.is_valid());
    consumer.set("terminate_on_pause", 1);
    mlt_producer source = consumer_test::newSource(profile.get_profile(), kFrames, 0);
    consumer_test::sourceOf(source)->gate_at = 0;
    Mlt::Producer producer(source);
    mlt_producer_close(source);
    ASSERT_EQ(consumer.connect(producer), 0);
    g_gated = producer.get_producer();
    g_null_is_stopped = consumer.get_consumer()->is_stopped;
    consumer.get_consumer()->is_stopped = openGateWhenAskedWhileRunning;

    EXPECT_EQ(consumer.run(), 0);
    EXPECT_TRUE(consumer.is_stopped());
    EXPECT_GE(consumer_test::sourceOf(source)->producedCount(), static_cast<size_t>(kFrames));
    EXPECT_EQ(consumer.position(), (kFrames - 1) * consumer_test::kStep);
    consumer.stop();
    consumer.get_consumer()->is_stopped = g_null_is_stopped;
}

} // namespace
