#include "ColorTransfer.h"
#include "ColorSpace.h"
#include "MultimediaExtractor.h"
#include "TestClips.h"
#include "TestMediaFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

constexpr int kRate = 48000;
constexpr int kQuiet = 1000;
constexpr int kLoud = 16000;
// The mean absolute value of a sine of that peak.
constexpr double meanAbs(int peak)
{
    return peak * 2.0 / M_PI;
}

// One second quiet, then one second loud, 48 kHz stereo.
const std::string& quietThenLoudWav()
{
    static const std::string path = [] {
        const std::string file = TestClips::scratch("quiet-then-loud.wav");
        EXPECT_EQ(TestMediaFiles::writeToneWav(file, kRate, 2, {{1.0, kQuiet}, {1.0, kLoud}}), "");
        return file;
    }();
    return path;
}

// The same tone in Matroska, where a seek lands on a packet that starts before the requested
// time, so the extractor has to skip into it.
const std::string& quietThenLoudMkv()
{
    static const std::string path = [] {
        const std::string file = TestClips::scratch("quiet-then-loud.mkv");
        EXPECT_EQ(TestMediaFiles::copyClip(quietThenLoudWav(), file, {}), "");
        return file;
    }();
    return path;
}

void expectLevels(const std::vector<int32_t>& wave, size_t quietPoints, size_t loudPoints)
{
    ASSERT_EQ(wave.size(), quietPoints + loudPoints);
    for (size_t i = 0; i < wave.size(); ++i) {
        const double expected = meanAbs(i < quietPoints ? kQuiet : kLoud);
        EXPECT_NEAR(wave[i], expected, expected * 0.03) << "point " << i;
    }
}

} // namespace

TEST(MultimediaExtractorAudio, WaveOfAWholeFileFollowsTheToneLevel)
{
    MultimediaExtractor extractor;
    ASSERT_EQ(extractor.setResourcePath(quietThenLoudWav(), true), 0);
    ASSERT_EQ(extractor.extractAudioFrameAtTime(0, 0), 0);
    EXPECT_EQ(extractor.getExtractAudioFrame().size(), 2u * kRate * 2 * 2);

    expectLevels(extractor.getAudioWave(100000), 10, 10);
    EXPECT_EQ(extractor.getAudioWaveIntervalUs(), 100000);
    // 3199 samples per point: the last partial interval is dropped.
    EXPECT_EQ(extractor.getAudioWave(33333).size(), 2u * kRate * 2 / 3199);
}

TEST(MultimediaExtractorAudio, RangeStartsExactlyAtTheRequestedTime)
{
    for (const std::string* file : {&quietThenLoudWav(), &quietThenLoudMkv()}) {
        SCOPED_TRACE(*file);
        MultimediaExtractor extractor;
        ASSERT_EQ(extractor.setResourcePath(*file, false), 0);
        // 0.5 s to 1.5 s: half quiet, half loud; a start taken from the packet would move the
        // loud half into the fifth point.
        ASSERT_EQ(extractor.extractAudioFrameAtTime(500000, 1000000), 0);
        expectLevels(extractor.getAudioWave(100000), 5, 5);
    }
}

TEST(MultimediaExtractorAudio, ConvertsCompressedAudioToTheRequestedFormat)
{
    // The generated AAC clip: one second of a 440 Hz tone at half scale, 48 kHz stereo float.
    const std::string clip = TestClips::path("a.mp4");
    struct Case
    {
        int channels, sampleRate, sampleFormat;
        int bytesPerSecond;
    };
    const Case cases[] = {
        {0, 0, -1, kRate * 2 * 2},
        {1, 16000, -1, 16000 * 2},
        {0, 96000, AV_SAMPLE_FMT_FLT, kRate * 2 * 4}, // the rate is capped at 48 kHz
        {2, 0, AV_SAMPLE_FMT_FLTP, kRate * 2 * 4},    // planar requests come interleaved
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sampleFormat);
        SCOPED_TRACE(c.sampleRate);
        MultimediaExtractor extractor;
        extractor.setAudioOutInfo(c.channels, c.sampleRate, c.sampleFormat);
        ASSERT_EQ(extractor.setResourcePath(clip, true), 0);
        ASSERT_EQ(extractor.extractAudioFrameAtTime(0, 0), 0);
        EXPECT_NEAR(static_cast<double>(extractor.getExtractAudioFrame().size()), c.bytesPerSecond,
                    c.bytesPerSecond * 0.05);
        const std::vector<int32_t> wave = extractor.getAudioWave(33333);
        if (c.sampleFormat != -1) {
            EXPECT_TRUE(wave.empty());
            continue;
        }
        ASSERT_GE(wave.size(), 29u);
        ASSERT_LE(wave.size(), 31u);
        // Past the encoder's start-up, the level is that of the tone.
        for (size_t i = 2; i + 1 < wave.size(); ++i)
            EXPECT_NEAR(wave[i], meanAbs(16384), meanAbs(16384) * 0.1) << "point " << i;
    }
}

