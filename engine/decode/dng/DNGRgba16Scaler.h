// Fits a rendered 16-bit RGBA picture into the export size of a DNG still, keeping its aspect
// ratio: both sides even and at least 2, the four channels resampled alike.
#ifndef ENGINE_DECODE_DNG_DNG_RGBA16_SCALER_H
#define ENGINE_DECODE_DNG_DNG_RGBA16_SCALER_H

#include <cstdint>
#include <vector>

class DNGRgba16Scaler
{
public:
    struct Size
    {
        int width = 0;
        int height = 0;
    };

    // The largest size of the picture's aspect inside the limits (single-precision scale, each
    // side truncated, then rounded down to even, 2 when that leaves less than 3). 0 x 0 for a
    // size or limit below 1.
    static Size keepAspectSize(int width, int height, int max_width, int max_height);
    // The scaled picture (packed rows of four samples) and its size; empty, with the failure
    // logged, when it cannot be made. pixels are packed rows of width x 4 samples.
    static std::vector<uint16_t> scaleKeepAspect(const uint16_t* pixels, int width, int height, int max_width,
                                                 int max_height, Size& scaled);
};

#endif
