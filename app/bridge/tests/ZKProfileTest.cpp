// The profile's presets and what they do to the decoding of a wide generated video.
#include "AppTestMedia.h"
#include "ZKProfile.h"
#include "ZKSourceFactory.h"

#include "mlt_frame.h"
#include "mlt_service.h"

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

// The size of the first picture the clip's producer hands over.
QSize decodedSize(const std::shared_ptr<ZKProfile> &profile, const std::string &path)
{
    const auto source = ZKSourceFactory::create(profile, path.c_str(), 0);
    if (!source->get_service())
        return {};
    mlt_frame frame = nullptr;
    mlt_service_get_frame(source->get_service(), &frame, 0);
    if (!frame)
        return {};
    uint8_t *image = nullptr;
    mlt_image_format format = mlt_image_glsl;
    int width = 0;
    int height = 0;
    const int result = mlt_frame_get_image(frame, &image, &format, &width, &height, 0);
    mlt_frame_close(frame);
    return result == 0 ? QSize(width, height) : QSize();
}

TEST(ZKProfileTest, LowerSpecDecodesAWideVideoWithin1920PixelsASide)
{
    TestClipSpec spec = AppTestMedia::streams("v");
    spec.width = 2560;
    spec.height = 1280;
    spec.videoFrames = 2;
    const std::string path = AppTestMedia::movie("wide.mp4", spec);
    ASSERT_EQ(AppTestMedia::probe(path).width, 2560);

    auto profile = std::make_shared<ZKProfile>();
    profile->set_width(2560);
    profile->set_height(1440);
    profile->set_frame_rate(25);
    profile->set_profile_lower_spec();
    EXPECT_EQ(decodedSize(profile, path), QSize(1920, 960));
    profile->set_profile_higher_spec();
    EXPECT_EQ(decodedSize(profile, path), QSize(2560, 1280));
}

} // namespace
