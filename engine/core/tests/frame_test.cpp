// Frames: stacks of deferred work, generated test images and silence, the one-shot volume,
// clones, the waveform, and the format and sample-count helpers.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "internal/FrameWaveform.h"
#include "mlt_audio.h"
#include "mlt_deque.h"
#include "mlt_factory.h"
#include "mlt_frame.h"
#include "mlt_image.h"
#include "mlt_pool.h"
#include "mlt_producer.h"
#include "mlt_profile.h"
#include "mlt_properties.h"
#include "mlt_service.h"

namespace {

class FrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mlt_factory_init(nullptr);
        frame = mlt_frame_init(nullptr);
        ASSERT_NE(frame, nullptr);
        properties = mlt_frame_properties(frame);
    }
    void TearDown() override
    {
        mlt_frame_close(frame);
        mlt_factory_close();
    }

    // Stores an s16 sound on the frame (copied into a pool buffer the frame releases).
    void setSound(const std::vector<int16_t> &pcm, int channels)
    {
        int size = static_cast<int>(pcm.size() * sizeof(int16_t));
        void *buffer = mlt_pool_alloc(size);
        std::memcpy(buffer, pcm.data(), size);
        mlt_frame_set_audio(frame, buffer, mlt_audio_s16, size, mlt_pool_release);
        mlt_properties_set_int(properties, "audio_channels", channels);
        mlt_properties_set_int(properties, "audio_samples", static_cast<int>(pcm.size()) / channels);
        mlt_properties_set_int(properties, "audio_frequency", 48000);
    }

    std::vector<int16_t> renderSound()
    {
        void *buffer = nullptr;
        mlt_audio_format format = mlt_audio_s16;
        int frequency = 0, channels = 0, samples = 0;
        EXPECT_EQ(mlt_frame_get_audio(frame, &buffer, &format, &frequency, &channels, &samples), 0);
        auto pcm = static_cast<int16_t *>(buffer);
        return pcm ? std::vector<int16_t>(pcm, pcm + samples * channels) : std::vector<int16_t>{};
    }

    mlt_frame frame = nullptr;
    mlt_properties properties = nullptr;
};

TEST_F(FrameTest, NewFrameHasTheDefaultShape)
{
    EXPECT_EQ(mlt_properties_get_int(properties, "width"), 720);
    EXPECT_EQ(mlt_properties_get_int(properties, "height"), 576);
    EXPECT_EQ(mlt_frame_get_aspect_ratio(frame), 0.0);
    EXPECT_EQ(mlt_frame_get_position(frame), 0);
    EXPECT_TRUE(mlt_frame_is_test_card(frame));
    EXPECT_TRUE(mlt_frame_is_test_audio(frame));
}

TEST_F(FrameTest, OriginalPositionIsTheFirstOneSet)
{
    mlt_frame_set_position(frame, 3000);
    mlt_frame_set_position(frame, 6000);
    EXPECT_EQ(mlt_frame_get_position(frame), 6000);
    EXPECT_EQ(mlt_frame_original_position(frame), 3000);
    mlt_frame_set_position(frame, -5);
    EXPECT_EQ(mlt_frame_get_position(frame), 0);
}

// Image functions of this test log their tag and render the frame beneath them.
std::vector<int> g_calls;

int taggedImage(mlt_frame frame, uint8_t **image, mlt_image_format *format, int *width, int *height, int writable)
{
    g_calls.push_back(mlt_frame_pop_service_int(frame));
    g_calls.push_back(writable);
    return mlt_frame_get_image(frame, image, format, width, height, writable);
}

int taggedAudio(mlt_frame frame, void **buffer, mlt_audio_format *format, int *frequency, int *channels,
                int *samples)
{
    g_calls.push_back(static_cast<int>(reinterpret_cast<intptr_t>(mlt_frame_pop_audio(frame))));
    return mlt_frame_get_audio(frame, buffer, format, frequency, channels, samples);
}

