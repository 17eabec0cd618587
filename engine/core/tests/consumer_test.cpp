// The consumer base: defaults and the profile mirror, starting, fetching and decorating frames,
// the put slot, the play controls and the notifications a stop sends down the graph.
#include "consumer_test_support.h"

#include "mlt_consumer.h"
#include "mlt_events.h"
#include "mlt_factory.h"
#include "mlt_frame.h"
#include "mlt_producer.h"
#include "mlt_profile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

using namespace consumer_test;

class ConsumerTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        profile_ = makeProfile();
    }

    void TearDown() override
    {
        mlt_consumer_close(consumer_);
        mlt_producer_close(producer_);
        mlt_profile_close(profile_);
        EngineTest::TearDown();
    }

    mlt_consumer Driven()
    {
        consumer_ = newDriven(profile_);
        return consumer_;
    }

    mlt_producer Connect(int frames = 100, int eof = 0)
    {
        producer_ = newSource(profile_, frames, eof);
        mlt_consumer_connect(consumer_, mlt_producer_service(producer_));
        return producer_;
    }

    mlt_properties Bag() { return mlt_consumer_properties(consumer_); }

    mlt_profile profile_ = nullptr;
    mlt_consumer consumer_ = nullptr;
    mlt_producer producer_ = nullptr;
};

TEST_F(ConsumerTest, NewConsumerWithoutProfileMirrorsTheDefaultProfileAndHasTheDefaults)
{
    mlt_profile reference = mlt_profile_init(nullptr);
    consumer_ = mlt_consumer_new(nullptr);
    ASSERT_NE(consumer_, nullptr);
    mlt_properties properties = Bag();
    EXPECT_EQ(mlt_properties_get_int(properties, "width"), reference->width);
    EXPECT_EQ(mlt_properties_get_int(properties, "height"), reference->height);
    EXPECT_DOUBLE_EQ(mlt_properties_get_double(properties, "fps"), mlt_profile_fps(reference));
    EXPECT_STREQ(mlt_properties_get(properties, "mlt_image_format"), "yuv420p");
    EXPECT_STREQ(mlt_properties_get(properties, "mlt_audio_format"), "s16");
    EXPECT_STREQ(mlt_properties_get(properties, "rescale"), "bilinear-neon");
    EXPECT_EQ(mlt_properties_get_int(properties, "buffer"), 1);
    EXPECT_EQ(mlt_properties_get_int(properties, "drop_max"), 5);
    EXPECT_EQ(mlt_properties_get_int(properties, "frequency"), 48000);
    EXPECT_EQ(mlt_properties_get_int(properties, "channels"), 2);
    EXPECT_EQ(mlt_properties_get_int(properties, "real_time"), 1);
    EXPECT_EQ(mlt_properties_get_position(properties, "seek_position"), -1);
    EXPECT_EQ(mlt_consumer_position(consumer_), -1);
    // The consumer keeps the only reference to the profile it made.
    EXPECT_EQ(mlt_properties_ref_count(mlt_profile_properties(mlt_service_profile(mlt_consumer_service(consumer_)))),
              1);
    mlt_profile_close(reference);
}

TEST_F(ConsumerTest, ProfilePropertiesWriteTheProfileOnlyWhileIdle)
{
    Driven();
    mlt_properties properties = Bag();
    mlt_properties_set_int(properties, "width", 64);
    EXPECT_EQ(profile_->width, 64);
    mlt_properties_set_int(properties, "frame_rate_den", 1200);
    EXPECT_EQ(profile_->frame_rate_den, 1200);
    EXPECT_DOUBLE_EQ(mlt_properties_get_double(properties, "fps"), 25.0);
    mlt_properties_set_int(properties, "sample_aspect_num", 4);
    mlt_properties_set_int(properties, "sample_aspect_den", 3);
    EXPECT_DOUBLE_EQ(mlt_properties_get_double(properties, "aspect_ratio"), 4.0 / 3.0);

    ASSERT_EQ(mlt_consumer_start(consumer_), 0);
    mlt_properties_set_int(properties, "width", 128);
    EXPECT_EQ(profile_->width, 64);
    mlt_consumer_stop(consumer_);
    mlt_properties_set_int(properties, "width", 96);
    EXPECT_EQ(profile_->width, 64) << "still blocked until the concrete consumer reports it stopped";
    mlt_consumer_stopped(consumer_);
    mlt_consumer_stopped(consumer_); // a second report must not unbalance the listener
    mlt_properties_set_int(properties, "width", 80);
    EXPECT_EQ(profile_->width, 80);
}

