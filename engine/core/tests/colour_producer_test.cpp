// The colour producer: exact pixels in every image format, colour texts, the size and format a
// request is answered with, buffer sizes, the cached picture and the frames' own copies.
#include "mlt_factory.h"
#include "mlt_frame.h"
#include "mlt_image.h"
#include "mlt_producer.h"
#include "mlt_profile.h"
#include "producer_colour.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes repeated(const Bytes &unit, int times)
{
    Bytes bytes;
    for (int i = 0; i < times; ++i)
        bytes.insert(bytes.end(), unit.begin(), unit.end());
    return bytes;
}

Bytes operator+(Bytes left, const Bytes &right)
{
    left.insert(left.end(), right.begin(), right.end());
    return left;
}

struct Rendered
{
    mlt_frame frame = nullptr;
    uint8_t *image = nullptr;
    mlt_image_format format = mlt_image_none;
    int width = 0;
    int height = 0;
};

class ColourProducerTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        mlt_factory_close();
        mlt_factory_init(nullptr);
        profile_ = mlt_profile_new();
        profile_->width = 4;
        profile_->height = 2;
        profile_->sample_aspect_num = 4;
        profile_->sample_aspect_den = 3;
    }

    void TearDown() override
    {
        for (mlt_frame frame : frames_)
            mlt_frame_close(frame);
        frames_.clear();
        mlt_producer_close(producer_);
        producer_ = nullptr;
        mlt_profile_close(profile_);
        mlt_factory_close();
    }

    mlt_producer create(const char *colour)
    {
        mlt_producer_close(producer_);
        producer_ =
            static_cast<mlt_producer>(producer_colour_init(profile_, mlt_service_producer_type, "colour", colour));
        return producer_;
    }

    Rendered render(mlt_image_format format, int width, int height)
    {
        Rendered rendered;
        EXPECT_EQ(mlt_service_get_frame(mlt_producer_service(producer_), &rendered.frame, 0), 0);
        frames_.push_back(rendered.frame);
        rendered.format = format;
        rendered.width = width;
        rendered.height = height;
        EXPECT_EQ(mlt_frame_get_image(rendered.frame, &rendered.image, &rendered.format, &rendered.width,
                                      &rendered.height, 0),
                  0);
        return rendered;
    }

    static Bytes pixels(const Rendered &rendered, size_t count)
    {
        return rendered.image ? Bytes(rendered.image, rendered.image + count) : Bytes{};
    }

    static Bytes alpha(const Rendered &rendered)
    {
        uint8_t *mask = mlt_frame_get_alpha_mask(rendered.frame);
        return mask ? Bytes(mask, mask + rendered.width * rendered.height) : Bytes{};
    }

    static std::string text(mlt_producer producer, const char *name)
    {
        const char *value = mlt_properties_get(mlt_producer_properties(producer), name);
        return value ? value : "(null)";
    }

    static void *cachedImage(mlt_producer producer)
    {
        return mlt_properties_get_data(mlt_producer_properties(producer), "image", nullptr);
    }

    mlt_profile profile_ = nullptr;
    mlt_producer producer_ = nullptr;
    std::vector<mlt_frame> frames_;
};

// ---- Pixels ----------------------------------------------------------------------------------

struct PixelCase
{
    const char *colour;
    mlt_image_format format;
    Bytes expected; // a 3 x 2 picture: odd width, so yuv422 rows end with a lone Y U
    uint8_t alpha;
};

// Red is Y 81, U 90, V 240; green Y 144, U 53, V 34; white Y 234, U 127, V 128.
const PixelCase kPixelCases[] = {
    {"red", mlt_image_rgb24, repeated({255, 0, 0}, 6), 255},
    {"red", mlt_image_rgb24a, repeated({255, 0, 0, 255}, 6), 255},
    {"red", mlt_image_yuv422, repeated({81, 90, 81, 240, 81, 90}, 2), 255},
    {"red", mlt_image_yuv420p, repeated({81}, 6) + repeated({90}, 2) + repeated({240}, 2), 255},
    {"#80FF0000", mlt_image_rgb24, repeated({255, 0, 0}, 6), 0x80},
    {"#80FF0000", mlt_image_rgb24a, repeated({255, 0, 0, 0x80}, 6), 0x80},
    {"#80FF0000", mlt_image_yuv422, repeated({81, 90, 81, 240, 81, 90}, 2), 0x80},
    {"#80FF0000", mlt_image_yuv420p, repeated({81}, 6) + repeated({90}, 2) + repeated({240}, 2), 0x80},
    {"0xff0000ff", mlt_image_rgb24a, repeated({255, 0, 0, 255}, 6), 255},
    {"0x11223344", mlt_image_rgb24a, repeated({0x11, 0x22, 0x33, 0x44}, 6), 0x44},
    {"0x11223344", mlt_image_opengl, repeated({0x11, 0x22, 0x33, 0x44}, 6), 0x44},
    {"green", mlt_image_yuv422, repeated({144, 53, 144, 34, 144, 53}, 2), 255},
    {"white", mlt_image_yuv420p, repeated({234}, 6) + repeated({127}, 2) + repeated({128}, 2), 255},
    {"blue", mlt_image_rgb24, repeated({0, 0, 255}, 6), 255},
    {"black", mlt_image_rgb24a, repeated({0, 0, 0, 255}, 6), 255},
    // A path names its colour with its last element.
    {"path/to/green", mlt_image_rgb24, repeated({0, 255, 0}, 6), 255},
};