TEST_F(FrameTest, StacksRunLastPushedFirst)
{
    g_calls.clear();
    for (int tag : {1, 2, 3}) {
        mlt_frame_push_service_int(frame, tag);
        mlt_frame_push_get_image(frame, taggedImage);
    }
    EXPECT_FALSE(mlt_frame_is_test_card(frame));
    uint8_t *image = nullptr;
    mlt_image_format format = mlt_image_rgb24;
    int width = 2, height = 2;
    EXPECT_EQ(mlt_frame_get_image(frame, &image, &format, &width, &height, 64), 0);
    EXPECT_EQ(g_calls, (std::vector<int>{3, 64, 2, 64, 1, 64})); // hint bits passed down
    EXPECT_EQ(mlt_properties_get_int(properties, "image_count"), -3);

    g_calls.clear();
    for (intptr_t tag : {7, 8}) {
        mlt_frame_push_audio(frame, reinterpret_cast<void *>(tag));
        mlt_frame_push_audio(frame, reinterpret_cast<void *>(taggedAudio));
    }
    renderSound();
    EXPECT_EQ(g_calls, (std::vector<int>{8, 7}));
}

TEST_F(FrameTest, PushAndPopOfEveryKindOnTheImageStack)
{
    mlt_frame other = mlt_frame_init(nullptr);
    int marker = 0;
    mlt_frame_push_frame(frame, other);
    mlt_frame_push_service(frame, &marker);
    mlt_frame_push_service_int(frame, 42);
    EXPECT_EQ(mlt_frame_pop_service_int(frame), 42);
    EXPECT_EQ(mlt_frame_pop_service(frame), &marker);
    EXPECT_EQ(mlt_frame_pop_frame(frame), other);
    EXPECT_EQ(mlt_frame_pop_get_image(frame), nullptr);
    EXPECT_EQ(mlt_frame_pop_service_int(frame), 0);
    EXPECT_EQ(mlt_frame_pop_audio(frame), nullptr);
    mlt_frame_close(other);
}

struct TestImageCase
{
    mlt_image_format format;
    int width, height;
    int size;
    std::vector<uint8_t> head; // the first bytes
    std::vector<uint8_t> tail; // the last bytes
};

class TestImageTest : public FrameTest, public ::testing::WithParamInterface<TestImageCase>
{
};

TEST_P(TestImageTest, EmptyFrameRendersAWhitePicture)
{
    const TestImageCase &c = GetParam();
    uint8_t *image = nullptr;
    mlt_image_format format = c.format;
    int width = c.width, height = c.height;
    ASSERT_EQ(mlt_frame_get_image(frame, &image, &format, &width, &height, 0), 0);
    ASSERT_NE(image, nullptr);
    int size = 0;
    EXPECT_EQ(mlt_properties_get_data(properties, "image", &size), image);
    EXPECT_EQ(size, c.size);
    EXPECT_EQ(std::vector<uint8_t>(image, image + c.head.size()), c.head);
    EXPECT_EQ(std::vector<uint8_t>(image + size - c.tail.size(), image + size), c.tail);
    EXPECT_EQ(mlt_properties_get_int(properties, "test_image"), 1);
    EXPECT_EQ(mlt_frame_get_aspect_ratio(frame), 1.0);
    EXPECT_EQ(mlt_properties_get_int(properties, "format"), c.format);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, TestImageTest,
    ::testing::Values(
        TestImageCase{mlt_image_yuv420p, 4, 2, 12, {235, 235, 235, 235, 235, 235, 235, 235}, {128, 128, 128, 128}},
        TestImageCase{mlt_image_rgb24, 2, 2, 18, {255, 255, 255}, {255, 255, 255}},
        TestImageCase{mlt_image_rgb24a, 3, 1, 24, {255, 255, 255, 255}, {255}},
        TestImageCase{mlt_image_opengl, 1, 1, 8, {255}, {255}},
        TestImageCase{mlt_image_yuv422, 2, 2, 12, {235, 128, 235, 128}, {235, 128}}));

TEST_F(FrameTest, TestImageSizeFallsBackToTheFrameSize)
{
    mlt_properties_set_int(properties, "width", 6);
    mlt_properties_set_int(properties, "height", 4);
    uint8_t *image = nullptr;
    mlt_image_format format = mlt_image_rgb24;
    int width = 0, height = 0;
    ASSERT_EQ(mlt_frame_get_image(frame, &image, &format, &width, &height, 0), 0);
    EXPECT_EQ(width, 6);
    EXPECT_EQ(height, 4);
}

TEST_F(FrameTest, TestImageIsRefusedWithoutPointerOrFormat)
{
    uint8_t *image = nullptr;
    mlt_image_format format = mlt_image_none;
    int width = 4, height = 2;
    EXPECT_EQ(mlt_frame_get_image(frame, &image, &format, &width, &height, 0), 1);
    format = mlt_image_rgb24;
    EXPECT_EQ(mlt_frame_get_image(frame, nullptr, &format, &width, &height, 0), 1);
    EXPECT_EQ(mlt_properties_get_int(properties, "test_image"), 0);
}

