// Reading and seeking an H.264 stream with B-frames through the stream reader: frames come out
// once each, in presentation order, timed from the packets; seeks land on the covering frame.
#include "ReaderTestSupport.h"
#include "TestClipWriter.h"
#include "TestClips.h"

#include "decoders/ITarvoDecoder.h"
#include "decoders/TarvoDecodeSession.h"
#include "decoders/TarvoFrameBase.h"
#include "decoders/TarvoFrameTime.h"
#include "decoders/VideoDecoderVT.h"
#include "demux/TarvoFFDemuxer.h"
#include "gl/MltPixelBuffer.h"
#include "reader/TarvoReaderConfig.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/error.h>
}

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

constexpr int kFrames = 75; // 3 s at 25 fps, groups of 10 pictures
// From the group that starts at frame 30 on, frames come 0.48 s later than their rate says.
constexpr int kHoleAt = 30;

struct FrameTime
{
    int64_t pts;
    int64_t duration;
};

struct Packets
{
    std::vector<int64_t> pts; // decode order
    std::vector<int64_t> keyPts;
    TarvoRational timeBase{1, 1};
    int64_t streamDuration = 0;
};

Packets readPackets(const std::string& path)
{
    Packets packets;
    AVFormatContext* context = nullptr;
    if (avformat_open_input(&context, path.c_str(), nullptr, nullptr) < 0)
        return packets;
    avformat_find_stream_info(context, nullptr);
    const int index = av_find_best_stream(context, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index >= 0) {
        const AVStream* stream = context->streams[index];
        packets.timeBase = tarvo_rational_make(stream->time_base.num, stream->time_base.den);
        packets.streamDuration = stream->duration;
        AVPacket* packet = av_packet_alloc();
        while (av_read_frame(context, packet) >= 0) {
            if (packet->stream_index == index) {
                packets.pts.push_back(packet->pts);
                if (packet->flags & AV_PKT_FLAG_KEY)
                    packets.keyPts.push_back(packet->pts);
            }
            av_packet_unref(packet);
        }
        av_packet_free(&packet);
    }
    avformat_close_input(&context);
    return packets;
}

class VideoReadingTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        const std::string even = TestClips::scratch("reader_v75.mp4");
        TestClipSpec spec;
        spec.streams = "v";
        spec.videoFrames = kFrames;
        ASSERT_EQ(TestClipWriter::write(even, spec), "");
        path_ = TestClips::scratch("reader_v75_hole.mp4");
        ASSERT_EQ(remuxWithHole(even, path_, kHoleAt, seconds(12, 25)), "");
        packets_ = readPackets(path_);
    }

    // Every frame of a fresh reader, in the order handed out.
    static std::vector<FrameTime> readAll(TarvoStreamReader& reader)
    {
        std::vector<FrameTime> frames;
        while (auto frame = reader.getNextFrame(0))
            frames.push_back({frame->getPtsInStreamTimeBase(), frame->getDurationInStreamTimeBase()});
        return frames;
    }

    // The index of the frame whose span holds t (seconds), from the packets' presentation times.
    static size_t coveringIndex(TarvoRational t)
    {
        std::vector<int64_t> sorted = packets_.pts;
        std::sort(sorted.begin(), sorted.end());
        const int64_t ticks = tarvo_rescale_q2i(t, packets_.timeBase, TarvoRoundDown);
        const auto after = std::upper_bound(sorted.begin(), sorted.end(), ticks);
        return static_cast<size_t>(std::max<ptrdiff_t>(0, after - sorted.begin() - 1));
    }

    static int64_t sortedPts(size_t index)
    {
        std::vector<int64_t> sorted = packets_.pts;
        std::sort(sorted.begin(), sorted.end());
        return sorted.at(index);
    }

    // The presentation time of the last key frame at or before t (seconds).
    static int64_t keyframeAtOrBefore(TarvoRational t)
    {
        const int64_t ticks = tarvo_rescale_q2i(t, packets_.timeBase, TarvoRoundDown);
        int64_t found = packets_.keyPts.front();
        for (int64_t key : packets_.keyPts)
            if (key <= ticks)
                found = std::max(found, key);
        return found;
    }

    LogCapture log_;
    static inline std::string path_;
    static inline Packets packets_;
};

TEST_F(VideoReadingTest, ClipHasBFramesAndAHole)
{
    ASSERT_EQ(packets_.pts.size(), static_cast<size_t>(kFrames));
    EXPECT_FALSE(std::is_sorted(packets_.pts.begin(), packets_.pts.end()))
        << "decode order equals presentation order: the reorder paths are not exercised";
    std::set<int64_t> steps;
    for (size_t i = 1; i < kFrames; ++i)
        steps.insert(sortedPts(i) - sortedPts(i - 1));
    EXPECT_EQ(steps.size(), 2u) << "all frames last alike: durations from packets are not exercised";
}