TEST(MultimediaExtractorAudio, FormatChangeDecodesTheSameRangeAgain)
{
    MultimediaExtractor extractor;
    ASSERT_EQ(extractor.setResourcePath(quietThenLoudWav(), true), 0);
    ASSERT_EQ(extractor.extractAudioFrameAtTime(0, 1000000), 0);
    const size_t s16Size = extractor.getExtractAudioFrame().size();
    ASSERT_EQ(extractor.extractAudioFrameAtTime(0, 1000000), 0);
    EXPECT_EQ(extractor.getExtractAudioFrame().size(), s16Size);

    extractor.setAudioOutInfo(0, 0, AV_SAMPLE_FMT_FLT);
    ASSERT_EQ(extractor.extractAudioFrameAtTime(0, 1000000), 0);
    EXPECT_EQ(extractor.getExtractAudioFrame().size(), 2 * s16Size);
    EXPECT_TRUE(extractor.getAudioWave(100000).empty());
}

TEST(MultimediaExtractorAudio, IntervalsWithoutSamplesGiveNoWave)
{
    MultimediaExtractor extractor;
    EXPECT_TRUE(extractor.getAudioWave(100000).empty()); // nothing extracted yet
    ASSERT_EQ(extractor.setResourcePath(quietThenLoudWav(), true), 0);
    ASSERT_EQ(extractor.extractAudioFrameAtTime(0, 0), 0);
    // 0, negative, and an interval too short to hold one sample.
    for (long interval : {0L, -5L, 1L}) {
        SCOPED_TRACE(interval);
        EXPECT_TRUE(extractor.getAudioWave(interval).empty());
    }
    EXPECT_EQ(extractor.getAudioWaveIntervalUs(), 1);
    extractor.getAudioWave(-5);
    EXPECT_EQ(extractor.getAudioWaveIntervalUs(), 0);
}

TEST(MultimediaExtractorAudio, FailuresReportTheirCause)
{
    MultimediaExtractor extractor;
    EXPECT_EQ(extractor.setResourcePath("", true), -1);

    ASSERT_EQ(extractor.setResourcePath(TestClips::scratch("missing.wav"), true), 0);
    EXPECT_EQ(extractor.extractAudioFrameAtTime(0, 0), -1);
    EXPECT_TRUE(extractor.getExtractAudioFrame().empty());

    ASSERT_EQ(extractor.setResourcePath(TestClips::path("v.mp4"), true), 0);
    EXPECT_EQ(extractor.extractAudioFrameAtTime(0, 0), -3);

    // After a failure the next request on a good file works.
    ASSERT_EQ(extractor.setResourcePath(quietThenLoudWav(), true), 0);
    EXPECT_EQ(extractor.extractAudioFrameAtTime(0, 0), 0);
}