TEST_F(ConsumerTest, NamedProfileIsCopiedIntoTheConsumersOwnProfile)
{
    char path[] = "/tmp/consumer_profile_XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    const std::string text = "description=Small test\nwidth=320\nheight=240\nframe_rate_num=30000\n"
                             "frame_rate_den=1001\nprogressive=1\nsample_aspect_num=1\nsample_aspect_den=1\n"
                             "display_aspect_num=4\ndisplay_aspect_den=3\ncolorspace=65793\n";
    ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    close(fd);

    Driven();
    profile_->is_preview = 1;
    mlt_properties_set(Bag(), "mlt_profile", path);
    mlt_profile profile = mlt_service_profile(mlt_consumer_service(consumer_));
    EXPECT_EQ(profile, profile_) << "the consumer keeps its profile object";
    EXPECT_EQ(profile_->width, 320);
    EXPECT_EQ(profile_->frame_rate_den, 1001);
    EXPECT_STREQ(profile_->description, "Small test");
    EXPECT_EQ(profile_->is_preview, 1);
    EXPECT_EQ(mlt_properties_get_int(Bag(), "height"), 240);
    EXPECT_EQ(mlt_properties_get_int(Bag(), "frame_rate_den"), 1001);
    unlink(path);
}

TEST_F(ConsumerTest, StartRunsOnlyAConsumerThatReportsItselfStopped)
{
    Driven();
    ASSERT_EQ(mlt_consumer_start(consumer_), 0);
    EXPECT_EQ(drivenOf(consumer_)->starts.load(), 1);
    EXPECT_EQ(mlt_consumer_start(consumer_), 0);
    EXPECT_EQ(drivenOf(consumer_)->starts.load(), 1) << "a running consumer is not started again";
    mlt_consumer_stop(consumer_);

    // A plain consumer has no is_stopped hook: starting it does nothing at all.
    mlt_consumer plain = mlt_consumer_new(profile_);
    mlt_properties_set_int(mlt_consumer_properties(plain), "real_time", 0);
    EXPECT_EQ(mlt_consumer_start(plain), 0);
    EXPECT_EQ(mlt_properties_get(mlt_consumer_properties(plain), "frame_duration"), nullptr);
    mlt_consumer_close(plain);
}

TEST_F(ConsumerTest, FrameDurationIsExactMicrosecondsPerFrame)
{
    struct Case
    {
        int num;
        int den;
        int microseconds;
    };
    const Case cases[] = {
        {30000, 1000, 33333}, // not 33000: multiplying first keeps the fraction
        {30000, 1001, 33366},
        {25, 1, 40000},
        {30000, 500, 16666},
        {0, 1000, 0}, // no rate: no division by zero
    };
    Driven();
    for (const Case &entry : cases) {
        SCOPED_TRACE(std::to_string(entry.num) + "/" + std::to_string(entry.den));
        profile_->frame_rate_num = entry.num;
        profile_->frame_rate_den = entry.den;
        ASSERT_EQ(mlt_consumer_start(consumer_), 0);
        EXPECT_EQ(mlt_properties_get_int(Bag(), "frame_duration"), entry.microseconds);
        mlt_consumer_stop(consumer_);
        mlt_consumer_stopped(consumer_);
    }
}

TEST_F(ConsumerTest, StartSetsTheProducerPlayingAndRaisesTheWorkerBuffer)
{
    Driven();
    Connect();
    mlt_producer_set_speed(producer_, 0);
    mlt_properties_set_int(Bag(), "real_time", -3);
    ASSERT_EQ(mlt_consumer_start(consumer_), 0);
    EXPECT_DOUBLE_EQ(mlt_producer_get_speed(producer_), mlt_profile_speed(profile_));
    EXPECT_EQ(mlt_properties_get_int(Bag(), "_buffer"), 4);
    mlt_consumer_stop(consumer_);
}

TEST_F(ConsumerTest, FetchedFramesAreDecoratedWithTheConsumersSettings)
{
    Driven();
    Connect();
    mlt_properties properties = Bag();
    mlt_properties_set(properties, "rescale", "nearest");
    mlt_properties_set_int(properties, "progressive", 0);
    mlt_properties_set_int(properties, "deinterlace", 1);
    mlt_properties_set(properties, "deinterlace_method", "onefield");
    mlt_properties_set_int(properties, "top_field_first", 1);
    mlt_frame frame = mlt_consumer_get_frame(consumer_);
    ASSERT_NE(frame, nullptr);
    mlt_properties frameBag = mlt_frame_properties(frame);
    EXPECT_STREQ(mlt_properties_get(frameBag, "rescale.interp"), "nearest");
    EXPECT_EQ(mlt_properties_get_int(frameBag, "consumer_deinterlace"), 1);
    EXPECT_STREQ(mlt_properties_get(frameBag, "deinterlace_method"), "onefield");
    EXPECT_EQ(mlt_properties_get_int(frameBag, "consumer_tff"), 1);
    EXPECT_EQ(mlt_frame_get_position(frame), 0);
    mlt_frame_close(frame);

    // Without a producer and put mode the consumer makes empty frames.
    mlt_consumer plain = mlt_consumer_new(profile_);
    frame = mlt_consumer_get_frame(plain);
    ASSERT_NE(frame, nullptr);
    EXPECT_STREQ(mlt_properties_get(mlt_frame_properties(frame), "rescale.interp"), "bilinear-neon");
    mlt_frame_close(frame);
    mlt_consumer_close(plain);
}

