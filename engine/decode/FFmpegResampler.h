// Converts decoded audio frames to one sample format, rate and channel layout with
// libswresample. One thread at a time.
#ifndef ENGINE_DECODE_FFMPEG_RESAMPLER_H
#define ENGINE_DECODE_FFMPEG_RESAMPLER_H

#include "FFmpegDeleters.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/samplefmt.h>
}

namespace ffmpeg {

class FFmpegResampler
{
public:
    FFmpegResampler();
    ~FFmpegResampler();
    FFmpegResampler(const FFmpegResampler&) = delete;
    FFmpegResampler& operator=(const FFmpegResampler&) = delete;

    // The output's layout, format and rate. useSoxr picks the SoX engine when this FFmpeg has
    // it and falls back to the default engine otherwise. 0 or a negative code.
    int init(const AVChannelLayout* layout, AVSampleFormat format, int sampleRate, bool useSoxr);
    // 0 with *out the internal output frame (valid until the next call), or a negative code;
    // -22 for a null input. The first conversion configures the converter from the frames.
    int convert(AVFrame* in, AVFrame** out);
    // Drains the converter: 0 with the remaining samples, AVERROR_EOF when none are left.
    int flush(AVFrame** out);

    static bool isSoxrSupported();

private:
    void applyOutputParameters(AVFrame* frame) const;
    int reserveFrame(int samples);
    int prepareOutput(int inSamples);
    int run(AVFrame* in, AVFrame** out);

    SwrContextPtr swrCtx_;
    FramePtr frame_;
    bool fixedBuffer_ = false;
    int capacity_ = 0;
    AVSampleFormat outFormat_ = AV_SAMPLE_FMT_NONE;
    int outSampleRate_ = 0;
    AVChannelLayout outLayout_{};
};

} // namespace ffmpeg

#endif
