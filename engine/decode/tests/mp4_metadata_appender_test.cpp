#include "FFmpegDemuxer.h"
#include "MP4BoxFile.h"
#include "MP4BoxFileStream.h"
#include "MP4MetadataAppender.h"
#include "TestClips.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using ffmpeg::FFmpegDemuxer;
using Mlt::MP4Box;
using Mlt::MP4BoxFile;
using Mlt::MP4BoxFileStream;
using Mlt::MP4MetadataAppender;

namespace {

constexpr uint32_t kPzrx = MKTAG('p', 'z', 'r', 'x');

std::unique_ptr<MP4BoxFile> parse(const std::string& path, int* result = nullptr)
{
    auto root = std::make_unique<MP4BoxFile>();
    const int parsed = root->Parse(std::make_shared<MP4BoxFileStream>(path, MP4BoxFileStream::kReadMode));
    if (result)
        *result = parsed;
    return root;
}

std::vector<std::string> topLevelTypes(const MP4BoxFile& root)
{
    std::vector<std::string> types;
    for (const auto& box : root.GetSubBoxes())
        types.push_back(box->GetType());
    return types;
}

} // namespace

// A moov followed by another box cannot grow where it is: it becomes free space and the new one
// ends the file. Samples after 0 start with an empty edit.
TEST(MP4MetadataAppender, AppendsTrackAndTagsBehindAMoovThatIsNotLast)
{
    const std::string path = TestClips::scratch("appender-target.mp4");
    std::filesystem::copy_file(TestClips::path("va.mp4"), path, std::filesystem::copy_options::overwrite_existing);
    {
        std::ofstream tail(path, std::ios::binary | std::ios::app);
        tail.write("\0\0\0\x08skip", 8);
    }

    FFmpegDemuxer camera;
    ASSERT_EQ(camera.open(TestClips::path("vam.mov")), 0);
    const std::vector<int> metaStreams = camera.getMetaStreamIdxs(kPzrx);
    ASSERT_EQ(metaStreams.size(), 1u);
    std::unique_ptr<MP4BoxFile> cameraBoxes = parse(TestClips::path("vam.mov"));
    const auto trak = MP4MetadataAppender::FindTrack(*cameraBoxes, camera.getStream(metaStreams[0])->id);
    ASSERT_NE(trak, nullptr);
    EXPECT_EQ(MP4MetadataAppender::FindTrack(*cameraBoxes, 99), nullptr);

    MP4MetadataAppender appender(path);
    ASSERT_EQ(appender.Open(), 0);
    const int track = appender.AddTrack(*trak, 1000);
    ASSERT_EQ(track, 0);
    const uint8_t first[] = {1, 2, 3};
    const uint8_t second[] = {4, 5};
    ASSERT_EQ(appender.AddSample(track, first, sizeof first, 100, 0), 0);
    ASSERT_EQ(appender.AddSample(track, second, sizeof second, 600, 400), 0);
    appender.AddTag("com.qelt.camera.model", "Q1");
    appender.AddTag("major_brand", "qt  ");
    ASSERT_EQ(appender.Finish(), 0);

    int parsed = -1;
    std::unique_ptr<MP4BoxFile> root = parse(path, &parsed);
    EXPECT_EQ(parsed, 0);
    EXPECT_EQ(topLevelTypes(*root), (std::vector<std::string>{"ftyp", "free", "mdat", "free", "skip", "mdat", "moov"}));

    FFmpegDemuxer result;
    ASSERT_EQ(result.open(path), 0);
    EXPECT_EQ(result.getMetadata("com.qelt.camera.model"), "Q1");
    EXPECT_EQ(result.getMetadata("major_brand"), "isom");
    ASSERT_EQ(result.getMetaStreamIdxs(kPzrx), std::vector<int>{2});
    std::vector<std::pair<int64_t, std::vector<uint8_t>>> samples;
    AVPacket* packet = nullptr;
    while (result.readPacket(&packet) == 0) {
        if (packet->stream_index == 2)
            samples.emplace_back(av_rescale_q(packet->pts, result.getStream(2)->time_base, AVRational{1, 1000}),
                                 std::vector<uint8_t>(packet->data, packet->data + packet->size));
    }
    const std::vector<std::pair<int64_t, std::vector<uint8_t>>> expected = {{100, {1, 2, 3}}, {600, {4, 5}}};
    EXPECT_EQ(samples, expected);
}

// A last box of size 0 runs to the end of the file: what is appended must not become part of it.
TEST(MP4MetadataAppender, ABoxRunningToTheEndGetsItsSizeBeforeAnythingIsAppended)
{
    const std::string path = TestClips::scratch("appender-size-zero.mp4");
    std::filesystem::copy_file(TestClips::path("va.mp4"), path, std::filesystem::copy_options::overwrite_existing);
    {
        std::ofstream tail(path, std::ios::binary | std::ios::app);
        tail.write("\0\0\0\0skip0123456789", 18);
    }
    MP4MetadataAppender appender(path);
    ASSERT_EQ(appender.Open(), 0);
    appender.AddTag("com.qelt.camera.model", "Q1");
    ASSERT_EQ(appender.Finish(), 0);

    int parsed = -1;
    std::unique_ptr<MP4BoxFile> root = parse(path, &parsed);
    EXPECT_EQ(parsed, 0);
    const std::vector<std::string> types = topLevelTypes(*root);
    ASSERT_GE(types.size(), 2u);
    EXPECT_EQ(types[types.size() - 2], "skip");
    EXPECT_EQ(types.back(), "moov");
    EXPECT_EQ(root->GetSubBoxes()[types.size() - 2]->GetBoxSize(), 18);
    FFmpegDemuxer result;
    ASSERT_EQ(result.open(path), 0);
    EXPECT_EQ(result.getMetadata("com.qelt.camera.model"), "Q1");
}

TEST(MP4MetadataAppender, LeavesAFileAloneWithNothingToAdd)
{
    const std::string path = TestClips::scratch("appender-untouched.mp4");
    std::filesystem::copy_file(TestClips::path("va.mp4"), path, std::filesystem::copy_options::overwrite_existing);
    const auto before = std::filesystem::file_size(path);
    MP4MetadataAppender appender(path);
    ASSERT_EQ(appender.Open(), 0);
    appender.AddTag("compatible_brands", "isom");
    EXPECT_EQ(appender.Finish(), 0);
    EXPECT_EQ(std::filesystem::file_size(path), before);

    MP4MetadataAppender missing(TestClips::scratch("no-such-file.mp4"));
    EXPECT_EQ(missing.Open(), -1);
    EXPECT_EQ(missing.AddSample(0, nullptr, 0, 0, 0), -1);
}
