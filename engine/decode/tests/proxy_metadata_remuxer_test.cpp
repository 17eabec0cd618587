#include "FFmpegDemuxer.h"
#include "MP4BoxFile.h"
#include "MP4BoxFileStream.h"
#include "ProxyMetadataRemuxer.h"
#include "TestClips.h"
#include "TestMediaFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

using ffmpeg::FFmpegDemuxer;

namespace {

constexpr uint32_t kPzrx = MKTAG('p', 'z', 'r', 'x');
const std::string kSerialKey = "com.qelt.camera.serial";
// The sample TestClipWriter puts into a camera-metadata track.
const std::vector<uint8_t> kMetadataSample = {0, 4, 'q', 'e', 'l', 't'};

// The camera original: video, audio and a camera-metadata track, with tags of the camera's
// own names.
const std::string& cameraOriginal()
{
    static const std::string path = [] {
        const std::string file = TestClips::scratch("camera-original.mov");
        TestCopyOptions options;
        options.tags = {{kSerialKey, "QX-0042"}, {"title", "origin"}};
        EXPECT_EQ(TestMediaFiles::copyClip(TestClips::path("vam.mov"), file, options), "");
        return file;
    }();
    return path;
}

// The proxy: the same kind of clip without camera metadata.
std::string proxy()
{
    return TestClips::path("va.mp4");
}

struct Packets
{
    std::map<int, int> counts;
    std::map<int, int64_t> firstPts;
    std::vector<std::vector<uint8_t>> metadata;
};

Packets readPackets(FFmpegDemuxer& demuxer)
{
    Packets packets;
    const std::vector<int> meta = demuxer.getMetaStreamIdxs(kPzrx);
    AVPacket* packet = nullptr;
    while (demuxer.readPacket(&packet) == 0) {
        const int idx = packet->stream_index;
        if (!packets.counts[idx]++)
            packets.firstPts[idx] = packet->pts;
        packets.firstPts[idx] = std::min(packets.firstPts[idx], packet->pts);
        if (std::find(meta.begin(), meta.end(), idx) != meta.end())
            packets.metadata.emplace_back(packet->data, packet->data + packet->size);
    }
    return packets;
}

// What the callbacks saw; they are plain functions.
std::vector<double> progressSeen;
std::vector<int> completionsSeen;
ProxyMetadataRemuxer* remuxerToCancel = nullptr;

void recordProgress(double progress)
{
    progressSeen.push_back(progress);
    if (remuxerToCancel && progress >= 0.2)
        remuxerToCancel->cancel();
}

void recordCompletion(int code)
{
    completionsSeen.push_back(code);
}

class ProxyMetadataRemuxerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        progressSeen.clear();
        completionsSeen.clear();
        remuxerToCancel = nullptr;
        output = TestClips::scratch(std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                                    ".mp4");
        std::filesystem::remove(output);
    }

    // Runs the remuxer and returns its completion code.
    int run(ProxyMetadataRemuxer& remuxer)
    {
        progressSeen.clear();
        completionsSeen.clear();
        remuxer.startWithProgressAndCompletion(&recordProgress, &recordCompletion);
        EXPECT_EQ(completionsSeen.size(), 1u);
        return completionsSeen.empty() ? 1 : completionsSeen.back();
    }

    std::string output;
};

} // namespace

TEST_F(ProxyMetadataRemuxerTest, ProxyGetsTheOriginalsMetadataTrackAndTags)
{
    ProxyMetadataRemuxer remuxer;
    remuxer.setRemuxerPath(proxy(), cameraOriginal(), output);
    ASSERT_EQ(run(remuxer), 0);

    FFmpegDemuxer source;
    ASSERT_EQ(source.open(proxy()), 0);
    const Packets sourcePackets = readPackets(source);
    FFmpegDemuxer result;
    ASSERT_EQ(result.open(output), 0);
    ASSERT_EQ(result.getStreamsNb(), 3);
    EXPECT_EQ(result.getMetaStreamIdxs(kPzrx), std::vector<int>{2});
    EXPECT_EQ(result.getMetadata(kSerialKey), "QX-0042");
    EXPECT_EQ(result.getMetadata("title"), "origin");
    // The file-type keys are the proxy's own, not the QuickTime original's.
    EXPECT_EQ(result.getMetadata("major_brand"), "isom");
    Packets packets = readPackets(result);
    EXPECT_EQ(packets.counts[0], sourcePackets.counts.at(0));
    EXPECT_EQ(packets.counts[1], sourcePackets.counts.at(1));
    EXPECT_EQ(packets.metadata, std::vector<std::vector<uint8_t>>{kMetadataSample});

    // The file is a sound box tree whose new track keeps the camera's sample entry.
    Mlt::MP4BoxFile root;
    ASSERT_EQ(root.Parse(std::make_shared<Mlt::MP4BoxFileStream>(output, Mlt::MP4BoxFileStream::kReadMode)), 0);
    std::vector<std::shared_ptr<Mlt::MP4Box>> entries;
    root.FindBox(entries, "pzrx");
    EXPECT_EQ(entries.size(), 1u);

    // Progress: one report per video packet, rising to 1.
    ASSERT_GE(progressSeen.size(), 25u);
    EXPECT_TRUE(std::is_sorted(progressSeen.begin(), progressSeen.end()));
    EXPECT_GT(progressSeen.front(), 0.0);
    EXPECT_EQ(progressSeen.back(), 1.0);
}

