// The asynchronous producer's rules that need no media: the properties written from a file's
// information, the panorama input type, the metadata window, the speed curve as time mappings
// and the automatic choice between origin and proxy.
#include "producers/XplatAutoMode.h"
#include "producers/XplatProducerParams.h"
#include "producers/XplatTimeMapping.h"

#include "Timeremapping.h"
#include "demux/MltMediaFileInfo.h"
#include "mlt_producer.h"
#include "mlt_profile.h"
#include "mlt_properties.h"

extern "C" {
#include <libavcodec/codec_id.h>
}

#include <gtest/gtest.h>

#include <memory>
#include <mutex>

namespace {

TEST(XplatRules, PanoramaInputTypeFollowsMediaTypeAndStreamCount)
{
    struct Case
    {
        int dbpm;
        bool twoStreams;
        int expected;
    };
    const Case cases[] = {
        {0, true, 0}, {25, true, 4}, {27, true, 4}, {7, true, 2}, {-3, true, 2}, {28, true, 2},
        {0, false, 0}, {25, false, 3}, {27, false, 3}, {7, false, 1}, {-3, false, 1}, {99, false, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(XplatProducerParams::panoramaInputType(c.dbpm, c.twoStreams), c.expected)
            << "dbpm " << c.dbpm << " two streams " << c.twoStreams;
}

TEST(XplatRules, MetadataWindowCoversFourSecondsAndAtLeast120Samples)
{
    const std::pair<double, int> cases[] = {{0, 120}, {25, 120}, {30, 120}, {50, 240}, {60, 240}, {120, 480}};
    for (const auto& [fps, window] : cases)
        EXPECT_EQ(XplatProducerParams::metadataWindow(fps), window) << fps << " fps";
}

class XplatParamsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        profile = mlt_profile_new();
        mlt_profile_set_frame_rate(profile, 30000, 1000);
        producer = mlt_producer_new(profile);
        properties = mlt_producer_properties(producer);
    }
    void TearDown() override
    {
        mlt_producer_close(producer);
        mlt_profile_close(profile);
    }

    static std::shared_ptr<MltMediaFileInfo> clip(double videoSeconds, int audioTrackId)
    {
        auto info = std::make_shared<MltMediaFileInfo>();
        auto video = std::make_shared<MltVideoStreamFormat>();
        video->streamIndex = 0;
        video->width = 1920;
        video->height = 1080;
        video->durationSeconds = videoSeconds;
        video->frameRate = {30, 1};
        video->codecId = AV_CODEC_ID_H264;
        auto audio = std::make_shared<MltAudioStreamFormat>();
        audio->streamIndex = 1;
        audio->sampleRate = 48000;
        audio->channels = 2;
        audio->durationSeconds = 2.0;
        audio->codecId = AV_CODEC_ID_AAC;
        info->videoFormats.push_back(video);
        info->audioFormats.push_back(audio);
        info->videoStreamCount = 1;
        info->audioStreamCount = 1;
        info->defaultVideoTrackId = 0;
        info->defaultAudioTrackId = audioTrackId;
        info->properties.SetInt("dbpm", 25);
        info->properties.SetString("meta.media.model", "some camera");
        return info;
    }

    mlt_profile profile = nullptr;
    mlt_producer producer = nullptr;
    mlt_properties properties = nullptr;
};

TEST_F(XplatParamsTest, ClipPropertiesAndLength)
{
    ASSERT_EQ(XplatProducerParams::write(properties, profile, *clip(2.0, 1), 3), 0);
    EXPECT_EQ(mlt_properties_get_int(properties, "producer_subtype"), 0x10100);
    EXPECT_EQ(mlt_properties_get_int(properties, "meta.media.width"), 1920);
    EXPECT_EQ(mlt_properties_get_int(properties, "meta.media.height"), 1080);
    EXPECT_EQ(mlt_properties_get_int(properties, "meta.media.framerate"), 30);
    EXPECT_STREQ(mlt_properties_get(properties, "meta.media.video_codec"), "h264");
    EXPECT_STREQ(mlt_properties_get(properties, "meta.media.audio_codec"), "aac");
    EXPECT_DOUBLE_EQ(mlt_properties_get_double(properties, "meta.media.audio_sample_rate"), 48000);
    EXPECT_EQ(mlt_properties_get_position(properties, "length"), 60000);
    EXPECT_EQ(mlt_properties_get_position(properties, "out"), 59999);
    EXPECT_EQ(mlt_properties_get_position(properties, "frame_count"), 60000);
    EXPECT_EQ(mlt_properties_get_int(properties, "_length_computed"), 1);
    EXPECT_EQ(mlt_properties_get_int(properties, "meta.media.media_type"), 25);
    EXPECT_EQ(mlt_properties_get_int(properties, "input_type"), 3);
    EXPECT_STREQ(mlt_properties_get(properties, "meta.media.model"), "some camera");
}

TEST_F(XplatParamsTest, QuarterTurnSwapsTheFittedSize)
{
    auto info = clip(2.0, 1);
    info->videoFormats[0]->rotation = 90;
    ASSERT_EQ(XplatProducerParams::write(properties, profile, *info, 0), 0);
    EXPECT_EQ(mlt_properties_get_int(properties, "width"), 1080);
    EXPECT_EQ(mlt_properties_get_int(properties, "height"), 1920);
    EXPECT_EQ(mlt_properties_get_int(properties, "meta.media.rotate"), 90);
}

TEST_F(XplatParamsTest, AudioWithoutTheDefaultTrackWritesOnlyTheSubtype)
{
    EXPECT_EQ(XplatProducerParams::write(properties, profile, *clip(2.0, 7), 0), XplatProducerParams::kNoStreams);
    EXPECT_EQ(mlt_properties_get_int(properties, "producer_subtype"), 0x10100);
    EXPECT_EQ(mlt_properties_get(properties, "meta.media.audio_codec"), nullptr);
    EXPECT_EQ(mlt_properties_get(properties, "meta.media.width"), nullptr);
    EXPECT_EQ(mlt_properties_get_int(properties, "_length_computed"), 0);
}

TEST_F(XplatParamsTest, EmptyVideoStopsAfterTheSound)
{
    EXPECT_EQ(XplatProducerParams::write(properties, profile, *clip(0.0, 1), 0), XplatProducerParams::kNoStreams);
    EXPECT_STREQ(mlt_properties_get(properties, "meta.media.audio_codec"), "aac");
    EXPECT_EQ(mlt_properties_get(properties, "meta.media.width"), nullptr);
    EXPECT_EQ(mlt_properties_get_int(properties, "_length_computed"), 0);
}

TEST_F(XplatParamsTest, LengthSetByTheHostStays)
{
    mlt_properties_set_position(properties, "length", 1234);
    mlt_properties_set_position(properties, "out", 1233);
    mlt_properties_set_int(properties, "_length_computed", 1);
    ASSERT_EQ(XplatProducerParams::write(properties, profile, *clip(2.0, 1), 0), 0);
    EXPECT_EQ(mlt_properties_get_position(properties, "length"), 1234);
    EXPECT_EQ(mlt_properties_get_position(properties, "out"), 1233);
}

TEST(XplatRules, TimeMappingBridgesSourceGapsWithFillers)
{
    // 0-1 s at half speed (2 s out), then 3-4 s at normal speed.
    const std::vector<XplatTickRange> ranges = {{0, 30000, 60000}, {90000, 30000, 30000}};
    const auto mappings = XplatTimeMapping::build(ranges, 30000);
    ASSERT_EQ(mappings.size(), 3u);
    auto seconds = [](TarvoRational r) { return tarvo_rational_to_double(r); };
    EXPECT_DOUBLE_EQ(seconds(mappings[0].target.duration), 2.0);
    // The filler covers the skipped source second and lasts one microsecond on the output.
    EXPECT_DOUBLE_EQ(seconds(mappings[1].source.start), 1.0);
    EXPECT_DOUBLE_EQ(seconds(mappings[1].source.duration), 2.0);
    EXPECT_DOUBLE_EQ(seconds(mappings[1].target.start), 2.0);
    EXPECT_DOUBLE_EQ(seconds(mappings[1].target.duration), 1e-6);
    EXPECT_DOUBLE_EQ(seconds(mappings[2].source.start), 3.0);
    EXPECT_DOUBLE_EQ(seconds(mappings[2].target.start), 2.0);
}

class XplatAutoModeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        profile = mlt_profile_new();
        mlt_profile_set_frame_rate(profile, 30000, 1000);
        producer = mlt_producer_new(profile);
    }
    void TearDown() override
    {
        mlt_producer_close(producer);
        mlt_profile_close(profile);
    }
    // Two segments of one second each, played at normal speed.
    void twoSegments()
    {
        mlt_properties properties = mlt_producer_properties(producer);
        mlt_properties_set(properties, "segments", "0:30000;30000:30000");
        std::lock_guard<Timeremapping> lock(remapping);
        ASSERT_EQ(remapping.reset_remapping(producer), 0);
    }
    AutoModeInput at(int64_t position)
    {
        AutoModeInput input;
        input.position = position;
        input.in = 0;
        input.out = 59999;
        input.originStarted = true;
        return input;
    }

    mlt_profile profile = nullptr;
    mlt_producer producer = nullptr;
    Timeremapping remapping;
};

