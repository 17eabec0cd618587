#include "FFmpegDemuxer.h"
#include "MetaDataTag.h"
#include "TestClipWriter.h"
#include "TestClips.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/intreadwrite.h>
}

#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <vector>

using ffmpeg::FFmpegDemuxer;

namespace {

constexpr int64_t kSecond = 1000000;

std::map<int, int> countPackets(FFmpegDemuxer& demuxer)
{
    std::map<int, int> counts;
    AVPacket* packet = nullptr;
    while (demuxer.readPacket(&packet) == 0)
        ++counts[packet->stream_index];
    return counts;
}

std::vector<char> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const std::vector<char>& bytes)
{
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A caller's IO context over bytes in memory.
class MemoryInput
{
public:
    explicit MemoryInput(std::vector<char> bytes)
        : bytes_(std::move(bytes))
    {
        constexpr int kBufferSize = 4096;
        auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferSize));
        io_ = avio_alloc_context(buffer, kBufferSize, 0, this, &MemoryInput::read, nullptr, &MemoryInput::seek);
    }
    ~MemoryInput()
    {
        if (io_)
            av_freep(&io_->buffer);
        avio_context_free(&io_);
    }
    AVIOContext* io() const { return io_; }

private:
    static int read(void* opaque, uint8_t* buffer, int size)
    {
        auto* self = static_cast<MemoryInput*>(opaque);
        const size_t left = self->bytes_.size() - self->position_;
        if (left == 0)
            return AVERROR_EOF;
        const size_t count = std::min(left, static_cast<size_t>(size));
        std::memcpy(buffer, self->bytes_.data() + self->position_, count);
        self->position_ += count;
        return static_cast<int>(count);
    }
    static int64_t seek(void* opaque, int64_t offset, int whence)
    {
        auto* self = static_cast<MemoryInput*>(opaque);
        if (whence == AVSEEK_SIZE)
            return static_cast<int64_t>(self->bytes_.size());
        int64_t base = whence == SEEK_CUR ? static_cast<int64_t>(self->position_)
                       : whence == SEEK_END ? static_cast<int64_t>(self->bytes_.size())
                                            : 0;
        int64_t target = base + offset;
        if (target < 0 || target > static_cast<int64_t>(self->bytes_.size()))
            return AVERROR(EINVAL);
        self->position_ = static_cast<size_t>(target);
        return target;
    }

    std::vector<char> bytes_;
    size_t position_ = 0;
    AVIOContext* io_ = nullptr;
};

} // namespace

TEST(FFmpegDemuxer, OpensClipAndDescribesItsStreams)
{
    const std::string path = TestClips::path("va.mp4");
    FFmpegDemuxer demuxer;
    EXPECT_FALSE(demuxer.isOpened());
    ASSERT_EQ(demuxer.open(path), 0);
    EXPECT_TRUE(demuxer.isOpened());
    EXPECT_EQ(demuxer.getDeviceName(), path);
    ASSERT_EQ(demuxer.getStreamsNb(), 2);
    EXPECT_EQ(demuxer.getVideoStreamIdxs(), std::vector<int>{0});
    EXPECT_EQ(demuxer.getAudioStreamIdxs(), std::vector<int>{1});
    EXPECT_EQ(demuxer.getVideoBestStreamIdx(), 0);
    EXPECT_EQ(demuxer.getAudioBestStreamIdx(), 1);
    EXPECT_EQ(demuxer.getVideoStream(-1), demuxer.getStream(0));
    EXPECT_EQ(demuxer.getAudioStream(-1), demuxer.getStream(1));
    EXPECT_EQ(demuxer.getAudioStream(1), demuxer.getStream(1));
    EXPECT_EQ(demuxer.getVideoStream(1), nullptr) << "stream 1 is not a video stream";
    EXPECT_EQ(demuxer.getAudioStream(0), nullptr);
    EXPECT_EQ(demuxer.getStream(0)->codecpar->width, 64);
    EXPECT_EQ(demuxer.getStream(1)->codecpar->codec_id, AV_CODEC_ID_AAC);
    EXPECT_NEAR(static_cast<double>(demuxer.getDuration()), kSecond, 0.1 * kSecond);
}

TEST(FFmpegDemuxer, ReadsEveryPacketThenReportsEndOfFile)
{
    FFmpegDemuxer demuxer;
    ASSERT_EQ(demuxer.open(TestClips::path("va.mp4")), 0);
    std::map<int, int> counts = countPackets(demuxer);
    EXPECT_EQ(counts[0], 25);
    // 48000 samples in 1024-sample frames plus the encoder's priming frame.
    EXPECT_GE(counts[1], 47);
    EXPECT_LE(counts[1], 49);
    AVPacket* packet = nullptr;
    EXPECT_EQ(demuxer.readPacket(&packet), AVERROR_EOF);
}

