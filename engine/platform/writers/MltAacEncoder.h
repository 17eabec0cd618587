// The sound half of a movie: interleaved signed 16-bit samples in, AAC packets out. Samples are
// gathered into whole encoder frames, so callers may hand over any count at a time.
#ifndef MLT_AAC_ENCODER_H
#define MLT_AAC_ENCODER_H

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/audio_fifo.h>
#include <libswresample/swresample.h>
}

#include <cstdint>
#include <functional>
#include <memory>

class MltAacEncoder
{
public:
    // Receives each packet, its times counted in samples; false stops the encoding with an error.
    using PacketSink = std::function<bool(AVPacket *packet)>;

    // Null when the encoder cannot be opened at that rate and channel count.
    static std::unique_ptr<MltAacEncoder> create(int sampleRate, int channels, int64_t bitRate);
    ~MltAacEncoder();
    MltAacEncoder(const MltAacEncoder &) = delete;
    MltAacEncoder &operator=(const MltAacEncoder &) = delete;

    const AVCodecContext *context() const { return context_; }
    int sampleRate() const { return context_->sample_rate; }
    int channels() const { return context_->ch_layout.nb_channels; }

    // 0, or a negative error (the samples are lost).
    int encode(const int16_t *samples, int count, const PacketSink &sink);
    // Encodes what is left, padded by the encoder, and drains it. 0 or a negative error.
    int flush(const PacketSink &sink);

private:
    MltAacEncoder() = default;
    int encodeFrames(bool final, const PacketSink &sink);
    int send(AVFrame *frame, const PacketSink &sink);

    AVCodecContext *context_ = nullptr;
    SwrContext *resampler_ = nullptr;
    AVAudioFifo *fifo_ = nullptr;
    AVFrame *frame_ = nullptr;
    AVPacket *packet_ = nullptr;
    int64_t nextPts_ = 0;
};

#endif
