// The tempo stretcher: bypass at speed 1, stretching through the processor, the speed
// threshold, silence padding, records set up in place, and refused arguments and speeds.
#include "SoundTouchContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr int kChannels = 2;

// Interleaved 16-bit stereo: a 440 Hz tone.
std::vector<int16_t> tone(int frames)
{
    std::vector<int16_t> samples(std::size_t(frames) * kChannels);
    for (int frame = 0; frame < frames; ++frame) {
        const auto value = static_cast<int16_t>(std::lround(8000 * std::sin(2 * M_PI * 440 * frame / kRate)));
        samples[std::size_t(frame) * 2] = value;
        samples[std::size_t(frame) * 2 + 1] = value;
    }
    return samples;
}

int bytesOf(const std::vector<int16_t> &samples)
{
    return static_cast<int>(samples.size() * sizeof(int16_t));
}

class TempoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        context = SoundTouchNew(kRate, kChannels, 1.0);
        ASSERT_NE(context, nullptr);
    }
    void TearDown() override { SoundTouchClose(context); }

    SoundTouchContext *context = nullptr;
};

TEST_F(TempoTest, NewRecordHoldsItsSettings)
{
    EXPECT_TRUE(context->owned);
    EXPECT_FALSE(context->started);
    EXPECT_EQ(context->sample_rate, kRate);
    EXPECT_EQ(context->channels, kChannels);
    EXPECT_EQ(context->audio_format, 1);
    EXPECT_EQ(context->speed, 1.0);
    EXPECT_EQ(SoundTouchDataSize(context), 0);
}

TEST_F(TempoTest, SpeedOneBypassesTheProcessorUnchanged)
{
    const std::vector<int16_t> input = tone(1000);
    ASSERT_EQ(SoundTouchWrite(context, input.data(), bytesOf(input), 1.0), bytesOf(input));
    EXPECT_FALSE(context->started);
    ASSERT_EQ(SoundTouchDataSize(context), bytesOf(input));
    std::vector<int16_t> output(input.size());
    ASSERT_EQ(SoundTouchRead(context, output.data(), bytesOf(output)), bytesOf(input));
    EXPECT_EQ(output, input);
}

TEST_F(TempoTest, DoubleSpeedHalvesTheSampleCount)
{
    const std::vector<int16_t> input = tone(2 * kRate);
    EXPECT_EQ(SoundTouchWrite(context, input.data(), bytesOf(input), 2.0), 0);
    EXPECT_TRUE(context->started);
    SoundTouchFlush(context);
    const double expected = bytesOf(input) / 2.0;
    EXPECT_NEAR(SoundTouchDataSize(context), expected, expected * 0.05);
    EXPECT_EQ(SoundTouchDataSize(context) % (kChannels * 2), 0); // whole frames
}

TEST_F(TempoTest, OnceStartedSpeedOneStillGoesThroughTheProcessor)
{
    const std::vector<int16_t> input = tone(kRate / 2);
    EXPECT_EQ(SoundTouchWrite(context, input.data(), bytesOf(input), 2.0), 0);
    EXPECT_EQ(SoundTouchWrite(context, input.data(), bytesOf(input), 1.0), 0);
    EXPECT_EQ(context->speed, 1.0);
}

TEST_F(TempoTest, SmallSpeedChangesAreIgnored)
{
    const struct
    {
        double requested;
        double held;
    } steps[] = {{1.005, 1.0}, {1.5, 1.5}, {1.495, 1.5}, {1.49, 1.49}, {NAN, 1.49}};
    for (const auto &step : steps) {
        SCOPED_TRACE(step.requested);
        EXPECT_EQ(SoundTouchUpdateSpeed(context, step.requested), 0);
        EXPECT_EQ(context->speed, step.held);
    }
}

TEST_F(TempoTest, ShortReadIsPaddedWithSilence)
{
    std::vector<uint8_t> input(1000, 0x5A);
    ASSERT_EQ(SoundTouchWrite(context, input.data(), 1000, 1.0), 1000);
    std::vector<uint8_t> output(4096, 0xFF);
    ASSERT_EQ(SoundTouchRead(context, output.data(), 4096), 1000);
    for (int index = 0; index < 1000; ++index)
        ASSERT_EQ(output[index], 0x5A) << index;
    for (int index = 1000; index < 4096; ++index)
        ASSERT_EQ(output[index], 0) << index;
    EXPECT_EQ(SoundTouchDataSize(context), 0);
}

