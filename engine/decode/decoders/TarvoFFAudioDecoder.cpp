#include "TarvoFFAudioDecoder.h"

#include "TarvoDecoderParam.h"
#include "TarvoFFAudioFrame.h"
#include "TarvoErrors.h"
#include "base/tarvo_log.h"
#include "color/ColorSpaceSetting.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
#include <libswresample/swresample.h>
}

std::shared_ptr<ITarvoDecoder> createTarvoFFAudioDecoder()
{
    return std::make_shared<TarvoFFAudioDecoder>();
}

TarvoFFAudioDecoder::TarvoFFAudioDecoder()
{
    av_channel_layout_default(&outputLayout_, outputChannels_);
}

TarvoFFAudioDecoder::~TarvoFFAudioDecoder()
{
    destroy();
    av_channel_layout_uninit(&outputLayout_);
}

int32_t TarvoFFAudioDecoder::fail(int32_t code)
{
    errorState_ = code;
    state_ = kTarvoDecoderIdle;
    return code;
}

int64_t TarvoFFAudioDecoder::continuityThreshold(AVRational streamTimeBase)
{
    // 0.2 s, whatever the time base: a jump larger than that is a gap, not jitter.
    if (streamTimeBase.num <= 0 || streamTimeBase.den <= 0)
        return 0;
    return av_rescale_q(1, AVRational{1, 5}, streamTimeBase);
}

int32_t TarvoFFAudioDecoder::configure(TarvoDecoderParam *param)
{
    if (!param)
        return fail(TARVO_EINVAL);
    if (param->reserved != 0)
        return fail(TARVO_ENOSYS);
    AVFormatContext *format = param->formatContext;
    if (!format)
        return fail(TARVO_EINVAL);
    if (param->streamIndex < 0 || unsigned(param->streamIndex) >= format->nb_streams)
        return fail(AVERROR_STREAM_NOT_FOUND);
    AVStream *stream = format->streams[param->streamIndex];
    if (!stream || !stream->codecpar || stream->codecpar->codec_type != AVMEDIA_TYPE_AUDIO)
        return fail(TARVO_EINVAL);
    if (state_ != kTarvoDecoderIdle)
        return fail(TARVO_EBUSY);

    avcodec_free_context(&codecContext_);
    streamTimeBase_ = stream->time_base;
    codec_ = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec_)
        return fail(AVERROR_DECODER_NOT_FOUND);
    codecContext_ = avcodec_alloc_context3(codec_);
    if (!codecContext_)
        return fail(TARVO_ENOMEM);
    if (int result = avcodec_parameters_to_context(codecContext_, stream->codecpar); result < 0) {
        avcodec_free_context(&codecContext_);
        return fail(tarvo_error_from_av(result));
    }
    if (int result = avcodec_open2(codecContext_, codec_, nullptr); result < 0)
        return fail(tarvo_error_from_av(result));

    outputSampleRate_ = param->outputSampleRate;
    outputChannels_ = param->outputChannels;
    outputSampleFormat_ = param->outputSampleFormat;
    resample_ = !(codecContext_->sample_rate == outputSampleRate_ && codecContext_->sample_fmt == outputSampleFormat_ &&
                  codecContext_->ch_layout.nb_channels == outputChannels_);

    lastPts_ = AV_NOPTS_VALUE;
    if (!scratch_)
        scratch_ = av_frame_alloc();
    codecContext_->pkt_timebase = streamTimeBase_;
    ended_ = false;
    errorState_ = 0;
    state_ = kTarvoDecoderConfigured;
    return 0;
}

int32_t TarvoFFAudioDecoder::start()
{
    if (state_ != kTarvoDecoderConfigured)
        return fail(TARVO_EINVAL);
    errorState_ = 0;
    state_ = kTarvoDecoderStarted;
    return 0;
}

int32_t TarvoFFAudioDecoder::flush()
{
    if (state_ != kTarvoDecoderStarted)
        return fail(TARVO_EINVAL);
    avcodec_flush_buffers(codecContext_);
    initSwr();
    lastPts_ = AV_NOPTS_VALUE;
    ended_ = false;
    errorState_ = 0;
    state_ = kTarvoDecoderConfigured;
    return 0;
}

int32_t TarvoFFAudioDecoder::stop()
{
    flush();
    state_ = kTarvoDecoderIdle;
    return 0;
}

int32_t TarvoFFAudioDecoder::destroy()
{
    av_frame_free(&scratch_);
    avcodec_free_context(&codecContext_);
    swr_free(&resampler_);
    codec_ = nullptr;
    state_ = kTarvoDecoderDestroyed;
    errorState_ = 0;
    return 0;
}

std::shared_ptr<TarvoFrameBase> TarvoFFAudioDecoder::allocDecoderFrame()
{
    return std::make_shared<TarvoFFAudioFrame>();
}

int32_t TarvoFFAudioDecoder::sendPacket(AVPacket *packet)
{
    if (state_ != kTarvoDecoderStarted)
        return fail(TARVO_EINVAL);
    const int32_t result = tarvo_error_from_av(avcodec_send_packet(codecContext_, packet));
    if (result == TARVO_EAGAIN)
        return result;
    if (result < 0) {
        TARVO_LOGE(TARVO_LOG_MODULE_DECODER, "avcodec_send_packet fail with %d", result);
        return fail(result);
    }
    errorState_ = 0;
    return 0;
}

void TarvoFFAudioDecoder::rememberDecoded(const AVFrame *decoded)
{
    lastPts_ = decoded->pts;
    lastDuration_ = av_rescale_q(decoded->nb_samples, AVRational{1, decoded->sample_rate}, decoded->time_base);
}