struct MediaTypeCase
{
    const char* clip;
    int mediaType;
    std::vector<int> video;
    int bestAudio;
};

class FFmpegDemuxerMediaType : public testing::TestWithParam<MediaTypeCase>
{
};

TEST_P(FFmpegDemuxerMediaType, ClassifiesTheVideoStreams)
{
    const MediaTypeCase& c = GetParam();
    FFmpegDemuxer demuxer;
    ASSERT_EQ(demuxer.open(TestClips::path(c.clip)), 0);
    EXPECT_EQ(demuxer.getMediaType(), c.mediaType);
    EXPECT_EQ(demuxer.getVideoStreamIdxs(), c.video);
    EXPECT_EQ(demuxer.getAudioBestStreamIdx(), c.bestAudio);
    if (c.bestAudio < 0) {
        EXPECT_EQ(demuxer.getAudioStream(-1), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Clips, FFmpegDemuxerMediaType,
                         testing::Values(MediaTypeCase{"vv.mp4", 1, {0, 1}, AVERROR_STREAM_NOT_FOUND},
                                         MediaTypeCase{"av.mp4", 0, {1}, 0},
                                         MediaTypeCase{"va.mp4", 0, {0}, 1},
                                         MediaTypeCase{"a.mp4", 2, {}, 0}));

TEST(FFmpegDemuxer, SeekClampsTheTimeToTheClip)
{
    struct Case
    {
        int64_t time;
        int stream;
        int64_t firstVideoNotAfter; // microseconds
        int64_t firstVideoNotBefore;
    };
    // Key frames every 10 frames (0.4 s); a backward seek lands on the one before the time.
    const Case cases[] = {
        {-5, -1, 0, 0},
        {5 * kSecond, -1, kSecond, 800000},
        {500000, 0, 400000, 400000},
        {500000, -1, 400000, 400000},
    };
    FFmpegDemuxer demuxer;
    ASSERT_EQ(demuxer.open(TestClips::path("va.mp4")), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        ASSERT_EQ(demuxer.seek(c.time, c.stream), 0);
        AVPacket* packet = nullptr;
        int ret = 0;
        while ((ret = demuxer.readPacket(&packet)) == 0 && packet->stream_index != 0) {
        }
        ASSERT_EQ(ret, 0);
        const int64_t pts = av_rescale_q(packet->pts, demuxer.getStream(0)->time_base, AV_TIME_BASE_Q);
        EXPECT_LE(pts, c.firstVideoNotAfter);
        EXPECT_GE(pts, c.firstVideoNotBefore);
    }
    EXPECT_LT(demuxer.seek(0, 7), 0) << "a stream the input does not have";
}

TEST(FFmpegDemuxer, ActiveStreamIsTheOnlyOneRead)
{
    FFmpegDemuxer demuxer;
    ASSERT_EQ(demuxer.open(TestClips::path("va.mp4")), 0);
    EXPECT_EQ(demuxer.setActiveStream(2), -22);
    EXPECT_EQ(demuxer.setActiveStream(-1), -22);
    ASSERT_EQ(demuxer.setActiveStream(1), 0);
    std::map<int, int> counts = countPackets(demuxer);
    EXPECT_EQ(counts.count(0), 0u);
    EXPECT_GE(counts[1], 47);
}

TEST(FFmpegDemuxer, MetadataKeysMatchCase)
{
    FFmpegDemuxer demuxer;
    ASSERT_EQ(demuxer.open(TestClips::path("va.mp4")), 0);
    ASSERT_NE(demuxer.getMetadata(), nullptr);
    EXPECT_EQ(demuxer.getMetadata("major_brand"), "isom");
    EXPECT_EQ(demuxer.getMetadata("MAJOR_BRAND"), "");
    EXPECT_EQ(demuxer.getMetadata("no such key"), "");
}

TEST(FFmpegDemuxer, CameraMetadataStreamsAreListedByTag)
{
    FFmpegDemuxer demuxer;
    ASSERT_EQ(demuxer.open(TestClips::path("vam.mov")), 0);
    EXPECT_EQ(demuxer.getMetaStreamIdxs(business::kMetaDataTag[0]), std::vector<int>{2});
    EXPECT_TRUE(demuxer.getMetaStreamIdxs(business::kMetaDataTag[2]).empty());
    // The video stream's own tag is no camera-metadata tag.
    const uint32_t videoTag = demuxer.getStream(0)->codecpar->codec_tag;
    ASSERT_NE(videoTag, 0u);
    EXPECT_TRUE(demuxer.getMetaStreamIdxs(videoTag).empty());
}

TEST(FFmpegDemuxer, BoxBufferHoldsTheTopLevelPayload)
{
    FFmpegDemuxer demuxer;
    ASSERT_EQ(demuxer.open(TestClips::path("va.mp4")), 0);
    ffmpeg::BoxBuffer moov = demuxer.getBoxBuffer("moov");
    ASSERT_NE(moov, nullptr);
    ASSERT_GT(moov->size, 8);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(moov->data) + 4, 4), "mvhd") << "the payload starts with its first child";
    const uint32_t mvhdSize = AV_RB32(moov->data);
    EXPECT_LE(mvhdSize, moov->size);
    av_free(moov->data);

    EXPECT_EQ(demuxer.getBoxBuffer("mvhd"), nullptr) << "only top-level boxes are searched";
    EXPECT_EQ(demuxer.getBoxBuffer("zzzz"), nullptr);
    // Packets can still be read afterwards.
    EXPECT_EQ(countPackets(demuxer)[0], 25);
}

