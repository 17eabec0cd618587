#include "demux/TarvoFFDemuxer.h"
#include "demux/TarvoMediaInfoCache.h"

#include "TestClips.h"
#include "TestDemuxClips.h"
#include "TestMediaFiles.h"
#include "TestMp4Edit.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

std::shared_ptr<MltMediaFileInfo> infoOf(const std::string& path, const std::string& fileId = std::string())
{
    TarvoFFDemuxer demuxer(fileId, path);
    if (demuxer.open() != 0)
        return nullptr;
    return demuxer.getFileInfo();
}

} // namespace

TEST(DemuxerFileInfo, DescribesVideoAndAudioStreams)
{
    const std::shared_ptr<MltMediaFileInfo> info = infoOf(TestClips::path("va.mp4"));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->videoStreamCount, 1);
    EXPECT_EQ(info->audioStreamCount, 1);
    EXPECT_EQ(info->defaultVideoTrackId, 0);
    EXPECT_EQ(info->defaultAudioTrackId, 1);
    EXPECT_FALSE(info->hasSphericalData);
    ASSERT_EQ(info->videoFormats.size(), 1u);
    const MltVideoStreamFormat& video = *info->videoFormats[0];
    EXPECT_EQ(video.streamIndex, 0);
    EXPECT_EQ(video.width, 64);
    EXPECT_EQ(video.height, 64);
    EXPECT_EQ(video.codecId, AV_CODEC_ID_H264);
    EXPECT_EQ(video.bitDepth, 8);
    EXPECT_EQ(video.rotation, 0);
    EXPECT_TRUE(tarvo_rational_eq(video.frameRate, TarvoRational{25, 1}));
    EXPECT_NEAR(video.durationSeconds, 1.0, 1e-6);
    EXPECT_NEAR(double(video.duration) * double(video.timeBase.num) / double(video.timeBase.den), 1.0, 1e-6);
    EXPECT_EQ(video.properties.GetString("meta.media.scale"), "1,1");
    ASSERT_EQ(info->audioFormats.size(), 1u);
    const MltAudioStreamFormat& audio = *info->audioFormats[0];
    EXPECT_EQ(audio.streamIndex, 1);
    EXPECT_EQ(audio.channels, 2);
    EXPECT_EQ(audio.sampleRate, 48000);
    EXPECT_EQ(audio.sampleFormat, AV_SAMPLE_FMT_FLTP);
    EXPECT_EQ(audio.codecId, AV_CODEC_ID_AAC);
    EXPECT_TRUE(tarvo_rational_eq(audio.timeBase, TarvoRational{1, 48000}));
    EXPECT_TRUE(info->dataFormats.empty());
}

TEST(DemuxerFileInfo, DefaultsOfMissingContainerValues)
{
    const std::shared_ptr<MltMediaFileInfo> info = infoOf(TestClips::path("va.mp4"));
    ASSERT_TRUE(info);
    // FFmpeg's muxer signs the file: that is what stands in for the camera model.
    EXPECT_EQ(info->properties.GetString("meta.media.model").rfind("Lavf", 0), 0u);
    EXPECT_EQ(info->properties.GetInt("dbpa"), 0);
    EXPECT_EQ(info->properties.GetInt("meta.media.gpid"), -1);
    EXPECT_EQ(info->properties.GetString("meta.media.fsid"), "");
    EXPECT_FALSE(info->properties.Contains("dbpm"));
    EXPECT_FALSE(info->properties.Contains("dbcm"));
    EXPECT_FALSE(info->properties.Contains("meta.media.make"));
    EXPECT_FALSE(info->properties.Contains("rmsk"));
}

TEST(DemuxerFileInfo, ContainerTagsBecomeMediaKeys)
{
    const std::string path = TestClips::scratch("tagged.mov");
    TestCopyOptions options;
    options.tags = {{"make", "Qelt"}, {"com.apple.quicktime.location.ISO6709", "+48.85+002.35/"},
                    {"creation_time", "2024-05-01T10:00:00.000000Z"}};
    ASSERT_EQ(TestMediaFiles::copyClip(TestClips::path("va.mov"), path, options), "");
    const std::shared_ptr<MltMediaFileInfo> info = infoOf(path);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->properties.GetString("meta.media.make"), "Qelt");
    EXPECT_EQ(info->properties.GetString("meta.media.location"), "+48.85+002.35/");
    EXPECT_EQ(info->properties.GetString("meta.media.creation_time").rfind("2024-05-01T10:00:00", 0), 0u);
}

TEST(DemuxerFileInfo, CoverPictureIsNotAVideoStream)
{
    const std::string path = TestClips::scratch("cover.mp4");
    TestRemuxOptions options;
    options.addCover = true;
    ASSERT_EQ(TestDemuxClips::remux(TestClips::path("va.mp4"), path, options), "");
    TarvoFFDemuxer demuxer("", path);
    ASSERT_EQ(demuxer.open(), 0);
    const std::shared_ptr<MltMediaFileInfo> info = demuxer.getFileInfo();
    ASSERT_EQ(demuxer.getFileNativePtr()->nb_streams, 3u);
    EXPECT_EQ(info->videoStreamCount, 1);
    ASSERT_EQ(info->videoFormats.size(), 1u);
    EXPECT_EQ(info->videoFormats[0]->streamIndex, 0);
}

