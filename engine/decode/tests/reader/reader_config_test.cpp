// How a reader's configuration becomes decoder parameters, and how audio holes are cut into
// silence frames.
#include "base/Bundle.h"
#include "decoders/TarvoDecoderParam.h"
#include "reader/TarvoAudioSilence.h"
#include "reader/TarvoReaderConfig.h"
#include "reader/TarvoStreamReader.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/samplefmt.h>
}

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using Config = TarvoReaderConfig;

struct ConfigCase
{
    const char* name;
    bool audio;
    bool softwareForced;
    std::function<void(tarvo::Bundle&)> fill;
    std::function<void(const TarvoDecoderParam&)> check;
};

const ConfigCase kConfigCases[] = {
    {"AudioSampleFormatZeroKeepsS16", true, false,
     [](tarvo::Bundle& c) { c.SetInt(Config::kOutputSampleFormat, 0); },
     [](const TarvoDecoderParam& p) { EXPECT_EQ(p.outputSampleFormat, 1); }},
    {"AudioNegativeOutputsKeepDefaults", true, false,
     [](tarvo::Bundle& c) {
         c.SetInt(Config::kOutputSampleFormat, -1);
         c.SetInt(Config::kOutputSampleRate, -44100);
         c.SetInt(Config::kOutputChannels, 0);
     },
     [](const TarvoDecoderParam& p) {
         EXPECT_EQ(p.outputSampleFormat, 1);
         EXPECT_EQ(p.outputSampleRate, 48000);
         EXPECT_EQ(p.outputChannels, 2);
     }},
    {"AudioOutputsTakenAsGiven", true, false,
     [](tarvo::Bundle& c) {
         c.SetInt(Config::kOutputSampleFormat, AV_SAMPLE_FMT_FLT);
         c.SetInt(Config::kOutputSampleRate, 44100);
         c.SetInt(Config::kOutputChannels, 6);
     },
     [](const TarvoDecoderParam& p) {
         EXPECT_EQ(p.outputSampleFormat, AV_SAMPLE_FMT_FLT);
         EXPECT_EQ(p.outputSampleRate, 44100);
         EXPECT_EQ(p.outputChannels, 6);
     }},
    {"AudioTakesAnyColourDepth", true, false, [](tarvo::Bundle&) {},
     [](const TarvoDecoderParam& p) { EXPECT_EQ(p.outputColorDepth, 0); }},
    {"VideoWithoutDepthDecodesAt8Bits", false, false,
     [](tarvo::Bundle& c) { c.SetInt(Config::kOutputColorDepth, -10); },
     [](const TarvoDecoderParam& p) { EXPECT_EQ(p.outputColorDepth, 8); }},
    {"VideoOutputs", false, false,
     [](tarvo::Bundle& c) {
         c.SetInt(Config::kOutputColorDepth, 10);
         c.SetInt(Config::kMaxWidth, 1920);
         c.SetInt(Config::kPixelType, 0x34323076);
         c.SetInt(Config::kKeepOriginalColorSpace, 2);
         c.SetInt(Config::kProducerPanoramaMode, 1);
         // Audio keys mean nothing to a video decoder.
         c.SetInt(Config::kOutputSampleRate, 44100);
     },
     [](const TarvoDecoderParam& p) {
         EXPECT_EQ(p.outputColorDepth, 10);
         EXPECT_EQ(p.maxWidth, 1920);
         EXPECT_EQ(p.pixelType, 0x34323076);
         EXPECT_TRUE(p.keepOriginalColorSpace);
         EXPECT_TRUE(p.producerPanoramaMode);
         EXPECT_EQ(p.outputSampleRate, 48000);
     }},
    {"VideoWithoutPixelTypeAsksForZero", false, false, [](tarvo::Bundle&) {},
     [](const TarvoDecoderParam& p) {
         EXPECT_EQ(p.pixelType, 0);
         EXPECT_FALSE(p.keepOriginalColorSpace);
     }},
    {"ThreadCountOnlyWhenPresent", false, false, [](tarvo::Bundle&) {},
     [](const TarvoDecoderParam& p) {
         EXPECT_EQ(p.threadCount, 0);
         EXPECT_EQ(p.threadLimit, 99);
     }},
    {"ThreadCountGiven", false, false, [](tarvo::Bundle& c) { c.SetInt(Config::kThreadCount, 3); },
     [](const TarvoDecoderParam& p) { EXPECT_EQ(p.threadCount, 3); }},
    {"PanoramaInSoftwareTakesHalfTheMachine", false, true,
     [](tarvo::Bundle& c) { c.SetString(Config::kPanoramaSyncUtil, "any"); },
     [](const TarvoDecoderParam& p) { EXPECT_EQ(p.threadLimit, 6); }},
    {"PanoramaOnHardwareKeepsTheLimit", false, false,
     [](tarvo::Bundle& c) { c.SetInt(Config::kPanoramaSyncUtil, 1); },
     [](const TarvoDecoderParam& p) { EXPECT_EQ(p.threadLimit, 99); }},
    {"ForcedCodecForHardware", false, false, [](tarvo::Bundle& c) { c.SetString(Config::kForceCodecName, "h264"); },
     [](const TarvoDecoderParam& p) { EXPECT_EQ(p.forceCodecName, "h264"); }},
    {"ForcedCodecIgnoredInSoftware", false, true,
     [](tarvo::Bundle& c) { c.SetString(Config::kForceCodecName, "h264_videotoolbox"); },
     [](const TarvoDecoderParam& p) { EXPECT_EQ(p.forceCodecName, ""); }},
};

