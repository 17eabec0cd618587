#include "MltAacEncoder.h"

#include "base/tarvo_log.h"

#include <algorithm>

#include <vector>

std::unique_ptr<MltAacEncoder> MltAacEncoder::create(int sampleRate, int channels, int64_t bitRate)
{
    const AVCodec *codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!codec || sampleRate <= 0 || channels <= 0)
        return nullptr;
    std::unique_ptr<MltAacEncoder> encoder(new MltAacEncoder());
    encoder->context_ = avcodec_alloc_context3(codec);
    if (!encoder->context_)
        return nullptr;
    AVCodecContext *context = encoder->context_;
    context->sample_fmt = AV_SAMPLE_FMT_FLTP;
    context->sample_rate = sampleRate;
    av_channel_layout_default(&context->ch_layout, channels);
    context->bit_rate = bitRate;
    context->time_base = AVRational{1, sampleRate};
    context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(context, codec, nullptr) < 0) {
        TARVO_LOGE(TARVO_LOG_MODULE_ENCODER, "AAC encoder cannot open at %d Hz, %d channels\n", sampleRate, channels);
        return nullptr;
    }
    if (swr_alloc_set_opts2(&encoder->resampler_, &context->ch_layout, AV_SAMPLE_FMT_FLTP, sampleRate,
                            &context->ch_layout, AV_SAMPLE_FMT_S16, sampleRate, 0, nullptr) < 0 ||
        swr_init(encoder->resampler_) < 0)
        return nullptr;
    encoder->fifo_ = av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, channels, context->frame_size * 2);
    encoder->frame_ = av_frame_alloc();
    encoder->packet_ = av_packet_alloc();
    if (!encoder->fifo_ || !encoder->frame_ || !encoder->packet_)
        return nullptr;
    return encoder;
}

MltAacEncoder::~MltAacEncoder()
{
    av_packet_free(&packet_);
    av_frame_free(&frame_);
    if (fifo_)
        av_audio_fifo_free(fifo_);
    swr_free(&resampler_);
    avcodec_free_context(&context_);
}

int MltAacEncoder::encode(const int16_t *samples, int count, const PacketSink &sink)
{
    if (!samples || count <= 0)
        return 0;
    const int planes = channels();
    std::vector<std::vector<float>> converted(planes, std::vector<float>(count));
    std::vector<uint8_t *> outputs(planes);
    for (int i = 0; i < planes; ++i)
        outputs[i] = reinterpret_cast<uint8_t *>(converted[i].data());
    const uint8_t *input = reinterpret_cast<const uint8_t *>(samples);
    const int made = swr_convert(resampler_, outputs.data(), count, &input, count);
    if (made < 0)
        return made;
    if (av_audio_fifo_write(fifo_, reinterpret_cast<void **>(outputs.data()), made) < made)
        return AVERROR(ENOMEM);
    return encodeFrames(false, sink);
}

int MltAacEncoder::flush(const PacketSink &sink)
{
    const int status = encodeFrames(true, sink);
    if (status < 0)
        return status;
    return send(nullptr, sink);
}

int MltAacEncoder::encodeFrames(bool final, const PacketSink &sink)
{
    const int frameSize = context_->frame_size;
    while (av_audio_fifo_size(fifo_) >= frameSize || (final && av_audio_fifo_size(fifo_) > 0)) {
        const int count = std::min(frameSize, av_audio_fifo_size(fifo_));
        av_frame_unref(frame_);
        frame_->nb_samples = count;
        frame_->format = context_->sample_fmt;
        frame_->sample_rate = context_->sample_rate;
        av_channel_layout_copy(&frame_->ch_layout, &context_->ch_layout);
        int status = av_frame_get_buffer(frame_, 0);
        if (status < 0)
            return status;
        if (av_audio_fifo_read(fifo_, reinterpret_cast<void **>(frame_->data), count) < count)
            return AVERROR(EIO);
        frame_->pts = nextPts_;
        nextPts_ += count;
        if ((status = send(frame_, sink)) < 0)
            return status;
    }
    return 0;
}

int MltAacEncoder::send(AVFrame *frame, const PacketSink &sink)
{
    int status = avcodec_send_frame(context_, frame);
    if (status < 0)
        return status;
    while ((status = avcodec_receive_packet(context_, packet_)) >= 0) {
        const bool taken = sink(packet_);
        av_packet_unref(packet_);
        if (!taken)
            return AVERROR(EIO);
    }
    return status == AVERROR(EAGAIN) || status == AVERROR_EOF ? 0 : status;
}