namespace {

// Limited-range BT.601 colours, the scaler's default.
constexpr YuvColour kRed{81, 90, 240};
constexpr YuvColour kGreen{145, 54, 34};
constexpr YuvColour kBlue{41, 240, 110};
constexpr YuvColour kWhite{235, 128, 128};
constexpr YuvColour kBlack{16, 128, 128};

struct Rgb
{
    int r, g, b;
};

// Five frames at 10 fps, 16x8: red, green, blue, white, black.
const std::string& colourClip()
{
    static const std::string path = [] {
        const std::string file = TestClips::scratch("colours.y4m");
        EXPECT_EQ(TestMediaFiles::writeFlatY4m(file, 16, 8, 10, {kRed, kGreen, kBlue, kWhite, kBlack}), "");
        return file;
    }();
    return path;
}

struct OwnedFrame : MultimediaExtractor::ExtractedVideoFrame
{
    ~OwnedFrame() { free(data); }
};

void expectFlat(const MultimediaExtractor::ExtractedVideoFrame& frame, Rgb colour)
{
    ASSERT_NE(frame.data, nullptr);
    ASSERT_EQ(frame.size, static_cast<int64_t>(frame.width) * frame.height * 4);
    for (int64_t i = 0; i < frame.size; i += 4) {
        ASSERT_NEAR(frame.data[i], colour.r, 3) << "pixel " << i / 4;
        ASSERT_NEAR(frame.data[i + 1], colour.g, 3) << "pixel " << i / 4;
        ASSERT_NEAR(frame.data[i + 2], colour.b, 3) << "pixel " << i / 4;
        ASSERT_EQ(frame.data[i + 3], 255);
    }
}

} // namespace

TEST(MultimediaExtractorVideo, DeliversTheFrameOfTheRequestedTime)
{
    struct Case
    {
        int64_t timeUs;
        Rgb colour;
    };
    const Case cases[] = {
        {0, {255, 0, 0}},
        {200000, {0, 0, 255}},
        {300000, {255, 255, 255}},
        {10000000, {0, 0, 0}}, // past the end: the last frame
        {-1000, {255, 0, 0}},
    };
    MultimediaExtractor extractor;
    ASSERT_EQ(extractor.setResourcePath(colourClip(), false), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timeUs);
        OwnedFrame frame;
        ASSERT_EQ(extractor.getExtractVideoFrameAtTime(c.timeUs, &frame, 3), 0);
        EXPECT_EQ(frame.width, 16);
        EXPECT_EQ(frame.height, 8);
        expectFlat(frame, c.colour);
    }
}

// The generated H.264 clip has key frames every 10 frames (0.4 s) and a picture that changes
// with every frame.
TEST(MultimediaExtractorVideo, ExactModeDecodesPastTheKeyFrame)
{
    MultimediaExtractor extractor;
    ASSERT_EQ(extractor.setResourcePath(TestClips::path("v.mp4"), false), 0);
    auto picture = [&](int64_t timeUs, int mode) {
        OwnedFrame frame;
        EXPECT_EQ(extractor.getExtractVideoFrameAtTime(timeUs, &frame, mode), 0);
        return std::vector<uint8_t>(frame.data, frame.data + frame.size);
    };
    const std::vector<uint8_t> first = picture(0, 3);
    const std::vector<uint8_t> sixth = picture(200000, 3);
    ASSERT_EQ(first.size(), 64u * 64 * 4);
    EXPECT_NE(sixth, first);
    // Between frames 5 and 6: the one shown next.
    EXPECT_EQ(picture(190000, 3), sixth);
    // Other modes take the key frame the seek lands on.
    EXPECT_EQ(picture(200000, 0), first);
}

TEST(MultimediaExtractorVideo, ScalesAndReusesOnlyABufferThatFits)
{
    MultimediaExtractor extractor;
    ASSERT_EQ(extractor.setResourcePath(colourClip(), false), 0);
    OwnedFrame frame;
    ASSERT_EQ(extractor.getScaledExtractVideoFrameAtTime(100000, &frame, 8, 4, 3), 0);
    EXPECT_EQ(frame.width, 8);
    EXPECT_EQ(frame.height, 4);
    expectFlat(frame, {0, 255, 0});

    const uint8_t* buffer = frame.data;
    ASSERT_EQ(extractor.getScaledExtractVideoFrameAtTime(0, &frame, 8, 4, 3), 0);
    EXPECT_EQ(frame.data, buffer);
    expectFlat(frame, {255, 0, 0});

    // A record claiming the size but holding a smaller buffer gets a new one.
    free(frame.data);
    frame.data = static_cast<uint8_t*>(malloc(4));
    frame.size = 4;
    ASSERT_EQ(extractor.getScaledExtractVideoFrameAtTime(0, &frame, 8, 4, 3), 0);
    EXPECT_EQ(frame.size, 8 * 4 * 4);
    expectFlat(frame, {255, 0, 0});

    // A size below 1 means the stream's.
    ASSERT_EQ(extractor.getScaledExtractVideoFrameAtTime(0, &frame, 0, 4, 3), 0);
    EXPECT_EQ(frame.width, 16);
    EXPECT_EQ(frame.height, 8);
}

