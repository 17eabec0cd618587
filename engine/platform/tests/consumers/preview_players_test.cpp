// The preview players' pacing rules (frame skipper, OpenGL tick acceptance and skip period)
// and the copy of a frame's sound into playback buffers, where a long sound is split and a
// frame with another channel count is mapped without reading past its sound.
#include "consumers/FrameSkipper.h"
#include "consumers/PreviewVideoPlayer.h"
#include "consumers/preview_audio_player.h"
#include "mlt_frame.h"
#include "mlt_pool.h"
#include "mlt_properties.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct SkipperCase
{
    const char *name;
    double fps;
    double step; // seconds between calls
    int calls;
    int expectedRenders;
};

class FrameSkipperTest : public ::testing::TestWithParam<SkipperCase>
{
};

TEST_P(FrameSkipperTest, RendersAtTheTargetRate)
{
    const SkipperCase &c = GetParam();
    FrameSkipper skipper = FrameSkipper::initWithTargetFPS(c.fps);
    std::vector<bool> answers;
    for (int i = 0; i < c.calls; ++i)
        answers.push_back(skipper.shouldRenderWithTargetTimestamp(100.0 + i * c.step));
    int renders = 0;
    for (bool answer : answers)
        renders += answer ? 1 : 0;
    EXPECT_TRUE(answers.front()) << "the first call after a reset renders";
    EXPECT_EQ(renders, c.expectedRenders);
}

