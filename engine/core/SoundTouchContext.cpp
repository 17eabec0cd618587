/*
 * SoundTouchContext.cpp -- the tempo stretcher over SoundTouch.
 *
 * Debian's SoundTouch is built for float samples, so 16-bit input is widened before it goes
 * in and the output is narrowed (rounded, clipped) before it reaches the fifo.
 */
#include "SoundTouchContext.h"

#include "mlt_audio.h"
#include "mlt_fifo.h"
#include "base/tarvo_log.h"

#include <SoundTouch.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

constexpr double kSpeedThreshold = 0.01;
constexpr float kSampleScale = 32768.0f;

soundtouch::SoundTouch *processorOf(SoundTouchContext *context)
{
    return static_cast<soundtouch::SoundTouch *>(context->processor);
}

bool isReady(SoundTouchContext *context)
{
    return context && context->processor && context->fifo;
}

double clampSpeed(double speed)
{
    return std::clamp(speed, SOUNDTOUCH_MIN_SPEED, SOUNDTOUCH_MAX_SPEED);
}

// Percent of tempo change, worked out in single precision as the processor takes it.
float tempoChangeOf(double speed)
{
    return static_cast<float>(speed) * 100.0f - 100.0f;
}

int framesIn(SoundTouchContext *context, int bytes)
{
    return mlt_audio_format_samples(mlt_audio_s16, bytes, context->channels);
}

int bytesOf(SoundTouchContext *context, int frames)
{
    return mlt_audio_format_size(mlt_audio_s16, frames, context->channels);
}

// The input may sit at any byte address, so samples are copied out rather than dereferenced.
void widen(const uint8_t *from, float *to, int count)
{
    for (int index = 0; index < count; ++index) {
        int16_t sample;
        memcpy(&sample, from + std::size_t(index) * sizeof(int16_t), sizeof(sample));
        to[index] = static_cast<float>(sample) / kSampleScale;
    }
}

void narrow(const float *from, int16_t *to, int count)
{
    for (int index = 0; index < count; ++index) {
        const float scaled = std::clamp(std::nearbyint(from[index] * kSampleScale), -32768.0f, 32767.0f);
        to[index] = static_cast<int16_t>(scaled);
    }
}

// Moves everything the processor has ready into the fifo.
void drain(SoundTouchContext *context)
{
    soundtouch::SoundTouch *processor = processorOf(context);
    for (;;) {
        const unsigned frames = processor->receiveSamples(context->samples, SOUNDTOUCH_RECEIVE_FRAMES);
        if (frames == 0)
            break;
        narrow(context->samples, context->receive_buffer, static_cast<int>(frames) * context->channels);
        mlt_fifo_put(context->fifo, context->receive_buffer, static_cast<uint32_t>(bytesOf(context, frames)));
    }
}

// Feeds the input to the processor one receive buffer at a time.
void feed(SoundTouchContext *context, const uint8_t *input, int frames)
{
    soundtouch::SoundTouch *processor = processorOf(context);
    while (frames > 0) {
        const int chunk = std::min(frames, SOUNDTOUCH_RECEIVE_FRAMES);
        widen(input, context->samples, chunk * context->channels);
        processor->putSamples(context->samples, static_cast<unsigned>(chunk));
        input += bytesOf(context, chunk);
        frames -= chunk;
    }
}

void release(SoundTouchContext *context)
{
    delete processorOf(context);
    mlt_fifo_close(context->fifo);
    free(context->samples);
    free(context->receive_buffer);
    context->processor = nullptr;
    context->fifo = nullptr;
    context->samples = nullptr;
    context->receive_buffer = nullptr;
}

void configure(soundtouch::SoundTouch *processor, int sampleRate, int channels, double speed)
{
    processor->setSampleRate(static_cast<unsigned>(sampleRate));
    processor->setChannels(static_cast<unsigned>(channels));
    processor->setTempoChange(tempoChangeOf(speed));
    processor->setPitchSemiTones(0);
    processor->setRateChange(0);
    processor->setSetting(SETTING_USE_QUICKSEEK, 0);
    processor->setSetting(SETTING_USE_AA_FILTER, 1);
}