TEST_F(FrameTest, TextureFramesNeedNoImageOfTheirOwn)
{
    // A texture frame without image hands back its stored shape, no test picture.
    mlt_properties_set_int(properties, "format", mlt_image_glsl_texture);
    uint8_t *image = reinterpret_cast<uint8_t *>(&properties);
    mlt_image_format format = mlt_image_rgb24;
    int width = 0, height = 0;
    EXPECT_EQ(mlt_frame_get_image(frame, &image, &format, &width, &height, 0), 0);
    EXPECT_EQ(image, nullptr);
    EXPECT_EQ(format, mlt_image_glsl_texture);
    EXPECT_EQ(width, 720);
    EXPECT_EQ(mlt_properties_get_int(properties, "test_image"), 0);

    // Generated for "glsl_texture", the test picture is no texture at all.
    mlt_frame other = mlt_frame_init(nullptr);
    image = reinterpret_cast<uint8_t *>(&properties);
    format = mlt_image_glsl_texture;
    EXPECT_EQ(mlt_frame_get_image(other, &image, &format, &width, &height, 0), 0);
    EXPECT_EQ(image, nullptr);
    EXPECT_EQ(mlt_properties_get_int(mlt_frame_properties(other), "test_image"), 1);
    mlt_frame_close(other);
}

int failingImage(mlt_frame, uint8_t **, mlt_image_format *, int *, int *, int)
{
    return 1;
}

int convertToRgba(mlt_frame frame, uint8_t **image, mlt_image_format *format, mlt_image_format requested)
{
    static uint8_t converted[4] = {1, 2, 3, 4};
    *image = converted;
    *format = requested;
    return 0;
}

TEST_F(FrameTest, FailingImageFunctionGivesTheTestPicture)
{
    mlt_frame_push_get_image(frame, failingImage);
    uint8_t *image = nullptr;
    mlt_image_format format = mlt_image_rgb24;
    int width = 2, height = 1;
    EXPECT_EQ(mlt_frame_get_image(frame, &image, &format, &width, &height, 0), 0);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image[0], 255);
    EXPECT_EQ(mlt_properties_get_int(properties, "test_image"), 1);
}

TEST_F(FrameTest, StoredImageIsHandedBackAndConverted)
{
    static uint8_t pixels[3 * 2 * 3];
    mlt_frame_set_image(frame, pixels, sizeof pixels, nullptr);
    mlt_properties_set_int(properties, "format", mlt_image_rgb24);
    mlt_properties_set_int(properties, "width", 3);
    mlt_properties_set_int(properties, "height", 2);
    frame->convert_image = convertToRgba;

    uint8_t *image = nullptr;
    mlt_image_format format = mlt_image_none; // "none": no conversion
    int width = 0, height = 0;
    EXPECT_EQ(mlt_frame_get_image(frame, &image, &format, &width, &height, 0), 0);
    EXPECT_EQ(image, pixels);
    EXPECT_EQ(format, mlt_image_rgb24);
    EXPECT_EQ(width, 3);
    EXPECT_EQ(height, 2);

    format = mlt_image_rgb24a;
    EXPECT_EQ(mlt_frame_get_image(frame, &image, &format, &width, &height, 0), 0);
    EXPECT_EQ(image[3], 4);
    EXPECT_EQ(mlt_properties_get_int(properties, "format"), mlt_image_rgb24a);
}

TEST_F(FrameTest, ReplacedImageDropsTheImageStackAndTheAlphaFunction)
{
    static uint8_t pixels[16];
    mlt_frame_push_get_image(frame, failingImage);
    frame->get_alpha_mask = [](mlt_frame) -> uint8_t * { return nullptr; };
    mlt_frame_replace_image(frame, pixels, mlt_image_rgb24a, 2, 2);
    EXPECT_EQ(frame->get_alpha_mask, nullptr);
    EXPECT_EQ(mlt_deque_count(frame->stack_image), 0);
    uint8_t *image = nullptr;
    mlt_image_format format = mlt_image_rgb24a;
    int width = 0, height = 0;
    EXPECT_EQ(mlt_frame_get_image(frame, &image, &format, &width, &height, 0), 0);
    EXPECT_EQ(image, pixels);
    EXPECT_EQ(width, 2);
}

