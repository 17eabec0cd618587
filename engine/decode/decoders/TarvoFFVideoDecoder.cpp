#include "TarvoFFVideoDecoder.h"

#include "TarvoDecoderParam.h"
#include "TarvoErrors.h"
#include "TarvoFFVideoFrame.h"
#include "TarvoGlslFrame.h"
#include "base/tarvo_log.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/cpu.h>
}

#include <algorithm>

namespace {

constexpr int kMaximumThreads = 10;

} // namespace

std::shared_ptr<ITarvoDecoder> createTarvoFFVideoDecoder()
{
    return std::make_shared<TarvoFFVideoDecoder>();
}

TarvoFFVideoDecoder::~TarvoFFVideoDecoder()
{
    destroy();
}

int32_t TarvoFFVideoDecoder::fail(int32_t code)
{
    errorState_ = code;
    state_ = kTarvoDecoderIdle;
    return code;
}

int TarvoFFVideoDecoder::threadCountFor(int threadLimit, int cpuCount)
{
    if (threadLimit < cpuCount)
        return threadLimit;
    return std::min(cpuCount, kMaximumThreads);
}

int32_t TarvoFFVideoDecoder::configure(TarvoDecoderParam *param)
{
    if (!param || param->reserved != 0 || !param->formatContext || !param->codecParameters)
        return fail(TARVO_EINVAL);
    AVFormatContext *format = param->formatContext;
    if (param->streamIndex < 0 || unsigned(param->streamIndex) >= format->nb_streams)
        return fail(AVERROR_STREAM_NOT_FOUND);
    AVStream *stream = format->streams[param->streamIndex];
    if (!stream || !stream->codecpar || stream->codecpar->codec_type != AVMEDIA_TYPE_VIDEO)
        return fail(TARVO_EINVAL);
    if (state_ == kTarvoDecoderStarted)
        return fail(TARVO_EBUSY);

    avcodec_free_context(&codecContext_);
    codec_ = avcodec_find_decoder(param->codecParameters->codec_id);
    if (!codec_)
        return fail(AVERROR_DECODER_NOT_FOUND);
    codecContext_ = avcodec_alloc_context3(codec_);
    if (!codecContext_)
        return fail(TARVO_ENOMEM);
    converter_.invalidate();
    if (int result = avcodec_parameters_to_context(codecContext_, param->codecParameters); result < 0) {
        avcodec_free_context(&codecContext_);
        return fail(tarvo_error_from_av(result));
    }
    stream_ = stream;
    streamTimeBase_ = stream->time_base;
    codecContext_->thread_count = threadCountFor(param->threadLimit, av_cpu_count());
    if (int result = avcodec_open2(codecContext_, codec_, nullptr); result < 0)
        return fail(tarvo_error_from_av(result));
    sourceSetting_ = ColorSpaceSetting::createFromAvCodecctx(codecContext_, false);
    errorState_ = 0;
    state_ = kTarvoDecoderConfigured;
    return 0;
}

int32_t TarvoFFVideoDecoder::start()
{
    if (state_ != kTarvoDecoderConfigured)
        return fail(TARVO_EINVAL);
    errorState_ = 0;
    state_ = kTarvoDecoderStarted;
    return 0;
}

int32_t TarvoFFVideoDecoder::flush()
{
    if (state_ != kTarvoDecoderStarted)
        return fail(TARVO_EINVAL);
    avcodec_flush_buffers(codecContext_);
    errorState_ = 0;
    state_ = kTarvoDecoderConfigured;
    return 0;
}

int32_t TarvoFFVideoDecoder::stop()
{
    flush();
    errorState_ = 0;
    state_ = kTarvoDecoderIdle;
    return 0;
}

int32_t TarvoFFVideoDecoder::destroy()
{
    converter_.release();
    avcodec_free_context(&codecContext_);
    codec_ = nullptr;
    stream_ = nullptr;
    errorState_ = 0;
    state_ = kTarvoDecoderIdle;
    return 0;
}

std::shared_ptr<TarvoFrameBase> TarvoFFVideoDecoder::allocDecoderFrame()
{
    return std::make_shared<TarvoFFVideoFrame>();
}

int32_t TarvoFFVideoDecoder::sendPacket(AVPacket *packet)
{
    if (state_ != kTarvoDecoderStarted)
        return fail(TARVO_EINVAL);
    const int32_t result = tarvo_error_from_av(avcodec_send_packet(codecContext_, packet));
    if (result == TARVO_EAGAIN)
        return result;
    if (result < 0)
        return fail(result);
    errorState_ = 0;
    return 0;
}

int32_t TarvoFFVideoDecoder::receiveFrame(std::shared_ptr<TarvoFrameBase> frame)
{
    if (state_ != kTarvoDecoderStarted || !frame || frame->getType() != kTarvoFrameFFVideo)
        return fail(TARVO_EINVAL);
    AVFrame *picture = static_cast<TarvoFFVideoFrame *>(frame.get())->avFrame();
    if (!picture)
        return fail(TARVO_EINVAL);
    const int32_t result = tarvo_error_from_av(avcodec_receive_frame(codecContext_, picture));
    if (result == AVERROR_EOF || result == TARVO_EAGAIN)
        return result;
    if (result < 0)
        return fail(result);
    if (picture->time_base.num == 0 || picture->time_base.den == 0)
        picture->time_base = streamTimeBase_;
    errorState_ = 0;
    return 0;
}

int32_t TarvoFFVideoDecoder::finalizeFrame(std::shared_ptr<TarvoFrameBase> decoded,
                                           std::shared_ptr<TarvoFrameBase> target, int32_t render)
{
    if (!decoded)
        return TARVO_EINVAL;
    if (render == 0) {
        decoded->unref();
        return 0;
    }
    if (!target || target->getType() != kTarvoFrameGlsl || decoded->getType() != kTarvoFrameFFVideo ||
        state_ != kTarvoDecoderStarted)
        return TARVO_EINVAL;
    auto *glslFrame = static_cast<TarvoGlslFrame *>(target.get());
    const AVFrame *picture = static_cast<TarvoFFVideoFrame *>(decoded.get())->avFrame();
    if (int32_t result = yuvToOpenGL(picture, codecContext_, glslFrame->getGlsl()); result != 0)
        return fail(result);
    glslFrame->setColorspaceSetting(outputSetting_);
    glslFrame->setDtsInStreamTimeBase(decoded->getDtsInStreamTimeBase());
    glslFrame->setPtsInStreamTimeBase(decoded->getPtsInStreamTimeBase());
    glslFrame->setDurationInStreamTimeBase(decoded->getDurationInStreamTimeBase());
    glslFrame->setTimeBase(decoded->getTimeBase());
    decoded->unref();
    return 0;
}

int32_t TarvoFFVideoDecoder::yuvToOpenGL(const AVFrame *frame, const AVCodecContext *context, glsl_texture_s *target)
{
    if (!frame || !context)
        return TARVO_EINVAL;
    sourceSetting_ = ColorSpaceSetting::createFromAvCodecctx(context, false);
    return converter_.convert(frame, sourceSetting_, outputSetting_, target);
}