TEST_F(TempoTest, ResetEmptiesTheFifo)
{
    std::vector<uint8_t> input(400, 1);
    SoundTouchWrite(context, input.data(), 400, 1.0);
    SoundTouchReset(context);
    EXPECT_EQ(SoundTouchDataSize(context), 0);
}

TEST_F(TempoTest, FullFifoDropsTheSurplus)
{
    std::vector<uint8_t> input(SOUNDTOUCH_FIFO_SIZE + 4096, 3);
    EXPECT_EQ(SoundTouchWrite(context, input.data(), static_cast<int>(input.size()), 1.0), SOUNDTOUCH_FIFO_SIZE);
    EXPECT_EQ(SoundTouchDataSize(context), SOUNDTOUCH_FIFO_SIZE);
}

// Speeds the processor cannot honour are clamped: a tempo of 0 would never consume input.
TEST_F(TempoTest, SpeedsAtOrBelowZeroAreClamped)
{
    for (double speed : {0.0, -2.0}) {
        SCOPED_TRACE(speed);
        SoundTouchUpdateSpeed(context, speed);
        EXPECT_EQ(context->speed, SOUNDTOUCH_MIN_SPEED);
    }
    const std::vector<int16_t> input = tone(1024);
    EXPECT_EQ(SoundTouchWrite(context, input.data(), bytesOf(input), 0.0), 0);
    SoundTouchFlush(context);
    EXPECT_GT(SoundTouchDataSize(context), bytesOf(input));
    SoundTouchUpdateSpeed(context, INFINITY);
    EXPECT_EQ(context->speed, SOUNDTOUCH_MAX_SPEED);

    SoundTouchContext *slow = SoundTouchNew(kRate, 1, -1.0);
    ASSERT_NE(slow, nullptr);
    EXPECT_EQ(slow->speed, SOUNDTOUCH_MIN_SPEED);
    SoundTouchClose(slow);
}

TEST(TempoRecord, InitInPlaceAndCloseWithoutFreeing)
{
    SoundTouchContext embedded{};
    ASSERT_EQ(SoundTouchInit(&embedded, 48000, 1, 1.5), 0);
    EXPECT_FALSE(embedded.owned);
    EXPECT_EQ(embedded.speed, 1.5);
    const std::vector<int16_t> input(4800, 100);
    EXPECT_EQ(SoundTouchWrite(&embedded, input.data(), static_cast<int>(input.size() * 2), 1.5), 0);
    SoundTouchClose(&embedded); // a free of this stack record would fail under the sanitizer
    EXPECT_EQ(embedded.processor, nullptr);
    EXPECT_EQ(embedded.fifo, nullptr);
}

TEST(TempoRecord, RefusedArgumentsMakeNoStretcher)
{
    const struct
    {
        int rate;
        int channels;
    } cases[] = {{0, 2}, {-44100, 2}, {44100, 0}, {44100, -1}, {44100, 17}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " " << c.channels);
        EXPECT_EQ(SoundTouchNew(c.rate, c.channels, 1.0), nullptr);
        SoundTouchContext embedded{};
        EXPECT_EQ(SoundTouchInit(&embedded, c.rate, c.channels, 1.0), -1);
        int16_t samples[4] = {1, 2, 3, 4};
        EXPECT_EQ(SoundTouchWrite(&embedded, samples, sizeof(samples), 2.0), 0);
        uint8_t output[8] = {9, 9, 9, 9, 9, 9, 9, 9};
        EXPECT_EQ(SoundTouchRead(&embedded, output, 8), 0);
        EXPECT_EQ(output[7], 0);
        SoundTouchFlush(&embedded);
        SoundTouchClose(&embedded);
    }
    EXPECT_EQ(SoundTouchInit(nullptr, 44100, 2, 1.0), -1);
    SoundTouchClose(nullptr);
}

} // namespace
