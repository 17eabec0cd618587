// Colour-description numbers of the engine: its own standard/transfer/range numbering and
// FFmpeg's colour-space, transfer and primaries numbers.
#ifndef ENGINE_DECODE_COLOR_SPACE_H
#define ENGINE_DECODE_COLOR_SPACE_H

#include <cstdint>

class ColorSpace
{
public:
    static constexpr int32_t COLOR_STANDARD_BT709 = 1;
    static constexpr int32_t COLOR_STANDARD_BT601_PAL = 2;
    static constexpr int32_t COLOR_STANDARD_BT601_NTSC = 4;
    static constexpr int32_t COLOR_STANDARD_BT2020 = 6;

    static constexpr int32_t COLOR_TRANSFER_LINEAR = 1;
    static constexpr int32_t COLOR_TRANSFER_SDR_VIDEO = 3;
    static constexpr int32_t COLOR_TRANSFER_ST2084 = 6;
    static constexpr int32_t COLOR_TRANSFER_HLG = 7;

    static constexpr int32_t COLOR_RANGE_MPEG = 1;
    static constexpr int32_t COLOR_RANGE_JPEG = 2;

    static constexpr int32_t COLOR_STANDARD_FFMPEG_BT709 = 1;
    static constexpr int32_t COLOR_STANDARD_FFMPEG_BT470BG = 5;
    static constexpr int32_t COLOR_STANDARD_FFMPEG_SMPTE170MG = 6;
    static constexpr int32_t COLOR_STANDARD_FFMPEG_BT2020_NCL = 9;

    static constexpr int32_t COLOR_TRANSFER_FFMPEG_BT709 = 1;
    static constexpr int32_t COLOR_TRANSFER_FFMPEG_SMPTE2084 = 16;
    static constexpr int32_t COLOR_TRANSFER_FFMPEG_ARIB_STD_B67 = 18;

    static constexpr int32_t COLOR_PRIMARIES_FFMPEG_BT709 = 1;
    static constexpr int32_t COLOR_PRIMARIES_FFMPEG_BT470BG = 5;
    static constexpr int32_t COLOR_PRIMARIES_FFMPEG_SMPTE170M = 6;
    static constexpr int32_t COLOR_PRIMARIES_FFMPEG_BT2020 = 9;
    static constexpr int32_t COLOR_PRIMARIES_FFMPEG_SMPTE431 = 11;
    static constexpr int32_t COLOR_PRIMARIES_FFMPEG_SMPTE432 = 12;

    // BT.2020 with the PQ (SMPTE ST 2084) transfer, in the engine's numbering.
    static bool isPQHDR(int standard, int transfer);
    // BT.2020 with the HLG (ARIB STD-B67) transfer, in the engine's numbering.
    static bool isHLGHDR(int standard, int transfer);
};

#endif
