// The source base's generic property access, pass-through and listeners. Real multi sources over
// a generated file carry the writes; a stand-in with a hand-made producer list shows what the
// base does with a producer that refuses.
#include "AppTestMedia.h"
#include "SharedPropertyData.h"
#include "Vector.h"
#include "ZKSingleSource.h"
#include "ZKSourceFactory.h"

#include "MessageCapture.h"

#include "mlt_events.h"
#include "mlt_filter.h"
#include "mlt_producer.h"
#include "mlt_properties.h"
#include "mlt_service.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <stdexcept>

namespace {

// A producer the engine makes without any media.
std::shared_ptr<Mlt::Producer> bareProducer(ZKProfile &profile, int length = 1000)
{
    mlt_producer raw = mlt_producer_new(profile.get_profile());
    auto producer = std::make_shared<Mlt::Producer>(raw);
    mlt_producer_close(raw);
    producer->set("length", length);
    producer->set_in_and_out(0, length - 1);
    return producer;
}

// The base over a list the test makes.
class ListSource : public ZKSourceBase
{
public:
    ListSource(std::shared_ptr<ZKProfile> profile, std::vector<ProducerPtr> producers)
        : ZKSourceBase(std::move(profile))
        , m_producers(std::move(producers))
    {
    }
    ProducerPtr getMainProducer() const override { return m_producers.empty() ? nullptr : m_producers.front(); }
    std::vector<ProducerPtr> getAllProducer() const override { return m_producers; }

private:
    std::vector<ProducerPtr> m_producers;
};

class ZKSourceBaseTest : public testing::Test
{
protected:
    std::shared_ptr<ZKSource> threeStreams()
    {
        return ZKSourceFactory::create(
            profile, AppTestMedia::movie("three.mp4", AppTestMedia::streams("vaaa")).c_str(), -1);
    }

