#include <gtest/gtest.h>

#include <cfloat>

#include "mlt_producer.h"
#include "mlt_profile.h"
#include "mlt_properties.h"
#include "mlt_types.h"
#include "mlt_utils.h"

namespace {

struct ContentModeCase
{
    int mode;
    int frameWidth, frameHeight, width, height;
    mlt_rect output; // o unused
};

void expectRect(const mlt_rect &actual, const mlt_rect &expected, int mode)
{
    EXPECT_DOUBLE_EQ(actual.x, expected.x) << "mode " << mode;
    EXPECT_DOUBLE_EQ(actual.y, expected.y) << "mode " << mode;
    EXPECT_DOUBLE_EQ(actual.w, expected.w) << "mode " << mode;
    EXPECT_DOUBLE_EQ(actual.h, expected.h) << "mode " << mode;
}

const ContentModeCase kPlacements[] = {
    // A landscape picture in a portrait frame.
    {1, 1080, 1920, 1920, 1080, {0, 0.341796875, 1, 0.31640625, 0}},
    {0, 1080, 1920, 1920, 1080, {-1.0802469135802468, 0, 3.1604938271604937, 1, 0}},
    {2, 1080, 1920, 1920, 1080, {0, 0, 1, 1, 0}},
    {7, 1080, 1920, 1920, 1080, {(1 - 1920.0 / 1080) / 2, (1 - 0.5625) / 2, 1920.0 / 1080, 0.5625, 0}},
    // A small picture of the frame's shape fills it whether fitted or filled.
    {0, 1920, 1080, 960, 540, {0, 0, 1, 1, 0}},
    {1, 1920, 1080, 960, 540, {0, 0, 1, 1, 0}},
    {3, 1920, 1080, 960, 540, {0.25, 0.25, 0.5, 0.5, 0}},
    // Sizes that are not positive place the picture over the whole frame instead of NaNs.
    {1, 1920, 1080, 0, 540, {0, 0, 1, 1, 0}},
    {0, 0, 0, 960, 540, {0, 0, 1, 1, 0}},
};

TEST(ContentMode, PlacesThePictureCentredInTheFrame)
{
    for (const ContentModeCase &c : kPlacements) {
        mlt_rect input = {9, 9, 9, 9, 0.5};
        mlt_rect output = {9, 9, 9, 9, 0.5};
        mlt_calculate_output_rect_with_content_mode(c.mode, c.frameWidth, c.frameHeight, c.width, c.height,
                                                    &input, &output);
        expectRect(input, {0, 0, 1, 1, 0}, c.mode);
        expectRect(output, c.output, c.mode);
        EXPECT_EQ(output.o, 0.5) << "the opacity is not the placement's to change";
    }
}

TEST(ContentMode, TheProfileGivesTheFrameSize)
{
    struct mlt_profile_s profile = {};
    profile.width = 1080;
    profile.height = 1920;
    mlt_rect output = {};
    mlt_content_mode_rect(1, &profile, 1920, 1080, nullptr, &output);
    expectRect(output, kPlacements[0].output, 1);

    mlt_rect untouched = {7, 7, 7, 7, 7};
    mlt_content_mode_rect(1, nullptr, 1920, 1080, nullptr, &untouched);
    mlt_content_mode_rect(1, &profile, 1920, 1080, &untouched, nullptr);
    expectRect(untouched, {7, 7, 7, 7, 7}, 1);
}

TEST(ContentMode, ScaleFillsOrFitsUniformly)
{
    struct ScaleCase
    {
        int mode, frameWidth, frameHeight, width, height;
        double scale;
    } const cases[] = {
        {0, 1080, 1920, 1920, 1080, 1920.0 / 1080}, {1, 1080, 1920, 1920, 1080, 0.5625},
        {2, 1080, 1920, 1920, 1080, 1.0},           {9, 1080, 1920, 1920, 1080, 1.0},
        {1, 3840, 2160, 1920, 1080, 2.0},           {0, 1920, 1080, 0, 1080, 1.0},
    };
    for (const ScaleCase &c : cases)
        EXPECT_DOUBLE_EQ(mlt_content_mode_scale(c.mode, c.frameWidth, c.frameHeight, c.width, c.height), c.scale)
            << "mode " << c.mode << " picture " << c.width << "x" << c.height;
}

TEST(ContentMode, OutputRectBecomesScaleAndCentreOffset)
{
    // A producer starts with its property bag, so a bare bag stands in for one here.
    mlt_properties bag = mlt_properties_new();
    mlt_producer producer = reinterpret_cast<mlt_producer>(bag);

    mlt_producer_set_scale_translate_by_output_rect(producer, kPlacements[0].output);
    EXPECT_STREQ(mlt_properties_get(bag, "scale"), "0.316406");
    EXPECT_STREQ(mlt_properties_get(bag, "translate"), "0,0;");

    mlt_producer_set_scale_translate_by_output_rect(producer, {0.1, 0.2, 0.5, 0.4, DBL_MIN});
    EXPECT_STREQ(mlt_properties_get(bag, "scale"), "0.4");
    EXPECT_STREQ(mlt_properties_get(bag, "translate"), "-0.15,-0.1;");

    mlt_producer_set_scale_translate_by_output_rect(producer, {0, 0, 1, 1e-7, 0});
    EXPECT_STREQ(mlt_properties_get(bag, "scale"), "1e-07");

    mlt_producer_set_scale_translate_by_output_rect(nullptr, {0, 0, 1, 1, 0});
    mlt_properties_close(bag);
}

} // namespace