TEST_F(ColourProducerTest, FillsEveryFormatWithTheColour)
{
    for (const PixelCase &c : kPixelCases) {
        SCOPED_TRACE(std::string(c.colour) + " in " + mlt_image_format_name(c.format));
        ASSERT_NE(create(c.colour), nullptr);
        const Rendered rendered = render(c.format, 3, 2);
        ASSERT_NE(rendered.image, nullptr);
        EXPECT_EQ(rendered.format, c.format);
        EXPECT_EQ(rendered.width, 3);
        EXPECT_EQ(rendered.height, 2);
        EXPECT_EQ(pixels(rendered, c.expected.size()), c.expected);
        EXPECT_EQ(alpha(rendered), Bytes(6, c.alpha));
        mlt_properties frame = mlt_frame_properties(rendered.frame);
        EXPECT_EQ(mlt_properties_get_int(frame, "meta.media.width"), 3);
        EXPECT_EQ(mlt_properties_get_int(frame, "meta.media.height"), 2);
    }
}

TEST_F(ColourProducerTest, PathResourceIsReducedToItsColourName)
{
    create("path/to/green");
    render(mlt_image_rgb24, 1, 1);
    EXPECT_EQ(text(producer_, "resource"), "green");
    EXPECT_EQ(text(producer_, "_resource"), "green");
}

TEST_F(ColourProducerTest, MissingOrEmptyColourIsOpaqueBlack)
{
    for (const char *colour : {static_cast<const char *>(nullptr), ""}) {
        ASSERT_NE(create(colour), nullptr);
        EXPECT_EQ(text(producer_, "resource"), "0x000000ff");
        EXPECT_EQ(text(producer_, "_resource"), "");
        EXPECT_DOUBLE_EQ(mlt_properties_get_double(mlt_producer_properties(producer_), "aspect_ratio"), 4.0 / 3.0);
        const Rendered rendered = render(mlt_image_rgb24a, 2, 1);
        EXPECT_EQ(pixels(rendered, 8), repeated({0, 0, 0, 255}, 2));
    }
}

// ---- What a request is answered with --------------------------------------------------------

struct ShapeCase
{
    const char *name;
    mlt_image_format requested;
    int width, height;
    mlt_image_format answered;
    int answeredWidth, answeredHeight;
};

const ShapeCase kShapeCases[] = {
    {"format none", mlt_image_none, 3, 2, mlt_image_rgb24a, 3, 2},
    {"no size", mlt_image_rgb24, 0, 0, mlt_image_rgb24, 4, 2},
    {"negative size", mlt_image_yuv422, -1, -5, mlt_image_yuv422, 4, 2},
    {"only a width", mlt_image_rgb24, 5, 0, mlt_image_rgb24, 5, 2},
    // GL formats hold no pixels: the picture comes in rgb24a for a converter to upload.
    {"glsl", mlt_image_glsl, 3, 2, mlt_image_rgb24a, 3, 2},
    {"glsl_texture", mlt_image_glsl_texture, 3, 2, mlt_image_rgb24a, 3, 2},
};

TEST_F(ColourProducerTest, AnswersWithTheFormatAndSizeUsed)
{
    for (const ShapeCase &c : kShapeCases) {
        SCOPED_TRACE(c.name);
        create("0x10203040");
        const Rendered rendered = render(c.requested, c.width, c.height);
        ASSERT_NE(rendered.image, nullptr);
        EXPECT_EQ(rendered.format, c.answered);
        EXPECT_EQ(rendered.width, c.answeredWidth);
        EXPECT_EQ(rendered.height, c.answeredHeight);
        if (c.answered == mlt_image_rgb24a) {
            EXPECT_EQ(pixels(rendered, 4 * c.answeredWidth * c.answeredHeight),
                      repeated({0x10, 0x20, 0x30, 0x40}, c.answeredWidth * c.answeredHeight));
        }
        EXPECT_EQ(mlt_properties_get_int(mlt_frame_properties(rendered.frame), "meta.media.width"), c.answeredWidth);
    }
}