TEST_F(VideoReadingTest, HandsOutEveryFrameOnceTimedByTheNextPacket)
{
    auto reader = openReader(path_, false);
    const std::vector<FrameTime> frames = readAll(*reader);
    ASSERT_EQ(frames.size(), static_cast<size_t>(kFrames));

    std::vector<int64_t> expected = packets_.pts;
    std::sort(expected.begin(), expected.end());
    for (size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i].pts, expected[i]) << i;
        if (i + 1 < frames.size()) {
            EXPECT_EQ(frames[i].duration, expected[i + 1] - expected[i]) << i;
        }
    }
    // The last frame reaches the end of the stream.
    EXPECT_EQ(frames.back().duration, std::max<int64_t>(1, packets_.streamDuration - frames.back().pts));
    EXPECT_EQ(log_.count("cannot find"), 0);

    EXPECT_EQ(reader->getNextFrame(0), nullptr);
    EXPECT_TRUE(reader->isEOF());
    EXPECT_EQ(reader->getErrorCode(), AVERROR_EOF);
}

TEST_F(VideoReadingTest, FramesCarryTheStreamTimeBase)
{
    auto reader = openReader(path_, false);
    auto frame = reader->getNextFrame(0);
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(tarvo_rational_eq(frame->getTimeBase(), packets_.timeBase));
    int32_t isAudio = -1;
    auto format = reader->getStreamFormat(&isAudio);
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(isAudio, 0);
    EXPECT_EQ(format->streamIndex, reader->getSelectedTrack());
}

TEST_F(VideoReadingTest, SeeksLandOnTheCoveringFrameInAnyOrder)
{
    // Forward, backward, across and within groups of pictures, into the hole (covered by the long
    // frame before it), onto the first and the last frame.
    const TarvoRational targets[] = {seconds(2),         seconds(1, 2),      seconds(29, 10),
                                     seconds(0),         seconds(102, 100),  seconds(111, 100),
                                     seconds(7, 5),      seconds(343, 100),  seconds(299, 100)};
    auto reader = openReader(path_, false);
    for (const TarvoRational& target : targets) {
        SCOPED_TRACE(tarvo_rational_to_double(target));
        ASSERT_EQ(reader->seek(target, seconds(0), 0), 0);
        auto frame = reader->getNextFrame(target, seconds(0), 0);
        ASSERT_NE(frame, nullptr) << reader->getErrorCode();
        EXPECT_EQ(frame->getPtsInStreamTimeBase(), sortedPts(coveringIndex(target)));
        EXPECT_EQ(tarvo::frameMeetTimeRequirement(target, seconds(0), frame), 0);
    }
}

TEST_F(VideoReadingTest, SeekFrameReadsTheTargetInOneCall)
{
    auto reader = openReader(path_, false);
    for (const TarvoRational& target : {seconds(7, 4), seconds(1, 5), seconds(1, 5)}) {
        auto frame = reader->getSeekFrame(target, seconds(0), 0);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->getPtsInStreamTimeBase(), sortedPts(coveringIndex(target)));
    }
}

TEST_F(VideoReadingTest, TargetsInTheSameGroupAreDecodedForward)
{
    auto reader = openReader(path_, false);
    static_cast<TarvoFFDemuxer*>(reader->getDemuxer().get())->buildKeyframePtsList();
    ASSERT_NE(reader->getNextFrame(0), nullptr);
    log_.clear();
    // Frame 5 of the first group of ten.
    auto frame = reader->getNextFrame(seconds(1, 5), seconds(0), 0);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getPtsInStreamTimeBase(), sortedPts(5));
    // Frames 1 to 5 decoded in turn, nothing sought.
    const std::vector<int64_t> decoded = log_.decodedPts();
    const std::vector<int64_t> expected = {sortedPts(1), sortedPts(2), sortedPts(3), sortedPts(4), sortedPts(5)};
    EXPECT_EQ(decoded, expected);
}

TEST_F(VideoReadingTest, TargetsFarAheadInAnotherGroupJumpThere)
{
    auto reader = openReader(path_, false);
    static_cast<TarvoFFDemuxer*>(reader->getDemuxer().get())->buildKeyframePtsList();
    ASSERT_NE(reader->getNextFrame(0), nullptr);
    log_.clear();
    auto frame = reader->getNextFrame(seconds(2), seconds(0), 0);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getPtsInStreamTimeBase(), sortedPts(coveringIndex(seconds(2))));
    // Decoding restarts at the key frame of the target's group, not at frame 1.
    const std::vector<int64_t> decoded = log_.decodedPts();
    ASSERT_FALSE(decoded.empty());
    EXPECT_EQ(decoded.front(), keyframeAtOrBefore(seconds(2)));
    EXPECT_GT(decoded.front(), sortedPts(1));
}

TEST_F(VideoReadingTest, UnreachableTargetFailsAfterOneSeek)
{
    auto reader = openReader(path_, false);
    // Before the first frame: even after seeking, every frame lies after the window.
    EXPECT_EQ(reader->getNextFrame(seconds(-1), seconds(1, 10), 0), nullptr);
    EXPECT_EQ(reader->getErrorCode(), -22);
    EXPECT_EQ(log_.count("targetTimestamp is unable to reach"), 1);
    // The reader stays usable.
    EXPECT_NE(reader->getNextFrame(seconds(1), seconds(0), 0), nullptr);
}

