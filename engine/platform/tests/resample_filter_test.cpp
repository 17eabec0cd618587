// The "resample" filter: sound converted to the target rate keeps its pitch and stays
// continuous across frames; sound already at the target rate, test sound and non-16-bit sound
// pass untouched.
#include "consumers/AudioResampler.h"
#include "consumers/filter_resample.h"
#include "mlt_audio.h"
#include "mlt_filter.h"
#include "mlt_frame.h"
#include "mlt_properties.h"
#include "writers/MltMovieWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr double kTone = 1000.0;
constexpr int kSourceRate = 48000;
constexpr int kSamplesPerFrame = 1920; // 40 ms at 48 kHz

// What the source below the filter answers with, whatever rate is asked for.
struct Source
{
    mlt_audio_format format = mlt_audio_s16;
    int rate = kSourceRate;
    int64_t first = 0; // sample index of the frame's first sample
    std::vector<int16_t> s16;
    std::vector<float> f32;
};

int source_get_audio(mlt_frame frame, void **buffer, mlt_audio_format *format, int *frequency, int *channels,
                     int *samples)
{
    auto *source = static_cast<Source *>(mlt_properties_get_data(mlt_frame_properties(frame), "_source", nullptr));
    *frequency = source->rate;
    *channels = 2;
    *samples = kSamplesPerFrame;
    *format = source->format;
    source->s16.assign(size_t(kSamplesPerFrame) * 2, 0);
    source->f32.assign(size_t(kSamplesPerFrame) * 2, 0.f);
    for (int i = 0; i < kSamplesPerFrame; ++i) {
        const double value = 0.5 * std::sin(2.0 * M_PI * kTone * double(source->first + i) / source->rate);
        for (int c = 0; c < 2; ++c) {
            source->s16[2 * size_t(i) + c] = int16_t(std::lround(value * 32767));
            source->f32[2 * size_t(i) + c] = float(value);
        }
    }
    *buffer = source->format == mlt_audio_s16 ? static_cast<void *>(source->s16.data())
                                              : static_cast<void *>(source->f32.data());
    return 0;
}

struct Answer
{
    void *buffer = nullptr;
    mlt_audio_format format = mlt_audio_s16;
    int frequency = 0;
    int channels = 0;
    int samples = 0;
    std::vector<int16_t> left; // channel 0 when the answer is s16
};

class ResampleFilterTest : public ::testing::Test
{
protected:
    void TearDown() override { mlt_filter_close(filter_); }

    void make(const char *argument)
    {
        filter_ = static_cast<mlt_filter>(filter_resample_init(nullptr, mlt_service_filter_type, "resample", argument));
        ASSERT_NE(filter_, nullptr);
    }

    Answer pull(Source &source, int requestedRate, bool testAudio = false)
    {
        mlt_frame frame = mlt_frame_init(nullptr);
        mlt_properties_set_data(mlt_frame_properties(frame), "_source", &source, 0, nullptr, nullptr);
        mlt_frame_push_audio(frame, reinterpret_cast<void *>(source_get_audio));
        if (testAudio)
            mlt_properties_set_int(mlt_frame_properties(frame), "test_audio", 1);
        mlt_filter_process(filter_, frame);
        Answer answer;
        answer.format = mlt_audio_s16;
        answer.frequency = requestedRate;
        answer.channels = 2;
        answer.samples = kSamplesPerFrame;
        mlt_frame_get_audio(frame, &answer.buffer, &answer.format, &answer.frequency, &answer.channels,
                            &answer.samples);
        if (answer.format == mlt_audio_s16 && answer.buffer)
            for (int i = 0; i < answer.samples; ++i)
                answer.left.push_back(static_cast<int16_t *>(answer.buffer)[size_t(i) * answer.channels]);
        mlt_frame_close(frame);
        source.first += kSamplesPerFrame;
        return answer;
    }

    bool hasResampler() const
    {
        return mlt_properties_get_data(mlt_filter_properties(filter_), "resampler", nullptr) != nullptr;
    }

    mlt_filter filter_ = nullptr;
};

