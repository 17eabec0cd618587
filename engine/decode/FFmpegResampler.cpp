#include "FFmpegResampler.h"

#include "FFmpegLog.h"

extern "C" {
#include <libavutil/opt.h>
}

#include <cassert>
#include <string>

namespace ffmpeg {

namespace {

constexpr int kSoxrInitialCapacity = 4096;
constexpr double kSoxrPrecisionBits = 33.0;
constexpr double kSoxrCutoff = 0.84;

// How many samples the frame's buffers hold, counted as the converter counts them.
int samples_held(const AVFrame* frame)
{
    const auto format = static_cast<AVSampleFormat>(frame->format);
    const int bytes = av_get_bytes_per_sample(format);
    const int perSample = av_sample_fmt_is_planar(format) ? bytes : bytes * frame->ch_layout.nb_channels;
    return perSample > 0 ? frame->linesize[0] / perSample : 0;
}

} // namespace

FFmpegResampler::FFmpegResampler() = default;

FFmpegResampler::~FFmpegResampler()
{
    av_channel_layout_uninit(&outLayout_);
}

bool FFmpegResampler::isSoxrSupported()
{
    return std::string(swresample_configuration()).find("enable-libsoxr") != std::string::npos;
}

void FFmpegResampler::applyOutputParameters(AVFrame* frame) const
{
    frame->format = outFormat_;
    frame->sample_rate = outSampleRate_;
    frame->time_base = AVRational{1, outSampleRate_};
}

int FFmpegResampler::init(const AVChannelLayout* layout, AVSampleFormat format, int sampleRate, bool useSoxr)
{
    if (!layout || format == AV_SAMPLE_FMT_NONE || sampleRate < 1)
        return -22;
    swrCtx_.reset();
    fixedBuffer_ = false;
    capacity_ = 0;
    outFormat_ = format;
    outSampleRate_ = sampleRate;
    av_channel_layout_uninit(&outLayout_);
    int ret = av_channel_layout_copy(&outLayout_, layout);
    if (ret < 0)
        return ret;

    frame_.reset(av_frame_alloc());
    if (!frame_)
        return -12;
    applyOutputParameters(frame_.get());
    ret = av_channel_layout_copy(&frame_->ch_layout, &outLayout_);
    if (ret < 0)
        return ret;
    swrCtx_.reset(swr_alloc());
    if (!swrCtx_)
        return -12;

    if (!useSoxr)
        return 0;
    if (!isSoxrSupported()) {
        FFMPEG_LOG_ERROR("soxr resampler requested but not compiled in FFmpeg, fallback to default");
        return 0;
    }
    if ((ret = av_opt_set_int(swrCtx_.get(), "resampler", SWR_ENGINE_SOXR, 0)) < 0 ||
        (ret = av_opt_set_double(swrCtx_.get(), "precision", kSoxrPrecisionBits, 0)) < 0 ||
        (ret = av_opt_set_double(swrCtx_.get(), "cutoff", kSoxrCutoff, 0)) < 0)
        return ret;
    fixedBuffer_ = true;
    return reserveFrame(kSoxrInitialCapacity);
}

int FFmpegResampler::reserveFrame(int samples)
{
    av_frame_unref(frame_.get());
    applyOutputParameters(frame_.get());
    int ret = av_channel_layout_copy(&frame_->ch_layout, &outLayout_);
    if (ret < 0)
        return ret;
    frame_->nb_samples = samples;
    ret = av_frame_get_buffer(frame_.get(), 0);
    if (ret < 0)
        return ret;
    capacity_ = samples_held(frame_.get());
    return 0;
}

int FFmpegResampler::prepareOutput(int inSamples)
{
    // Until the first conversion the converter cannot say how much comes out; the default
    // engine then sizes the frame itself. Afterwards the frame grows to what the input needs,
    // so nothing is held back in the converter.
    if (swr_is_initialized(swrCtx_.get()) && frame_->buf[0]) {
        const int needed = swr_get_out_samples(swrCtx_.get(), inSamples);
        if (needed < 0)
            return needed;
        if (needed > capacity_) {
            int ret = reserveFrame(needed);
            if (ret < 0)
                return ret;
        }
    }
    // 0: use the whole capacity, or let the converter allocate when there are no buffers.
    frame_->nb_samples = 0;
    return 0;
}

int FFmpegResampler::run(AVFrame* in, AVFrame** out)
{
    int ret = prepareOutput(in ? in->nb_samples : 0);
    if (ret < 0)
        return ret;
    ret = swr_convert_frame(swrCtx_.get(), frame_.get(), in);
    if (ret == AVERROR_INPUT_CHANGED) {
        swr_close(swrCtx_.get());
        frame_->nb_samples = 0;
        ret = swr_convert_frame(swrCtx_.get(), frame_.get(), in);
    }
    if (ret < 0) {
        FFMPEG_LOG_ERROR_CODE("swr_convert_frame failed", ret);
        return ret;
    }
    // The default engine may have sized the buffers itself.
    capacity_ = samples_held(frame_.get());
    *out = frame_.get();
    return 0;
}

int FFmpegResampler::convert(AVFrame* in, AVFrame** out)
{
    assert(swrCtx_);
    assert(out);
    if (!in)
        return -22;
    return run(in, out);
}

int FFmpegResampler::flush(AVFrame** out)
{
    assert(swrCtx_);
    assert(out);
    // A converter that never saw input holds nothing (and could not be configured).
    if (!swr_is_initialized(swrCtx_.get()))
        return AVERROR_EOF;
    int ret = run(nullptr, out);
    if (ret < 0)
        return ret;
    return frame_->nb_samples > 0 ? 0 : AVERROR_EOF;
}

} // namespace ffmpeg
