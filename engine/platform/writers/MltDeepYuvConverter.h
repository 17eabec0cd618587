// Rendered RGB pictures into planar video-range Y'CbCr of more than 8 bits at the same size:
// the matrix written out, each chroma sample the mean of its block, rounded to nearest.
// FFmpeg's scaler (5.1) stretches deep video-range output by about 0.4 % (a 90 % grey comes out
// three 10-bit levels too bright), so deep movies are converted here instead.
#ifndef MLT_DEEP_YUV_CONVERTER_H
#define MLT_DEEP_YUV_CONVERTER_H

extern "C" {
#include <libavutil/frame.h>
}

struct MltImageView;

class MltDeepYuvConverter
{
public:
    // Whether the picture (BGRA, RGBA64LE, X2RGB10LE or half-float RGBA) can go into the frame (a
    // little-endian planar Y'CbCr format of 9 to 16 bits of the picture's size) this way.
    static bool canConvert(const MltImageView &source, const AVFrame *destination);
    // Converts with the BT.2020 or else the BT.709 matrix. 0, or AVERROR(EINVAL) when canConvert
    // says no.
    static int convert(const MltImageView &source, bool bt2020, AVFrame *destination);
};

#endif
