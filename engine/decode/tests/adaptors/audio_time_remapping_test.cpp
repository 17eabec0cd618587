// The audio head link over a source of known samples: one engine frame of sound per request,
// unchanged at speed 1, through the tempo changer otherwise, silence when nearly stopped, zeros
// after the end; a seek starts exactly at the new position.
#include "AdaptorTestSupport.h"

#include "Timeremapping.h"
#include "adaptors/DefaultFrameUtil.h"
#include "adaptors/MltFrameAudioBuffer.h"
#include "adaptors/ReaderFilterAudioTimeRemapping.h"
#include "adaptors/ReaderFilterBase.h"
#include "decoders/TarvoFFAudioFrame.h"
#include "demux/MltMediaFileInfo.h"
#include "mlt_audio.h"
#include "mlt_frame.h"
#include "mlt_profile.h"
#include "mlt_properties.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
}

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

constexpr int kRate = 48000;
constexpr int kChannels = 2;

// Frames of 1024 pcmSample values from a sample cursor; a seek moves the cursor.
class PcmSource : public ReaderFilterBase
{
public:
    explicit PcmSource(int64_t totalSamples) : ReaderFilterBase(nullptr), total_(totalSamples) {}

    int seeks = 0;
    // Hands out frames without sample memory instead of sound.
    bool starved = false;

    int32_t seek(TarvoRational target, TarvoRational, int64_t) override
    {
        ++seeks;
        cursor_ = tarvo_rescale_q2i(target, TarvoRational{1, kRate}, TarvoRoundDown);
        eof_ = false;
        return 0;
    }
    std::shared_ptr<TarvoFrameBase> getSeekFrame(TarvoRational target, TarvoRational tolerance, int64_t flags) override
    {
        seek(target, tolerance, flags);
        return getNextFrame(flags);
    }
    std::shared_ptr<TarvoFrameBase> getNextFrame(int64_t) override
    {
        if (starved)
            return std::make_shared<TarvoFFAudioFrame>();
        if (cursor_ >= total_) {
            eof_ = true;
            return std::make_shared<TarvoFFAudioFrame>();
        }
        const int count = static_cast<int>(std::min<int64_t>(1024, total_ - cursor_));
        AVFrame* frame = av_frame_alloc();
        frame->format = AV_SAMPLE_FMT_S16;
        frame->sample_rate = kRate;
        frame->nb_samples = count;
        av_channel_layout_default(&frame->ch_layout, kChannels);
        av_frame_get_buffer(frame, 0);
        auto* samples = reinterpret_cast<int16_t*>(frame->data[0]);
        for (int i = 0; i < count; ++i)
            for (int c = 0; c < kChannels; ++c)
                samples[i * kChannels + c] = pcmSample(cursor_ + i, c);
        frame->pts = cursor_;
        cursor_ += count;
        auto wrapped = std::make_shared<TarvoFFAudioFrame>(frame);
        av_frame_free(&frame);
        return wrapped;
    }
    std::shared_ptr<TarvoFrameBase> getNextFrame(TarvoRational, TarvoRational, int64_t flags) override
    {
        return getNextFrame(flags);
    }
    int32_t finalizeFrame(const std::shared_ptr<TarvoFrameBase>&, const std::shared_ptr<TarvoFrameBase>&,
                          int32_t) override
    {
        return 0;
    }
    bool isEOF() override { return eof_; }

private:
    int64_t total_;
    int64_t cursor_ = 0;
    bool eof_ = false;
};

std::vector<int16_t> samplesOf(const std::shared_ptr<MltFrameAudioBuffer>& buffer)
{
    const auto* data = static_cast<const int16_t*>(buffer->data);
    return std::vector<int16_t>(data, data + buffer->samples * buffer->channels);
}

std::vector<int16_t> expected(int64_t firstSample, int count, int channels = kChannels)
{
    std::vector<int16_t> values;
    for (int i = 0; i < count; ++i)
        for (int c = 0; c < channels; ++c)
            values.push_back(pcmSample(firstSample + i, c));
    return values;
}

bool silent(const std::vector<int16_t>& values)
{
    for (int16_t value : values)
        if (value != 0)
            return false;
    return true;
}

class AudioTimeRemappingTest : public ::testing::Test
{
protected:
    explicit AudioTimeRemappingTest(int channels = kChannels, int64_t sourceSamples = 10 * kRate)
        : producer(1000, kRate, channels), source(std::make_shared<PcmSource>(sourceSamples))
    {
        format->sampleRate = kRate;
        format->channels = channels;
        format->timeBase = TarvoRational{1, kRate};
        clearTarvoLog();
    }
    ReaderFilterAudioTimeRemapping& filter()
    {
        if (!filter_)
            filter_ = std::make_unique<ReaderFilterAudioTimeRemapping>(nullptr, source, util, format,
                                                                       producer.producer());
        return *filter_;
    }

    TestProducer producer;
    std::shared_ptr<PcmSource> source;
    std::shared_ptr<DefaultFrameUtil> util = std::make_shared<DefaultFrameUtil>();
    std::shared_ptr<MltAudioStreamFormat> format = std::make_shared<MltAudioStreamFormat>();
    std::unique_ptr<ReaderFilterAudioTimeRemapping> filter_;
};