TEST_F(ConsumerTest, PutSlotHandsFramesOverAndClosesWhatItCannotTake)
{
    Driven();
    mlt_properties_set_int(Bag(), "put_mode", 1);

    // Idle: the slot does not accept frames; the frame is closed (one reference dropped).
    mlt_frame refused = mlt_frame_init(nullptr);
    mlt_properties_inc_ref(mlt_frame_properties(refused));
    EXPECT_EQ(mlt_consumer_put_frame(consumer_, refused), 1);
    EXPECT_EQ(mlt_properties_ref_count(mlt_frame_properties(refused)), 1);
    mlt_frame_close(refused);

    ASSERT_EQ(mlt_consumer_start(consumer_), 0);
    mlt_frame first = mlt_frame_init(nullptr);
    mlt_frame_set_position(first, 1000);
    EXPECT_EQ(mlt_consumer_put_frame(consumer_, first), 1);
    // A paused consumer shows the newest frame: the waiting one is replaced, not queued.
    mlt_consumer_pause(consumer_);
    mlt_frame second = mlt_frame_init(nullptr);
    mlt_frame_set_position(second, 2000);
    EXPECT_EQ(mlt_consumer_put_frame(consumer_, second), 1);
    mlt_frame taken = mlt_consumer_get_frame(consumer_);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(mlt_frame_get_position(taken), 2000);
    mlt_frame_close(taken);

    // A consumer with a producer takes no put frames.
    Connect();
    mlt_frame ignored = mlt_frame_init(nullptr);
    mlt_properties_inc_ref(mlt_frame_properties(ignored));
    EXPECT_EQ(mlt_consumer_put_frame(consumer_, ignored), 1);
    EXPECT_EQ(mlt_properties_ref_count(mlt_frame_properties(ignored)), 1);
    mlt_frame_close(ignored);
    mlt_consumer_stop(consumer_);
}

TEST_F(ConsumerTest, StopReleasesAFetchWaitingOnTheEmptyPutSlot)
{
    Driven();
    mlt_properties_set_int(Bag(), "put_mode", 1);
    ASSERT_EQ(mlt_consumer_start(consumer_), 0);
    mlt_frame fetched = reinterpret_cast<mlt_frame>(1);
    std::thread reader([&] { fetched = mlt_consumer_get_frame(consumer_); });
    mlt_consumer_stop(consumer_);
    reader.join();
    EXPECT_EQ(fetched, nullptr);
}

TEST_F(ConsumerTest, PauseRemembersThePositionAndResumeReturnsToIt)
{
    Driven();
    Connect();
    ASSERT_EQ(mlt_consumer_start(consumer_), 0);
    mlt_frame shown = mlt_frame_init(nullptr);
    mlt_frame_set_position(shown, 3000);
    mlt_events_fire(Bag(), "consumer-frame-show", shown, nullptr);
    mlt_frame_close(shown);
    EXPECT_EQ(mlt_consumer_position(consumer_), 3000);

    mlt_producer_seek(producer_, 7000);
    mlt_consumer_pause(consumer_);
    EXPECT_EQ(mlt_producer_get_speed(producer_), 0.0);
    EXPECT_EQ(mlt_properties_get_int(Bag(), "pause"), 1);

    mlt_consumer_resume(consumer_);
    EXPECT_EQ(mlt_properties_get_int(Bag(), "pause"), 0);
    EXPECT_DOUBLE_EQ(mlt_producer_get_speed(producer_), mlt_profile_speed(profile_));
    EXPECT_EQ(mlt_producer_position(producer_), 3000);
    mlt_frame next = mlt_consumer_rt_frame(consumer_);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(mlt_frame_get_position(next), 3000);
    mlt_frame_close(next);
    mlt_consumer_stop(consumer_);
}

int g_hookCalls = 0;

int countingHook(mlt_consumer)
{
    return ++g_hookCalls;
}

int seekHook(mlt_consumer, mlt_position position, int flags)
{
    return static_cast<int>(position) + flags;
}

