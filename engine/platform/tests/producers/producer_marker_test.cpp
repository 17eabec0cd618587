// The marker test producer's pictures and the frame properties the platform producers pass on.
#include "GlslManager.h"
#include "MltContext.h"
#include "MltFramebuffer.h"
#include "MltPixelBuffer.h"
#include "glsl_texture.h"
#include "mlt_factory.h"
#include "mlt_frame.h"
#include "mlt_producer.h"
#include "mlt_profile.h"
#include "mlt_properties.h"
#include "mlt_register_all.h"
#include "mlt_service.h"
#include "platform_producer_utils.h"
#include "producers/producer_marker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Bgra
{
    uint8_t b, g, r, a;
};

class MarkerProducerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        profile_ = mlt_profile_new();
        profile_->width = 640;
        profile_->height = 360;
        mlt_profile_set_fps(profile_, 25);
        producer_ = static_cast<mlt_producer>(
            producer_marker_init(profile_, mlt_service_producer_type, "marker", "clip.marker"));
        ASSERT_NE(producer_, nullptr);
        // Playing: one frame further per frame, as a consumer sets it.
        mlt_producer_set_speed(producer_, mlt_profile_speed(profile_));
    }
    void TearDown() override
    {
        mlt_producer_close(producer_);
        mlt_profile_close(profile_);
    }

    // The next frame's picture as the GL texture holds it.
    struct Picture
    {
        int status = -1;
        mlt_image_format format = mlt_image_none;
        int width = 0;
        int height = 0;
        std::vector<Bgra> pixels;
        Bgra at(int x, int y) const { return pixels[size_t(y) * width + x]; }
    };

    Picture nextPicture(mlt_image_format requested)
    {
        Picture picture;
        mlt_frame frame = nullptr;
        mlt_service_get_frame(mlt_producer_service(producer_), &frame, 0);
        if (!frame)
            return picture;
        uint8_t *image = nullptr;
        picture.format = requested;
        picture.status = mlt_frame_get_image(frame, &image, &picture.format, &picture.width, &picture.height, 0);
        if (picture.status == 0 && picture.format == mlt_image_glsl && image) {
            auto *framebuffer = static_cast<MltFramebuffer *>(reinterpret_cast<glsl_texture_s *>(image)->typeRef);
            MltPixelBuffer *buffer = framebuffer->pixelBuffer();
            // Read back what GL holds, not what was drawn on the CPU side.
            buffer->lockBaseAddress(0);
            std::memset(buffer->baseAddress(), 0, buffer->dataSize());
            buffer->unlockBaseAddress(0);
            EXPECT_TRUE(framebuffer->updateOpenGLTextureRectangle());
            buffer->lockBaseAddress(kMltPixelBufferLock_ReadOnly);
            for (int y = 0; y < buffer->height(); ++y) {
                const auto *row = reinterpret_cast<const Bgra *>(buffer->baseAddress() + y * buffer->bytesPerRow());
                picture.pixels.insert(picture.pixels.end(), row, row + buffer->width());
            }
            buffer->unlockBaseAddress(kMltPixelBufferLock_ReadOnly);
        }
        mlt_frame_close(frame);
        return picture;
    }

    mlt_profile profile_ = nullptr;
    mlt_producer producer_ = nullptr;
};

bool isWhite(Bgra p)
{
    return p.r > 200 && p.g > 200 && p.b > 200;
}

TEST_F(MarkerProducerTest, FramesCycleRedGreenBlueWithTheTimeCodeOnTop)
{
    const struct
    {
        const char *name;
        Bgra colour;
    } expected[] = {{"red", {0, 0, 255, 255}}, {"green", {0, 255, 0, 255}}, {"blue", {255, 0, 0, 255}},
                    {"red", {0, 0, 255, 255}}};
    for (const auto &e : expected) {
        // Whatever format is asked for, the answer is a GL texture of the profile's size.
        const Picture picture = nextPicture(mlt_image_rgb24a);
        ASSERT_EQ(picture.status, 0) << e.name;
        EXPECT_EQ(picture.format, mlt_image_glsl);
        ASSERT_EQ(picture.width, 640);
        ASSERT_EQ(picture.height, 360);
        ASSERT_EQ(picture.pixels.size(), size_t(640 * 360));
        for (const auto &[x, y] : {std::pair{0, 0}, {639, 359}, {320, 340}}) {
            const Bgra p = picture.at(x, y);
            EXPECT_EQ(p.r, e.colour.r) << e.name << " at " << x << "," << y;
            EXPECT_EQ(p.g, e.colour.g) << e.name << " at " << x << "," << y;
            EXPECT_EQ(p.b, e.colour.b) << e.name << " at " << x << "," << y;
        }
        int whiteAbove = 0;
        int whiteBelow = 0;
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x)
                (y < 300 ? whiteAbove : whiteBelow) += isWhite(picture.at(x, y)) ? 1 : 0;
        EXPECT_GT(whiteAbove, 500) << e.name << ": the time code is written in the top box";
        EXPECT_EQ(whiteBelow, 0) << e.name;
    }
    mlt_properties properties = mlt_producer_properties(producer_);
    EXPECT_EQ(mlt_properties_get_int(properties, "width"), 640);
    EXPECT_EQ(mlt_properties_get_int(properties, "meta.media.height"), 360);
}

TEST_F(MarkerProducerTest, CreationDefaults)
{
    mlt_properties properties = mlt_producer_properties(producer_);
    EXPECT_STREQ(mlt_properties_get(properties, "resource"), "clip.marker");
    EXPECT_EQ(mlt_properties_get_int(properties, "filter_policy"), 1);
    EXPECT_EQ(mlt_properties_get_int(properties, "alpha_format"), 1);
}

TEST(ProducerFrameProperties, TextFramesTakeOnlyTheTextLayoutProperties)
{
    mlt_producer producer = mlt_producer_new(nullptr);
    mlt_frame frame = mlt_frame_init(nullptr);
    mlt_properties source = mlt_producer_properties(producer);
    const char *const all[] = {"producer_subtype", "add_mask_hor", "add_mask_ver", "alpha_format",
                               "meta.media.rotate", "content_mode", "crop_rect",    "output_rect",
                               "border_color",      "anchor",       "scale",        "rotate",
                               "translate",         "blend_mode",   "opacity"};
    for (const char *name : all)
        mlt_properties_set(source, name, name);
    EXPECT_EQ(pass_text_frame_producer_properites(producer, frame), 0);
    const std::set<std::string> text = {"producer_subtype", "alpha_format", "content_mode", "border_color",
                                        "blend_mode", "opacity"};
    for (const char *name : all) {
        const char *value = mlt_properties_get(mlt_frame_properties(frame), name);
        if (text.count(name))
            EXPECT_STREQ(value, name);
        else
            EXPECT_EQ(value, nullptr) << name;
    }
    EXPECT_NE(pass_text_frame_producer_properites(nullptr, frame), 0);
    EXPECT_EQ(pass_frame_producer_properites(producer, frame), 0);
    EXPECT_STREQ(mlt_properties_get(mlt_frame_properties(frame), "anchor"), "anchor");
    mlt_frame_close(frame);
    mlt_producer_close(producer);
}

} // namespace
