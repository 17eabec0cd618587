/*
 * MltPixelBufferMarker.h -- diagnostic text drawn into a 32-bit BGRA pixel buffer (frame
 * numbers, timings, debug labels on rendered textures).
 *
 * Positions are in the bottom-up coordinates of a bitmap context: y grows from the last row
 * upwards. Buffers of another pixel format, or that cannot be locked, are left as they are;
 * all but MLTPixelBufferAddMarker_v1 then log "Failed to create CGContext.". Null text draws
 * nothing.
 */
#ifndef MLT_PIXEL_BUFFER_MARKER_H
#define MLT_PIXEL_BUFFER_MARKER_H

#include "mlt_types.h"

class MltPixelBuffer;

// Red, system font of size 80, wrapped in the box at (width / 4, height / 2) of
// (width - 150) x 600.
void MLTPixelBufferAddMarker(MltPixelBuffer *buffer, const char *text);
// Red, system font of font_size, wrapped in rect (its x, y, w and h).
void MLTPixelBufferAddMarkerWithFontSizeAndRect(MltPixelBuffer *buffer, const char *text, double font_size,
                                                mlt_rect rect);
// White, "Helvetica" 48, one line whose baseline starts at (50, height - 100).
void MLTPixelBufferAddMarker_vvv(MltPixelBuffer *buffer, const char *text);
// As MLTPixelBufferAddMarker_vvv, locking the buffer for writing and logging nothing.
void MLTPixelBufferAddMarker_v1(MltPixelBuffer *buffer, const char *text);

#endif
