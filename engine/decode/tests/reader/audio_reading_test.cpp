// Reading and seeking AAC streams through the stream reader: sample-exact times, holes between
// packets filled with silence, overlaps trimmed, short seeks decoded forward.
#include "ReaderTestSupport.h"
#include "TestClips.h"

#include "decoders/ITarvoAudioFrame.h"
#include "decoders/TarvoFrameTime.h"

extern "C" {
#include <libavutil/error.h>
#include <libavutil/samplefmt.h>
}

#include <gtest/gtest.h>

#include <map>
#include <numeric>

namespace {

constexpr int kPacket = 1024;
constexpr int kRate = 48000;

struct AudioFrame
{
    int64_t pts;
    int64_t duration;
    int64_t samples;
    bool silent;
};

std::vector<AudioFrame> readAll(TarvoStreamReader& reader)
{
    std::vector<AudioFrame> frames;
    while (auto frame = reader.getNextFrame(0)) {
        auto* audio = dynamic_cast<ITarvoAudioFrame*>(frame.get());
        EXPECT_NE(audio, nullptr);
        EXPECT_TRUE(tarvo_rational_eq(frame->getTimeBase(), seconds(1, kRate)));
        frames.push_back({frame->getPtsInStreamTimeBase(), frame->getDurationInStreamTimeBase(),
                          audio ? audio->getSampleSize() : 0, isSilent(frame)});
    }
    return frames;
}

// One clip per distinct spec, written on first use.
std::string clipFor(const AudioClipSpec& spec)
{
    static std::map<std::string, std::string> written;
    const std::string name = "reader_a_" + std::to_string(spec.packets) + "_" + std::to_string(spec.shiftFrom) + "_" +
                             std::to_string(spec.shiftSamples) + "_" + std::to_string(spec.startSamples) + ".mp4";
    auto found = written.find(name);
    if (found != written.end())
        return found->second;
    const std::string path = TestClips::scratch(name);
    EXPECT_EQ(writeAudioClip(path, spec), "");
    written[name] = path;
    return path;
}

tarvo::Bundle outputFormat(int sampleFormat)
{
    tarvo::Bundle config;
    config.SetInt("output_sample_format", sampleFormat);
    return config;
}

class AudioReadingTest : public testing::Test
{
protected:
    LogCapture log_;
};

TEST_F(AudioReadingTest, ContinuousStreamIsHandedOutGapFreeUntilTheEnd)
{
    for (int format : {AV_SAMPLE_FMT_S16, AV_SAMPLE_FMT_FLTP}) {
        SCOPED_TRACE(format);
        AudioClipSpec spec;
        auto reader = openReader(clipFor(spec), true, outputFormat(format));
        const std::vector<AudioFrame> frames = readAll(*reader);
        ASSERT_GE(frames.size(), static_cast<size_t>(spec.packets - 1));
        EXPECT_EQ(frames.front().pts, 0);
        int64_t total = 0;
        for (size_t i = 0; i < frames.size(); ++i) {
            EXPECT_FALSE(frames[i].silent) << i;
            EXPECT_EQ(frames[i].duration, frames[i].samples) << i;
            if (i > 0) {
                EXPECT_EQ(frames[i].pts, frames[i - 1].pts + frames[i - 1].duration) << i;
            }
            total += frames[i].samples;
        }
        EXPECT_GE(total, int64_t(spec.packets) * kPacket);
        EXPECT_EQ(reader->getNextFrame(0), nullptr);
        EXPECT_EQ(reader->getErrorCode(), AVERROR_EOF);
    }
}

struct JoinCase
{
    const char* name;
    int shiftSamples;
    int outputFormat;
    // Sizes of the silence frames handed out in the hole.
    std::vector<int64_t> silence;
    // Samples of the frame that ends where the moved packets begin.
    int64_t samplesBefore;
};

const JoinCase kJoinCases[] = {
    {"Hole50ms", 2400, AV_SAMPLE_FMT_FLTP, {2400}, kPacket},
    {"HoleNotWorthASecondFrame", 5500, AV_SAMPLE_FMT_FLTP, {5500}, kPacket},
    {"Hole250msResampled", 12000, AV_SAMPLE_FMT_S16, {4800, 4800, 2400}, kPacket},
    {"Overlap200", -200, AV_SAMPLE_FMT_FLTP, {}, kPacket - 200},
    {"Overlap99IsRounding", -99, AV_SAMPLE_FMT_FLTP, {}, kPacket},
    {"Hole99IsRounding", 99, AV_SAMPLE_FMT_FLTP, {}, kPacket},
};

class AudioJoinTest : public testing::TestWithParam<JoinCase>
{
protected:
    LogCapture log_;
};

TEST_P(AudioJoinTest, HolesBecomeSilenceAndOverlapsAreTrimmed)
{
    const JoinCase& c = GetParam();
    AudioClipSpec spec;
    spec.shiftFrom = 20;
    spec.shiftSamples = c.shiftSamples;
    auto reader = openReader(clipFor(spec), true, outputFormat(c.outputFormat));
    const std::vector<AudioFrame> frames = readAll(*reader);

    // Packet 0 primes the encoder at -1024, so packet 20 started at 19 * 1024 before it moved.
    const int64_t moved = int64_t(spec.shiftFrom - 1) * kPacket;
    const auto before = std::find_if(frames.begin(), frames.end(),
                                     [&](const AudioFrame& f) { return f.pts == moved - kPacket; });
    ASSERT_NE(before, frames.end());
    EXPECT_EQ(before->samples, c.samplesBefore);

    std::vector<int64_t> silence;
    int64_t expectedPts = before->pts + before->samples;
    auto it = std::next(before);
    for (; it != frames.end() && it->silent; ++it) {
        EXPECT_EQ(it->pts, expectedPts);
        EXPECT_EQ(it->duration, it->samples);
        silence.push_back(it->samples);
        expectedPts += it->samples;
    }
    EXPECT_EQ(silence, c.silence);
    ASSERT_NE(it, frames.end());
    EXPECT_EQ(it->pts, moved + c.shiftSamples);
    EXPECT_EQ(std::count_if(frames.begin(), frames.end(), [](const AudioFrame& f) { return f.silent; }),
              static_cast<long>(c.silence.size()));
}

INSTANTIATE_TEST_SUITE_P(Joins, AudioJoinTest, testing::ValuesIn(kJoinCases),
                         [](const testing::TestParamInfo<JoinCase>& info) { return info.param.name; });

struct ShortSeekCase
{
    const char* name;
    TarvoRational ahead;
    bool decodesForward;
};

TEST_F(AudioReadingTest, ShortSeeksDecodeForwardLongerOnesSeek)
{
    const ShortSeekCase cases[] = {
        {"0.1s", seconds(1, 10), true},
        {"0.19s", seconds(19, 100), true},
        {"0.3s", seconds(3, 10), false},
        {"back 0.1s", seconds(-1, 10), false},
    };
    AudioClipSpec spec;
    spec.packets = 120;
    for (const ShortSeekCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto reader = openReader(clipFor(spec), true);
        for (int i = 0; i < 20; ++i)
            ASSERT_NE(reader->getNextFrame(0), nullptr);
        // The reader stands at the start of frame 20, 20 * 1024 samples in.
        const int64_t position = 20 * kPacket;
        const TarvoRational target = tarvo_rational_add(seconds(position, kRate), c.ahead);
        log_.clear();
        ASSERT_EQ(reader->seek(target, seconds(0), 0), 0);
        const std::vector<int64_t> decoded = log_.decodedPts();
        ASSERT_FALSE(decoded.empty());
        if (c.decodesForward)
            EXPECT_EQ(decoded.front(), position);
        else
            EXPECT_NE(decoded.front(), position);

        auto frame = reader->getNextFrame(0);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(tarvo::frameMeetTimeRequirement(target, seconds(0), frame), 0);
    }
}

TEST_F(AudioReadingTest, SeekBeforeLateAudioOwesSilenceUpToItsFirstFrame)
{
    AudioClipSpec spec;
    spec.startSamples = kRate / 2;
    auto reader = openReader(clipFor(spec), true);
    ASSERT_EQ(reader->seek(seconds(1, 10), seconds(0), 0), 0);
    const std::vector<AudioFrame> frames = readAll(*reader);
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.front().pts, kRate / 10);
    int64_t expectedPts = kRate / 10;
    size_t i = 0;
    for (; i < frames.size() && frames[i].silent; ++i) {
        EXPECT_EQ(frames[i].pts, expectedPts);
        EXPECT_LE(frames[i].samples, 4800);
        expectedPts += frames[i].samples;
    }
    ASSERT_LT(i, frames.size());
    // The first decoded frame follows the silence without a hole or an overlap.
    EXPECT_EQ(frames[i].pts, expectedPts);
    // Where the container put the late start (edit lists round it to its movie time scale, and
    // the encoder's priming frame comes first).
    EXPECT_NEAR(static_cast<double>(frames[i].pts), kRate / 2, 2 * kPacket);
}