// Frequency from the sign changes of the samples.
double measuredFrequency(const std::vector<int16_t> &samples, int rate)
{
    int crossings = 0;
    for (size_t i = 1; i < samples.size(); ++i)
        if ((samples[i - 1] < 0) != (samples[i] < 0))
            ++crossings;
    return crossings / 2.0 / (double(samples.size()) / rate);
}

TEST_F(ResampleFilterTest, ConvertsToTheTargetRateKeepingThePitch)
{
    make("44100");
    EXPECT_EQ(mlt_properties_get_int(mlt_filter_properties(filter_), "frequency"), 44100);
    EXPECT_EQ(mlt_properties_get_int(mlt_filter_properties(filter_), "channels"), 2);
    Source source;
    std::vector<int16_t> all;
    constexpr int kFrames = 50;
    for (int i = 0; i < kFrames; ++i) {
        const Answer answer = pull(source, 48000);
        ASSERT_EQ(answer.frequency, 44100) << "frame " << i;
        ASSERT_EQ(answer.channels, 2);
        ASSERT_EQ(answer.format, mlt_audio_s16);
        all.insert(all.end(), answer.left.begin(), answer.left.end());
    }
    // The converter holds back a few samples at the start, nothing more.
    const double expected = double(kFrames) * kSamplesPerFrame * 44100 / 48000;
    EXPECT_NEAR(double(all.size()), expected, 64.0);
    EXPECT_NEAR(measuredFrequency(all, 44100), kTone, kTone * 0.01);
    // Continuous across frames: no jump between neighbours larger than the tone's own slope.
    const double maxStep = 0.5 * 32767 * 2 * M_PI * kTone / 44100 * 1.1;
    int jumps = 0;
    for (size_t i = 64; i < all.size(); ++i)
        jumps += std::abs(int(all[i]) - int(all[i - 1])) > maxStep ? 1 : 0;
    EXPECT_EQ(jumps, 0);
}

TEST_F(ResampleFilterTest, SoundAlreadyAtTheTargetPassesUntouched)
{
    const struct
    {
        const char *argument;
        int requested;
    } cases[] = {{nullptr, 48000}, {"48000", 44100}, {"48000", 48000}};
    for (const auto &c : cases) {
        make(c.argument);
        Source source;
        const Answer answer = pull(source, c.requested);
        EXPECT_EQ(answer.buffer, source.s16.data()) << (c.argument ? c.argument : "none");
        EXPECT_EQ(answer.frequency, 48000);
        EXPECT_EQ(answer.samples, kSamplesPerFrame);
        EXPECT_FALSE(hasResampler());
        mlt_filter_close(filter_);
        filter_ = nullptr;
    }
}

TEST_F(ResampleFilterTest, TestSoundAndFloatSoundAreNotConverted)
{
    make("44100");
    Source source;
    pull(source, 48000, true);
    EXPECT_FALSE(hasResampler());

    source.format = mlt_audio_f32le;
    const Answer answer = pull(source, 48000);
    EXPECT_EQ(answer.format, mlt_audio_f32le);
    EXPECT_EQ(answer.frequency, 48000);
    EXPECT_EQ(answer.buffer, source.f32.data());
}

TEST(AudioResampler, SampleBuffersWaitUntilEnoughIsQueued)
{
    AudioResampler resampler(44100, 1);
    std::vector<int16_t> samples(1024, 1000); // 2048 bytes of mono sound
    auto buffer = MltSampleBuffer::makePCM(samples.data(), int64_t(samples.size()), 48000, 1, TarvoRational{0, 1});
    for (int i = 1; i < 4; ++i) {
        EXPECT_FALSE(resampler.resampleSampleBuffer(*buffer).has_value()) << i;
        EXPECT_EQ(resampler.queuedBytes(), size_t(i) * 2048);
    }
    const auto converted = resampler.resampleSampleBuffer(*buffer); // 8192 bytes queued
    ASSERT_TRUE(converted.has_value());
    EXPECT_EQ(resampler.queuedBytes(), 0u);
    EXPECT_GT(converted->size(), 0u);
    EXPECT_LE(converted->size(), size_t(8192 * 44100 / 48000) + 2);
}

} // namespace
