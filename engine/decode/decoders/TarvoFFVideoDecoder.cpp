#include "TarvoFFVideoDecoder.h"

#include "GLFactory.h"
#include "IGLContextProvider.h"
#include "TarvoDecoderParam.h"
#include "TarvoErrors.h"
#include "TarvoFFVideoFrame.h"
#include "TarvoGlslFrame.h"
#include "base/tarvo_log.h"
#include "color/ColorSpaceRenderer.h"
#include "gl/gl_utils.h"
#include "gl/glsl_texture.h"
#include "gl/lumo_gl.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/cpu.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <algorithm>

#define CHECK_DECODER_GL_ERROR() check_gl_error("TarvoFFVideoDecoder", __LINE__)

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

bool TarvoFFVideoDecoder::usesPlanePath(int pixelFormat)
{
    switch (pixelFormat) {
    case AV_PIX_FMT_YUV420P:
    case AV_PIX_FMT_YUVJ420P:
    case AV_PIX_FMT_NV12:
    case AV_PIX_FMT_YUV420P10LE:
    case AV_PIX_FMT_P010LE:
        return true;
    default:
        return false;
    }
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
    needsReinit_ = true;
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
    uninitGL();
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
    return yuvToOpenGLInternal(frame, context, target);
}

int32_t TarvoFFVideoDecoder::yuvToOpenGLInternal(const AVFrame *frame, const AVCodecContext *context,
                                                 glsl_texture_s *target)
{
    if (!frame || !context)
        return TARVO_EINVAL;
    if (usesPlanePath(frame->format))
        return yuvToOpenGLViaOpenGL(frame, context, target);
    return yuvToOpenGLViaSwscale(frame, context, target);
}

int32_t TarvoFFVideoDecoder::yuvToOpenGLViaOpenGL(const AVFrame *frame, const AVCodecContext *context,
                                                  glsl_texture_s *target)
{
    if (!renderer_ || needsReinit_) {
        uninitGL();
        TARVO_LOGE(TARVO_LOG_MODULE_DECODER, "Decoder init swopengl renderer!");
        if (int32_t result = initSwFrameOpengl(frame, context); result != 0)
            return result;
        needsReinit_ = false;
    }
    if (!target)
        return TARVO_EINVAL;
    if (planeTextures_.empty()) {
        TARVO_LOGE(TARVO_LOG_MODULE_DECODER, "yuvToOpenGLViaOpengl: mTextureYUV is empty, skip render");
        return TARVO_EINVAL;
    }
    ColorSpaceRenderer::updateTexFromYuvframe(frame, planeTextures_);
    CHECK_DECODER_GL_ERROR();
    renderer_->setInputTextures(planeTextures_);
    renderer_->setOutputTexture(target->texture, target->width, target->height);
    renderer_->render();
    CHECK_DECODER_GL_ERROR();
    return 0;
}

int32_t TarvoFFVideoDecoder::initSwFrameOpengl(const AVFrame *frame, const AVCodecContext *context)
{
    sourceSetting_ = ColorSpaceSetting::createFromAvCodecctx(context, false);
    renderer_ = std::make_shared<ColorSpaceRenderer>(sourceSetting_, outputSetting_, AVPixelFormat(frame->format),
                                                     COL_OUT_RGBA);
    planeTextures_ = ColorSpaceRenderer::allocTexForYuvFrame(frame);
    if (planeTextures_.empty()) {
        TARVO_LOGE(TARVO_LOG_MODULE_DECODER,
                   "initSwFrameOpengl: allocTexForYuvFrame failed, texture allocation returned empty");
        return TARVO_ENOMEM;
    }
    renderer_->init(nullptr);
    return 0;
}

int32_t TarvoFFVideoDecoder::yuvToOpenGLViaSwscale(const AVFrame *frame, const AVCodecContext *context,
                                                   glsl_texture_s *target)
{
    if (!renderer_ || needsReinit_) {
        uninitGL();
        rgbaWidth_ = frame->width;
        rgbaHeight_ = frame->height;
        if (int32_t result = initSwFrameSwscale(frame, context); result != 0)
            return result;
        needsReinit_ = false;
    }
    if (!target)
        return TARVO_EINVAL;
    if (int result = sws_scale_frame(scaler_, rgbaFrame_, frame); result < 0)
        return tarvo_error_from_av(result);
    uploadRgbaTexture();
    renderer_->setInputTextures(rgbaTexture_, 0, 0);
    renderer_->setOutputTexture(target->texture, target->width, target->height);
    renderer_->render();
    CHECK_DECODER_GL_ERROR();
    return 0;
}

int32_t TarvoFFVideoDecoder::uploadRgbaTexture()
{
    glBindTexture(GL_TEXTURE_2D, rgbaTexture_);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, rgbaFrame_->linesize[0] / 4);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, rgbaWidth_, rgbaHeight_, GL_RGBA, GL_UNSIGNED_BYTE, rgbaFrame_->data[0]);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    CHECK_DECODER_GL_ERROR();
    return 0;
}

int32_t TarvoFFVideoDecoder::initSwFrameSwscale(const AVFrame *frame, const AVCodecContext *context)
{
    scaler_ = sws_getContext(context->width, context->height, context->pix_fmt, context->width, context->height,
                             AV_PIX_FMT_RGBA, 0, nullptr, nullptr, nullptr);
    if (!scaler_)
        return TARVO_ENOMEM;
    const int colorspace = context->colorspace == AVCOL_SPC_UNSPECIFIED ? AVCOL_SPC_BT709 : context->colorspace;
    const int *coefficients = sws_getCoefficients(colorspace);
    const int sourceFull = context->color_range == AVCOL_RANGE_JPEG ? 1 : 0;
    sws_setColorspaceDetails(scaler_, coefficients, sourceFull, coefficients, 1, 0, 1 << 16, 1 << 16);

    rgbaFrame_ = av_frame_alloc();
    if (!rgbaFrame_)
        return TARVO_ENOMEM;
    rgbaFrame_->format = AV_PIX_FMT_RGBA;
    rgbaFrame_->width = frame->width;
    rgbaFrame_->height = frame->height;
    if (av_frame_get_buffer(rgbaFrame_, 0) < 0)
        return TARVO_ENOMEM;

    if (rgbaTexture_)
        glDeleteTextures(1, &rgbaTexture_);
    glGenTextures(1, &rgbaTexture_);
    glBindTexture(GL_TEXTURE_2D, rgbaTexture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, frame->width, frame->height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    CHECK_DECODER_GL_ERROR();

    sourceSetting_ = ColorSpaceSetting::createFromAvCodecctx(context, true);
    renderer_ = std::make_shared<ColorSpaceRenderer>(sourceSetting_, outputSetting_, COL_TEX_2D, COL_OUT_RGBA);
    renderer_->init(nullptr);
    return 0;
}

void TarvoFFVideoDecoder::uninitGL()
{
    if (renderer_) {
        renderer_->uninit();
        renderer_.reset();
    }
    IGLContextProvider *provider = *GLFactory::get_instance();
    for (glsl_texture_s *texture : planeTextures_)
        if (provider)
            provider->release_texture(texture);
    planeTextures_.clear();
    if (rgbaTexture_) {
        glDeleteTextures(1, &rgbaTexture_);
        rgbaTexture_ = 0;
    }
    sws_freeContext(scaler_);
    scaler_ = nullptr;
    av_frame_free(&rgbaFrame_);
}
