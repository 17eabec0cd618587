// One engine frame's sound, in a block of the engine's memory pool that moves into the engine
// frame without a copy.
#ifndef ENGINE_DECODE_ADAPTORS_MLT_FRAME_AUDIO_BUFFER_H
#define ENGINE_DECODE_ADAPTORS_MLT_FRAME_AUDIO_BUFFER_H

#include "mlt_types.h"

#include <cstdint>
#include <memory>

class MltFrameAudioBuffer
{
public:
    MltFrameAudioBuffer() = default;
    // Gives a block still owned back to the pool.
    ~MltFrameAudioBuffer();
    MltFrameAudioBuffer(const MltFrameAudioBuffer&) = delete;
    MltFrameAudioBuffer& operator=(const MltFrameAudioBuffer&) = delete;

    // count samples per channel copied from samples, or zeroed when samples is null. Null when
    // the pool has no block.
    static std::shared_ptr<MltFrameAudioBuffer> create(const void* samples, int32_t count, int64_t position,
                                                       mlt_audio_format format, int32_t frequency, int32_t channels);

    // Scales the samples by volume and hands the block to the frame, which frees it.
    void moveToFrame(mlt_frame frame, double volume);

    int64_t position = -100000;
    int32_t frequency = 0;
    mlt_audio_format format = mlt_audio_none;
    int32_t size = 0;
    int32_t samples = 0;
    int32_t channels = 0;
    void* data = nullptr;
};

#endif