TEST_F(ProxyMetadataRemuxerTest, WindowCutsBothSourcesAndStartsAtZero)
{
    ProxyMetadataRemuxer remuxer;
    // 0.4 s is a key frame of the generated clip; the metadata sample at 0 lies before the
    // metadata window.
    remuxer.setRemuxerPathWithTime(proxy(), 0.4, cameraOriginal(), 0.4, output, 0.2);
    ASSERT_EQ(run(remuxer), 0);
    FFmpegDemuxer result;
    ASSERT_EQ(result.open(output), 0);
    Packets packets = readPackets(result);
    EXPECT_GE(packets.counts[0], 4);
    EXPECT_LE(packets.counts[0], 7);
    EXPECT_EQ(packets.firstPts[0], 0);
    EXPECT_TRUE(packets.metadata.empty());

    // Setting the paths again copies everything.
    remuxer.setRemuxerPath(proxy(), cameraOriginal(), output);
    ASSERT_EQ(run(remuxer), 0);
    FFmpegDemuxer whole;
    ASSERT_EQ(whole.open(output), 0);
    EXPECT_EQ(readPackets(whole).counts[0], 25);
}

TEST_F(ProxyMetadataRemuxerTest, MissingInputsAndTracksAreReported)
{
    struct Case
    {
        std::string media;
        std::string metadata;
        int mode;
        int code;
    };
    const Case cases[] = {
        {TestClips::scratch("no-such-proxy.mp4"), cameraOriginal(), 1, AVERROR(ENOENT)},
        {proxy(), TestClips::scratch("no-such-original.mov"), 1, AVERROR(ENOENT)},
        // An original without a camera-metadata track is refused in mode 0.
        {proxy(), TestClips::path("va.mov"), 0, AVERROR_STREAM_NOT_FOUND},
        // The output must not overwrite an input.
        {proxy(), cameraOriginal(), 1, AVERROR(EINVAL)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.metadata);
        const std::string target = &c == &cases[3] ? proxy() : output;
        ProxyMetadataRemuxer remuxer;
        remuxer.setRemuxerMode(c.mode);
        remuxer.setRemuxerPath(c.media, c.metadata, target);
        EXPECT_EQ(run(remuxer), c.code);
        EXPECT_EQ(std::filesystem::exists(output), false);
    }
    FFmpegDemuxer stillThere;
    EXPECT_EQ(stillThere.open(proxy()), 0);
}

TEST_F(ProxyMetadataRemuxerTest, ModeOneWritesMediaWithoutMetadataTracks)
{
    ProxyMetadataRemuxer remuxer;
    remuxer.setRemuxerMode(1);
    remuxer.setRemuxerPath(proxy(), TestClips::path("va.mov"), output);
    ASSERT_EQ(run(remuxer), 0);
    FFmpegDemuxer result;
    ASSERT_EQ(result.open(output), 0);
    EXPECT_EQ(result.getStreamsNb(), 2);
    EXPECT_EQ(readPackets(result).counts[0], 25);
}

TEST_F(ProxyMetadataRemuxerTest, CancelStopsAndDeletesThePartialFile)
{
    ProxyMetadataRemuxer remuxer;
    remuxer.cancel(); // idle: nothing to stop
    remuxer.setRemuxerPath(proxy(), cameraOriginal(), output);
    remuxerToCancel = &remuxer;
    EXPECT_EQ(run(remuxer), ProxyMetadataRemuxer::kCancelled);
    EXPECT_NE(ProxyMetadataRemuxer::kCancelled, 0);
    EXPECT_FALSE(std::filesystem::exists(output));
    ASSERT_FALSE(progressSeen.empty());
    EXPECT_LT(progressSeen.back(), 0.5);

    // The same remuxer runs again to the end.
    remuxerToCancel = nullptr;
    EXPECT_EQ(run(remuxer), 0);
    EXPECT_TRUE(std::filesystem::exists(output));
}

TEST_F(ProxyMetadataRemuxerTest, NullCallbacksAreAllowed)
{
    ProxyMetadataRemuxer remuxer;
    remuxer.setRemuxerPath(proxy(), cameraOriginal(), output);
    remuxer.startWithProgressAndCompletion(nullptr, nullptr);
    FFmpegDemuxer result;
    EXPECT_EQ(result.open(output), 0);
}
