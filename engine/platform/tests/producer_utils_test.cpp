// The platform producers' helpers: GL sampling properties and the properties a frame takes
// over from its producer.
#include "mlt_frame.h"
#include "mlt_producer.h"
#include "platform_producer_utils.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class ProducerUtilsTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        producer_ = mlt_producer_new(nullptr);
        frame_ = mlt_frame_init(nullptr);
        ASSERT_NE(producer_, nullptr);
        ASSERT_NE(frame_, nullptr);
    }
    void TearDown() override
    {
        mlt_frame_close(frame_);
        mlt_producer_close(producer_);
    }

    mlt_producer producer_ = nullptr;
    mlt_frame frame_ = nullptr;
};

TEST_F(ProducerUtilsTest, OpenGlPropertiesClampAndFilterLinearly)
{
    EXPECT_EQ(apply_opengl_common_properties(producer_), 0);
    mlt_properties properties = mlt_producer_properties(producer_);
    const struct
    {
        const char *name;
        double value;
    } expected[] = {{"wrap_s", 33071}, {"wrap_t", 33071}, {"min_filter", 9729}, {"max_filter", 9729}};
    for (const auto &e : expected)
        EXPECT_EQ(mlt_properties_get_double(properties, e.name), e.value) << e.name;
    EXPECT_NE(apply_opengl_common_properties(nullptr), 0);
}

TEST_F(ProducerUtilsTest, FrameTakesTheSetPresentationProperties)
{
    mlt_properties producer = mlt_producer_properties(producer_);
    mlt_properties frame = mlt_frame_properties(frame_);
    mlt_properties_set_int(producer, "producer_subtype", 0x10000);
    mlt_properties_set(producer, "meta.media.rotate", "90");
    mlt_properties_set_rect(producer, "crop_rect", mlt_rect{0.1, 0.2, 0.5, 0.6, 1.0});
    mlt_properties_set_double(producer, "opacity", 0.25);
    mlt_properties_set(producer, "resource", "clip.mp4"); // not a presentation property
    mlt_properties_set(frame, "anchor", "kept");          // not set on the producer

    pass_frame_producer_properites(producer_, frame_);
    EXPECT_EQ(mlt_properties_get_int(frame, "producer_subtype"), 0x10000);
    EXPECT_STREQ(mlt_properties_get(frame, "meta.media.rotate"), "90");
    const mlt_rect crop = mlt_properties_get_rect(frame, "crop_rect");
    EXPECT_DOUBLE_EQ(crop.x, 0.1);
    EXPECT_DOUBLE_EQ(crop.h, 0.6);
    EXPECT_DOUBLE_EQ(mlt_properties_get_double(frame, "opacity"), 0.25);
    EXPECT_EQ(mlt_properties_get(frame, "resource"), nullptr);
    EXPECT_STREQ(mlt_properties_get(frame, "anchor"), "kept");
    for (const char *unset : {"add_mask_hor", "add_mask_ver", "blend_mode", "output_rect", "border_color", "content_mode"})
        EXPECT_EQ(mlt_properties_get_property(frame, unset), nullptr) << unset;

    pass_frame_producer_properites(nullptr, frame_);
    pass_frame_producer_properites(producer_, nullptr);
}

} // namespace
