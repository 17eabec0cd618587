#include "ZKProfile.h"

#include <gtest/gtest.h>

namespace {

TEST(ZKProfileTest, PresetsBoundPanoramicDecodingAndLiftTheBoundAgain)
{
    ZKProfile profile;
    EXPECT_EQ(profile.pano_video_recommend_decode_size(), 0);
    profile.set_profile_lower_spec();
    EXPECT_EQ(profile.pano_video_recommend_decode_size(), 1920);
    profile.set_profile_higher_spec();
    EXPECT_EQ(profile.pano_video_recommend_decode_size(), 0);
}

} // namespace
