#include "FFmpegDecoder.h"
#include "FFmpegDemuxer.h"
#include "TestClips.h"

#include <gtest/gtest.h>

#include <vector>

using ffmpeg::FFmpegDecoder;
using ffmpeg::FFmpegDemuxer;
using ffmpeg::FramePtr;

namespace {

// Decodes every frame of the stream, draining the decoder at the end; returns the frames' pts.
std::vector<int64_t> decodeAll(FFmpegDemuxer& demuxer, FFmpegDecoder& decoder, int streamIdx, AVFrame* firstFrame)
{
    std::vector<int64_t> pts;
    auto take = [&] {
        AVFrame* frame = nullptr;
        while (decoder.receiveFrame(&frame) == 0) {
            if (pts.empty())
                av_frame_ref(firstFrame, frame);
            pts.push_back(frame->pts);
        }
    };
    AVPacket* packet = nullptr;
    while (demuxer.readPacket(&packet) == 0) {
        if (packet->stream_index != streamIdx)
            continue;
        EXPECT_EQ(decoder.sendPacket(packet), 0);
        take();
    }
    EXPECT_EQ(decoder.sendPacket(nullptr), 0);
    take();
    return pts;
}

} // namespace

TEST(FFmpegDecoder, DecodesEveryVideoFrameInPresentationOrder)
{
    FFmpegDemuxer demuxer;
    ASSERT_EQ(demuxer.open(TestClips::path("va.mp4")), 0);
    FFmpegDecoder decoder;
    ASSERT_EQ(decoder.init(demuxer.getVideoStream(-1)->codecpar), 0);
    FramePtr first(av_frame_alloc());
    std::vector<int64_t> pts = decodeAll(demuxer, decoder, demuxer.getVideoBestStreamIdx(), first.get());
    ASSERT_EQ(pts.size(), 25u);
    for (size_t i = 1; i < pts.size(); ++i)
        EXPECT_LT(pts[i - 1], pts[i]) << "frame " << i;
    EXPECT_EQ(first->width, 64);
    EXPECT_EQ(first->height, 64);
    EXPECT_EQ(first->format, AV_PIX_FMT_YUV420P);
    // The generated picture starts with a luma ramp of x + y.
    EXPECT_NEAR(first->data[0][0], 0, 6);
    EXPECT_NEAR(first->data[0][first->linesize[0] * 20 + 30], 50, 6);

    AVFrame* frame = nullptr;
    EXPECT_EQ(decoder.receiveFrame(&frame), AVERROR_EOF);
    decoder.flush();
    EXPECT_EQ(decoder.receiveFrame(&frame), AVERROR(EAGAIN)) << "a flushed decoder takes packets again";
}

TEST(FFmpegDecoder, DecodesAudioAfterASeek)
{
    FFmpegDemuxer demuxer;
    ASSERT_EQ(demuxer.open(TestClips::path("va.mp4")), 0);
    FFmpegDecoder decoder;
    ASSERT_EQ(decoder.init(demuxer.getAudioStream(-1)->codecpar), 0);
    ASSERT_EQ(demuxer.seek(500000, -1), 0);
    decoder.flush();
    FramePtr first(av_frame_alloc());
    std::vector<int64_t> pts = decodeAll(demuxer, decoder, demuxer.getAudioBestStreamIdx(), first.get());
    EXPECT_GT(pts.size(), 10u);
    EXPECT_LT(pts.size(), 40u) << "reading starts near the middle";
    EXPECT_EQ(first->sample_rate, 48000);
    EXPECT_EQ(first->ch_layout.nb_channels, 2);
}

TEST(FFmpegDecoder, RefusesParametersWithoutDecoder)
{
    AVCodecParameters* par = avcodec_parameters_alloc();
    par->codec_type = AVMEDIA_TYPE_VIDEO;
    par->codec_id = AV_CODEC_ID_NONE;
    FFmpegDecoder decoder;
    EXPECT_EQ(decoder.init(par), -22);
    EXPECT_EQ(decoder.init(nullptr), -22);
    avcodec_parameters_free(&par);
}