bool TarvoFFAudioDecoder::continuesPrevious(const AVFrame *decoded) const
{
    if (lastPts_ == AV_NOPTS_VALUE || decoded->pts == AV_NOPTS_VALUE)
        return false;
    const int64_t gap = decoded->pts - (lastPts_ + lastDuration_);
    return (gap < 0 ? -gap : gap) <= continuityThreshold(streamTimeBase_);
}

int32_t TarvoFFAudioDecoder::deliverResampled(AVFrame *out, TarvoFFAudioFrame *frame)
{
    out->time_base = AVRational{1, outputSampleRate_};
    out->pts = resampleBase_ + deliveredSamples_;
    frame->setDurationInStreamTimeBase(out->nb_samples);
    deliveredSamples_ += out->nb_samples;
    errorState_ = 0;
    return 0;
}

void TarvoFFAudioDecoder::prepareOutput(AVFrame *out)
{
    // The resampler fills a frame without buffers from these three; a frame that still had
    // buffers would be taken as one of that (possibly zero) capacity.
    av_frame_unref(out);
    out->format = outputSampleFormat_;
    out->sample_rate = outputSampleRate_;
    av_channel_layout_default(&out->ch_layout, outputChannels_);
}

int32_t TarvoFFAudioDecoder::handOver(AVFrame *decoded, TarvoFFAudioFrame *frame)
{
    rememberDecoded(decoded);
    frame->setDurationInStreamTimeBase(lastDuration_);
    AVFrame *out = frame->avFrame();
    av_frame_unref(out);
    if (int result = av_frame_ref(out, decoded); result < 0)
        return fail(tarvo_error_from_av(result));
    errorState_ = 0;
    return 0;
}

int32_t TarvoFFAudioDecoder::receiveFrame(std::shared_ptr<TarvoFrameBase> base)
{
    if (state_ != kTarvoDecoderStarted || !base || base->getType() != kTarvoFrameFFAudio)
        return fail(TARVO_EINVAL);
    auto *frame = static_cast<TarvoFFAudioFrame *>(base.get());
    AVFrame *out = frame->avFrame();
    if (!out)
        return fail(TARVO_EINVAL);
    if (ended_)
        return AVERROR_EOF;

    av_frame_unref(scratch_);
    prepareOutput(out);

    for (;;) {
        const int received = avcodec_receive_frame(codecContext_, scratch_);
        if (received == AVERROR_EOF) {
            if (resample_ && resampler_) {
                prepareOutput(out);
                if (int result = swr_convert_frame(resampler_, out, nullptr); result < 0) {
                    TARVO_LOGE(TARVO_LOG_MODULE_DECODER, "bad convert:%d", result);
                    return fail(tarvo_error_from_av(result));
                }
                if (out->nb_samples > 0)
                    return deliverResampled(out, frame);
            }
            ended_ = true;
            return AVERROR_EOF;
        }
        if (received < 0) {
            const int32_t result = tarvo_error_from_av(received);
            if (result == TARVO_EAGAIN)
                return result;
            TARVO_LOGE(TARVO_LOG_MODULE_DECODER, "avcodec_receive_frame fail with %d", result);
            return fail(result);
        }

        if (scratch_->time_base.num == 0 || scratch_->time_base.den == 0)
            scratch_->time_base = streamTimeBase_;
        av_channel_layout_uninit(&scratch_->ch_layout);
        av_channel_layout_copy(&scratch_->ch_layout, &codecContext_->ch_layout);

        if (!resample_)
            return handOver(scratch_, frame);
        if (!continuesPrevious(scratch_)) {
            initSwr();
            resampleBase_ = av_rescale_q(scratch_->pts, scratch_->time_base, AVRational{1, outputSampleRate_});
            deliveredSamples_ = 0;
        }
        if (!resampler_)
            return handOver(scratch_, frame);
        rememberDecoded(scratch_);
        prepareOutput(out);
        if (int result = swr_convert_frame(resampler_, out, scratch_); result < 0) {
            TARVO_LOGE(TARVO_LOG_MODULE_DECODER, "swr convert failed: %d", result);
            return fail(tarvo_error_from_av(result));
        }
        if (out->nb_samples > 0)
            return deliverResampled(out, frame);
        av_frame_unref(scratch_);
    }
}

void TarvoFFAudioDecoder::initSwr()
{
    swr_free(&resampler_);
    if (!codecContext_)
        return;
    if (!av_channel_layout_check(&codecContext_->ch_layout) || codecContext_->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
        const int channels = codecContext_->ch_layout.nb_channels;
        av_channel_layout_uninit(&codecContext_->ch_layout);
        av_channel_layout_default(&codecContext_->ch_layout, channels);
    }
    av_channel_layout_uninit(&outputLayout_);
    av_channel_layout_default(&outputLayout_, outputChannels_);
    if (swr_alloc_set_opts2(&resampler_, &outputLayout_, AV_SAMPLE_FMT_S16, outputSampleRate_,
                            &codecContext_->ch_layout, codecContext_->sample_fmt, codecContext_->sample_rate, 0,
                            nullptr) < 0)
        swr_free(&resampler_);
}

int32_t TarvoFFAudioDecoder::finalizeFrame(std::shared_ptr<TarvoFrameBase>, std::shared_ptr<TarvoFrameBase>, int32_t)
{
    return TARVO_ENOSYS;
}

void TarvoFFAudioDecoder::setOutputColorspace(ColorSpaceSetting)
{
}
