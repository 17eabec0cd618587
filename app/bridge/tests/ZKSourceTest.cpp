#include "Vector.h"
#include "ZKFilter.h"
#include "ZKSource.h"

#include "MessageCapture.h"

#include "mlt_factory.h"
#include "mlt_filter.h"
#include "mlt_producer.h"
#include "mlt_properties.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// A producer the engine makes without any media.
std::shared_ptr<Mlt::Producer> bareProducer(ZKProfile &profile)
{
    mlt_producer raw = mlt_producer_new(profile.get_profile());
    auto producer = std::make_shared<Mlt::Producer>(raw);
    mlt_producer_close(raw);
    return producer;
}

class ZKSourceTest : public testing::Test
{
protected:
    void SetUp() override { mlt_factory_init(nullptr); }
    void TearDown() override { mlt_factory_close(); }

    std::shared_ptr<ZKProfile> profile = std::make_shared<ZKProfile>();
};

TEST_F(ZKSourceTest, PropertiesAndRangeGoToEveryProducer)
{
    auto main = bareProducer(*profile);
    auto audio = bareProducer(*profile);
    main->set("_length", static_cast<std::int64_t>(5000000000LL));
    main->set("length", 1000);
    audio->set("length", 1000);
    ZKSource source(profile, main, {audio, nullptr});
    source.set("wide", std::int64_t(5000000000LL));
    source.set("ratio", 0.5);
    source.set("text", "t");
    source.set_in_and_out(10, 20);
    for (const auto &producer : {main, audio}) {
        EXPECT_EQ(producer->get_int64("wide"), 5000000000LL);
        EXPECT_DOUBLE_EQ(producer->get_double("ratio"), 0.5);
        EXPECT_STREQ(producer->get("text"), "t");
        EXPECT_EQ(producer->get_int("in"), 10);
        EXPECT_EQ(producer->get_int("out"), 20);
    }
    EXPECT_EQ(source.totalLength(), 5000000000LL);
    source.setOriginalSourcePath(QStringLiteral("/média/clip.mp4"));
    EXPECT_STREQ(main->get("originalPath"), "/média/clip.mp4");
    EXPECT_EQ(audio->get("originalPath"), nullptr);

    mlt_filter raw = mlt_filter_new();
    Mlt::Filter filter(raw);
    mlt_filter_close(raw);
    source.lock();
    EXPECT_EQ(source.attach(filter), 0);
    source.unlock();
}

TEST_F(ZKSourceTest, WithoutMainProducerNothingHappens)
{
    ZKSource source(profile, std::make_shared<Mlt::Producer>());
    testing_support::MessageCapture capture;
    EXPECT_EQ(source.totalLength(), 0);
    EXPECT_EQ(capture.count("getMainProducer() returned nullptr"), 1);
    EXPECT_EQ(source.get_int("x"), 0);
    ZKFilter filter(profile, "none", nullptr);
    EXPECT_EQ(source.attach(filter), -1);
    source.lock();
    source.unlock();
    source.setOriginalSourcePath("p");
}

TEST_F(ZKSourceTest, MediaKindFollowsTheProducerBits)
{
    struct Case
    {
        int subtype;
        bool photo, video, audio, text, videoWithSound;
    };
    const Case cases[] = {
        {mlt_producer_video_normal | mlt_producer_audio_normal, false, true, false, false, true},
        {mlt_producer_video_timelapse, false, true, false, false, false},
        {mlt_producer_audio_normal, false, false, true, false, false},
        {mlt_producer_photo_depth_effect, true, false, false, false, false},
        {mlt_producer_text_normal, false, false, false, true, false},
        {0, false, false, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.subtype);
        auto main = bareProducer(*profile);
        main->set("producer_subtype", c.subtype);
        ZKSource source(profile, main);
        EXPECT_EQ(source.sourceType(), c.subtype);
        EXPECT_EQ(source.isPhoto(), c.photo);
        EXPECT_EQ(source.isVideo(), c.video);
        EXPECT_EQ(source.isAudio(), c.audio);
        EXPECT_EQ(source.isText(), c.text);
        EXPECT_EQ(source.isHasAudioPresent(), c.videoWithSound);
    }
}

TEST_F(ZKSourceTest, ScaleAndTranslateRoundTripWithDefaultsForMissingParts)
{
    auto main = bareProducer(*profile);
    ZKSource source(profile, main);
    EXPECT_DOUBLE_EQ(source.scale().x, 1.0);
    EXPECT_DOUBLE_EQ(source.scale().y, 1.0);
    EXPECT_DOUBLE_EQ(source.translate().x, 0.0);
    source.setScale({2.0, 3.0});
    source.setTranslate({0.5, -0.25});
    EXPECT_STREQ(main->get("scale"), "2,3");
    EXPECT_STREQ(main->get("translate"), "0.5,-0.25");
    EXPECT_DOUBLE_EQ(source.scale().y, 3.0);
    EXPECT_DOUBLE_EQ(source.translate().y, -0.25);
    main->set("scale", "4");
    EXPECT_DOUBLE_EQ(source.scale().x, 4.0);
    EXPECT_DOUBLE_EQ(source.scale().y, 1.0);
}

struct CountingListener : IZKSourceEventListener
{
    int inOut = 0;
    void onInOutChanged(ZKSource &) override { ++inOut; }
};

TEST_F(ZKSourceTest, ListenersHearRangeChangesUntilTheyGo)
{
    ZKSource source(profile, bareProducer(*profile));
    auto staying = std::make_shared<CountingListener>();
    auto twice = std::make_shared<CountingListener>();
    auto expiring = std::make_shared<CountingListener>();
    source.addEventListener(staying);
    source.addEventListener(twice);
    source.addEventListener(twice);
    source.addEventListener(expiring);
    source.set_in_and_out(0, 10);
    EXPECT_EQ(staying->inOut, 1);
    EXPECT_EQ(twice->inOut, 2);

    source.removeEventListener(twice);
    expiring.reset();
    source.set_in_and_out(0, 20);
    EXPECT_EQ(staying->inOut, 2);
    EXPECT_EQ(twice->inOut, 2);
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
