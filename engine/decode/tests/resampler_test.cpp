#include "FFmpegDecoder.h"
#include "FFmpegDemuxer.h"
#include "FFmpegResampler.h"
#include "TestClips.h"

#include <gtest/gtest.h>

#include <cmath>

using ffmpeg::FFmpegResampler;
using ffmpeg::FramePtr;

namespace {

// A 440 Hz tone at half scale, planar float.
FramePtr makeTone(int samples, int sampleRate, int channels, int64_t start)
{
    FramePtr frame(av_frame_alloc());
    frame->format = AV_SAMPLE_FMT_FLTP;
    frame->sample_rate = sampleRate;
    frame->nb_samples = samples;
    av_channel_layout_default(&frame->ch_layout, channels);
    if (av_frame_get_buffer(frame.get(), 0) < 0)
        return nullptr;
    for (int c = 0; c < channels; ++c) {
        auto* data = reinterpret_cast<float*>(frame->data[c]);
        for (int i = 0; i < samples; ++i)
            data[i] = 0.5f * static_cast<float>(std::sin(2 * M_PI * 440.0 * static_cast<double>(start + i) / sampleRate));
    }
    return frame;
}

// Sum of squares of the first channel, for float output.
double sumOfSquares(const AVFrame* frame)
{
    const bool planar = av_sample_fmt_is_planar(static_cast<AVSampleFormat>(frame->format));
    const int stride = planar ? 1 : frame->ch_layout.nb_channels;
    const auto* data = reinterpret_cast<const float*>(frame->data[0]);
    double sum = 0;
    for (int i = 0; i < frame->nb_samples; ++i)
        sum += data[i * stride] * data[i * stride];
    return sum;
}

struct ConversionCase
{
    bool soxr;
    AVSampleFormat format;
    int channels;
};

class FFmpegResamplerConversion : public testing::TestWithParam<ConversionCase>
{
};

} // namespace

TEST_P(FFmpegResamplerConversion, ResamplesTheClipsAudioTo44100)
{
    const ConversionCase& c = GetParam();
    ffmpeg::FFmpegDemuxer demuxer;
    ASSERT_EQ(demuxer.open(TestClips::path("va.mp4")), 0);
    ffmpeg::FFmpegDecoder decoder;
    ASSERT_EQ(decoder.init(demuxer.getAudioStream(-1)->codecpar), 0);
    AVChannelLayout layout{};
    av_channel_layout_default(&layout, c.channels);
    FFmpegResampler resampler;
    ASSERT_EQ(resampler.init(&layout, c.format, 44100, c.soxr), 0);

    int64_t in = 0;
    int64_t out = 0;
    double energy = 0;
    auto collect = [&](AVFrame* converted) {
        EXPECT_EQ(converted->format, c.format);
        EXPECT_EQ(converted->sample_rate, 44100);
        EXPECT_EQ(av_channel_layout_compare(&converted->ch_layout, &layout), 0);
        out += converted->nb_samples;
        if (c.format != AV_SAMPLE_FMT_S16)
            energy += sumOfSquares(converted);
    };
    AVPacket* packet = nullptr;
    AVFrame* decoded = nullptr;
    AVFrame* converted = nullptr;
    while (demuxer.readPacket(&packet) == 0) {
        if (packet->stream_index != demuxer.getAudioBestStreamIdx() || decoder.sendPacket(packet) != 0)
            continue;
        while (decoder.receiveFrame(&decoded) == 0) {
            in += decoded->nb_samples;
            ASSERT_EQ(resampler.convert(decoded, &converted), 0);
            collect(converted);
        }
    }
    int ret = 0;
    while ((ret = resampler.flush(&converted)) == 0)
        collect(converted);
    EXPECT_EQ(ret, AVERROR_EOF);
    EXPECT_EQ(resampler.flush(&converted), AVERROR_EOF);

    ASSERT_GT(in, 47000);
    EXPECT_NEAR(static_cast<double>(out), in * 44100.0 / 48000.0, 16.0);
    if (c.format != AV_SAMPLE_FMT_S16) {
        // A half-scale sine has an RMS of about 0.35; mono down-mixing keeps it near that.
        const double rms = std::sqrt(energy / static_cast<double>(out));
        EXPECT_GT(rms, 0.2);
        EXPECT_LT(rms, 0.6);
    }
    av_channel_layout_uninit(&layout);
}

INSTANTIATE_TEST_SUITE_P(Engines, FFmpegResamplerConversion,
                         testing::Values(ConversionCase{false, AV_SAMPLE_FMT_FLTP, 2},
                                         ConversionCase{false, AV_SAMPLE_FMT_S16, 1},
                                         ConversionCase{false, AV_SAMPLE_FMT_FLT, 1},
                                         ConversionCase{true, AV_SAMPLE_FMT_FLT, 2},
                                         ConversionCase{true, AV_SAMPLE_FMT_S16, 2}));

// Inputs that grow after a small first one, and inputs larger than the first buffers, must
// come out whole each time instead of piling up in the converter.
TEST(FFmpegResampler, OutputKeepsUpWithGrowingInput)
{
    for (bool soxr : {false, true}) {
        SCOPED_TRACE(soxr ? "soxr" : "default engine");
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        FFmpegResampler resampler;
        ASSERT_EQ(resampler.init(&stereo, AV_SAMPLE_FMT_FLTP, 44100, soxr), 0);
        int64_t position = 0;
        const int sizes[] = {64, 8192, 8192, 8192, 16384};
        AVFrame* converted = nullptr;
        for (size_t i = 0; i < std::size(sizes); ++i) {
            FramePtr tone = makeTone(sizes[i], 48000, 2, position);
            position += sizes[i];
            ASSERT_EQ(resampler.convert(tone.get(), &converted), 0);
            if (i >= 2) {
                EXPECT_GT(converted->nb_samples, 0.95 * sizes[i] * 44100 / 48000) << "input " << i;
            }
        }
    }
}

TEST(FFmpegResampler, FollowsAChangeOfInputRate)
{
    AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
    FFmpegResampler resampler;
    ASSERT_EQ(resampler.init(&mono, AV_SAMPLE_FMT_FLT, 44100, false), 0);
    AVFrame* converted = nullptr;
    FramePtr first = makeTone(4800, 48000, 2, 0);
    ASSERT_EQ(resampler.convert(first.get(), &converted), 0);
    FramePtr second = makeTone(4410, 44100, 1, 0);
    ASSERT_EQ(resampler.convert(second.get(), &converted), 0);
    EXPECT_GT(converted->nb_samples, 4000);
}

TEST(FFmpegResampler, RejectsBadArgumentsAndEmptyDrains)
{
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    struct Case
    {
        const AVChannelLayout* layout;
        AVSampleFormat format;
        int rate;
    };
    const Case cases[] = {{nullptr, AV_SAMPLE_FMT_S16, 44100},
                          {&stereo, AV_SAMPLE_FMT_NONE, 44100},
                          {&stereo, AV_SAMPLE_FMT_S16, 0}};
    for (const Case& c : cases) {
        FFmpegResampler resampler;
        EXPECT_EQ(resampler.init(c.layout, c.format, c.rate, false), -22);
    }

    FFmpegResampler resampler;
    ASSERT_EQ(resampler.init(&stereo, AV_SAMPLE_FMT_S16, 44100, true), 0);
    AVFrame* converted = nullptr;
    EXPECT_EQ(resampler.flush(&converted), AVERROR_EOF) << "nothing was converted yet";
    EXPECT_EQ(resampler.convert(nullptr, &converted), -22);
}