// Each frame's picture holds at least the format's full size and everything the fill wrote;
// large odd sizes make an overrun leave the pool block.
TEST_F(ColourProducerTest, PictureBufferHoldsTheRequestedFormat)
{
    const mlt_image_format formats[] = {mlt_image_rgb24,   mlt_image_rgb24a, mlt_image_yuv422,
                                        mlt_image_yuv420p, mlt_image_opengl, mlt_image_glsl_texture};
    const int sizes[][2] = {{64, 64}, {1, 9}, {257, 3}};
    create("white");
    for (mlt_image_format format : formats) {
        for (const auto &size : sizes) {
            SCOPED_TRACE(std::string(mlt_image_format_name(format)) + " " + std::to_string(size[0]) + "x" +
                         std::to_string(size[1]));
            const Rendered rendered = render(format, size[0], size[1]);
            ASSERT_NE(rendered.image, nullptr);
            int length = 0;
            mlt_properties_get_data(mlt_frame_properties(rendered.frame), "image", &length);
            EXPECT_GE(length, mlt_image_format_size(rendered.format, rendered.width, rendered.height, nullptr));
        }
    }
}

// ---- Frames and the cached picture ----------------------------------------------------------

TEST_F(ColourProducerTest, FrameCarriesPositionAspectAndAdvancesTheProducer)
{
    create("red");
    mlt_producer_seek(producer_, 3000);
    const mlt_position before = mlt_producer_position(producer_);
    const Rendered rendered = render(mlt_image_rgb24, 2, 2);
    mlt_properties frame = mlt_frame_properties(rendered.frame);
    EXPECT_EQ(mlt_frame_get_position(rendered.frame), before);
    EXPECT_GT(mlt_producer_position(producer_), before);
    EXPECT_EQ(mlt_properties_get_int(frame, "progressive"), 1);
    EXPECT_DOUBLE_EQ(mlt_frame_get_aspect_ratio(rendered.frame), 4.0 / 3.0);
}

TEST_F(ColourProducerTest, CachedPictureIsReusedUntilColourSizeOrFormatChanges)
{
    create("red");
    const Rendered first = render(mlt_image_rgb24, 2, 2);
    void *cached = cachedImage(producer_);
    ASSERT_NE(cached, nullptr);
    EXPECT_NE(static_cast<void *>(first.image), cached); // the frame has its own copy

    const Rendered again = render(mlt_image_rgb24, 2, 2);
    EXPECT_EQ(cachedImage(producer_), cached);
    EXPECT_NE(again.image, first.image);

    // "colour" replaces "resource" at the next frame request.
    mlt_properties_set(mlt_producer_properties(producer_), "colour", "blue");
    const Rendered blue = render(mlt_image_rgb24, 2, 2);
    EXPECT_EQ(text(producer_, "resource"), "blue");
    EXPECT_EQ(text(producer_, "_resource"), "blue");
    EXPECT_EQ(pixels(blue, 12), repeated({0, 0, 255}, 4));
    // Frames made before keep their picture.
    EXPECT_EQ(pixels(first, 12), repeated({255, 0, 0}, 4));

    const Rendered larger = render(mlt_image_rgb24, 3, 2);
    EXPECT_EQ(mlt_properties_get_int(mlt_producer_properties(producer_), "_width"), 3);
    EXPECT_EQ(pixels(larger, 18), repeated({0, 0, 255}, 6));

    const Rendered yuv = render(mlt_image_yuv422, 3, 2);
    EXPECT_EQ(mlt_properties_get_int(mlt_producer_properties(producer_), "_format"), mlt_image_yuv422);
    EXPECT_EQ(yuv.format, mlt_image_yuv422);
}

// Threads asking for different sizes keep replacing the cached picture; each frame must still
// get a whole picture of its own size.
TEST_F(ColourProducerTest, ConcurrentRequestsNeverCopyAReplacedPicture)
{
    create("0x01020304");
    constexpr int kThreads = 4;
    constexpr int kFrames = 200;
    std::vector<int> wrong(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([this, t, &wrong] {
            const int width = 8 + t * 24;
            for (int i = 0; i < kFrames; ++i) {
                mlt_frame frame = nullptr;
                mlt_service_get_frame(mlt_producer_service(producer_), &frame, 0);
                uint8_t *image = nullptr;
                mlt_image_format format = mlt_image_rgb24a;
                int w = width, h = 16;
                mlt_frame_get_image(frame, &image, &format, &w, &h, 0);
                if (!image || w != width || Bytes(image, image + 4 * w * h) != repeated({1, 2, 3, 4}, w * h))
                    ++wrong[t];
                mlt_frame_close(frame);
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(wrong, std::vector<int>(kThreads, 0));
}

} // namespace
