// The "consumer" producer: opening, the nested profile (named, derived from the source, or the
// producer's own), outer frames that hand out copies of the nested pictures at the nested
// size, positions that mean the same moment in both profiles, and sound given once per
// nested frame.
#include "consumer_test_support.h"

#include "mlt_factory.h"
#include "mlt_frame.h"
#include "mlt_producer.h"
#include "mlt_profile.h"
#include "producer_consumer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using namespace consumer_test;

constexpr const char *kSourceId = "consumer_test_source";
// The source's own format: 64 x 36 at 60 frames per second (500 ticks per frame).
constexpr const char *kSource = "64x36@500";

class ProducerConsumerTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        registerSource(kSourceId);
        mlt_environment_set("MLT_PRODUCER", kSourceId);
        profile_ = makeProfile(32, 18, 1000);
    }

    void TearDown() override
    {
        mlt_producer_close(producer_);
        mlt_profile_close(profile_);
        EngineTest::TearDown();
    }

    mlt_producer Open(const char *resource = kSource)
    {
        producer_ = static_cast<mlt_producer>(
            producer_consumer_init(profile_, mlt_service_producer_type, "consumer", resource));
        return producer_;
    }

    // The outer frame at position.
    mlt_frame FrameAt(mlt_position position)
    {
        mlt_producer_seek(producer_, position);
        mlt_frame frame = nullptr;
        mlt_service_get_frame(mlt_producer_service(producer_), &frame, 0);
        return frame;
    }

    mlt_properties Bag() { return mlt_producer_properties(producer_); }

    mlt_profile profile_ = nullptr;
    mlt_producer producer_ = nullptr;
};

TEST_F(ProducerConsumerTest, OpensOnlyASourceTheFactoryCanMake)
{
    EXPECT_EQ(Open("not a source"), nullptr);
    ASSERT_NE(Open(), nullptr);
    EXPECT_STREQ(mlt_properties_get(Bag(), "resource"), kSource);
    // The window of the 100-frame source.
    EXPECT_EQ(mlt_properties_get_position(Bag(), "length"), 100 * kStep);
    EXPECT_EQ(mlt_properties_get_position(Bag(), "out"), 99 * kStep);
}

struct ProfileCase
{
    const char *profile;
    int autoprofile;
    int width;
    int height;
};

class NestedProfileTest : public ProducerConsumerTest, public testing::WithParamInterface<ProfileCase>
{
};

TEST_P(NestedProfileTest, OuterFramesCarryTheNestedPictureAtTheNestedSize)
{
    const ProfileCase &entry = GetParam();
    ASSERT_NE(Open(), nullptr);
    if (entry.profile)
        mlt_properties_set(Bag(), "profile", entry.profile);
    mlt_properties_set_int(Bag(), "autoprofile", entry.autoprofile);

    mlt_frame frame = FrameAt(2 * kStep);
    ASSERT_NE(frame, nullptr);
    mlt_properties properties = mlt_frame_properties(frame);
    EXPECT_EQ(mlt_frame_get_position(frame), 2 * kStep);
    EXPECT_EQ(mlt_properties_get_int(properties, "width"), entry.width);
    EXPECT_EQ(mlt_properties_get_int(properties, "height"), entry.height);
    EXPECT_EQ(mlt_properties_get_int(properties, "meta.media.width"), entry.width);
    EXPECT_EQ(mlt_properties_get_int(properties, "meta.media.height"), entry.height);
    EXPECT_DOUBLE_EQ(mlt_properties_get_double(properties, "aspect_ratio"), 1.0);

    // Positions are ticks in both profiles: the same moment, whatever the frame rates.
    auto nested = static_cast<mlt_frame>(mlt_properties_get_data(properties, "_producer_consumer.frame", nullptr));
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(mlt_frame_get_position(nested), 2 * kStep);

    uint8_t *image = nullptr;
    mlt_image_format format = mlt_image_rgb24;
    int width = 0, height = 0;
    ASSERT_EQ(mlt_frame_get_image(frame, &image, &format, &width, &height, 0), 0);
    EXPECT_EQ(width, entry.width);
    EXPECT_EQ(height, entry.height);
    ASSERT_NE(image, nullptr);
    int size = 0;
    EXPECT_EQ(mlt_properties_get_data(properties, "image", &size), image) << "the outer frame owns a copy";
    ASSERT_EQ(size, mlt_image_format_size(mlt_image_rgb24, width, height, nullptr));
    EXPECT_EQ(image[0], 0x5a);
    EXPECT_EQ(image[size - 1], 0x5a);
    mlt_frame_close(frame);
}

INSTANTIATE_TEST_SUITE_P(Profiles, NestedProfileTest,
                         testing::Values(ProfileCase{"auto", 0, 64, 36}, ProfileCase{nullptr, 1, 64, 36},
                                         ProfileCase{nullptr, 0, 32, 18}));

TEST_F(ProducerConsumerTest, TheSameNestedFrameGivesItsSoundOnce)
{
    ASSERT_NE(Open(), nullptr);
    mlt_frame first = FrameAt(3 * kStep);
    mlt_frame again = FrameAt(3 * kStep);
    mlt_frame next = FrameAt(4 * kStep);
    struct Pull
    {
        mlt_frame frame;
        bool sound;
    };
    for (const Pull &pull : {Pull{first, true}, Pull{again, false}, Pull{next, true}}) {
        void *buffer = nullptr;
        mlt_audio_format format = mlt_audio_s16;
        int frequency = 48000, channels = 2, samples = 0;
        mlt_frame_get_audio(pull.frame, &buffer, &format, &frequency, &channels, &samples);
        if (pull.sound) {
            EXPECT_EQ(samples, 1600); // 48000 Hz at the slower rate of 30 frames per second
            ASSERT_NE(buffer, nullptr);
            EXPECT_EQ(static_cast<uint8_t *>(buffer)[0], 0x5a);
        } else {
            EXPECT_EQ(samples, 0);
            EXPECT_EQ(buffer, nullptr);
        }
    }
    mlt_frame_close(first);
    mlt_frame_close(again);
    mlt_frame_close(next);
}

TEST_F(ProducerConsumerTest, OuterFramesMayOutliveTheProducer)
{
    ASSERT_NE(Open(), nullptr);
    mlt_frame frame = FrameAt(0);
    mlt_producer_close(producer_);
    producer_ = nullptr;
    uint8_t *image = nullptr;
    mlt_image_format format = mlt_image_yuv420p;
    int width = 0, height = 0;
    EXPECT_EQ(mlt_frame_get_image(frame, &image, &format, &width, &height, 0), 0);
    EXPECT_EQ(width, 32);
    mlt_frame_close(frame);
}

} // namespace
