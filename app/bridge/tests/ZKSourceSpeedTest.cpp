// Speed and time mapping on sources of a generated one-second clip (30000 ticks) opened by the
// engine's file producers, which keep the speed map. The expected positions are the speed
// formula written out: at speed s, origin position o is speed position o / s.
#include "AppTestMedia.h"
#include "SpeedConvertCacheTable.h"
#include "ZKSourceFactory.h"

#include "MessageCapture.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

constexpr const char *kCache = "cus_speed_convert_cache_table";

struct Counting : IZKSourceEventListener
{
    int speed = 0;
    int curve = 0;
    int inOut = 0;
    void onSpeedChanged(ZKSource &) override { ++speed; }
    void onCurveSpeedChanged(ZKSource &) override { ++curve; }
    void onInOutChanged(ZKSource &) override { ++inOut; }
};

class ZKSourceSpeedTest : public testing::Test
{
protected:
    void SetUp() override
    {
        profile->set_frame_rate(30.0);
        source = ZKSourceFactory::create(
            profile, AppTestMedia::movie("speed.mp4", AppTestMedia::streams("vaa")).c_str(), -1);
        ASSERT_EQ(source->getAllProducer().size(), 2u);
        ASSERT_EQ(source->totalLength(), 30000);
        source->addEventListener(listener);
    }

    SpeedConvertCacheTable *cache() { return static_cast<SpeedConvertCacheTable *>(source->get_data(kCache)); }

    std::shared_ptr<ZKProfile> profile = std::make_shared<ZKProfile>();
    std::shared_ptr<ZKSource> source;
    std::shared_ptr<Counting> listener = std::make_shared<Counting>();
};

TEST_F(ZKSourceSpeedTest, AtSpeedOnePositionsAreTheirOwnWithoutAskingTheEngine)
{
    EXPECT_DOUBLE_EQ(source->speed(), 1.0);
    EXPECT_EQ(source->getSpeedPositionWithOriginPosition(100, true), 100);
    EXPECT_EQ(source->getSpeedPositionWithOriginPosition(100, false), 100);
    EXPECT_EQ(source->getOriginPositionWithSpeedPosition(100, false), 100);
    // Nothing was asked or cached.
    EXPECT_EQ(cache(), nullptr);
}

TEST_F(ZKSourceSpeedTest, ConstantSpeedReachesEveryProducerAndMapsBothWays)
{
    testing_support::MessageCapture capture;
    source->setSpeed(2.0);
    EXPECT_EQ(listener->speed, 1);
    const QRegularExpression speedLine(QStringLiteral("^setSpeed\\(\\d+\\): ZKSource +setSpeed\\(\\) speed = +2$"));
    EXPECT_EQ(capture.messages().filter(speedLine).size(), 1) << capture.messages().join('\n').toStdString();
    for (const auto &producer : source->getAllProducer()) {
        EXPECT_DOUBLE_EQ(producer->get_double("speed"), 2.0);
        EXPECT_EQ(producer->get_int("is_curve_speed"), 0);
        EXPECT_EQ(producer->get_length(), 30000 / 2);
    }
    EXPECT_DOUBLE_EQ(source->speed(), 2.0);
    EXPECT_EQ(source->getPlaytime(), 15000);
    EXPECT_EQ(source->clipPlayFrameCount(), 15000);

    EXPECT_EQ(source->getSpeedPositionWithOriginPosition(10000, true), 10000 / 2);
    // An end maps as the exclusive end less one tick.
    EXPECT_EQ(source->getSpeedPositionWithOriginPosition(9999, false), (9999 + 1) / 2 - 1);
    EXPECT_EQ(source->getOriginPositionWithSpeedPosition(5000, true), 5000 * 2);
    EXPECT_EQ(source->getOriginPositionWithSpeedPosition(4999, false), (4999 + 1) * 2 - 1);
    source->set_in_and_out(1000, 9999);
    EXPECT_EQ(source->getOriginPositionWithClipSpeedPosition(500, true), (500 + 1000) * 2);
    EXPECT_DOUBLE_EQ(source->getSpeedWithClipSpeedPosition(100), 2.0);
    EXPECT_DOUBLE_EQ(source->getSpeedWithClipOriginPosition(100), 2.0);

    // Every pair asked is kept both ways; a kept answer is used as it stands.
    SpeedConvertCacheTable *table = cache();
    ASSERT_NE(table, nullptr);
    bool hit = false;
    EXPECT_EQ(table->query(10000, true, &hit), 5000);
    EXPECT_TRUE(hit);
    EXPECT_EQ(table->query(5000, false, &hit), 10000);
    EXPECT_TRUE(hit);
    table->update(12000, 777);
    EXPECT_EQ(source->getSpeedPositionWithOriginPosition(12000, true), 777);

    // A new speed empties the cache and maps anew.
    source->setSpeed(4.0);
    EXPECT_EQ(cache(), table);
    table->query(12000, true, &hit);
    EXPECT_FALSE(hit);
    EXPECT_EQ(source->getSpeedPositionWithOriginPosition(12000, true), 12000 / 4);
    source->clearSpeedCache();
    table->query(12000, true, &hit);
    EXPECT_FALSE(hit);
    EXPECT_EQ(listener->speed, 2);
}