TEST_F(XplatAutoModeTest, SecondSegmentStartsFromTheProxyAndSendsTheOriginAhead)
{
    twoSegments();
    const AutoModeDecision second = XplatAutoMode::decide(at(45000), remapping);
    EXPECT_TRUE(second.useProxy);
    EXPECT_TRUE(second.preTriggerOrigin);
    EXPECT_EQ(second.originTarget, 30000 + XplatAutoMode::kNearWindow);

    AutoModeInput repeated = at(45000);
    repeated.lastOriginTrigger = second.originTarget;
    EXPECT_FALSE(XplatAutoMode::decide(repeated, remapping).preTriggerOrigin);

    const AutoModeDecision first = XplatAutoMode::decide(at(15000), remapping);
    EXPECT_FALSE(first.useProxy);
    EXPECT_FALSE(first.preTriggerOrigin);
    // 0.5 s before the end of the first segment the proxy reads ahead to its end.
    EXPECT_TRUE(first.preTriggerProxy);
    EXPECT_EQ(first.proxyTarget, 30000);
}

TEST_F(XplatAutoModeTest, SingleSegmentPlaysTheOriginOnceItRuns)
{
    struct Case
    {
        const char* name;
        bool originStarted;
        int fromSeek;
        int64_t seekFlag;
        bool useProxy;
    };
    const Case cases[] = {
        {"origin running", true, 0, 0, false},
        {"origin not yet running", false, 0, 0, true},
        {"seek without read-ahead", true, 1, 4, true},
        {"seek with read-ahead", true, 1, 2, false},
        {"flag without a seek", true, 0, 4, false},
    };
    for (const Case& c : cases) {
        AutoModeInput input = at(15000);
        input.originStarted = c.originStarted;
        input.fromSeek = c.fromSeek;
        input.seekFlag = c.seekFlag;
        const AutoModeDecision d = XplatAutoMode::decide(input, remapping);
        EXPECT_EQ(d.useProxy, c.useProxy) << c.name;
        EXPECT_FALSE(d.preTriggerOrigin) << c.name;
    }
}

TEST_F(XplatAutoModeTest, FixedModesDecideWithoutTheSpeedCurve)
{
    for (int32_t mode : {0, 1, 2, 3, 5}) {
        AutoModeInput input = at(15000);
        input.specMode = mode;
        const AutoModeDecision d = XplatAutoMode::decide(input, remapping);
        EXPECT_EQ(d.useProxy, mode == 3) << "mode " << mode;
        EXPECT_FALSE(d.preTriggerOrigin || d.preTriggerProxy || d.atSegmentEnd) << "mode " << mode;
    }
}

TEST_F(XplatAutoModeTest, LastFrameOfASegmentIsMarked)
{
    twoSegments();
    EXPECT_TRUE(XplatAutoMode::decide(at(29500), remapping).atSegmentEnd);
    EXPECT_FALSE(XplatAutoMode::decide(at(28000), remapping).atSegmentEnd);
}

} // namespace