TEST(DemuxerFileInfo, HevcClip)
{
    const std::string path = TestClips::scratch("hevc.mp4");
    ASSERT_EQ(TestDemuxClips::writeHevc(path, 20, 30), "");
    const std::shared_ptr<MltMediaFileInfo> info = infoOf(path);
    ASSERT_TRUE(info);
    ASSERT_EQ(info->videoFormats.size(), 1u);
    EXPECT_EQ(info->videoFormats[0]->codecId, AV_CODEC_ID_HEVC);
    EXPECT_TRUE(tarvo_rational_eq(info->videoFormats[0]->frameRate, TarvoRational{30, 1}));
    EXPECT_EQ(info->audioStreamCount, 0);
    EXPECT_LT(info->defaultAudioTrackId, 0);
}

TEST(DemuxerFileInfo, RotatedAndMirroredClips)
{
    struct Case
    {
        double clockwise;
        bool flip;
        int rotation;
        const char* scale;
    };
    const Case cases[] = {{90, false, 90, "1,1"},   {-90, false, 270, "1,1"}, {180, false, 180, "1,1"},
                          {45, false, 0, "1,1"},    {0, true, 180, "1,-1"},   {90, true, 90, "-1,1"}};
    int n = 0;
    for (const Case& c : cases) {
        const std::string path = TestClips::scratch("rotated" + std::to_string(n++) + ".mp4");
        TestRemuxOptions options;
        options.displayMatrix = true;
        options.rotationDegrees = c.clockwise;
        options.horizontalFlip = c.flip;
        ASSERT_EQ(TestDemuxClips::remux(TestClips::path("va.mp4"), path, options), "");
        const std::shared_ptr<MltMediaFileInfo> info = infoOf(path);
        ASSERT_TRUE(info);
        EXPECT_EQ(info->videoFormats[0]->rotation, c.rotation) << c.clockwise << " flip " << c.flip;
        EXPECT_EQ(info->videoFormats[0]->properties.GetString("meta.media.scale"), c.scale)
            << c.clockwise << " flip " << c.flip;
    }
}

TEST(DemuxerFileInfo, TimedMetadataStreamsWithSamples)
{
    // Two metadata tracks: one first in the file, one after the video.
    const std::string path = TestClips::scratch("meta_first.mov");
    std::filesystem::copy_file(TestClips::path("mvm.mov"), path, std::filesystem::copy_options::overwrite_existing);
    ASSERT_EQ(TestMp4Edit::setHandler(path, 0, "meta"), "");
    ASSERT_EQ(TestMp4Edit::setHandler(path, 2, "meta"), "");
    TarvoFFDemuxer demuxer("", path);
    ASSERT_EQ(demuxer.open(), 0);
    AVFormatContext* context = demuxer.getFileNativePtr();
    ASSERT_EQ(context->nb_streams, 3u);
    ASSERT_EQ(context->streams[0]->codecpar->codec_type, AVMEDIA_TYPE_DATA);
    ASSERT_EQ(context->streams[2]->codecpar->codec_type, AVMEDIA_TYPE_DATA);
    const std::shared_ptr<MltMediaFileInfo> info = demuxer.getFileInfo();
    // The stream at index 0 is never listed.
    ASSERT_EQ(info->dataFormats.size(), 1u);
    const MltDataStreamFormat& data = *info->dataFormats[0];
    EXPECT_EQ(data.streamIndex, 2);
    EXPECT_EQ(data.codecTag, MKTAG('p', 'z', 'r', 'x'));
    ASSERT_GE(data.sampleCount, 1);
    ASSERT_EQ(data.metaProbeEntries.size(), size_t(std::min(data.sampleCount, 3)));
    EXPECT_GT(data.metaProbeEntries[0].first, 0);
    EXPECT_EQ(data.metaProbeEntries[0].second, 6);
    const auto metas = demuxer.getMetaEntryContext();
    EXPECT_EQ(metas.size(), 2u); // both have a track ID above 0
}

TEST(DemuxerFileInfo, BuiltOnceAndStoredUnderTheFileId)
{
    TarvoFFDemuxer demuxer("info-once-id", TestClips::path("va.mp4"));
    ASSERT_EQ(demuxer.open(), 0);
    const std::shared_ptr<MltMediaFileInfo> info = demuxer.getFileInfo();
    EXPECT_EQ(demuxer.getFileInfo(), info);
    EXPECT_EQ(TarvoMediaInfoCache::getInstance().get("info-once-id"), info);
    demuxer.close();
    EXPECT_EQ(demuxer.getFileInfo(), info); // closing keeps what was learned
    EXPECT_EQ(demuxer.getFileNativePtr(), nullptr);
}

TEST(DemuxerOpen, FailuresCloseWhatWasOpened)
{
    TarvoFFDemuxer missing("", TestClips::scratch("nothing-here.mp4"));
    EXPECT_LT(missing.open(), 0);
    EXPECT_EQ(missing.getFileNativePtr(), nullptr);
    EXPECT_EQ(missing.getFileInfo(), nullptr);
    EXPECT_EQ(missing.getDefaultVideoTrackId(), -1);

    const std::string junk = TestClips::scratch("junk.mp4");
    std::ofstream(junk) << "this is not a media file at all";
    TarvoFFDemuxer garbage("", junk);
    EXPECT_EQ(garbage.open(), -1);
    EXPECT_LT(garbage.lastError(), 0);
    EXPECT_EQ(garbage.getFileNativePtr(), nullptr);
}