TEST_F(ZKSourceSpeedTest, CurveReplacesTheConstantSpeedUntilReset)
{
    // Empty text changes nothing and tells nobody.
    source->setCurveSpeedPositions("");
    EXPECT_EQ(listener->curve, 0);
    EXPECT_FALSE(source->isCurveSpeed());

    // A flat curve at twice the speed maps as the constant speed 2 does.
    const std::string curve = "0=2.00;30000=2.00;";
    source->setCurveSpeedPositions(curve);
    EXPECT_EQ(listener->curve, 2);
    EXPECT_TRUE(source->isCurveSpeed());
    EXPECT_DOUBLE_EQ(source->speed(), 1.0);
    for (const auto &producer : source->getAllProducer()) {
        EXPECT_EQ(producer->get_int("is_curve_speed"), 1);
        EXPECT_STREQ(producer->get("speed"), curve.c_str());
        EXPECT_STREQ(producer->get("curveSpeedPositions"), curve.c_str());
        EXPECT_EQ(producer->get_length(), 15000);
    }
    EXPECT_EQ(source->getSpeedPositionWithOriginPosition(20000, true), 10000);
    EXPECT_EQ(source->getOriginPositionWithSpeedPosition(7500, true), 15000);
    EXPECT_DOUBLE_EQ(source->getSpeedWithClipSpeedPosition(0), 2.0);

    source->resetCurveSpeed();
    EXPECT_EQ(listener->curve, 3);
    EXPECT_FALSE(source->isCurveSpeed());
    for (const auto &producer : source->getAllProducer()) {
        EXPECT_STREQ(producer->get("speed"), "1.000000");
        EXPECT_EQ(producer->get_length(), 30000);
    }
    bool hit = true;
    cache()->query(20000, true, &hit);
    EXPECT_FALSE(hit);
    EXPECT_EQ(source->getSpeedPositionWithOriginPosition(20000, true), 20000);
    EXPECT_EQ(listener->speed, 0);
}

TEST_F(ZKSourceSpeedTest, ACustomTargetLengthIsCarriedOverToTheSpeedTimeLine)
{
    struct Case
    {
        std::int64_t target;
        double speed;
        std::int64_t length;
    };
    // Longer than the media: the target at the new speed; otherwise what the engine made.
    for (const Case c : {Case{45000, 1.0, 45000}, Case{45000, 2.0, 45000 / 2}, Case{0, 2.0, 30000 / 2},
                         Case{20000, 2.0, 30000 / 2}}) {
        SCOPED_TRACE(std::to_string(c.target) + " at " + std::to_string(c.speed));
        source->setSpeed(1.0);
        source->set("custom_target_length", c.target);
        source->setSpeed(c.speed);
        for (const auto &producer : source->getAllProducer())
            EXPECT_EQ(producer->get_int64("length"), c.length);
    }
}

TEST_F(ZKSourceSpeedTest, APanoramicPhotoKeepsItsPositionsAndSpeedOne)
{
    const auto photo =
        ZKSourceFactory::create(profile, AppTestMedia::photo("pano-still.png").c_str(), 0);
    ASSERT_NE(photo->get_producer(), nullptr);
    photo->setSpeed(2.0);
    EXPECT_EQ(photo->getSpeedPositionWithOriginPosition(12345, false), 12345);
    EXPECT_EQ(photo->getOriginPositionWithSpeedPosition(12345, true), 12345);
    EXPECT_DOUBLE_EQ(photo->getSpeedWithClipSpeedPosition(0), 1.0);
    EXPECT_DOUBLE_EQ(photo->getSpeedWithClipOriginPosition(0), 1.0);
}

TEST(ZKSourceSpeedWithoutFileTest, AnswersDefaultsAndStillTellsOfConstantSpeed)
{
    const auto source =
        ZKSourceFactory::create(std::make_shared<ZKProfile>(), AppTestMedia::scratch("speed.mp4").c_str(), 0);
    auto listener = std::make_shared<Counting>();
    source->addEventListener(listener);
    source->setSpeed(2.0);
    source->resetCurveSpeed();
    source->setCurveSpeedPositions("0=2;");
    EXPECT_EQ(listener->speed, 1);
    EXPECT_EQ(listener->curve, 1);
    EXPECT_DOUBLE_EQ(source->speed(), 1.0);
    EXPECT_EQ(source->getSpeedPositionWithOriginPosition(100, true), 0);
    EXPECT_EQ(source->getOriginPositionWithClipSpeedPosition(100, true), 0);
    EXPECT_DOUBLE_EQ(source->getSpeedWithClipSpeedPosition(100), 1.0);
    EXPECT_EQ(source->clipPlayFrameCount(), 0);
    EXPECT_EQ(source->getPlaytime(), 0);
    std::int64_t origin = 5, speedPosition = 9;
    source->convertSpeed(true, &origin, nullptr);
    source->convertSpeed(false, nullptr, &speedPosition);
    EXPECT_EQ(origin, 5);
    EXPECT_EQ(speedPosition, 9);
}

} // namespace
