// Helpers of the effect layer that need no GL context.

#include "effect_utils.h"
#include "mlt_profile.h"
#include "mlt_properties.h"

#include <gtest/gtest.h>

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

} // namespace
