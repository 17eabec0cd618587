#include "filter_resample.h"

#include "AudioResampler.h"
#include "base/tarvo_log.h"
#include "mlt_audio.h"
#include "mlt_filter.h"
#include "mlt_frame.h"
#include "mlt_pool.h"
#include "mlt_properties.h"
#include "mlt_service.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr int kDefaultFrequency = 48000;

AudioResampler *resamplerFor(mlt_properties properties, int frequency, int channels)
{
    auto *resampler = static_cast<AudioResampler *>(mlt_properties_get_data(properties, "resampler", nullptr));
    // A resampler made for another layout would read the bytes wrongly: it is replaced.
    if (resampler && resampler->frequencyInHz() == frequency && resampler->numberOfChannel() == channels)
        return resampler;
    resampler = new AudioResampler(frequency, channels);
    mlt_properties_set_data(properties, "resampler", resampler, 0,
                            [](void *p) { delete static_cast<AudioResampler *>(p); }, nullptr);
    return resampler;
}

int filter_get_audio(mlt_frame frame, void **buffer, mlt_audio_format *format, int *frequency, int *channels,
                     int *samples)
{
    auto filter = static_cast<mlt_filter>(mlt_frame_pop_audio(frame));
    mlt_properties properties = mlt_filter_properties(filter);
    int target = mlt_properties_get_int(properties, "frequency");
    if (target <= 0)
        target = *frequency > 0 ? *frequency : kDefaultFrequency;
    const int error = mlt_frame_get_audio(frame, buffer, format, frequency, channels, samples);
    if (error)
        return error;
    if (*frequency == target || *frequency <= 0 || *channels <= 0)
        return 0;
    if (*format != mlt_audio_s16) {
        // The converter reads and writes 16-bit samples only; other sound is left as it came.
        TARVO_LOGW(TARVO_LOG_MODULE_FILTER, "resample takes s16 sound, not %s\n", mlt_audio_format_name(*format));
        return 0;
    }

    mlt_service_lock(mlt_filter_service(filter));
    AudioResampler *resampler = resamplerFor(properties, target, *channels);
    if (*buffer) {
        const int bytes = mlt_audio_format_size(*format, *samples, *channels);
        std::optional<AudioResampler::BlockBuffer> converted =
            resampler->resampleBuffer(*buffer, size_t(bytes), *frequency, *channels, *samples);
        if (converted) {
            const int size = int(converted->size());
            void *output = mlt_pool_alloc(size > 0 ? size : 1);
            if (output) {
                if (size > 0)
                    std::memcpy(output, converted->data(), size_t(size));
                mlt_properties_set_data(mlt_frame_properties(frame), "output_buffer", output, size, mlt_pool_release,
                                        nullptr);
                *buffer = output;
                *samples = mlt_audio_format_samples(*format, size, *channels);
                *frequency = target;
            }
        }
    }
    mlt_service_unlock(mlt_filter_service(filter));
    return 0;
}

mlt_frame filter_process(mlt_filter filter, mlt_frame frame)
{
    if (!mlt_frame_is_test_audio(frame)) {
        mlt_frame_push_audio(frame, filter);
        mlt_frame_push_audio(frame, reinterpret_cast<void *>(filter_get_audio));
    }
    return frame;
}

} // namespace

extern "C" void *filter_resample_init(mlt_profile, mlt_service_type, const char *, const void *arg)
{
    mlt_filter filter = mlt_filter_new();
    if (!filter)
        return nullptr;
    filter->process = filter_process;
    mlt_properties properties = mlt_filter_properties(filter);
    if (arg)
        mlt_properties_set_int(properties, "frequency", int(std::strtol(static_cast<const char *>(arg), nullptr, 10)));
    mlt_properties_set_int(properties, "channels", 2);
    return filter;
}
