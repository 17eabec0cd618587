#include "demux/TarvoFFDemuxer.h"

#include "TestClips.h"
#include "wrappers/MltProducer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <gtest/gtest.h>

#include <filesystem>

namespace {

std::string twoFileList()
{
    const std::string second = TestClips::scratch("concat second 'part'.mp4");
    std::filesystem::copy_file(TestClips::path("va.mp4"), second, std::filesystem::copy_options::overwrite_existing);
    return Mlt::Producer::concatProducerPath({TestClips::path("va.mp4"), second});
}

} // namespace

TEST(DemuxerConcat, TwoRecordingsReadAsOneClip)
{
    TarvoFFDemuxer single("", TestClips::path("va.mp4"));
    ASSERT_EQ(single.open(), 0);
    const std::shared_ptr<MltMediaFileInfo> one = single.getFileInfo();
    ASSERT_EQ(single.selectTrack(0), 0);
    const std::shared_ptr<tarvo::MOVEntryContext> oneEntry = single.getStreamEntryContext();
    ASSERT_TRUE(oneEntry);

    TarvoFFDemuxer demuxer("concat-id", twoFileList());
    ASSERT_EQ(demuxer.open(), 0);
    const std::shared_ptr<MltMediaFileInfo> info = demuxer.getFileInfo();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->videoStreamCount, 1);
    EXPECT_EQ(info->audioStreamCount, 1);
    // The first file's container values stand for the whole clip.
    EXPECT_EQ(info->properties.GetString("meta.media.model"), one->properties.GetString("meta.media.model"));
    EXPECT_NEAR(info->videoFormats[0]->durationSeconds, 2 * one->videoFormats[0]->durationSeconds, 1e-6);
    EXPECT_NEAR(info->audioFormats[0]->durationSeconds, 2 * one->audioFormats[0]->durationSeconds, 1e-6);
    EXPECT_EQ(demuxer.getFileNativePtr()->duration, 2 * single.getFileNativePtr()->duration);

    ASSERT_EQ(demuxer.selectTrack(0), 0);
    const std::shared_ptr<tarvo::MOVEntryContext> entry = demuxer.getStreamEntryContext();
    ASSERT_TRUE(entry);
    ASSERT_EQ(entry->sampleCount, 2 * oneEntry->sampleCount);
    EXPECT_FALSE(entry->hasDependencyFlags);
    EXPECT_EQ(entry->fileId, "concat-id");
    const int n = oneEntry->sampleCount;
    const int64_t shift = av_rescale_q(single.getFileNativePtr()->duration, AV_TIME_BASE_Q,
                                       demuxer.getFileNativePtr()->streams[0]->time_base);
    for (int i = 0; i < n; ++i) {
        const tarvo::SampleIndexRecord& first = entry->records[size_t(i)];
        const tarvo::SampleIndexRecord& second = entry->records[size_t(n + i)];
        EXPECT_EQ(second.timestamp, first.timestamp + shift) << i;
        EXPECT_EQ(second.position(), first.position()) << i;
        EXPECT_EQ(second.sampleNumber, first.sampleNumber + n) << i;
        EXPECT_GT(second.pts, first.pts) << i;
    }

    // What the concatenation reader hands out lines up with the combined index.
    AVPacket* packet = av_packet_alloc();
    int count = 0;
    while (demuxer.getNextPacket(packet) == 0) {
        ASSERT_LT(count, entry->sampleCount);
        EXPECT_EQ(packet->dts, entry->records[size_t(count)].timestamp) << count;
        ++count;
    }
    av_packet_free(&packet);
    EXPECT_EQ(count, entry->sampleCount);
}

TEST(DemuxerConcat, FilesWithOtherStreamsAreRefused)
{
    const std::string url = Mlt::Producer::concatProducerPath({TestClips::path("va.mp4"), TestClips::path("v.mp4")});
    TarvoFFDemuxer demuxer("", url);
    EXPECT_EQ(demuxer.open(), -1);
    EXPECT_EQ(demuxer.lastError(), AVERROR_BUG);
    EXPECT_EQ(demuxer.getFileNativePtr(), nullptr);
}

TEST(DemuxerConcat, ListOfAnotherFormIsRefused)
{
    TarvoFFDemuxer demuxer("", "fileConcat:ffconcat version 1.0\nfile '" + TestClips::path("va.mp4") +
                                   "'\nfile '" + TestClips::path("va.mp4") + "'\noption safe 1\n");
    EXPECT_EQ(demuxer.open(), -1);
    EXPECT_EQ(demuxer.getFileNativePtr(), nullptr);
}
