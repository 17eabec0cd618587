// Helpers of the effect layer that need no GL context.

#include "effect_utils.h"
#include "mlt_producer.h"
#include "mlt_utils.h"
#include "mlt_profile.h"
#include "mlt_properties.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

TEST(RenderTextureFormatTest, ComesFromTheProfilesSettingElseItsColourDepth)
{
    const struct
    {
        int depth;
        int outTexFormat;
        int expected;
    } cases[] = {{8, 0, 6408},   {10, 0, 34842}, {16, 0, 34842}, {31, 0, 34842}, {32, 0, 34836},
                 {64, 0, 34836}, {0, 0, 6408},   {16, 6408, 6408}, {8, 36214, 36214}};
    for (const auto &c : cases) {
        mlt_profile profile = mlt_profile_new();
        ASSERT_NE(profile, nullptr);
        profile->color_depth = c.depth;
        if (c.outTexFormat)
            mlt_properties_set_int(mlt_profile_properties(profile), "out_tex_format", c.outTexFormat);
        EXPECT_EQ(get_opengl_render_texture_internal_format(profile), c.expected)
            << "depth " << c.depth << ", out_tex_format " << c.outTexFormat;
        mlt_profile_close(profile);
    }
    EXPECT_EQ(get_opengl_render_texture_internal_format(nullptr), 6408);
}

struct OutputCase
{
    const char *name;
    int width, height; // of the picture; 0: none given
    int contentMode;
    const char *scale;
    const char *translate;
    const char *rotate;
    mlt_rect pixels;       // placed, before the turn
    mlt_rect pixelBounds;  // around the turned picture
};

void expectRect(const mlt_rect &got, const mlt_rect &want, const char *what)
{
    EXPECT_NEAR(got.x, want.x, 1e-6) << what;
    EXPECT_NEAR(got.y, want.y, 1e-6) << what;
    EXPECT_NEAR(got.w, want.w, 1e-6) << what;
    EXPECT_NEAR(got.h, want.h, 1e-6) << what;
}

// A 1920 x 1080 canvas: the picture scaled by its content mode and "scale", its centre moved by
// "translate" (fractions of the canvas) from the canvas centre, the box turned by "rotate".
TEST(OutputRectTest, PlacesThePictureOnTheCanvas)
{
    const double half45 = 1080 * std::cos(M_PI / 4); // half of the 45-degree box's side
    const OutputCase cases[] = {
        {"scaled and moved", 1920, 1080, 1, "0.5", "0.25,-0.25", "0", {960, 0, 960, 540}, {960, 0, 960, 540}},
        {"quarter turn", 1920, 1080, 1, "0.5", "0.25,-0.25", "90", {960, 0, 960, 540}, {1170, -210, 540, 960}},
        {"square fitted and turned", 1000, 1000, 1, "1", "0,0", "45", {420, 0, 1080, 1080},
         {960 - half45, 540 - half45, 2 * half45, 2 * half45}},
        {"square filling", 1000, 1000, 0, "1", "0,0", "0", {0, -420, 1920, 1920}, {0, -420, 1920, 1920}},
        {"canvas sized, y takes x", 0, 0, 1, "2", "0,0", "0", {-960, -540, 3840, 2160}, {-960, -540, 3840, 2160}},
        {"two scales", 0, 0, 1, "0.5,0.25", "0,0", "0", {480, 405, 960, 270}, {480, 405, 960, 270}},
    };
    for (const OutputCase &c : cases) {
        SCOPED_TRACE(c.name);
        mlt_profile profile = mlt_profile_new();
        profile->width = 1920;
        profile->height = 1080;
        mlt_producer producer = mlt_producer_new(profile);
        mlt_properties properties = mlt_producer_properties(producer);
        if (c.width) {
            mlt_properties_set_int(properties, "width", c.width);
            mlt_properties_set_int(properties, "height", c.height);
        }
        mlt_properties_set_int(properties, "content_mode", c.contentMode);
        mlt_properties_set(properties, "scale", c.scale);
        mlt_properties_set(properties, "translate", c.translate);
        mlt_properties_set(properties, "rotate", c.rotate);
        mlt_rect output, pixels, bounds, pixelBounds;
        ASSERT_EQ(mlt_propducer_anim_get_output_rect(producer, 0, &output, &pixels, &bounds, &pixelBounds), 0);
        expectRect(pixels, c.pixels, "pixels");
        expectRect(pixelBounds, c.pixelBounds, "pixel bounds");
        const mlt_rect fraction = {c.pixels.x / 1920, c.pixels.y / 1080, c.pixels.w / 1920, c.pixels.h / 1080, 1};
        expectRect(output, fraction, "output");
        const mlt_rect boundsFraction = {c.pixelBounds.x / 1920, c.pixelBounds.y / 1080, c.pixelBounds.w / 1920,
                                         c.pixelBounds.h / 1080, 1};
        expectRect(bounds, boundsFraction, "bounds");
        mlt_producer_close(producer);
        mlt_profile_close(profile);
    }
}

TEST(OutputRectTest, FollowsTheAnimationAndInvertsTheOutputRectSetter)
{
    mlt_profile profile = mlt_profile_new();
    profile->width = 1920;
    profile->height = 1080;
    mlt_producer producer = mlt_producer_new(profile);
    mlt_producer_set_in_and_out(producer, 0, 29999);
    mlt_properties properties = mlt_producer_properties(producer);

    // A square output rectangle becomes "scale" and "translate", and is read back as it was.
    mlt_producer_set_scale_translate_by_output_rect(producer, mlt_rect{0.1, 0.2, 0.5, 0.5, 1});
    mlt_rect output;
    ASSERT_EQ(mlt_propducer_anim_get_output_rect(producer, 0, &output, nullptr, nullptr, nullptr), 0);
    expectRect(output, mlt_rect{0.1, 0.2, 0.5, 0.5, 1}, "round trip");

    // Half way between keyframes of "rotate" the picture is turned half as far.
    mlt_properties_set(properties, "scale", "1");
    mlt_properties_set(properties, "translate", "0,0");
    mlt_properties_set(properties, "rotate", "0=0;1000=90");
    mlt_rect bounds;
    ASSERT_EQ(mlt_propducer_anim_get_output_rect(producer, 500, nullptr, nullptr, nullptr, &bounds), 0);
    const double halfWidth = (1920 + 1080) * std::cos(M_PI / 4) / 2;
    expectRect(bounds, mlt_rect{960 - halfWidth, 540 - halfWidth, 2 * halfWidth, 2 * halfWidth, 1}, "at 45 degrees");

    mlt_rect untouched = {7, 7, 7, 7, 7};
    EXPECT_EQ(mlt_propducer_anim_get_output_rect(nullptr, 0, &untouched, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(untouched.x, 7);
    mlt_producer_close(producer);
    mlt_profile_close(profile);
}

} // namespace
