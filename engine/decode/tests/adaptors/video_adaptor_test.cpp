// The video adaptor over a generated 30 fps clip: frame-accurate pictures at speed 1 and at half
// speed (every picture twice, the second marked as a repeat), seeks only where reading forward
// cannot serve, and refusals while not started.
#include "AdaptorTestSupport.h"

#include "TestClipWriter.h"
#include "TestClips.h"

#include "adaptors/XplatVideoAdaptor.h"
#include "gl/glsl_texture.h"
#include "input/IOContext.h"
#include "mlt_frame.h"
#include "mlt_properties.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr int kFrames = 60;

std::string videoClip()
{
    static const std::string path = [] {
        TestClipSpec clip;
        clip.streams = "v";
        clip.videoFrames = kFrames;
        clip.frameRate = 30;
        const std::string file = TestClips::scratch("video30.mp4");
        EXPECT_EQ(TestClipWriter::write(file, clip), "");
        return file;
    }();
    return path;
}

// What one delivery gave.
struct Delivery
{
    int32_t result = -1;
    int64_t timestampMs = -1;
    int64_t basePosition = -1;
    int repeat = 0;
    mlt_image_format format = mlt_image_none;
    int width = 0;
    bool secondTexture = false;
};

class VideoAdaptorTest : public ::testing::Test
{
protected:
    void open()
    {
        adaptor = std::make_shared<XplatVideoAdaptor>(producer.profile(), producer.producer(),
                                                      tarvo::IOContext::CreateIOContext(videoClip()), true);
        ASSERT_EQ(adaptor->selectVideoTrack(-1, false), 0);
    }

    Delivery deliver(int64_t position, int prefetch = 1)
    {
        Delivery delivery;
        mlt_frame frame = mlt_frame_init(nullptr);
        mlt_properties properties = mlt_frame_properties(frame);
        mlt_properties_set_position(properties, "original_position", position);
        delivery.result = adaptor->triggerGetVideo(frame, prefetch);
        if (delivery.result == 0) {
            uint8_t* image = nullptr;
            int width = 0;
            int height = 0;
            delivery.result = adaptor->receiveGetVideoResult(frame, &image, &delivery.format, &width, &height, 0);
            delivery.width = width;
            delivery.timestampMs = mlt_properties_get_int64(properties, "original_timestamp");
            delivery.basePosition = mlt_properties_get_position(properties, "_base_position");
            delivery.repeat = mlt_properties_get_int(properties, "repeat_frame");
            delivery.secondTexture = mlt_properties_get_data(properties, "lumo_texture_2", nullptr) != nullptr;
        }
        mlt_frame_close(frame);
        return delivery;
    }

    static int64_t msOfFrame(int64_t frame) { return std::llround(frame * 1000.0 / 30.0); }

    TestProducer producer{1000};
    std::shared_ptr<XplatVideoAdaptor> adaptor;
};

TEST_F(VideoAdaptorTest, DeliversEveryFrameOfTheClipAtSpeedOne)
{
    open();
    clearTarvoLog();
    adaptor->start(0);
    for (int k = 0; k < kFrames; ++k) {
        const Delivery d = deliver(k * 1000);
        ASSERT_EQ(d.result, 0) << k;
        EXPECT_EQ(d.timestampMs, msOfFrame(k)) << k;
        EXPECT_EQ(d.basePosition, k * 1000) << k;
        EXPECT_EQ(d.repeat, 0) << k;
        EXPECT_EQ(d.format, mlt_image_glsl);
        EXPECT_EQ(d.width, 64);
    }
    // The start positioned the reader; reading forward served every request.
    EXPECT_EQ(countTarvoLog("[BenchMark] getVideo seek"), 0);

    // Behind the last request, and 31 frames ahead: both seek and land on the right frame; 9
    // frames ahead reads forward.
    EXPECT_EQ(deliver(5000, 0).timestampMs, msOfFrame(5));
    EXPECT_EQ(deliver(36000, 0).timestampMs, msOfFrame(36));
    EXPECT_EQ(countTarvoLog("[BenchMark] getVideo seek"), 2);
    EXPECT_EQ(deliver(45000, 0).timestampMs, msOfFrame(45));
    EXPECT_EQ(countTarvoLog("[BenchMark] getVideo seek"), 2);
    EXPECT_EQ(countTarvoLog("[Fatal] cannot decode video"), 0);
    adaptor->stop();
    EXPECT_EQ(adaptor->waitForStable(-1), VideoAdaptorState::STOPPED);
}

