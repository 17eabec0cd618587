// The audio decoder: pass-through of streams already in the output format, resampling with
// gap-free sample-exact times, new time bases only after a real jump (more than 0.2 s), the
// resampler's tail at the end, and the state rules.

#include "DecodeLoop.h"
#include "DecoderTestClips.h"
#include "TestClipWriter.h"
#include "TestFolder.h"
#include "TarvoErrors.h"
#include "decoders/TarvoFFAudioDecoder.h"
#include "decoders/TarvoFFAudioFrame.h"
#include "decoders/TarvoFFVideoFrame.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/mathematics.h>
}

#include <cstdint>
#include <fstream>

namespace {

// A canonical 16-bit PCM WAV file of a ramp.
std::string writeWav(const std::string &path, int sampleRate, int channels, int frames)
{
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char *>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char *>(&v), 2); };
    const uint32_t dataBytes = uint32_t(frames * channels * 2);
    out.write("RIFF", 4);
    u32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(uint16_t(channels));
    u32(uint32_t(sampleRate));
    u32(uint32_t(sampleRate * channels * 2));
    u16(uint16_t(channels * 2));
    u16(16);
    out.write("data", 4);
    u32(dataBytes);
    for (int i = 0; i < frames * channels; ++i)
        u16(uint16_t(int16_t((i * 37) % 20000 - 10000)));
    return out ? std::string() : "cannot write " + path;
}

int64_t totalSamples(const DecodeResult &result)
{
    int64_t total = 0;
    for (auto &frame : result.frames)
        total += static_cast<TarvoFFAudioFrame &>(*frame).getSampleSize();
    return total;
}

class FFAudioDecoderTest : public ::testing::Test
{
protected:
    std::string aacClip(const std::string &name, int sampleRate, int samples)
    {
        const std::string path = folder_.path(name);
        TestClipSpec spec;
        spec.streams = "a";
        spec.sampleRate = sampleRate;
        spec.audioSamples = samples;
        EXPECT_EQ(TestClipWriter::write(path, spec), "");
        return path;
    }

    TestFolder folder_;
};

TEST_F(FFAudioDecoderTest, AStreamInTheOutputFormatPassesUnchanged)
{
    const std::string path = folder_.path("pcm.wav");
    ASSERT_EQ(writeWav(path, 48000, 2, 48000), "");
    OpenedInput input(path);
    const int index = input.streamOf(AVMEDIA_TYPE_AUDIO);
    std::vector<AVPacket *> packets = input.packetsOf(index);
    TarvoFFAudioDecoder decoder;
    EXPECT_EQ(decoder.getFeatFlag(), 1);
    ASSERT_EQ(startFor(decoder, input, index), 0);
    DecodeResult result = decodeAll(decoder, packets);
    ASSERT_EQ(result.failure, 0);
    EXPECT_TRUE(result.reachedEnd);
    ASSERT_EQ(result.frames.size(), packets.size());
    EXPECT_EQ(totalSamples(result), 48000);
    const AVRational streamBase = input.stream(index)->time_base;
    for (size_t i = 0; i < result.frames.size(); ++i) {
        auto &frame = static_cast<TarvoFFAudioFrame &>(*result.frames[i]);
        EXPECT_EQ(frame.getPtsInStreamTimeBase(), packets[i]->pts) << "the decoded pts itself";
        EXPECT_EQ(frame.getTimeBase().num, streamBase.num);
        EXPECT_EQ(frame.getTimeBase().den, streamBase.den);
        EXPECT_EQ(frame.getSampleFormat(), AV_SAMPLE_FMT_S16);
        EXPECT_EQ(frame.getDurationInStreamTimeBase(),
                  av_rescale_q(frame.getSampleSize(), AVRational{1, 48000}, streamBase));
    }
}

