// The calibration and attitude records that the 360 camera stores in two maker-note tags of
// its DNG stills (4109 and 4110). Each record has the same layout in memory as in the tag's
// payload, so the offsets are part of the file format and are pinned down below. Only the
// layout is known; the field names therefore carry their byte offsets.
#ifndef ENGINE_DECODE_DNG_DNG_CALIBRATION_RECORDS_H
#define ENGINE_DECODE_DNG_DNG_CALIBRATION_RECORDS_H

#include <cstddef>
#include <cstdint>

// The calibration of one fisheye lens (600 bytes). Gaps between members are padding that is
// neither read nor written.
struct fcali_pano_cali_info
{
    uint8_t bytes_0[16];
    uint8_t bytes_16[16];
    uint8_t bytes_32[64];
    double f64_96;
    double f64_104;
    double f64_112;
    double f64_120;
    double f64_128;
    double f64x10_136[10];
    uint8_t u8_216;
    double f64x2_224[2];
    uint8_t u8_240;
    uint16_t u16_242;
    uint16_t u16_244;
    uint16_t u16_246;
    // Whether this word is an integer or a float is not known; it holds the four bytes as an
    // unsigned number in the requested byte order (std::bit_cast gives the float view).
    uint32_t word_248;
    double f64_256;
    double f64_264;
    double f64_272;
    double f64_280;
    double f64_288;
    double f64x4_296[4];
    double f64x4_328[4];
    double f64x14_360[14];
    double f64x14_472[14];
    uint8_t u8_584;
    uint8_t u8_585;
    double f64_592;
};

// Both lenses: the first at payload offset 0, the second at 600.
struct pano_cali_info
{
    fcali_pano_cali_info lenses[2];
};

// The camera's attitude samples (3216 bytes).
struct device_attitude
{
    uint32_t u32_0;
    uint32_t u32_4;
    uint32_t u32_8;
    float samples[200][4];
    uint32_t u32_3212;
};

static_assert(sizeof(fcali_pano_cali_info) == 600);
static_assert(offsetof(fcali_pano_cali_info, f64_96) == 96);
static_assert(offsetof(fcali_pano_cali_info, u8_216) == 216);
static_assert(offsetof(fcali_pano_cali_info, f64x2_224) == 224);
static_assert(offsetof(fcali_pano_cali_info, u8_240) == 240);
static_assert(offsetof(fcali_pano_cali_info, u16_242) == 242);
static_assert(offsetof(fcali_pano_cali_info, word_248) == 248);
static_assert(offsetof(fcali_pano_cali_info, f64_256) == 256);
static_assert(offsetof(fcali_pano_cali_info, f64x4_296) == 296);
static_assert(offsetof(fcali_pano_cali_info, f64x14_360) == 360);
static_assert(offsetof(fcali_pano_cali_info, f64x14_472) == 472);
static_assert(offsetof(fcali_pano_cali_info, u8_584) == 584);
static_assert(offsetof(fcali_pano_cali_info, f64_592) == 592);
static_assert(sizeof(pano_cali_info) == 1200);
static_assert(sizeof(device_attitude) == 3216);
static_assert(offsetof(device_attitude, samples) == 12);
static_assert(offsetof(device_attitude, u32_3212) == 3212);

#endif