INSTANTIATE_TEST_SUITE_P(Rates, FrameSkipperTest,
                         ::testing::Values(SkipperCase{"HalfOfA60HzDisplay", 30, 1.0 / 60, 60, 30},
                                           SkipperCase{"EveryTickAtTheSameRate", 30, 1.0 / 30, 30, 30},
                                           SkipperCase{"FilmOn60Hz", 24, 1.0 / 60, 60, 24},
                                           SkipperCase{"NoRateRendersAlways", 0, 1.0 / 60, 10, 10},
                                           SkipperCase{"ClockStandingStill", 30, 0, 10, 1}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(FrameSkipperTest, AlternatesOn60HzTicksAndSurvivesALongStall)
{
    FrameSkipper skipper = FrameSkipper::initWithTargetFPS(30);
    double t = 10;
    std::vector<bool> answers;
    for (int i = 0; i < 6; ++i, t += 1.0 / 60)
        answers.push_back(skipper.shouldRenderWithTargetTimestamp(t));
    EXPECT_EQ(answers, (std::vector<bool>{true, false, true, false, true, false}));
    // A stall of a second yields one picture, not a burst of thirty.
    t += 1.0;
    EXPECT_TRUE(skipper.shouldRenderWithTargetTimestamp(t));
    EXPECT_FALSE(skipper.shouldRenderWithTargetTimestamp(t + 1.0 / 60));
    // Time going backwards counts as no time.
    EXPECT_FALSE(skipper.shouldRenderWithTargetTimestamp(t - 5));
}

TEST(PreviewVideoPlayerPacingTest, SkipPeriodFollowsTheFrameRate)
{
    struct Case
    {
        double rate;
        int64_t period;
    };
    const Case cases[] = {{24, 5}, {25, 6}, {29.97, 1000}, {0.5, 1}, {15, 2}};
    for (const Case &c : cases)
        EXPECT_EQ(PreviewVideoPlayer::skipPeriodForFrameRate(c.rate), c.period) << c.rate;
    for (double rate : {30.0, 50.0, 60.0}) {
        const int64_t period = PreviewVideoPlayer::skipPeriodForFrameRate(rate);
        EXPECT_FALSE(period >= 1 && period <= 29) << rate << " fps skips nothing";
    }
    EXPECT_GT(PreviewVideoPlayer::skipPeriodForFrameRate(29.999999999999), 29) << "no overflow near 30";
}

TEST(PreviewVideoPlayerPacingTest, AcceptsAboutThirtyOpenGLTicksASecond)
{
    struct Case
    {
        bool first;
        double elapsed;
        bool accepted;
    };
    const Case cases[] = {{true, 0, true},     {false, 16.7, false}, {false, 31.0, false},
                          {false, 31.2, true}, {false, 33.3, true},  {false, 35.6, true},
                          {false, 50.0, true}};
    for (const Case &c : cases)
        EXPECT_EQ(PreviewVideoPlayer::acceptsOpenGLTick(c.first, c.elapsed), c.accepted) << c.elapsed;
}

// A frame carrying samples sample frames of channels channels; sample k of channel c holds
// k * 16 + c.
mlt_frame soundFrame(int samples, int channels)
{
    mlt_frame frame = mlt_frame_init(nullptr);
    const int size = samples * channels * 2;
    auto *pcm = static_cast<int16_t *>(std::malloc(size_t(size)));
    for (int k = 0; k < samples; ++k)
        for (int c = 0; c < channels; ++c)
            pcm[k * channels + c] = int16_t((k * 16 + c) % 30000);
    mlt_frame_set_audio(frame, pcm, mlt_audio_s16, size, std::free);
    mlt_properties properties = mlt_frame_properties(frame);
    mlt_properties_set_int(properties, "audio_frequency", 48000);
    mlt_properties_set_int(properties, "audio_channels", channels);
    mlt_properties_set_int(properties, "audio_samples", samples);
    return frame;
}

struct CopyCase
{
    const char *name;
    int samples;
    int frameChannels;
    int outChannels;
    std::vector<int> parts; // sample frames per buffer
};

class PreviewAudioCopyTest : public ::testing::TestWithParam<CopyCase>
{
};

TEST_P(PreviewAudioCopyTest, SplitsLongSoundAndMapsChannels)
{
    const CopyCase &c = GetParam();
    preview_audio_player_s player;
    player.channels = c.outChannels;
    mlt_frame frame = soundFrame(c.samples, c.frameChannels);
    PreviewAudioQueue::Buffer buffer;
    buffer.data.assign(kPreviewAudioBufferBytes, 0xee);

    std::vector<int> parts;
    int offset = 0;
    bool finished = false;
    while (!finished && parts.size() < 10) {
        const int copied = preview_audio_player_copy_sound(&player, frame, offset, &buffer, &finished);
        ASSERT_GT(copied, 0);
        ASSERT_EQ(buffer.byteSize, uint32_t(copied * c.outChannels * 2));
        ASSERT_LE(buffer.byteSize, kPreviewAudioBufferBytes);
        const auto *out = reinterpret_cast<const int16_t *>(buffer.data.data());
        for (int i = 0; i < copied; ++i) {
            for (int ch = 0; ch < c.outChannels; ++ch) {
                const int k = offset + i;
                const int expected = ch < c.frameChannels ? (k * 16 + ch) % 30000 : 0;
                ASSERT_EQ(out[i * c.outChannels + ch], expected) << "sample " << k << " channel " << ch;
            }
        }
        parts.push_back(copied);
        offset += copied;
    }
    EXPECT_TRUE(finished);
    EXPECT_EQ(parts, c.parts);
    EXPECT_EQ(preview_audio_player_copy_sound(&player, frame, offset, &buffer, &finished), 0)
        << "nothing is left after the last part";
    mlt_frame_close(frame);
}

INSTANTIATE_TEST_SUITE_P(
    Sounds, PreviewAudioCopyTest,
    ::testing::Values(CopyCase{"OneFrameAt30Fps", 1600, 2, 2, {1600}},
                      CopyCase{"ExactlyOneBuffer", 8192, 2, 2, {8192}},
                      CopyCase{"LongerThanOneBuffer", 20000, 2, 2, {8192, 8192, 3616}},
                      CopyCase{"MonoIntoStereo", 1600, 1, 2, {1600}},
                      CopyCase{"SixChannelsIntoStereo", 10000, 6, 2, {8192, 1808}},
                      CopyCase{"StereoIntoMono", 20000, 2, 1, {16384, 3616}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(PreviewAudioCopyTest, FrameWithoutSoundGivesNothing)
{
    preview_audio_player_s player;
    player.channels = 2;
    PreviewAudioQueue::Buffer buffer;
    buffer.data.assign(kPreviewAudioBufferBytes, 0);
    bool finished = false;
    EXPECT_EQ(preview_audio_player_copy_sound(&player, nullptr, 0, &buffer, &finished), 0);
    EXPECT_TRUE(finished);
    mlt_frame frame = soundFrame(100, 2);
    EXPECT_EQ(preview_audio_player_copy_sound(&player, frame, -1, &buffer, &finished), 0);
    mlt_frame_close(frame);
}

} // namespace