TEST_F(AudioTimeRemappingTest, PlainSpeedCopiesSamplesUnchangedFrameAfterFrame)
{
    int64_t sample = 0;
    for (int64_t position = 0; position < 5000; position += 1000) {
        auto buffer = filter().getNextFrame(position, 0);
        ASSERT_TRUE(buffer);
        EXPECT_EQ(buffer->samples, 1600);
        EXPECT_EQ(buffer->position, position);
        EXPECT_EQ(buffer->size, mlt_audio_format_size(mlt_audio_s16, 1600, kChannels));
        EXPECT_EQ(samplesOf(buffer), expected(sample, 1600)) << position;
        sample += 1600;
    }
    EXPECT_EQ(source->seeks, 1); // only the first request seeks
}

TEST_F(AudioTimeRemappingTest, SeekStartsExactlyAtTheNewPosition)
{
    filter().getNextFrame(0, 0); // leaves 448 samples of the second source frame queued
    filter().seek(30000, 0, 0);
    auto buffer = filter().getNextFrame(30000, 0);
    EXPECT_EQ(samplesOf(buffer), expected(kRate, 1600));
    buffer = filter().getSeekFrame(60000, 0, 0);
    EXPECT_EQ(samplesOf(buffer), expected(2 * kRate, 1600));
}

struct SpeedCase
{
    double speed;
    int curve; // "is_curve_speed"
    bool unchanged;
};

class SpeedPaths : public AudioTimeRemappingTest, public ::testing::WithParamInterface<SpeedCase>
{
};

TEST_P(SpeedPaths, OnlySpeedsNearOneWithoutACurvePassUnchanged)
{
    const SpeedCase c = GetParam();
    mlt_properties_set_int(producer.properties(), "is_curve_speed", c.curve);
    producer.setSpeed(c.speed);
    std::vector<int16_t> all;
    for (int64_t position = 0; position < 3000; position += 1000) {
        auto buffer = filter().getNextFrame(position, 0);
        EXPECT_EQ(buffer->samples, 1600);
        const std::vector<int16_t> values = samplesOf(buffer);
        all.insert(all.end(), values.begin(), values.end());
    }
    EXPECT_EQ(all == expected(0, 4800), c.unchanged) << c.speed;
}

INSTANTIATE_TEST_SUITE_P(ReaderFilterAudioTimeRemappingTest, SpeedPaths,
                         ::testing::Values(SpeedCase{1.005, 0, true}, SpeedCase{1.0, 0, true},
                                           SpeedCase{0.5, 0, false}, SpeedCase{2.0, 0, false},
                                           SpeedCase{0.5, 1, false}));

TEST_F(AudioTimeRemappingTest, NearlyStoppedSoundIsSilenceOfTheFullLength)
{
    producer.setSpeed(0.04);
    auto buffer = filter().getNextFrame(0, 0);
    EXPECT_EQ(buffer->samples, 1600);
    EXPECT_EQ(buffer->channels, kChannels);
    EXPECT_TRUE(silent(samplesOf(buffer)));
}

class SixChannelTest : public AudioTimeRemappingTest
{
protected:
    SixChannelTest() : AudioTimeRemappingTest(6) {}
};

TEST_F(SixChannelTest, ChangedSpeedIsSilenceBeyondStereo)
{
    producer.setSpeed(0.5);
    auto buffer = filter().getNextFrame(0, 0);
    EXPECT_EQ(buffer->channels, 6);
    EXPECT_EQ(buffer->samples, 1600);
    EXPECT_TRUE(silent(samplesOf(buffer)));
}

class ShortSourceTest : public AudioTimeRemappingTest
{
protected:
    ShortSourceTest() : AudioTimeRemappingTest(kChannels, 2000) {}
};

TEST_F(ShortSourceTest, EndOfSourceIsTheRestFollowedByZeros)
{
    auto first = filter().getNextFrame(0, 0);
    EXPECT_EQ(samplesOf(first), expected(0, 1600));
    auto second = samplesOf(filter().getNextFrame(1000, 0));
    ASSERT_EQ(second.size(), 3200u);
    EXPECT_EQ(std::vector<int16_t>(second.begin(), second.begin() + 800), expected(1600, 400));
    EXPECT_TRUE(silent(std::vector<int16_t>(second.begin() + 800, second.end())));
    EXPECT_TRUE(silent(samplesOf(filter().getNextFrame(2000, 0))));
    filter().seek(0, 0, 0);
    EXPECT_EQ(samplesOf(filter().getNextFrame(0, 0)), expected(0, 1600));
}

TEST_F(AudioTimeRemappingTest, FramesWithoutSampleMemoryGiveZerosInsteadOfACrash)
{
    source->starved = true;
    auto buffer = filter().getNextFrame(0, 0);
    ASSERT_TRUE(buffer);
    EXPECT_EQ(buffer->samples, 1600);
    EXPECT_TRUE(silent(samplesOf(buffer)));
}

TEST(MltFrameAudioBufferTest, MovesItsBlockIntoTheFrameScaledByVolume)
{
    const int16_t samples[4] = {1000, -1000, 30000, -30000};
    auto buffer = MltFrameAudioBuffer::create(samples, 2, 3000, mlt_audio_s16, kRate, 2);
    ASSERT_TRUE(buffer);
    EXPECT_EQ(buffer->size, 8);
    mlt_frame frame = mlt_frame_init(nullptr);
    buffer->moveToFrame(frame, 0.5);
    EXPECT_EQ(buffer->data, nullptr);
    int size = 0;
    const auto* moved = static_cast<const int16_t*>(mlt_properties_get_data(mlt_frame_properties(frame), "audio", &size));
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved[0], 500);
    EXPECT_EQ(moved[3], -15000);
    mlt_frame_close(frame);
}

} // namespace