TEST_F(FrameTest, AlphaMaskDefaultsToOpaqueAtTheFrameSize)
{
    mlt_properties_set_int(properties, "width", 3);
    mlt_properties_set_int(properties, "height", 2);
    uint8_t *mask = mlt_frame_get_alpha_mask(frame);
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(mask, mask + 6), std::vector<uint8_t>(6, 255));
    EXPECT_EQ(mlt_frame_get_alpha_mask(frame), mask); // kept as "alpha"

    static uint8_t own[6];
    frame->get_alpha_mask = [](mlt_frame) { return own; };
    EXPECT_EQ(mlt_frame_get_alpha_mask(frame), own);
    static uint8_t stored[6];
    mlt_frame_set_alpha(frame, stored, 6, nullptr);
    EXPECT_EQ(mlt_frame_get_alpha_mask(frame), stored);
    EXPECT_EQ(mlt_frame_get_alpha_mask(nullptr), nullptr);
}

TEST_F(FrameTest, EmptyFrameRendersSilenceOfTheDefaultShape)
{
    void *buffer = nullptr;
    mlt_audio_format format = mlt_audio_s16;
    int frequency = 0, channels = 0, samples = 0;
    EXPECT_EQ(mlt_frame_get_audio(frame, &buffer, &format, &frequency, &channels, &samples), 0);
    EXPECT_EQ(samples, 1920);
    EXPECT_EQ(channels, 2);
    EXPECT_EQ(frequency, 48000);
    ASSERT_NE(buffer, nullptr);
    auto pcm = static_cast<int16_t *>(buffer);
    EXPECT_EQ(std::vector<int16_t>(pcm, pcm + 3840), std::vector<int16_t>(3840, 0));
    EXPECT_EQ(mlt_properties_get_int(properties, "test_audio"), 1);
    int size = 0;
    mlt_properties_get_data(properties, "audio", &size);
    EXPECT_EQ(size, 3840 * 2);
}

struct SilenceCase
{
    mlt_audio_format format;
    int size; // 0: no buffer
};

TEST_F(FrameTest, SilenceBufferFollowsTheFormat)
{
    const SilenceCase cases[] = {
        {mlt_audio_none, 0}, {mlt_audio_float, 10 * 3 * 4}, {mlt_audio_s32, 10 * 3 * 4}, {mlt_audio_u8, 0},
    };
    for (const SilenceCase &c : cases) {
        mlt_frame silent = mlt_frame_init(nullptr);
        void *buffer = &buffer;
        mlt_audio_format format = c.format;
        int frequency = 44100, channels = 3, samples = 10;
        mlt_frame_get_audio(silent, &buffer, &format, &frequency, &channels, &samples);
        int size = -1;
        EXPECT_EQ(mlt_properties_get_data(mlt_frame_properties(silent), "audio", &size), buffer);
        EXPECT_EQ(buffer != nullptr, c.size > 0) << mlt_audio_format_name(c.format);
        EXPECT_EQ(size, c.size) << mlt_audio_format_name(c.format);
        EXPECT_EQ(frequency, 44100);
        mlt_frame_close(silent);
    }
}

struct VolumeCase
{
    double volume;
    std::vector<int16_t> in, out;
};

TEST_F(FrameTest, OneShotVolumeScalesClampsAndIsThenRemoved)
{
    const VolumeCase cases[] = {
        {2.0, {20000, -20000, 100}, {32767, -32767, 200}},
        {0.5, {3, -3, 32767}, {1, -1, 16383}},
        {-1.0, {5, -32768, 0}, {-5, 32767, 0}},
        {0.0, {5, -5, 7}, {0, 0, 0}},
        {1.0, {-32768, 5, 7}, {-32768, 5, 7}},
    };
    for (const VolumeCase &c : cases) {
        setSound(c.in, 1);
        mlt_properties_set_double(properties, "meta.volume", c.volume);
        EXPECT_EQ(renderSound(), c.out) << "volume " << c.volume;
        EXPECT_EQ(mlt_properties_get(properties, "meta.volume"), nullptr);
        EXPECT_EQ(renderSound(), c.out) << "applied once only, volume " << c.volume;
    }
}