TEST_F(AudioReadingTest, SeekDropsSilenceOwedAtTheOldPosition)
{
    AudioClipSpec spec;
    spec.shiftFrom = 20;
    spec.shiftSamples = 12000;
    auto reader = openReader(clipFor(spec), true, outputFormat(AV_SAMPLE_FMT_FLTP));
    // Up to the first of three silence frames in the hole.
    std::shared_ptr<TarvoFrameBase> frame;
    do {
        frame = reader->getNextFrame(0);
        ASSERT_NE(frame, nullptr);
    } while (!isSilent(frame));

    const TarvoRational target = seconds(1, 10);
    ASSERT_EQ(reader->seek(target, seconds(0), 0), 0);
    frame = reader->getNextFrame(0);
    ASSERT_NE(frame, nullptr);
    EXPECT_FALSE(isSilent(frame));
    EXPECT_EQ(tarvo::frameMeetTimeRequirement(target, seconds(0), frame), 0);
}

TEST_F(AudioReadingTest, TargetedReadIsForVideoOnly)
{
    auto reader = openReader(clipFor(AudioClipSpec()), true);
    EXPECT_EQ(reader->getNextFrame(seconds(0), seconds(0), 0), nullptr);
    EXPECT_EQ(reader->getErrorCode(), -78);
    int32_t isAudio = -1;
    auto format = reader->getStreamFormat(&isAudio);
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(isAudio, 1);
}

TEST_F(AudioReadingTest, SeekAfterTheEndMakesFramesAvailableAgain)
{
    auto reader = openReader(clipFor(AudioClipSpec()), true);
    readAll(*reader);
    ASSERT_EQ(reader->getErrorCode(), AVERROR_EOF);
    ASSERT_EQ(reader->seek(seconds(1, 2), seconds(0), 0), 0);
    auto frame = reader->getNextFrame(0);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(tarvo::frameMeetTimeRequirement(seconds(1, 2), seconds(0), frame), 0);
}

} // namespace
