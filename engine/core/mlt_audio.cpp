/*
 * mlt_audio.cpp -- audio sample formats, volume scaling and the samples-per-step calculator.
 */
#include "mlt_audio.h"

#include "internal/AudioVolume.h"

#include <cmath>

namespace {

struct AudioFormatInfo
{
    const char *name;
    int bytesPerSample;
};

// Indexed by mlt_audio_format.
constexpr AudioFormatInfo kAudioFormats[] = {
    {"none", 0}, {"s16", 2}, {"s32", 4}, {"float", 4}, {"s32le", 4}, {"f32le", 4}, {"u8", 1},
};
constexpr int kFormatCount = sizeof(kAudioFormats) / sizeof(kAudioFormats[0]);

int bytesPerSample(mlt_audio_format format)
{
    return format >= mlt_audio_none && format < kFormatCount ? kAudioFormats[format].bytesPerSample : 0;
}

} // namespace

extern "C" {

const char *mlt_audio_format_name(mlt_audio_format format)
{
    return format >= mlt_audio_none && format < kFormatCount ? kAudioFormats[format].name : "invalid";
}

int mlt_audio_format_size(mlt_audio_format format, int samples, int channels)
{
    return samples * channels * bytesPerSample(format);
}

int mlt_audio_format_samples(mlt_audio_format format, int bytes, int channels)
{
    int frameBytes = channels * bytesPerSample(format);
    return frameBytes > 0 ? bytes / frameBytes : 0;
}

int mlt_audio_update_volume(mlt_audio_format format, void *buffer, int samples, int channels, double volume)
{
    if (format != mlt_audio_s16)
        return -1;
    if (!buffer || samples <= 0 || channels <= 0)
        return 0;
    auto pcm = static_cast<int16_t *>(buffer);
    long long count = static_cast<long long>(samples) * channels;
    if (volume <= 0.0)
        mlt::internal::silenceS16Samples(pcm, count);
    else if (volume != 1.0)
        mlt::internal::scaleS16Samples(pcm, count, volume);
    return 0;
}

int64_t mlt_sample_calculator_to_now(int frequency, int64_t position, double fps)
{
    if (fps == 0.0)
        return 0;
    // std::llround rounds halves away from zero, which keeps backwards positions symmetric.
    return std::llround(static_cast<double>(frequency) * static_cast<double>(position) / fps);
}

int mlt_sample_calculator(int frequency, int64_t position, double fps)
{
    if (fps == 0.0)
        return 0;
    return static_cast<int>(mlt_sample_calculator_to_now(frequency, position + 1, fps) -
                            mlt_sample_calculator_to_now(frequency, position, fps));
}

} // extern "C"