TEST(AudioVolume, UpdateVolumeSilencesAtOrBelowZeroAndOnlyForS16)
{
    const VolumeCase cases[] = {
        {-1.0, {5, -5}, {0, 0}},
        {0.0, {5, -5}, {0, 0}},
        {1.0, {5, -5}, {5, -5}},
        {3.0, {20000, -11000}, {32767, -32767}},
        {0.3, {10, -10}, {3, -3}},
    };
    for (VolumeCase c : cases) {
        EXPECT_EQ(mlt_audio_update_volume(mlt_audio_s16, c.in.data(), 1, 2, c.volume), 0);
        EXPECT_EQ(c.in, c.out) << "volume " << c.volume;
    }
    float samples[2] = {0.5f, 0.25f};
    EXPECT_EQ(mlt_audio_update_volume(mlt_audio_float, samples, 1, 2, 0.0), -1);
    EXPECT_EQ(samples[0], 0.5f);
}

TEST(FormatTables, ImageFormatNamesIdsAndSizes)
{
    struct Case
    {
        mlt_image_format format;
        const char *name;
        int bpp;
        int size; // at 4 x 2
    };
    const Case cases[] = {
        {mlt_image_none, "none", 0, 0},     {mlt_image_rgb24, "rgb24", 3, 36},
        {mlt_image_rgb24a, "rgb24a", 4, 48}, {mlt_image_yuv422, "yuv422", 2, 24},
        {mlt_image_yuv420p, "yuv420p", 1, 18}, {mlt_image_opengl, "opengl", 4, 48},
        {mlt_image_glsl, "glsl", 0, 4},     {mlt_image_glsl_texture, "glsl_texture", 0, 4},
        {mlt_image_invalid, "invalid", 0, 0},
    };
    for (const Case &c : cases) {
        EXPECT_STREQ(mlt_image_format_name(c.format), c.name);
        EXPECT_EQ(mlt_image_format_id(c.name), c.format);
        int bpp = -1;
        EXPECT_EQ(mlt_image_format_size(c.format, 4, 2, &bpp), c.size) << c.name;
        EXPECT_EQ(bpp, c.bpp) << c.name;
    }
    EXPECT_STREQ(mlt_image_format_name(static_cast<mlt_image_format>(9)), "invalid");
    EXPECT_STREQ(mlt_image_format_name(static_cast<mlt_image_format>(-1)), "invalid");
    EXPECT_EQ(mlt_image_format_id(nullptr), mlt_image_invalid);
    EXPECT_EQ(mlt_image_format_id("rgb"), mlt_image_invalid);
}

TEST(FormatTables, AudioFormatNamesAndSampleCounts)
{
    const char *names[] = {"none", "s16", "s32", "float", "s32le", "f32le", "u8"};
    for (int format = 0; format < 7; ++format)
        EXPECT_STREQ(mlt_audio_format_name(static_cast<mlt_audio_format>(format)), names[format]);
    EXPECT_STREQ(mlt_audio_format_name(static_cast<mlt_audio_format>(7)), "invalid");

    EXPECT_EQ(mlt_audio_format_samples(mlt_audio_s16, 4000, 2), 1000);
    EXPECT_EQ(mlt_audio_format_samples(mlt_audio_u8, 4000, 2), 2000);
    EXPECT_EQ(mlt_audio_format_samples(mlt_audio_f32le, 4001, 2), 500);
    EXPECT_EQ(mlt_audio_format_samples(mlt_audio_none, 4000, 2), 0);
    EXPECT_EQ(mlt_audio_format_samples(mlt_audio_s16, 4000, 0), 0);
    EXPECT_EQ(mlt_audio_format_size(mlt_audio_s32le, 10, 2), 80);
    EXPECT_EQ(mlt_audio_format_size(static_cast<mlt_audio_format>(12), 10, 2), 0);
}

TEST(SampleCalculator, StepsAddUpToTheRunningCount)
{
    struct Case
    {
        int frequency;
        double fps;
    };
    const Case cases[] = {{48000, 30000.0 / 1001.0}, {44100, 30.0}, {48000, 24000.0 / 1001.0}, {22050, 60.0},
                          {44100, 29.97}};
    constexpr int64_t kSteps = 1000000;
    for (const Case &c : cases) {
        int64_t sum = 0;
        for (int64_t step = 0; step < kSteps; ++step)
            sum += mlt_sample_calculator(c.frequency, step, c.fps);
        EXPECT_EQ(sum, mlt_sample_calculator_to_now(c.frequency, kSteps, c.fps)) << c.frequency << " " << c.fps;
    }
}