// 44.1 kHz sound comes out at 48 kHz: times count output samples from the first decoded pts on,
// each frame starting where the last ended, and the resampler's tail is the last frame.
TEST_F(FFAudioDecoderTest, ResampledFramesAreGapFreeToTheLastSample)
{
    OpenedInput input(aacClip("tone44.mp4", 44100, 44100));
    const int index = input.streamOf(AVMEDIA_TYPE_AUDIO);
    std::vector<AVPacket *> packets = input.packetsOf(index);
    TarvoDecoderParam param = input.paramFor(index);

    // The same stream without resampling tells how many samples and which first pts it has.
    TarvoFFAudioDecoder native;
    param.outputSampleRate = 44100;
    param.outputSampleFormat = AV_SAMPLE_FMT_FLTP;
    ASSERT_EQ(native.configure(&param), 0);
    ASSERT_EQ(native.start(), 0);
    DecodeResult decoded = decodeAll(native, packets);
    ASSERT_EQ(decoded.failure, 0);
    ASSERT_FALSE(decoded.frames.empty());
    const int64_t nativeSamples = totalSamples(decoded);
    const int64_t firstPts = decoded.frames.front()->getPtsInStreamTimeBase();

    TarvoFFAudioDecoder decoder;
    param = input.paramFor(index);
    ASSERT_EQ(decoder.configure(&param), 0);
    ASSERT_EQ(decoder.start(), 0);
    DecodeResult result = decodeAll(decoder, packets);
    ASSERT_EQ(result.failure, 0);
    EXPECT_TRUE(result.reachedEnd);
    ASSERT_FALSE(result.frames.empty());
    int64_t expectedPts = av_rescale_q(firstPts, input.stream(index)->time_base, AVRational{1, 48000});
    for (auto &base : result.frames) {
        auto &frame = static_cast<TarvoFFAudioFrame &>(*base);
        EXPECT_EQ(frame.getTimeBase().num, 1);
        EXPECT_EQ(frame.getTimeBase().den, 48000);
        EXPECT_EQ(frame.getSampleRate(), 48000);
        EXPECT_EQ(frame.getSampleFormat(), AV_SAMPLE_FMT_S16);
        EXPECT_EQ(frame.avFrame()->ch_layout.nb_channels, 2);
        EXPECT_EQ(frame.getPtsInStreamTimeBase(), expectedPts);
        EXPECT_EQ(frame.getDurationInStreamTimeBase(), frame.getSampleSize());
        expectedPts += frame.getSampleSize();
    }
    EXPECT_NEAR(double(totalSamples(result)), nativeSamples * 48000.0 / 44100.0, 2.0)
        << "nothing stays behind in the resampler";
    EXPECT_EQ(decoder.receiveFrame(decoder.allocDecoderFrame()), AVERROR_EOF);
}

struct JumpCase
{
    const char *name;
    const char *extension;  // the container decides the stream time base
    double jumpSeconds;     // added to every pts from the middle packet on
    bool newBase;
};

class FFAudioDecoderJumpTest : public FFAudioDecoderTest, public ::testing::WithParamInterface<JumpCase>
{
};

// Only a jump of more than 0.2 s, whatever the stream's time base, starts a new base.
TEST_P(FFAudioDecoderJumpTest, OnlyAJumpOfMoreThanAFifthOfASecondTakesANewBase)
{
    const JumpCase &c = GetParam();
    OpenedInput input(aacClip(std::string(c.name) + c.extension, 44100, 44100));
    const int index = input.streamOf(AVMEDIA_TYPE_AUDIO);
    const AVRational streamBase = input.stream(index)->time_base;
    std::vector<AVPacket *> packets = input.packetsOf(index);
    ASSERT_GT(packets.size(), 20u);
    const size_t middle = packets.size() / 2;
    const int64_t jump = llround(c.jumpSeconds * streamBase.den / streamBase.num);
    for (size_t i = middle; i < packets.size(); ++i) {
        packets[i]->pts += jump;
        packets[i]->dts += jump;
    }
    TarvoFFAudioDecoder decoder;
    ASSERT_EQ(startFor(decoder, input, index), 0);
    DecodeResult result = decodeAll(decoder, packets);
    ASSERT_EQ(result.failure, 0);

    int bases = 0;
    int64_t next = INT64_MIN;
    for (auto &frame : result.frames) {
        if (frame->getPtsInStreamTimeBase() != next)
            ++bases;
        next = frame->getPtsInStreamTimeBase() + frame->getDurationInStreamTimeBase();
    }
    EXPECT_EQ(bases, c.newBase ? 2 : 1);
    EXPECT_EQ(TarvoFFAudioDecoder::continuityThreshold(streamBase), av_rescale_q(1, AVRational{1, 5}, streamBase));
}

