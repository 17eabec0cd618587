#include "reader/TarvoAudioSilence.h"

#include "TarvoErrors.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/samplefmt.h>
}

#include <algorithm>

int64_t TarvoAudioSilence::nextChunk(int64_t pending)
{
    if (pending <= 0)
        return 0;
    // A short tail would make a frame too small to be worth its overhead: it joins this one.
    if (pending - kMaxChunk < kMinRemainder)
        return pending;
    return kMaxChunk;
}

int TarvoAudioSilence::fill(AVFrame* frame, int32_t sampleFormat, int32_t sampleRate, int32_t channels,
                            int64_t samples)
{
    if (frame == nullptr || samples <= 0 || samples > INT32_MAX || sampleRate <= 0 || channels <= 0)
        return TARVO_EINVAL;
    av_frame_unref(frame);
    frame->format = sampleFormat;
    frame->sample_rate = sampleRate;
    frame->nb_samples = static_cast<int>(samples);
    av_channel_layout_default(&frame->ch_layout, channels);
    int ret = av_frame_get_buffer(frame, 0);
    if (ret < 0)
        return tarvo_error_from_av(ret);
    ret = av_samples_set_silence(frame->extended_data, 0, frame->nb_samples, channels,
                                 static_cast<AVSampleFormat>(sampleFormat));
    return ret < 0 ? tarvo_error_from_av(ret) : 0;
}