bool acquire(SoundTouchContext *context, int sampleRate, int channels, double speed)
{
    const std::size_t samples = std::size_t(SOUNDTOUCH_RECEIVE_FRAMES) * std::size_t(channels);
    context->fifo = mlt_fifo_new(SOUNDTOUCH_FIFO_SIZE);
    context->samples = static_cast<float *>(malloc(samples * sizeof(float)));
    context->receive_buffer = static_cast<int16_t *>(malloc(samples * sizeof(int16_t)));
    if (!context->fifo || !context->samples || !context->receive_buffer)
        return false;
    // The library reports refused settings by throwing; nothing may throw out of here.
    try {
        auto *processor = new soundtouch::SoundTouch();
        context->processor = processor;
        configure(processor, sampleRate, channels, speed);
    } catch (...) {
        return false;
    }
    return true;
}

} // namespace

extern "C" {

SoundTouchContext *SoundTouchNew(int sample_rate, int channels, double speed)
{
    auto *context = static_cast<SoundTouchContext *>(calloc(1, sizeof(SoundTouchContext)));
    if (!context)
        return nullptr;
    if (SoundTouchInit(context, sample_rate, channels, speed) != 0) {
        free(context);
        return nullptr;
    }
    context->owned = true;
    return context;
}

int SoundTouchInit(SoundTouchContext *context, int sample_rate, int channels, double speed)
{
    if (!context)
        return -1;
    *context = SoundTouchContext{};
    // A rate or channel count of 0 would divide every byte count by zero.
    if (sample_rate <= 0 || channels <= 0 || channels > SOUNDTOUCH_MAX_CHANNELS)
        return -1;
    const double usable = std::isnan(speed) ? 1.0 : clampSpeed(speed);
    if (!acquire(context, sample_rate, channels, usable)) {
        release(context);
        return -1;
    }
    context->speed = usable;
    context->sample_rate = sample_rate;
    context->channels = channels;
    context->audio_format = mlt_audio_s16;
    TARVO_LOGD(TARVO_LOG_MODULE_GENERAL, "SoundTouchInit %d %d %0.01f", sample_rate, channels, usable);
    return 0;
}

void SoundTouchClose(SoundTouchContext *context)
{
    if (!context)
        return;
    release(context);
    if (context->owned)
        free(context);
}

void SoundTouchReset(SoundTouchContext *context)
{
    if (isReady(context))
        mlt_fifo_reset(context->fifo);
}

int SoundTouchUpdateSpeed(SoundTouchContext *context, double speed)
{
    if (!isReady(context) || std::isnan(speed))
        return 0;
    const double usable = clampSpeed(speed);
    if (std::fabs(context->speed - usable) >= kSpeedThreshold) {
        processorOf(context)->setTempoChange(tempoChangeOf(usable));
        context->speed = usable;
    }
    return 0;
}

int SoundTouchDataSize(SoundTouchContext *context)
{
    return isReady(context) ? static_cast<int>(mlt_fifo_len(context->fifo)) : 0;
}

int SoundTouchWrite(SoundTouchContext *context, const void *input, int size, double speed)
{
    if (!isReady(context) || !input || size <= 0)
        return 0;
    SoundTouchUpdateSpeed(context, speed);
    if (speed == 1.0 && !context->started)
        return static_cast<int>(mlt_fifo_put(context->fifo, input, static_cast<uint32_t>(size)));
    try {
        feed(context, static_cast<const uint8_t *>(input), framesIn(context, size));
        context->started = true;
        drain(context);
    } catch (...) {
        // Channels and rate were checked at init, so the library has nothing left to refuse.
    }
    return 0;
}

int SoundTouchRead(SoundTouchContext *context, void *output, int size)
{
    if (!output || size <= 0)
        return 0;
    const uint32_t waiting = isReady(context) ? mlt_fifo_len(context->fifo) : 0;
    const uint32_t taken =
        waiting > 0 ? mlt_fifo_get(context->fifo, output, std::min(waiting, static_cast<uint32_t>(size))) : 0;
    memset(static_cast<uint8_t *>(output) + taken, 0, static_cast<std::size_t>(size) - taken);
    return static_cast<int>(taken);
}

void SoundTouchFlush(SoundTouchContext *context)
{
    if (!isReady(context))
        return;
    try {
        processorOf(context)->flush();
        drain(context);
    } catch (...) {
    }
}

} // extern "C"
