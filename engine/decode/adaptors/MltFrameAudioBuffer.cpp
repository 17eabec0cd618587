#include "MltFrameAudioBuffer.h"

#include "mlt_audio.h"
#include "mlt_frame.h"
#include "mlt_pool.h"

#include <cstring>

MltFrameAudioBuffer::~MltFrameAudioBuffer()
{
    if (data != nullptr)
        mlt_pool_release(data);
}

std::shared_ptr<MltFrameAudioBuffer> MltFrameAudioBuffer::create(const void* samples, int32_t count, int64_t position,
                                                                 mlt_audio_format format, int32_t frequency,
                                                                 int32_t channels)
{
    auto buffer = std::make_shared<MltFrameAudioBuffer>();
    buffer->position = position;
    buffer->frequency = frequency;
    buffer->format = format;
    buffer->samples = count;
    buffer->channels = channels;
    buffer->size = mlt_audio_format_size(format, count, channels);
    buffer->data = mlt_pool_alloc(buffer->size);
    if (buffer->data == nullptr)
        return nullptr;
    if (samples != nullptr)
        std::memcpy(buffer->data, samples, static_cast<size_t>(buffer->size));
    else
        std::memset(buffer->data, 0, static_cast<size_t>(buffer->size));
    return buffer;
}

void MltFrameAudioBuffer::moveToFrame(mlt_frame frame, double volume)
{
    mlt_audio_update_volume(format, data, samples, channels, volume);
    mlt_frame_set_audio(frame, data, format, size, mlt_pool_release);
    data = nullptr;
}