TEST(SampleCalculator, RoundsHalvesAwayFromZero)
{
    EXPECT_EQ(mlt_sample_calculator(48000, 7, 30.0), 1600);
    EXPECT_EQ(mlt_sample_calculator_to_now(1, 1, 2.0), 1);
    EXPECT_EQ(mlt_sample_calculator_to_now(1, -1, 2.0), -1);
    EXPECT_EQ(mlt_sample_calculator_to_now(1, 3, 4.0), 1);  // 0.75
    EXPECT_EQ(mlt_sample_calculator_to_now(1, 1, 4.0), 0);  // 0.25
    // 48000 at 30000/1001: 1601.6 per step, so steps alternate between 1601 and 1602.
    EXPECT_EQ(mlt_sample_calculator(48000, 0, 30000.0 / 1001.0), 1602);
    EXPECT_EQ(mlt_sample_calculator(48000, 1, 30000.0 / 1001.0), 1601);
    EXPECT_EQ(mlt_sample_calculator(48000, 5, 0.0), 0);
    EXPECT_EQ(mlt_sample_calculator_to_now(48000, 5, 0.0), 0);
}

TEST_F(FrameTest, ShallowCloneSharesBuffersAndKeepsTheSourceAlive)
{
    uint8_t *pixels = static_cast<uint8_t *>(mlt_pool_alloc(12));
    std::memset(pixels, 9, 12);
    mlt_frame_set_image(frame, pixels, 12, mlt_pool_release);
    mlt_properties_set(properties, "label", "source");
    int producerMarker = 0;
    mlt_properties_set_data(properties, "_producer", &producerMarker, 0, nullptr, nullptr);

    mlt_frame clone = mlt_frame_clone(frame, 0);
    mlt_properties cloned = mlt_frame_properties(clone);
    EXPECT_STREQ(mlt_properties_get(cloned, "label"), "source");
    EXPECT_EQ(mlt_frame_get_original_producer(clone), reinterpret_cast<mlt_producer>(&producerMarker));
    int size = 0;
    EXPECT_EQ(mlt_properties_get_data(cloned, "image", &size), pixels);
    EXPECT_EQ(size, 12);

    // The fixture's reference goes; the clone's reference keeps the pixels valid.
    mlt_frame_close(frame);
    frame = clone;
    properties = cloned;
    EXPECT_EQ(static_cast<uint8_t *>(mlt_properties_get_data(cloned, "image", nullptr))[11], 9);
}

TEST_F(FrameTest, DeepCloneCopiesSoundPictureAndAlpha)
{
    mlt_properties_set_int(properties, "width", 2);
    mlt_properties_set_int(properties, "height", 1);
    mlt_properties_set_int(properties, "format", mlt_image_rgb24);
    const int imageSize = mlt_image_format_size(mlt_image_rgb24, 2, 1, nullptr);
    auto pixels = static_cast<uint8_t *>(mlt_pool_alloc(imageSize));
    for (int i = 0; i < imageSize; ++i)
        pixels[i] = static_cast<uint8_t>(i);
    mlt_frame_set_image(frame, pixels, 0, mlt_pool_release); // no size stored: computed
    static uint8_t alpha[2] = {10, 20};
    mlt_frame_set_alpha(frame, alpha, 0, nullptr);
    setSound({1, 2, 3, 4}, 2);

    mlt_frame clone = mlt_frame_clone(frame, 1);
    mlt_properties cloned = mlt_frame_properties(clone);
    int size = 0;
    auto copy = static_cast<uint8_t *>(mlt_properties_get_data(cloned, "image", &size));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, pixels);
    EXPECT_EQ(size, imageSize);
    EXPECT_EQ(std::vector<uint8_t>(copy, copy + size), std::vector<uint8_t>(pixels, pixels + imageSize));
    auto alphaCopy = static_cast<uint8_t *>(mlt_properties_get_data(cloned, "alpha", &size));
    ASSERT_NE(alphaCopy, nullptr);
    EXPECT_NE(alphaCopy, alpha);
    EXPECT_EQ(size, 2);
    EXPECT_EQ(alphaCopy[1], 20);
    auto sound = static_cast<int16_t *>(mlt_properties_get_data(cloned, "audio", &size));
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(size, 8);
    EXPECT_EQ(sound[3], 4);
    EXPECT_EQ(mlt_properties_get_data(cloned, "_cloned_frame", nullptr), nullptr);
    mlt_frame_close(clone);
}