TEST_F(VideoAdaptorTest, HalfSpeedShowsEachPictureTwiceAndMarksTheRepeat)
{
    producer.setSpeed(0.5);
    open();
    adaptor->start(0);
    for (int k = 0; k < 20; ++k) {
        const Delivery d = deliver(k * 1000);
        ASSERT_EQ(d.result, 0) << k;
        EXPECT_EQ(d.basePosition, (k / 2) * 1000) << k;
        EXPECT_EQ(d.timestampMs, msOfFrame(k / 2)) << k;
        EXPECT_EQ(d.repeat, k % 2) << k;
    }
    // After a seek the first picture is not a repeat, even when it is the one shown last.
    const Delivery afterSeek = deliver(1000);
    EXPECT_EQ(afterSeek.repeat, 0);
}

TEST_F(VideoAdaptorTest, PositionsInsideOneFrameShareOneTask)
{
    open();
    adaptor->start(0);
    clearTarvoLog();
    const Delivery first = deliver(0, 0);
    const Delivery inside = deliver(500, 0);
    EXPECT_EQ(inside.timestampMs, first.timestampMs);
    EXPECT_EQ(countTarvoLog("frametask begin"), 1);
}

TEST_F(VideoAdaptorTest, SecondLensRidesOnTheFrameWithoutTouchingItsImage)
{
    open();
    adaptor->selectOutputTrack(1);
    adaptor->start(0);
    const Delivery d = deliver(3000);
    EXPECT_EQ(d.result, 0);
    EXPECT_TRUE(d.secondTexture);
    EXPECT_EQ(d.format, mlt_image_none);
    EXPECT_EQ(d.width, 0);
}

TEST_F(VideoAdaptorTest, RefusesRequestsUntilStarted)
{
    open();
    clearTarvoLog();
    adaptor->stop();
    EXPECT_EQ(countTarvoLog("stop: skip"), 1);
    EXPECT_EQ(deliver(0).result, -2);
    EXPECT_EQ(adaptor->getErrorCode(), -2);
    // A stored failure is reported until a stop resets it.
    EXPECT_EQ(deliver(1000).result, -2);
    adaptor->start(1000);
    EXPECT_EQ(deliver(1000).result, 0);
}

TEST_F(VideoAdaptorTest, StartOnAStartedAdaptorOnlySeeks)
{
    open();
    adaptor->start(0);
    EXPECT_EQ(deliver(0).result, 0);
    clearTarvoLog();
    adaptor->start(15000);
    EXPECT_EQ(countTarvoLog("start: already STARTED, enqueue seek to 15000"), 1);
    EXPECT_EQ(countTarvoLog("xplat start realstart"), 0);
    EXPECT_EQ(deliver(15000).timestampMs, msOfFrame(15));
}

TEST(VideoAdaptorSetupTest, ProducerWithoutSpeedCurveCannotStart)
{
    TestProducer producer;
    mlt_properties_set_data(producer.properties(), "mlt_timeremapping_sptr", nullptr, 0, nullptr, nullptr);
    XplatVideoAdaptor adaptor(producer.profile(), producer.producer(),
                              tarvo::IOContext::CreateIOContext(videoClip()), true);
    EXPECT_EQ(adaptor.getErrorCode(), -14);
}

} // namespace
