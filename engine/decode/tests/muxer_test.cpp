#include "FFmpegDemuxer.h"
#include "FFmpegMuxer.h"
#include "TestClips.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/opt.h>
}

#include <map>

using ffmpeg::FFmpegDemuxer;
using ffmpeg::FFmpegMuxer;

namespace {

std::map<int, int> countPackets(FFmpegDemuxer& demuxer)
{
    std::map<int, int> counts;
    AVPacket* packet = nullptr;
    while (demuxer.readPacket(&packet) == 0)
        ++counts[packet->stream_index];
    return counts;
}

// Copies every stream of source into an MP4 at target.
void remux(const std::string& source, const std::string& target)
{
    FFmpegDemuxer demuxer;
    ASSERT_EQ(demuxer.open(source), 0);
    FFmpegMuxer muxer;
    ASSERT_EQ(muxer.open(target), 0);
    std::vector<int> outIdx(demuxer.getStreamsNb(), -1);
    for (int i = 0; i < demuxer.getStreamsNb(); ++i)
        ASSERT_EQ(muxer.addStream(demuxer.getStream(i), outIdx[i]), 0);
    ASSERT_EQ(muxer.setMetadata("title", "generated clip"), 0);
    ASSERT_EQ(muxer.writeHeader(), 0);
    AVPacket* packet = nullptr;
    while (demuxer.readPacket(&packet) == 0)
        ASSERT_EQ(muxer.writePacket(packet, outIdx[packet->stream_index]), 0);
    ASSERT_EQ(muxer.writeTrailer(), 0);
}

} // namespace

// A Matroska source counts time in milliseconds, which the MP4 muxer does not keep as the
// track's time base: the packets' times must follow it.
TEST(FFmpegMuxer, CopyKeepsStreamsPacketsAndDuration)
{
    for (const char* source : {"va.mp4", "va.mkv"}) {
        SCOPED_TRACE(source);
        const std::string target = TestClips::scratch(std::string("copy-of-") + source + ".mp4");
        remux(TestClips::path(source), target);

        FFmpegDemuxer original;
        ASSERT_EQ(original.open(TestClips::path(source)), 0);
        FFmpegDemuxer copy;
        ASSERT_EQ(copy.open(target), 0);
        ASSERT_EQ(copy.getStreamsNb(), 2);
        EXPECT_EQ(copy.getStream(0)->codecpar->codec_id, original.getStream(0)->codecpar->codec_id);
        EXPECT_EQ(copy.getStream(1)->codecpar->codec_id, AV_CODEC_ID_AAC);
        EXPECT_EQ(copy.getMetadata("title"), "generated clip");
        EXPECT_NEAR(static_cast<double>(copy.getDuration()), static_cast<double>(original.getDuration()), 50000.0);
        EXPECT_EQ(countPackets(copy), countPackets(original));
    }
}

TEST(FFmpegMuxer, CopiesAWholeMetadataDictionary)
{
    const std::string target = TestClips::scratch("dictionary.mp4");
    FFmpegDemuxer demuxer;
    ASSERT_EQ(demuxer.open(TestClips::path("a.mp4")), 0);
    FFmpegMuxer muxer;
    ASSERT_EQ(muxer.open(target), 0);
    int idx = -1;
    ASSERT_EQ(muxer.addStream(demuxer.getStream(0), idx), 0);
    EXPECT_EQ(idx, 0);
    AVDictionary* dict = nullptr;
    av_dict_set(&dict, "artist", "qelt", 0);
    av_dict_set(&dict, "comment", "two keys", 0);
    EXPECT_EQ(muxer.setMetadata(dict), 0);
    av_dict_free(&dict);
    ASSERT_EQ(muxer.writeHeader(), 0);
    AVPacket* packet = nullptr;
    while (demuxer.readPacket(&packet) == 0)
        ASSERT_EQ(muxer.writePacket(packet, idx), 0);
    ASSERT_EQ(muxer.writeTrailer(), 0);

    FFmpegDemuxer copy;
    ASSERT_EQ(copy.open(target), 0);
    EXPECT_EQ(copy.getMetadata("artist"), "qelt");
    EXPECT_EQ(copy.getMetadata("comment"), "two keys");
}

TEST(FFmpegMuxer, DmfFlagDependsOnTheLinkedMp4Muxer)
{
    const AVOutputFormat* mp4 = av_guess_format("mp4", nullptr, nullptr);
    ASSERT_NE(mp4, nullptr);
    const AVClass* mp4Class = mp4->priv_class;
    const bool hasFlag =
        av_opt_find(&mp4Class, "use_dmf_metadata_tags", "movflags", 0, AV_OPT_SEARCH_FAKE_OBJ) != nullptr;
    FFmpegMuxer muxer;
    ASSERT_EQ(muxer.open(TestClips::scratch("dmf.mp4")), 0);
    const int ret = muxer.setDmfOpt();
    EXPECT_EQ(ret == 0, hasFlag) << ret;
}

TEST(FFmpegMuxer, UnwritablePathLeavesItClosed)
{
    FFmpegMuxer muxer;
    EXPECT_LT(muxer.open(TestClips::scratch("no-such-folder/out.mp4")), 0);
    EXPECT_LT(muxer.setMetadata("title", "x"), 0);
    EXPECT_LT(muxer.setDmfOpt(), 0);
}
