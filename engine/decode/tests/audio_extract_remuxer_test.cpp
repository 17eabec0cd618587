// Extracting the sound of a media file: the stream copied, its packets and duration, progress,
// and the files that have none.
#include "AudioExtractRemuxer.h"
#include "FFmpegDemuxer.h"
#include "TestClips.h"

#include <gtest/gtest.h>

#include <vector>

using ffmpeg::FFmpegDemuxer;

namespace {

std::vector<int> packetSizes(FFmpegDemuxer& demuxer, int stream)
{
    std::vector<int> sizes;
    AVPacket* packet = nullptr;
    while (demuxer.readPacket(&packet) == 0)
        if (packet->stream_index == stream)
            sizes.push_back(packet->size);
    return sizes;
}

} // namespace

// With two sound tracks only the best one is copied: the packet count shows whether the other
// one's packets were mixed in.
TEST(AudioExtractRemuxer, CopiesTheBestAudioStream)
{
    for (const char* name : {"va.mp4", "a.mp4", "vaa.mkv"}) {
        SCOPED_TRACE(name);
        const std::string source = TestClips::path(name);
        const std::string target = TestClips::scratch(std::string(name) + ".m4a");
        AudioExtractRemuxer remuxer;
        EXPECT_EQ(remuxer.getProgress(), 0.0);
        ASSERT_TRUE(remuxer.init(source, target));
        EXPECT_EQ(remuxer.getProgress(), 0.0);
        ASSERT_EQ(remuxer.start(), 0);
        EXPECT_EQ(remuxer.getProgress(), 1.0);

        FFmpegDemuxer in;
        ASSERT_EQ(in.open(source), 0);
        const int best = in.getAudioBestStreamIdx();
        const AVStream* inStream = in.getStream(best);
        FFmpegDemuxer out;
        ASSERT_EQ(out.open(target), 0);
        ASSERT_EQ(out.getStreamsNb(), 1);
        const AVStream* outStream = out.getStream(0);
        EXPECT_EQ(outStream->codecpar->codec_type, AVMEDIA_TYPE_AUDIO);
        EXPECT_EQ(outStream->codecpar->codec_id, inStream->codecpar->codec_id);
        EXPECT_EQ(outStream->codecpar->sample_rate, inStream->codecpar->sample_rate);
        const int64_t streamDuration = inStream->duration != AV_NOPTS_VALUE
                                           ? inStream->duration
                                           : av_rescale_q(in.getDuration(), AV_TIME_BASE_Q, inStream->time_base);
        EXPECT_EQ(remuxer.getAudioDuration(), streamDuration);
        const double inSeconds = static_cast<double>(remuxer.getAudioDuration()) * av_q2d(inStream->time_base);
        EXPECT_NEAR(static_cast<double>(out.getDuration()) / AV_TIME_BASE, inSeconds, 0.05);
        EXPECT_EQ(packetSizes(out, 0), packetSizes(in, best));
    }
}

TEST(AudioExtractRemuxer, RefusesFilesWithoutSound)
{
    AudioExtractRemuxer silent;
    EXPECT_FALSE(silent.init(TestClips::path("v.mp4"), TestClips::scratch("silent.m4a")));
    EXPECT_EQ(silent.start(), -22);
    AudioExtractRemuxer missing;
    EXPECT_FALSE(missing.init(TestClips::scratch("no-such-file.mp4"), TestClips::scratch("missing.m4a")));
    AudioExtractRemuxer idle;
    EXPECT_EQ(idle.start(), -22);
    EXPECT_EQ(idle.getProgress(), 0.0);
}

TEST(AudioExtractRemuxer, UnwritableOutputFailsTheCopy)
{
    AudioExtractRemuxer remuxer;
    ASSERT_TRUE(remuxer.init(TestClips::path("va.mp4"), TestClips::scratch("no-such-folder/out.m4a")));
    EXPECT_LT(remuxer.start(), 0);
    EXPECT_LT(remuxer.getProgress(), 1.0);
}