    std::shared_ptr<ZKProfile> profile = std::make_shared<ZKProfile>();
};

TEST_F(ZKSourceBaseTest, EverySetFormWritesEveryProducerAndReadsComeFromTheMainOne)
{
    const auto source = threeStreams();
    const auto producers = source->getAllProducer();
    ASSERT_EQ(producers.size(), 3u);
    testing_support::MessageCapture capture;
    EXPECT_EQ(source->set("t", "text"), 0);
    EXPECT_EQ(source->set("i", 7), 0);
    EXPECT_EQ(source->set("w", std::int64_t(5000000000LL)), 0);
    EXPECT_EQ(source->set("d", 0.5), 0);
    EXPECT_EQ(source->set("c", mlt_color{1, 2, 3, 4}), 0);
    EXPECT_EQ(source->set("r", mlt_rect{1, 2, 3, 4, 0.5}), 0);
    EXPECT_EQ(source->set("f", 5.0, 6.0, 7.0, 8.0, 1.0), 0);
    int payload = 42;
    EXPECT_EQ(source->set("p", &payload, 4), 0);
    for (const auto &producer : producers) {
        EXPECT_STREQ(producer->get("t"), "text");
        EXPECT_EQ(producer->get_int("i"), 7);
        EXPECT_EQ(producer->get_int64("w"), 5000000000LL);
        EXPECT_DOUBLE_EQ(producer->get_double("d"), 0.5);
        EXPECT_EQ(producer->get_color("c").b, 3);
        EXPECT_DOUBLE_EQ(producer->get_rect("r").o, 0.5);
        EXPECT_DOUBLE_EQ(producer->get_rect("f").h, 8.0);
        EXPECT_EQ(producer->get_data("p"), &payload);
    }
    EXPECT_STREQ(source->get("t"), "text");
    EXPECT_EQ(source->get_int("i"), 7);
    EXPECT_EQ(source->get_int64("w"), 5000000000LL);
    EXPECT_DOUBLE_EQ(source->get_double("d"), 0.5);
    int size = -1;
    EXPECT_EQ(source->get_data("p", size), &payload);
    EXPECT_EQ(size, 4);
    EXPECT_EQ(source->get_string("t"), "text");
    EXPECT_EQ(source->get_string("absent"), "");

    // One debug line per call, headed by the routine and its line.
    EXPECT_EQ(capture.count("setProps("), 8);
    EXPECT_EQ(capture.count("set  c . Values:  {r=1, g=2, b=3, a=4}"), 1);
    EXPECT_EQ(capture.count("set  r . Values:  {x=1, y=2, w=3, h=4, o=0.5}"), 1);
    EXPECT_EQ(capture.count("set  f . Values:  5, 6, 7, 8, 1"), 1);
    EXPECT_EQ(capture.count(", 4, 0, 0"), 1);
}

int g_destroyed = 0;

void countDestroyed(void *value)
{
    ++g_destroyed;
    delete static_cast<int *>(value);
}

TEST_F(ZKSourceBaseTest, DataGivenToSeveralProducersIsDestroyedOnceByTheLast)
{
    g_destroyed = 0;
    auto *payload = new int(5);
    {
        const auto source = threeStreams();
        ASSERT_EQ(source->set("owned", payload, 0, countDestroyed), 0);
        // Written again, a producer that holds the item keeps its one share.
        ASSERT_EQ(source->set("owned", payload, 0, countDestroyed), 0);
        EXPECT_EQ(SharedPropertyData::shares(payload), 3);
        // Replacing the item on one producer lets that producer's share go.
        source->getAllProducer()[1]->set("owned", 1);
        EXPECT_EQ(SharedPropertyData::shares(payload), 2);
        EXPECT_EQ(g_destroyed, 0);
    }
    EXPECT_EQ(g_destroyed, 1);
    EXPECT_EQ(SharedPropertyData::shares(payload), 0);
}

TEST_F(ZKSourceBaseTest, AProducerThatRefusesIsReportedAndTheRestAreStillWritten)
{
    const auto first = bareProducer(*profile);
    const auto last = bareProducer(*profile);
    // A wrapper without an engine producer refuses every write.
    ListSource source(profile, {first, std::make_shared<Mlt::Producer>(), last});
    testing_support::MessageCapture capture;
    EXPECT_NE(source.set("i", 3), 0);
    EXPECT_EQ(first->get_int("i"), 3);
    EXPECT_EQ(last->get_int("i"), 3);
    EXPECT_EQ(capture.count("set  i  failed."), 1);

    // Data no producer took stays with the caller.
    int payload = 0;
    ListSource refusing(profile, {std::make_shared<Mlt::Producer>()});
    EXPECT_NE(refusing.set("owned", &payload, 0, countDestroyed), 0);
    EXPECT_EQ(SharedPropertyData::shares(&payload), 0);
}

TEST_F(ZKSourceBaseTest, InAndOutReachEveryProducerAndTheListeners)
{
    struct Counting : IZKSourceEventListener
    {
        int inOut = 0;
        void onInOutChanged(ZKSource &) override { ++inOut; }
    };
    const auto source = threeStreams();
    auto staying = std::make_shared<Counting>();
    auto twice = std::make_shared<Counting>();
    auto expiring = std::make_shared<Counting>();
    source->addEventListener(staying);
    source->addEventListener(twice);
    source->addEventListener(twice);
    source->addEventListener(expiring);
    EXPECT_EQ(source->set_in_and_out(3000, 20000), 0);
    for (const auto &producer : source->getAllProducer()) {
        EXPECT_EQ(producer->get_in(), 3000);
        EXPECT_EQ(producer->get_out(), 20000);
    }
    EXPECT_EQ(source->get_in(), 3000);
    EXPECT_EQ(source->get_out(), 20000);
    EXPECT_EQ(staying->inOut, 1);
    EXPECT_EQ(twice->inOut, 2);
    EXPECT_EQ(expiring->inOut, 1);

    // Removing a listener added twice removes both entries; an expired one is dropped unheard.
    source->removeEventListener(twice);
    expiring.reset();
    source->set_in_and_out(0, 29999);
    EXPECT_EQ(staying->inOut, 2);
    EXPECT_EQ(twice->inOut, 2);

    // Removing an expired pointer clears every expired entry; the live ones stay in order.
    auto gone = std::make_shared<Counting>();
    source->addEventListener(gone);
    std::weak_ptr<IZKSourceEventListener> expired = gone;
    gone.reset();
    source->removeEventListener(expired);
    source->set_in_and_out(0, 100);
    EXPECT_EQ(staying->inOut, 3);
}

TEST_F(ZKSourceBaseTest, ListenersMayLeaveWhileBeingTold)
{
    struct Leaving : IZKSourceEventListener
    {
        ZKSource *source = nullptr;
        std::weak_ptr<IZKSourceEventListener> self;
        int heard = 0;
        void onInOutChanged(ZKSource &) override
        {
            ++heard;
            source->removeEventListener(self);
        }
    };
    ZKSingleSource source(profile, bareProducer(*profile)->get_producer());
    auto first = std::make_shared<Leaving>();
    auto second = std::make_shared<Leaving>();
    for (const auto &listener : {first, second}) {
        listener->source = &source;
        listener->self = listener;
        source.addEventListener(listener);
    }
    source.set_in_and_out(0, 10);
    source.set_in_and_out(0, 20);
    EXPECT_EQ(first->heard, 1);
    EXPECT_EQ(second->heard, 1);
}

TEST_F(ZKSourceBaseTest, MediaKindFollowsTheProducerBits)
{
    struct Case
    {
        int subtype;
        bool photo, video, audio, text, videoWithSound;
    };
    const Case cases[] = {
        {mlt_producer_video_normal | mlt_producer_audio_normal, false, true, false, false, true},
        {mlt_producer_video_timelapse, false, true, false, false, false},
        {mlt_producer_video_high_frame_rate | mlt_producer_audio_normal, false, true, false, false, true},
        {mlt_producer_audio_normal, false, false, true, false, false},
        {mlt_producer_photo_depth_effect, true, false, false, false, false},
        {mlt_producer_photo_normal | mlt_producer_audio_normal, true, false, true, false, false},
        {mlt_producer_text_normal, false, false, false, true, false},
        {0, false, false, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.subtype);
        auto main = bareProducer(*profile);
        main->set("producer_subtype", c.subtype);
        ZKSingleSource source(profile, main->get_producer());
        EXPECT_EQ(source.sourceType(), c.subtype);
        EXPECT_EQ(source.get_subtype(), c.subtype);
        EXPECT_EQ(source.isPhoto(), c.photo);
        EXPECT_EQ(source.isVideo(), c.video);
        EXPECT_EQ(source.isAudio(), c.audio);
        EXPECT_EQ(source.isText(), c.text);
        EXPECT_EQ(source.isHasAudioPresent(), c.videoWithSound);
    }
}

TEST_F(ZKSourceBaseTest, WithoutAMainProducerGettersAnswerNullOrZero)
{
    ListSource source(profile, {});
    testing_support::MessageCapture capture;
    EXPECT_EQ(source.sourceType(), 0);
    EXPECT_EQ(source.get_subtype(), 0);
    EXPECT_EQ(source.totalLength(), 0);
    EXPECT_EQ(capture.count("getMainProducer() returned nullptr"), 3);
    EXPECT_EQ(source.get_producer(), nullptr);
    EXPECT_EQ(source.get_service(), nullptr);
    EXPECT_EQ(source.get("x"), nullptr);
    EXPECT_EQ(source.get_int("x"), 0);
    EXPECT_EQ(source.get_int64("x"), 0);
    EXPECT_EQ(source.get_double("x"), 0.0);
    int size = 7;
    EXPECT_EQ(source.get_data("x", size), nullptr);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(source.get_data(0, size), nullptr);
    EXPECT_EQ(source.get_data("x"), nullptr);
    EXPECT_EQ(source.get_in(), 0);
    EXPECT_EQ(source.get_out(), 0);
    EXPECT_EQ(source.get_length(), 0);
    EXPECT_EQ(source.get_text_rect().w, 0.0);
    EXPECT_EQ(source.videoTrackCount(), 0);
    EXPECT_FALSE(source.is10bit());
    source.setVideoIndex(1);
    mlt_filter raw = mlt_filter_new();
    Mlt::Filter filter(raw);
    mlt_filter_close(raw);
    EXPECT_NE(source.attach(filter), 0);
    EXPECT_NE(source.detach(filter), 0);
    source.lock();
    source.unlock();
    source.purge();
    EXPECT_EQ(source.set("x", 1), 0);
    EXPECT_EQ(source.set_in_and_out(0, 10), 0);
    EXPECT_TRUE(source.init());
}

void transmitRect(mlt_listener listener, mlt_properties, mlt_service, void **arguments)
{
    reinterpret_cast<void (*)(mlt_rect *)>(listener)(static_cast<mlt_rect *>(arguments[0]));
}

void writeTextBorder(mlt_rect *rect)
{
    *rect = {4, 8, 120, 40, 1};
}

TEST_F(ZKSourceBaseTest, TextRectangleComesFromAProducerThatAnswersElseZero)
{
    auto main = bareProducer(*profile);
    ZKSingleSource source(profile, main->get_producer());
    mlt_rect rect = source.get_text_rect();
    EXPECT_EQ(rect.x, 0.0);
    EXPECT_EQ(rect.w, 0.0);
    EXPECT_EQ(rect.o, 0.0);

    mlt_properties properties = mlt_producer_properties(main->get_producer());
    mlt_events_register(properties, "producer-text-rect", transmitRect);
    mlt_events_listen(properties, nullptr, "producer-text-rect", reinterpret_cast<mlt_listener>(writeTextBorder));
    rect = source.get_text_rect();
    EXPECT_EQ(rect.x, 4.0);
    EXPECT_EQ(rect.h, 40.0);
}

TEST_F(ZKSourceBaseTest, FiltersGoOnTheMainProducerAndLocksOnEveryOne)
{
    const auto source = threeStreams();
    mlt_filter raw = mlt_filter_new();
    Mlt::Filter filter(raw);
    mlt_filter_close(raw);
    // The engine's producers come with filters of their own.
    const int mainFilters = source->getMainProducer()->filter_count();
    const int extraFilters = source->getAllProducer()[1]->filter_count();
    EXPECT_EQ(source->attach(filter), 0);
    EXPECT_EQ(source->getMainProducer()->filter_count(), mainFilters + 1);
    EXPECT_EQ(source->getAllProducer()[1]->filter_count(), extraFilters);
    // The engine refuses a filter attached twice.
    EXPECT_NE(source->attach(filter), 0);
    EXPECT_EQ(source->detach(filter), 0);
    EXPECT_EQ(source->getMainProducer()->filter_count(), mainFilters);

    // While the source holds its locks, another thread waits for each producer's lock.
    source->lock();
    std::vector<std::future<void>> waiting;
    for (const auto &producer : source->getAllProducer()) {
        mlt_service service = producer->get_service();
        waiting.push_back(std::async(std::launch::async, [service] {
            mlt_service_lock(service);
            mlt_service_unlock(service);
        }));
    }
    for (auto &waiter : waiting)
        EXPECT_EQ(waiter.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    source->unlock();
    for (auto &waiter : waiting)
        EXPECT_EQ(waiter.wait_for(std::chrono::seconds(10)), std::future_status::ready);
}

TEST(VectorTest, TextFormRoundTripsAndRejectsTrailingText)
{
    EXPECT_EQ((Vector{1.5, 2}.toString()), "1.5,2");
    EXPECT_EQ((Vector{0.1234567, -0.0}.toString()), "0.123457,-0");
    const Vector read = Vector::fromString("0.5,-0.25", 9, 9);
    EXPECT_DOUBLE_EQ(read.x, 0.5);
    EXPECT_DOUBLE_EQ(read.y, -0.25);
    EXPECT_DOUBLE_EQ(Vector::fromString("", 7, 8).y, 8);
    EXPECT_DOUBLE_EQ(Vector::fromString("3", 7, 8).x, 7);
    EXPECT_THROW(Vector::fromString("1,2x", 0, 0), std::invalid_argument);
    EXPECT_THROW(Vector::fromString("a,2", 0, 0), std::invalid_argument);
}

} // namespace
