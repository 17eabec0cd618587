// The colour description every picture of the decode layer carries: YCbCr matrix, range,
// primaries and transfer characteristic in FFmpeg's numbering, plus the bit depth.
// BT.709 SDR is {1, 1, 1, 1, 8}; HLG BT.2020 is {9, 1, 9, 18, 10}.
#ifndef ENGINE_DECODE_COLOR_COLOR_SPACE_SETTING_H
#define ENGINE_DECODE_COLOR_COLOR_SPACE_SETTING_H

#include <cstdint>

extern "C" {
#include <libavutil/pixfmt.h>
}

struct AVCodecContext;
struct AVFrame;

// The engine's packed colour-space word: primaries in bits 0-7, transfer in bits 8-15,
// matrix in bits 16-23 (ITU-T H.273 code points).
typedef int mlt_colorspace;

struct ColorSpaceSetting
{
    int32_t matrix;    // AVColorSpace: 0 RGB, 1 BT.709, 2 unspecified, 9 BT.2020 NCL
    int32_t range;     // AVColorRange: 1 limited, 2 full
    int32_t primaries; // AVColorPrimaries
    int32_t transfer;  // AVColorTransferCharacteristic: 16 PQ, 18 HLG
    int32_t bitDepth;  // 8 or 10

    // Unspecified values become BT.709 (limited range, or full for the yuvj formats). With
    // rgbFull the result describes the picture after conversion to RGB: matrix 0, full range.
    static ColorSpaceSetting createFromAvCodecctx(const AVCodecContext* context, bool rgbFull);
    // The same from a decoded picture's own tags and pixel format.
    static ColorSpaceSetting createFromAvFrame(const AVFrame* frame, bool rgbFull);
};

bool operator==(const ColorSpaceSetting& a, const ColorSpaceSetting& b);
inline bool operator!=(const ColorSpaceSetting& a, const ColorSpaceSetting& b)
{
    return !(a == b);
}

// The bits of one sample of the format's first component (8 for yuv420p and nv12, 10 for
// yuv422p10le and p010le, 12 for yuv420p12le, ...); -1 for hardware surface formats (their depth
// is that of the software format behind them), -2 for AV_PIX_FMT_NONE.
int pixfmt2BitDepth(AVPixelFormat format);

// Unpacks the engine's colour-space word; range is full for RGB (matrix 0) or when asked,
// and HDR transfers (PQ, HLG) imply 10 bits.
ColorSpaceSetting toColorSpaceSetting(mlt_colorspace colorspace, bool fullRange);

#endif
