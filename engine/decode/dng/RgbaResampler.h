// High-quality resampling of pictures of four interleaved samples per pixel (8 or 16 bits),
// all four channels treated alike: a separable Lanczos filter (three lobes), widened when
// shrinking so that every source pixel contributes. The aspect ratio is whatever the sizes
// make it.
#ifndef ENGINE_DECODE_DNG_RGBA_RESAMPLER_H
#define ENGINE_DECODE_DNG_RGBA_RESAMPLER_H

#include <cstddef>
#include <cstdint>

class RgbaResampler
{
public:
    // Source rows are source_stride bytes apart; destination rows are packed. False for a null
    // buffer, a size below 1 or a stride shorter than a row.
    static bool resample(const uint8_t* source, int source_width, int source_height, size_t source_stride,
                         uint8_t* destination, int width, int height);
    static bool resample(const uint16_t* source, int source_width, int source_height, size_t source_stride,
                         uint16_t* destination, int width, int height);
};

#endif
