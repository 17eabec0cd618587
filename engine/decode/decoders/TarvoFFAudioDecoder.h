/*
 * TarvoFFAudioDecoder.h -- the audio decoder: an FFmpeg audio codec whose output is resampled to
 * the rate, sample format and channel count the reader asked for.
 *
 * Resampled frames carry gap-free times counted in output samples: each starts where the previous
 * one ended, and a new base is taken only when the decoded timeline jumps by more than 0.2 s.
 */
#ifndef TARVO_FF_AUDIO_DECODER_H
#define TARVO_FF_AUDIO_DECODER_H

#include "TarvoDecoderBase.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/rational.h>
}

#include <cstdint>

struct AVCodec;
struct AVCodecContext;
struct AVFrame;
struct SwrContext;

class TarvoFFAudioDecoder : public TarvoDecoderBase
{
public:
    TarvoFFAudioDecoder();
    ~TarvoFFAudioDecoder() override;
    TarvoFFAudioDecoder(const TarvoFFAudioDecoder &) = delete;
    TarvoFFAudioDecoder &operator=(const TarvoFFAudioDecoder &) = delete;

    int32_t getFeatFlag() override { return kTarvoDecoderAudio; }
    int32_t configure(TarvoDecoderParam *param) override;
    int32_t start() override;
    int32_t flush() override;
    int32_t stop() override;
    int32_t destroy() override;
    std::shared_ptr<TarvoFrameBase> allocDecoderFrame() override;
    int32_t sendPacket(AVPacket *packet) override;
    int32_t receiveFrame(std::shared_ptr<TarvoFrameBase> frame) override;
    int32_t getErrorState() override { return errorState_; }
    // Sound needs no finishing.
    int32_t finalizeFrame(std::shared_ptr<TarvoFrameBase> decoded, std::shared_ptr<TarvoFrameBase> target,
                          int32_t render) override;
    void setOutputColorspace(ColorSpaceSetting setting) override;

    // The largest jump, in stream time-base units, that still counts as continuing the previous
    // frame: 0.2 s in that time base.
    static int64_t continuityThreshold(AVRational streamTimeBase);

private:
    int32_t fail(int32_t code);
    void initSwr();
    // Stamps resampled output with the next gap-free time.
    int32_t deliverResampled(AVFrame *out, class TarvoFFAudioFrame *frame);
    void prepareOutput(AVFrame *out);
    // Passes the decoded frame on as it is.
    int32_t handOver(AVFrame *decoded, class TarvoFFAudioFrame *frame);
    void rememberDecoded(const AVFrame *decoded);
    bool continuesPrevious(const AVFrame *decoded) const;

    const AVCodec *codec_ = nullptr;
    AVCodecContext *codecContext_ = nullptr;
    AVFrame *scratch_ = nullptr;
    SwrContext *resampler_ = nullptr;
    int64_t lastPts_ = INT64_MIN;
    int64_t lastDuration_ = 0;
    int64_t resampleBase_ = 0;
    int64_t deliveredSamples_ = 0;
    int32_t outputSampleRate_ = 48000;
    int32_t outputChannels_ = 2;
    int32_t outputSampleFormat_ = 1;
    AVChannelLayout outputLayout_{};
    int32_t state_ = kTarvoDecoderIdle;
    int32_t errorState_ = 0;
    bool ended_ = false;
    bool resample_ = false;
    AVRational streamTimeBase_{1, 48000};
};

std::shared_ptr<ITarvoDecoder> createTarvoFFAudioDecoder();

#endif