TEST_F(FrameTest, DeepCloneOfATextureFrameCopiesNoPicture)
{
    for (mlt_image_format format : {mlt_image_glsl, mlt_image_glsl_texture}) {
        static int texture;
        static uint8_t alpha[4];
        mlt_properties_set_int(properties, "format", format);
        mlt_frame_set_image(frame, reinterpret_cast<uint8_t *>(&texture), 0, nullptr);
        mlt_frame_set_alpha(frame, alpha, 4, nullptr);
        mlt_frame clone = mlt_frame_clone(frame, 1);
        EXPECT_EQ(mlt_properties_get_data(mlt_frame_properties(clone), "image", nullptr), nullptr);
        EXPECT_EQ(mlt_properties_get_data(mlt_frame_properties(clone), "alpha", nullptr), nullptr);
        mlt_frame_close(clone);
    }
}

// The waveform of a frame of a 30 frames-per-second producer, drawn as text: '#' full
// brightness, '+' partial, '.' dark.
class WaveformTest : public FrameTest
{
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        profile = mlt_profile_new();
        producer = mlt_producer_new(profile);
        mlt_properties_set_data(properties, "_producer", producer, 0, nullptr, nullptr);
    }
    void TearDown() override
    {
        mlt_producer_close(producer);
        mlt_profile_close(profile);
        FrameTest::TearDown();
    }

    static std::vector<std::string> rowsOf(const unsigned char *bitmap, int width, int height)
    {
        std::vector<std::string> rows;
        for (int row = 0; row < height; ++row) {
            std::string line;
            for (int column = 0; column < width; ++column) {
                unsigned char pixel = bitmap[row * width + column];
                line += pixel == 255 ? '#' : (pixel ? '+' : '.');
            }
            rows.push_back(line);
        }
        return rows;
    }

    mlt_profile profile = nullptr;
    mlt_producer producer = nullptr;
};

TEST_F(WaveformTest, EachChannelDrawsInItsOwnBandTowardsItsSign)
{
    // Two channels, four samples: one column per sample. Channel 0 is centred on row 4,
    // channel 1 on row 12; a line is 16 * |sample| / 2 / 65536 rows long.
    setSound({32767, 0, 16384, -16384, 0, -32768, -8192, 8192}, 2);
    unsigned char *bitmap = mlt_frame_get_waveform(frame, 4, 16);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(mlt_properties_get_data(properties, "waveform", nullptr), bitmap);
    const std::vector<std::string> expected = {
        "....", "#...", "##..", "##..", "####", "...#", "....", "....",
        "....", "....", "....", "...#", "####", ".##.", ".##.", "..#.", // -32768 stops at the last row
    };
    EXPECT_EQ(rowsOf(bitmap, 4, 16), expected);
}

TEST_F(WaveformTest, SamplesSharingAColumnAddUpInBrightness)
{
    // Two samples per column: each line pixel gains 255 / 2.
    setSound({32767, -32768}, 1);
    unsigned char *bitmap = mlt_frame_get_waveform(frame, 1, 4);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(std::vector<unsigned char>(bitmap, bitmap + 4), (std::vector<unsigned char>{0, 127, 255, 127}));
}

TEST_F(WaveformTest, NoBitmapWithoutAreaOrFrameRate)
{
    setSound({1, 2}, 1);
    EXPECT_EQ(mlt_frame_get_waveform(frame, 0, 8), nullptr);
    EXPECT_EQ(mlt_frame_get_waveform(frame, 8, -1), nullptr);
    mlt_properties_set_data(properties, "_producer", nullptr, 0, nullptr, nullptr);
    EXPECT_EQ(mlt_frame_get_waveform(frame, 4, 4), nullptr);
}

TEST(WaveformDrawing, FullScaleNegativeSampleStaysInsideTheBitmap)
{
    // One channel centred on row 2 of 4: -32768 would draw rows 2 to 4, one past the end.
    std::vector<uint8_t> bitmap(4, 0); // exactly the bitmap: an overrun is caught
    const int16_t pcm[] = {-32768};
    mlt::internal::drawWaveform(bitmap.data(), 1, 4, pcm, 1, 1);
    EXPECT_EQ(bitmap, (std::vector<uint8_t>{0, 0, 255, 255}));
}