INSTANTIATE_TEST_SUITE_P(
    Jumps, FFAudioDecoderJumpTest,
    ::testing::Values(JumpCase{"sample_base_jump", ".mp4", 0.205, true},  // 9040 of 1/44100: below 0.2 x 48000
                      JumpCase{"sample_base_jitter", ".mp4", 0.1, false},
                      JumpCase{"millisecond_base_jump", ".mkv", 1.0, true}, // 1000 of 1/1000
                      JumpCase{"millisecond_base_jitter", ".mkv", 0.15, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(FFAudioDecoderTest, StatesAndArgumentsAreChecked)
{
    OpenedInput input(aacClip("states.mp4", 44100, 4410));
    const int index = input.streamOf(AVMEDIA_TYPE_AUDIO);
    TarvoDecoderParam param = input.paramFor(index);

    struct Case
    {
        const char *what;
        void (*change)(TarvoDecoderParam &);
        int32_t expected;
    } cases[] = {
        {"reserved set", [](TarvoDecoderParam &p) { p.reserved = 1; }, TARVO_ENOSYS},
        {"no input", [](TarvoDecoderParam &p) { p.formatContext = nullptr; }, TARVO_EINVAL},
        {"index past the streams", [](TarvoDecoderParam &p) { p.streamIndex = int(p.formatContext->nb_streams); },
         AVERROR_STREAM_NOT_FOUND},
    };
    for (const Case &c : cases) {
        TarvoFFAudioDecoder decoder;
        TarvoDecoderParam changed = param;
        c.change(changed);
        EXPECT_EQ(decoder.configure(&changed), c.expected) << c.what;
        EXPECT_EQ(decoder.getErrorState(), c.expected) << c.what;
    }
    TarvoFFAudioDecoder decoder;
    EXPECT_EQ(decoder.configure(nullptr), TARVO_EINVAL);
    ASSERT_EQ(decoder.configure(&param), 0);
    EXPECT_EQ(decoder.configure(&param), TARVO_EBUSY) << "configured once";

    ASSERT_EQ(decoder.configure(&param), 0) << "the refusal left it idle";
    ASSERT_EQ(decoder.start(), 0);
    EXPECT_EQ(decoder.finalizeFrame(nullptr, nullptr, 1), TARVO_ENOSYS);
    EXPECT_EQ(decoder.finalizeFrame(decoder.allocDecoderFrame(), decoder.allocDecoderFrame(), 0), TARVO_ENOSYS);
    EXPECT_EQ(decoder.receiveFrame(std::make_shared<TarvoFFVideoFrame>()), TARVO_EINVAL);
    EXPECT_EQ(decoder.sendPacket(nullptr), TARVO_EINVAL) << "left idle";

    decoder.destroy();
    EXPECT_EQ(decoder.configure(&param), TARVO_EBUSY) << "a destroyed decoder stays so";

    // Flushing starts a new base: the next frame's time is taken from its own pts again.
    TarvoFFAudioDecoder flushed;
    ASSERT_EQ(flushed.configure(&param), 0);
    ASSERT_EQ(flushed.start(), 0);
    std::vector<AVPacket *> packets = input.packetsOf(index);
    DecodeResult first = decodeAll(flushed, packets);
    ASSERT_EQ(first.failure, 0);
    ASSERT_EQ(flushed.flush(), 0);
    ASSERT_EQ(flushed.start(), 0);
    DecodeResult again = decodeAll(flushed, packets);
    ASSERT_EQ(again.failure, 0);
    ASSERT_FALSE(again.frames.empty());
    EXPECT_EQ(again.frames.front()->getPtsInStreamTimeBase(), first.frames.front()->getPtsInStreamTimeBase());
}

} // namespace