class ReaderConfigTest : public testing::TestWithParam<ConfigCase>
{
};

TEST_P(ReaderConfigTest, FillsDecoderParameters)
{
    const ConfigCase& c = GetParam();
    tarvo::Bundle config;
    c.fill(config);
    TarvoDecoderParam param;
    Config::apply(config, c.audio, c.softwareForced, 12, param);
    c.check(param);
}

INSTANTIATE_TEST_SUITE_P(Keys, ReaderConfigTest, testing::ValuesIn(kConfigCases),
                         [](const testing::TestParamInfo<ConfigCase>& info) { return info.param.name; });

TEST(ReaderConfig, ReportsAMissingColourDepthOnlyForVideo)
{
    tarvo::Bundle empty;
    TarvoDecoderParam param;
    EXPECT_FALSE(Config::apply(empty, false, false, 8, param));
    EXPECT_TRUE(Config::apply(empty, true, false, 8, param));
    tarvo::Bundle withDepth;
    withDepth.SetInt(Config::kOutputColorDepth, 8);
    EXPECT_TRUE(Config::apply(withDepth, false, false, 8, param));
}

TEST(ReaderConfig, SoftwareIsRememberedInTheBundle)
{
    tarvo::Bundle config;
    EXPECT_FALSE(Config::softwareRequested(config));
    Config::rememberSoftware(config);
    EXPECT_TRUE(Config::softwareRequested(config));
    EXPECT_EQ(config.GetInt("software"), 1);
}

TEST(ReaderConfig, MergesIntoTheReaderBundle)
{
    TarvoStreamReader reader;
    reader.getReaderConfigRef().SetInt("max_width", 10);
    tarvo::Bundle other;
    other.SetInt("max_width", 20);
    other.SetString("force_codec_name", "hevc");
    EXPECT_EQ(reader.setReaderConfig(&other), 2);
    EXPECT_EQ(reader.getReaderConfigRef().GetInt("max_width"), 20);
    EXPECT_EQ(reader.setReaderConfig(&reader.getReaderConfigRef()), 0);
    EXPECT_EQ(reader.setReaderConfig(nullptr), 0);
}

struct SilenceCase
{
    int64_t pending;
    std::vector<int64_t> chunks;
};

TEST(AudioSilence, CutsPendingSilenceIntoBoundedFrames)
{
    const SilenceCase cases[] = {
        {2400, {2400}},
        {4800, {4800}},
        {5500, {5500}}, // 700 left over would be too small a frame
        {5799, {5799}},
        {5800, {4800, 1000}},
        {12000, {4800, 4800, 2400}},
        {0, {}},
    };
    for (const SilenceCase& c : cases) {
        std::vector<int64_t> chunks;
        for (int64_t pending = c.pending; pending > 0;) {
            const int64_t n = TarvoAudioSilence::nextChunk(pending);
            ASSERT_GT(n, 0);
            chunks.push_back(n);
            pending -= n;
        }
        EXPECT_EQ(chunks, c.chunks) << c.pending;
    }
}

TEST(AudioSilence, FillsAFrameWithZeroSamples)
{
    AVFrame* frame = av_frame_alloc();
    ASSERT_EQ(TarvoAudioSilence::fill(frame, AV_SAMPLE_FMT_S16, 44100, 2, 300), 0);
    EXPECT_EQ(frame->nb_samples, 300);
    EXPECT_EQ(frame->sample_rate, 44100);
    EXPECT_EQ(frame->format, AV_SAMPLE_FMT_S16);
    EXPECT_EQ(frame->ch_layout.nb_channels, 2);
    const auto* samples = reinterpret_cast<const int16_t*>(frame->data[0]);
    for (int i = 0; i < 600; ++i)
        ASSERT_EQ(samples[i], 0) << i;
    // A refill replaces what the frame held.
    ASSERT_EQ(TarvoAudioSilence::fill(frame, AV_SAMPLE_FMT_FLTP, 48000, 1, 4800), 0);
    EXPECT_EQ(frame->nb_samples, 4800);
    EXPECT_EQ(frame->ch_layout.nb_channels, 1);
    EXPECT_LT(TarvoAudioSilence::fill(frame, AV_SAMPLE_FMT_S16, 48000, 0, 10), 0);
    av_frame_free(&frame);
}

} // namespace
