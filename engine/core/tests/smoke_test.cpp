// The engine core end to end: a clip made by the factory hands out frames whose positions are
// ticks of 1/30000 s whatever the frame rate, a frame lasting a whole number of ticks, and plays
// frame after frame at that step.
#include "mlt_factory.h"
#include "mlt_frame.h"
#include "mlt_producer.h"
#include "mlt_profile.h"
#include "mlt_repository.h"
#include "mlt_service.h"
#include "producer_colour.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct RateCase
{
    const char *name;
    double fps;
    int frameTicks; // 30000 / fps, to a whole tick
};

class EngineCoreTicksTest : public ::testing::TestWithParam<RateCase>
{
};

TEST_P(EngineCoreTicksTest, ClipFramesArePlacedInTicksOfTheProfilesFrameDuration)
{
    const RateCase &rate = GetParam();
    mlt_repository repository = mlt_factory_init(nullptr);
    mlt_repository_register(repository, mlt_service_producer_type, "colour", producer_colour_init);
    mlt_profile profile = mlt_profile_new();
    mlt_profile_set_fps(profile, rate.fps);
    mlt_producer clip = mlt_factory_producer(profile, "colour", "red");
    ASSERT_NE(clip, nullptr);

    EXPECT_EQ(profile->frame_rate_num, 30000);
    EXPECT_EQ(mlt_profile_speed(profile), rate.frameTicks);
    mlt_producer_set_speed(clip, mlt_profile_speed(profile));
    mlt_producer_seek(clip, mlt_position(10) * rate.frameTicks);
    for (int frame = 10; frame < 14; ++frame) {
        mlt_frame got = nullptr;
        ASSERT_EQ(mlt_service_get_frame(mlt_producer_service(clip), &got, 0), 0);
        ASSERT_NE(got, nullptr);
        const mlt_position position = mlt_frame_get_position(got);
        EXPECT_EQ(position, mlt_position(frame) * rate.frameTicks) << "frame " << frame;
        EXPECT_DOUBLE_EQ(mlt_profile_time_for_position(profile, position), position / 30000.0);
        EXPECT_DOUBLE_EQ(mlt_profile_frame_for_position(profile, position), frame);
        mlt_frame_close(got);
    }
    mlt_producer_close(clip);
    mlt_profile_close(profile);
    mlt_factory_close();
}

INSTANTIATE_TEST_SUITE_P(Rates, EngineCoreTicksTest,
                         ::testing::Values(RateCase{"pal", 25, 1200}, RateCase{"ntsc", 30000.0 / 1001, 1001},
                                           RateCase{"sixty", 60, 500}, RateCase{"film", 24000.0 / 1001, 1251}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