TEST_F(VideoReadingTest, SeekAfterTheEndMakesFramesAvailableAgain)
{
    auto reader = openReader(path_, false);
    EXPECT_EQ(readAll(*reader).size(), static_cast<size_t>(kFrames));
    EXPECT_EQ(reader->getErrorCode(), AVERROR_EOF);
    ASSERT_EQ(reader->seek(seconds(1), seconds(0), 0), 0);
    EXPECT_FALSE(reader->isEOF());
    auto frame = reader->getNextFrame(seconds(1), seconds(0), 0);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getPtsInStreamTimeBase(), sortedPts(coveringIndex(seconds(1))));
    // And reading on goes to the end again, each remaining frame once.
    EXPECT_EQ(readAll(*reader).size(), kFrames - coveringIndex(seconds(1)) - 1);
}

TEST_F(VideoReadingTest, InitialPositionSeeksBeforeTheFirstFrame)
{
    auto reader = std::make_unique<TarvoStreamReader>();
    reader->getReaderConfigRef().SetInt("output_color_depth", 8);
    ASSERT_GE(reader->openDemuxer(path_), 0);
    ASSERT_EQ(reader->selectDefaultVideoTrack(), 0);
    ASSERT_EQ(reader->initDecoder(seconds(2)), 0);
    // Positioned at the key frame of the target's group.
    auto frame = reader->getNextFrame(0);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getPtsInStreamTimeBase(), keyframeAtOrBefore(seconds(2)));
    EXPECT_GT(frame->getPtsInStreamTimeBase(), 0);
}

// A clip with a damaged picture (TestClips::damagedVideo), read on the session (hardware) path.
class DamagedPictureReadingTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        VideoDecoderVT::RegisterDecoderClass();
        path_ = TestClips::damagedVideo(&damagedPts_);
        packets_ = readPackets(path_);
    }

    std::unique_ptr<TarvoStreamReader> openOnTheSession()
    {
        tarvo::Bundle config;
        config.SetInt(TarvoReaderConfig::kPixelType, kMltPixelFormat_32BGRA);
        auto reader = openReader(path_, false, config);
        EXPECT_NE(reader->getDecoder(), nullptr);
        if (reader->getDecoder())
            EXPECT_NE(reader->getDecoder()->getFeatFlag() & kTarvoDecoderHardware, 0) << "not the session path";
        return reader;
    }

    LogCapture log_;
    static inline std::string path_;
    static inline int64_t damagedPts_ = 0;
    static inline Packets packets_;
};

// The damaged picture is not handed out as an empty frame: the read that reaches it fails with
// the session's bad-data status, and reading goes on with every other picture.
TEST_F(DamagedPictureReadingTest, TheReadOfTheDamagedPictureFailsAndReadingGoesOn)
{
    auto reader = openOnTheSession();
    std::vector<int64_t> pictures;
    std::vector<int32_t> failures;
    for (int reads = 0; reads < 100; ++reads) {
        auto frame = reader->getNextFrame(0);
        if (frame) {
            EXPECT_FALSE(frame->empty()) << frame->getPtsInStreamTimeBase();
            pictures.push_back(frame->getPtsInStreamTimeBase());
            continue;
        }
        if (reader->getErrorCode() == AVERROR_EOF)
            break;
        failures.push_back(reader->getErrorCode());
    }
    EXPECT_EQ(failures, std::vector<int32_t>{TarvoDecodeSession::kBadData});
    std::vector<int64_t> expected = packets_.pts;
    std::sort(expected.begin(), expected.end());
    expected.erase(std::find(expected.begin(), expected.end(), damagedPts_));
    EXPECT_EQ(pictures, expected);
    EXPECT_GE(log_.count("cannot be decoded"), 1);
}

// A read aimed at the damaged picture fails the same way; the picture after it is read as usual.
TEST_F(DamagedPictureReadingTest, ATargetOnTheDamagedPictureFails)
{
    auto reader = openOnTheSession();
    const TarvoRational at = tarvo_rational_make_iq(damagedPts_, packets_.timeBase);
    EXPECT_EQ(reader->getSeekFrame(at, seconds(0), 0), nullptr);
    EXPECT_EQ(reader->getErrorCode(), TarvoDecodeSession::kBadData);

    std::vector<int64_t> sorted = packets_.pts;
    std::sort(sorted.begin(), sorted.end());
    const int64_t after = *std::upper_bound(sorted.begin(), sorted.end(), damagedPts_);
    auto frame = reader->getNextFrame(tarvo_rational_make_iq(after, packets_.timeBase), seconds(0), 0);
    ASSERT_NE(frame, nullptr) << reader->getErrorCode();
    EXPECT_FALSE(frame->empty());
    EXPECT_EQ(frame->getPtsInStreamTimeBase(), after);
}

} // namespace