mlt_position positionHook(mlt_consumer, int reserved)
{
    return 4242 + reserved;
}

TEST_F(ConsumerTest, ConcreteSeekingTakesOverThePlayControls)
{
    Driven();
    Connect();
    consumer_->seek = seekHook;
    consumer_->pause = countingHook;
    consumer_->resume = countingHook;
    consumer_->refresh = countingHook;
    consumer_->position = positionHook;
    g_hookCalls = 0;
    const double speed = mlt_producer_get_speed(producer_);

    EXPECT_EQ(mlt_consumer_seek(consumer_, 5000, 2), 5002);
    EXPECT_EQ(mlt_consumer_pause(consumer_), 1);
    EXPECT_EQ(mlt_producer_get_speed(producer_), speed) << "the concrete pause owns pausing";
    EXPECT_EQ(mlt_consumer_resume(consumer_), 2);
    EXPECT_EQ(mlt_consumer_refresh(consumer_), 3);
    EXPECT_EQ(mlt_properties_get(Bag(), "refresh"), nullptr);
    EXPECT_EQ(mlt_consumer_position(consumer_), 4242);
}

TEST_F(ConsumerTest, SeekAndRefreshOfAnIdleConsumerMoveTheProducerAtOnce)
{
    Driven();
    Connect();
    EXPECT_EQ(mlt_consumer_seek(consumer_, 6000, 0), 0);
    EXPECT_EQ(mlt_producer_position(producer_), 6000);
    EXPECT_EQ(mlt_properties_get_position(Bag(), "seek_position"), -1);

    mlt_frame shown = mlt_frame_init(nullptr);
    mlt_frame_set_position(shown, 2000);
    mlt_events_fire(Bag(), "consumer-frame-show", shown, nullptr);
    mlt_frame_close(shown);
    mlt_consumer_refresh(consumer_);
    EXPECT_EQ(mlt_properties_get_int(Bag(), "refresh"), 1);
    EXPECT_EQ(mlt_producer_position(producer_), 2000);
}

struct Notification
{
    const void *event;
    int value;
};

std::vector<Notification> g_consumerNotifications;

void consumerChainHook(mlt_consumer, mlt_service_event event, void *value, void *)
{
    g_consumerNotifications.push_back({event, value ? *static_cast<int *>(value) : -1});
}

TEST_F(ConsumerTest, StopYieldsTheGraphBeforeAndAfterStoppingAndReportsStopped)
{
    Driven();
    Connect();
    consumer_->chain_notify = consumerChainHook;
    g_consumerNotifications.clear();
    EventCounter events(Bag(), {"consumer-stopped"});
    ASSERT_EQ(mlt_consumer_start(consumer_), 0);
    mlt_consumer_stop(consumer_);

    const std::vector<std::pair<const void *, int>> expected = {{mlt_service_yield_event, 1},
                                                                {mlt_service_yield_event, 0}};
    EXPECT_EQ(sourceOf(producer_)->notifications, expected) << "the producer is told first";
    ASSERT_EQ(g_consumerNotifications.size(), 2u);
    EXPECT_EQ(g_consumerNotifications[0].value, 1);
    EXPECT_EQ(g_consumerNotifications[1].value, 0);
    EXPECT_EQ(events.count("consumer-stopped"), 0) << "only the concrete consumer reports the end";

    mlt_properties_set_int(Bag(), "running", 1);
    mlt_consumer_stopped(consumer_);
    EXPECT_EQ(events.count("consumer-stopped"), 1);
    EXPECT_EQ(mlt_properties_get_int(Bag(), "running"), 0);
}

TEST_F(ConsumerTest, TestCardProducerComesFromTheFactoryAndIsDroppedAtStop)
{
    registerSource("consumer_test_card");
    mlt_environment_set("MLT_PRODUCER", "consumer_test_card");
    Driven();
    Connect();
    mlt_properties_set(Bag(), "test_card", "8x8@1000");
    ASSERT_EQ(mlt_consumer_start(consumer_), 0);
    auto card = static_cast<mlt_producer>(mlt_properties_get_data(Bag(), "test_card_producer", nullptr));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(mlt_properties_get_int(mlt_producer_properties(card), "eof"), 1);
    mlt_frame frame = mlt_consumer_get_frame(consumer_);
    EXPECT_EQ(mlt_properties_get_data(mlt_frame_properties(frame), "test_card_producer", nullptr), card);
    mlt_frame_close(frame);
    mlt_consumer_stop(consumer_);
    EXPECT_EQ(mlt_properties_get_data(Bag(), "test_card_producer", nullptr), nullptr);
}

} // namespace