TEST(FFmpegDemuxer, BoxWalkStopsAtMalformedBoxes)
{
    struct Case
    {
        const char* name;
        std::vector<char> tail;
    };
    const Case cases[] = {
        {"size below the header", {0, 0, 0, 4, 'j', 'u', 'n', 'k'}},
        {"size past the end", {0x7f, 0, 0, 0, 'h', 'u', 'g', 'e'}},
        {"large size below its header", {0, 0, 0, 1, 'b', 'i', 'g', 'x', 0, 0, 0, 0, 0, 0, 0, 9}},
    };
    const std::vector<char> clip = readFile(TestClips::path("va.mp4"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<char> bytes = clip;
        bytes.insert(bytes.end(), c.tail.begin(), c.tail.end());
        const std::string path = TestClips::scratch("tail.mp4");
        writeFile(path, bytes);
        FFmpegDemuxer demuxer;
        ASSERT_EQ(demuxer.open(path), 0);
        EXPECT_EQ(demuxer.getBoxBuffer(std::string(c.tail.begin() + 4, c.tail.begin() + 8)), nullptr);
        ffmpeg::BoxBuffer moov = demuxer.getBoxBuffer("moov");
        ASSERT_NE(moov, nullptr) << "boxes before the bad one are still found";
        av_free(moov->data);
    }
}

TEST(FFmpegDemuxer, OpensOverTheCallersIoContext)
{
    MemoryInput input(readFile(TestClips::path("va.mp4")));
    {
        FFmpegDemuxer demuxer;
        ASSERT_EQ(demuxer.open(input.io()), 0);
        EXPECT_EQ(demuxer.getDeviceName(), "custom buffer");
        EXPECT_EQ(demuxer.getStreamsNb(), 2);
        EXPECT_EQ(countPackets(demuxer)[0], 25);
    }
    // The demuxer is gone; the IO context is still the caller's to free.
    EXPECT_NE(input.io()->buffer, nullptr);

    FFmpegDemuxer demuxer;
    EXPECT_EQ(demuxer.open(static_cast<AVIOContext*>(nullptr)), -22);
    EXPECT_FALSE(demuxer.isOpened());
}

TEST(FFmpegDemuxer, InputsThatCannotBeReadLeaveItClosed)
{
    const std::string notMedia = TestClips::scratch("words.mp4");
    std::ofstream(notMedia) << "this is not a movie at all, just words\n";
    TestClipSpec rawSpec;
    rawSpec.streams = "v";
    const std::string raw = TestClips::scratch("raw.h264");
    ASSERT_EQ(TestClipWriter::write(raw, rawSpec), "");

    struct Case
    {
        std::string path;
        int code;
    };
    const Case cases[] = {
        {TestClips::scratch("missing.mp4"), -2},
        {notMedia, -2},
        {"http://127.0.0.1:1/clip.mp4", -2},
        // A raw stream has no duration: it is probed but not accepted.
        {raw, -22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        FFmpegDemuxer demuxer;
        ASSERT_EQ(demuxer.open(TestClips::path("va.mp4")), 0);
        EXPECT_EQ(demuxer.open(c.path), c.code);
        EXPECT_FALSE(demuxer.isOpened()) << "the previous input is not kept either";
    }
}