TEST(MultimediaExtractorVideo, HlgPicturesAreMappedToSdr)
{
    const std::string hlg = TestClips::scratch("hlg.mkv");
    TestCopyOptions options;
    options.colorPrimaries = AVCOL_PRI_BT2020;
    options.colorTransfer = AVCOL_TRC_ARIB_STD_B67;
    options.colorSpace = AVCOL_SPC_BT2020_NCL;
    ASSERT_EQ(TestMediaFiles::copyClip(TestClips::path("v.mp4"), hlg, options), "");

    MultimediaExtractor sdrExtractor;
    ASSERT_EQ(sdrExtractor.setResourcePath(TestClips::path("v.mp4"), false), 0);
    OwnedFrame sdr;
    ASSERT_EQ(sdrExtractor.getExtractVideoFrameAtTime(400000, &sdr, 3), 0);
    MultimediaExtractor hdrExtractor;
    ASSERT_EQ(hdrExtractor.setResourcePath(hlg, false), 0);
    OwnedFrame hdr;
    ASSERT_EQ(hdrExtractor.getExtractVideoFrameAtTime(400000, &hdr, 3), 0);
    ASSERT_EQ(hdr.size, sdr.size);

    // The same decoded picture, put through the HLG mapping (which works on BGRA words).
    int changed = 0;
    for (int64_t i = 0; i < sdr.size; i += 4) {
        uint32_t word =
            0xff000000u | (uint32_t{sdr.data[i]} << 16) | (uint32_t{sdr.data[i + 1]} << 8) | sdr.data[i + 2];
        doRgbColorTransfer(&word, 1, 1, ColorSpace::COLOR_STANDARD_BT2020, ColorSpace::COLOR_TRANSFER_HLG);
        ASSERT_NEAR(hdr.data[i], (word >> 16) & 0xff, 3) << "pixel " << i / 4;
        ASSERT_NEAR(hdr.data[i + 1], (word >> 8) & 0xff, 3) << "pixel " << i / 4;
        ASSERT_NEAR(hdr.data[i + 2], word & 0xff, 3) << "pixel " << i / 4;
        ASSERT_EQ(hdr.data[i + 3], 255);
        changed += hdr.data[i] != sdr.data[i];
    }
    EXPECT_GT(changed, 0);
}

TEST(MultimediaExtractorVideo, FailsWithoutAPicture)
{
    MultimediaExtractor extractor;
    OwnedFrame frame;
    ASSERT_EQ(extractor.setResourcePath(TestClips::path("a.mp4"), false), 0);
    EXPECT_EQ(extractor.getExtractVideoFrameAtTime(0, &frame, 3), -3);
    EXPECT_EQ(frame.data, nullptr);
    ASSERT_EQ(extractor.setResourcePath(colourClip(), false), 0);
    EXPECT_EQ(extractor.getExtractVideoFrameAtTime(0, nullptr, 3), -1);
    EXPECT_EQ(extractor.getExtractVideoFrameAtTime(0, &frame, 3), 0);
}

TEST(MultimediaExtractor, SwitchesBetweenAudioAndVideoOfOneFile)
{
    MultimediaExtractor extractor;
    ASSERT_EQ(extractor.setResourcePath(TestClips::path("va.mp4"), false), 0);
    ASSERT_EQ(extractor.extractAudioFrameAtTime(0, 0), 0);
    EXPECT_FALSE(extractor.getAudioWave(33333).empty());
    OwnedFrame frame;
    ASSERT_EQ(extractor.getExtractVideoFrameAtTime(0, &frame, 3), 0);
    EXPECT_EQ(frame.width, 64);
    ASSERT_EQ(extractor.extractAudioFrameAtTime(0, 0), 0);
    EXPECT_FALSE(extractor.getAudioWave(33333).empty());
    EXPECT_EQ(extractor.closeResource(), 0);
    EXPECT_TRUE(extractor.getExtractAudioFrame().empty());
}
