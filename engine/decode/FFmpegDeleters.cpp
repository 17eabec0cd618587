#include "FFmpegDeleters.h"

namespace ffmpeg {

void AVFormatContextDeleter::operator()(AVFormatContext* ctx) const
{
    avformat_close_input(&ctx);
}

void AVPacketDeleter::operator()(AVPacket* packet) const
{
    av_packet_free(&packet);
}

void AVFrameDeleter::operator()(AVFrame* frame) const
{
    av_frame_free(&frame);
}

void AVCodecContextDeleter::operator()(AVCodecContext* ctx) const
{
    avcodec_free_context(&ctx);
}

void SwrContextDeleter::operator()(SwrContext* ctx) const
{
    swr_free(&ctx);
}

} // namespace ffmpeg
