// Deleters that let std::unique_ptr own the FFmpeg objects of the media tools.
#ifndef ENGINE_DECODE_FFMPEG_DELETERS_H
#define ENGINE_DECODE_FFMPEG_DELETERS_H

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
}

#include <memory>

namespace ffmpeg {

// Closes an input context; for an output context it also closes the output file (unless the
// caller supplied the IO) and frees the context.
struct AVFormatContextDeleter
{
    void operator()(AVFormatContext* ctx) const;
};

struct AVPacketDeleter
{
    void operator()(AVPacket* packet) const;
};

struct AVFrameDeleter
{
    void operator()(AVFrame* frame) const;
};

struct AVCodecContextDeleter
{
    void operator()(AVCodecContext* ctx) const;
};

struct SwrContextDeleter
{
    void operator()(SwrContext* ctx) const;
};

using FormatContextPtr = std::unique_ptr<AVFormatContext, AVFormatContextDeleter>;
using PacketPtr = std::unique_ptr<AVPacket, AVPacketDeleter>;
using FramePtr = std::unique_ptr<AVFrame, AVFrameDeleter>;
using CodecContextPtr = std::unique_ptr<AVCodecContext, AVCodecContextDeleter>;
using SwrContextPtr = std::unique_ptr<SwrContext, SwrContextDeleter>;

} // namespace ffmpeg

#endif
