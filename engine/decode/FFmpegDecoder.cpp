#include "FFmpegDecoder.h"

#include "FFmpegLog.h"

#include <cassert>

namespace ffmpeg {

namespace {

bool is_routine_code(int ret)
{
    return ret == AVERROR_EOF || ret == AVERROR(EAGAIN);
}

} // namespace

FFmpegDecoder::FFmpegDecoder() = default;
FFmpegDecoder::~FFmpegDecoder() = default;

int FFmpegDecoder::init(const AVCodecParameters* par)
{
    codecCtx_.reset();
    frame_.reset(av_frame_alloc());
    if (!frame_)
        return -12;
    if (!par || getCodecCtx(par) < 0)
        return -22;
    return 0;
}

int FFmpegDecoder::getCodecCtx(const AVCodecParameters* par)
{
    const AVCodec* codec = avcodec_find_decoder(par->codec_id);
    if (!codec) {
        const char* name = avcodec_get_name(par->codec_id);
        FFMPEG_LOG_ERROR(std::string("avcodec_find_decoder failed, codec_name = ") + (name ? name : "unknown"));
        return AVERROR_DECODER_NOT_FOUND;
    }
    CodecContextPtr ctx(avcodec_alloc_context3(codec));
    if (!ctx) {
        FFMPEG_LOG_ERROR("avcodec_alloc_context3 failed");
        return AVERROR(ENOMEM);
    }
    int ret = avcodec_parameters_to_context(ctx.get(), par);
    if (ret < 0) {
        FFMPEG_LOG_ERROR_CODE("avcodec_parameters_to_context failed", ret);
        return ret;
    }
    ret = avcodec_open2(ctx.get(), codec, nullptr);
    if (ret < 0) {
        FFMPEG_LOG_ERROR_CODE("avcodec_open2 failed", ret);
        return ret;
    }
    codecCtx_ = std::move(ctx);
    return 0;
}

int FFmpegDecoder::sendPacket(AVPacket* pkt)
{
    assert(codecCtx_);
    int ret = avcodec_send_packet(codecCtx_.get(), pkt);
    if (ret < 0 && !is_routine_code(ret))
        FFMPEG_LOG_ERROR_CODE("avcodec_send_packet failed", ret);
    return ret;
}

int FFmpegDecoder::receiveFrame(AVFrame** out)
{
    assert(codecCtx_);
    assert(out);
    int ret = avcodec_receive_frame(codecCtx_.get(), frame_.get());
    if (ret == 0)
        *out = frame_.get();
    else if (!is_routine_code(ret))
        FFMPEG_LOG_ERROR_CODE("avcodec_receive_frame failed", ret);
    return ret;
}

void FFmpegDecoder::flush()
{
    assert(codecCtx_);
    avcodec_flush_buffers(codecCtx_.get());
}

} // namespace ffmpeg
