/*
 * ColorTransfer.h -- turns 8-bit HDR pixels (BT.2020 with PQ or HLG) into displayable SDR
 * (BT.709) pixels in place, with a fixed tone curve. Frames of any other standard or transfer
 * are left alone. No state: frames may be converted on several threads at once.
 */
#ifndef ENGINE_DECODE_COLOR_TRANSFER_H
#define ENGINE_DECODE_COLOR_TRANSFER_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* 8-bit 4:2:0 without row padding, even width and height. format: 19 planar U then V,
 * 20 planar V then U, 21 interleaved U,V pairs, 39 interleaved V,U pairs; other formats are
 * left alone. standard and transfer use the engine's numbering (ColorSpace). */
void doYuvColorTransfer(uint8_t* data, int width, int height, int format, int standard, int transfer);

/* width x height contiguous 32-bit pixels, red in bits 16-23, green 8-15, blue 0-7 (BGRA bytes
 * in little-endian memory); the alpha bits are kept. */
void doRgbColorTransfer(uint32_t* pixels, int width, int height, int standard, int transfer);

#ifdef __cplusplus
}
#endif

#endif