TEST_F(FrameTest, UniquePropertiesBelongToTheServiceId)
{
    mlt_properties service = mlt_properties_new();
    EXPECT_EQ(mlt_frame_unique_properties(frame, reinterpret_cast<mlt_service>(service)), nullptr);
    mlt_properties_set(service, "_unique_id", "filter7");
    mlt_properties unique = mlt_frame_unique_properties(frame, reinterpret_cast<mlt_service>(service));
    ASSERT_NE(unique, nullptr);
    EXPECT_EQ(mlt_frame_unique_properties(frame, reinterpret_cast<mlt_service>(service)), unique);
    EXPECT_EQ(mlt_properties_get_data(properties, "filter7", nullptr), unique);
    mlt_properties_close(service);
}

TEST_F(FrameTest, LinksFallBackToTheFrameItself)
{
    mlt_frame outer = mlt_frame_init(nullptr);
    EXPECT_EQ(mlt_frame_consumer_frame(frame), frame);
    EXPECT_EQ(mlt_frame_tractor_frame(frame), frame);
    mlt_frame_set_consumer_frame(frame, outer);
    mlt_frame_set_tractor_frame(frame, outer);
    EXPECT_EQ(mlt_frame_consumer_frame(frame), outer);
    EXPECT_EQ(mlt_frame_tractor_frame(frame), outer);
    EXPECT_EQ(mlt_frame_consumer_frame(nullptr), nullptr);
    mlt_frame_close(outer);
}

TEST_F(FrameTest, ImageTransferCallsTheInstalledHook)
{
    mlt_frame inner = mlt_frame_init(nullptr);
    EXPECT_EQ(mlt_frame_transfer_image(frame, inner), nullptr);
    static mlt_frame seen[2];
    mlt_frame_set_image_transfer([](mlt_frame to, mlt_frame from) -> void * {
        seen[0] = to;
        seen[1] = from;
        return to;
    });
    EXPECT_EQ(mlt_frame_transfer_image(frame, inner), frame);
    EXPECT_EQ(seen[0], frame);
    EXPECT_EQ(seen[1], inner);
    mlt_frame_set_image_transfer(nullptr);
    mlt_frame_close(inner);
}

TEST_F(FrameTest, TestCardProducerStandsInForTheGeneratedPicture)
{
    // A service whose frames carry a stored 1 x 1 picture.
    auto card = static_cast<mlt_service>(mlt_zero_alloc(sizeof(struct mlt_service_s)));
    mlt_service_init(card, nullptr);
    card->get_frame = [](mlt_service self, mlt_frame *out, int) {
        static uint8_t pixel[6] = {1, 2, 3, 4, 5, 6};
        *out = mlt_frame_init(self);
        mlt_properties made = mlt_frame_properties(*out);
        mlt_frame_set_image(*out, pixel, sizeof pixel, nullptr);
        mlt_properties_set_int(made, "format", mlt_image_rgb24);
        mlt_properties_set_int(made, "width", 1);
        mlt_properties_set_int(made, "height", 1);
        mlt_frame_set_aspect_ratio(*out, 2.0);
        return 0;
    };
    mlt_properties_set_data(properties, "test_card_producer", card, 0,
                            reinterpret_cast<mlt_destructor>(mlt_service_close), nullptr);
    mlt_properties_set(properties, "rescale.interp", "nearest");

    uint8_t *image = nullptr;
    mlt_image_format format = mlt_image_rgb24;
    int width = 0, height = 0;
    EXPECT_EQ(mlt_frame_get_image(frame, &image, &format, &width, &height, 0), 0);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image[0], 1);
    EXPECT_EQ(width, 1);
    EXPECT_EQ(mlt_frame_get_aspect_ratio(frame), 2.0);
    auto taken = static_cast<mlt_frame>(mlt_properties_get_data(properties, "test_card_frame", nullptr));
    ASSERT_NE(taken, nullptr);
    EXPECT_STREQ(mlt_properties_get(mlt_frame_properties(taken), "rescale.interp"), "nearest");
}

TEST_F(FrameTest, PpmHoldsTheRenderedRgbPicture)
{
    const auto folder = std::filesystem::temp_directory_path() / ("frame_ppm_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    mlt_properties_set_int(properties, "width", 2);
    mlt_properties_set_int(properties, "height", 1);
    mlt_frame_set_position(frame, 7);
    mlt_frame_write_ppm(frame);
    std::filesystem::current_path(previous);

    std::ifstream file(folder / "frame-00007.ppm", std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, std::string("P6\n2 1\n255\n") + std::string(6, '\xff'));
    std::filesystem::remove_all(folder);
}

} // namespace
