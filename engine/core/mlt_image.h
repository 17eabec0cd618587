/*
 * mlt_image.h -- names and buffer sizes of the image formats.
 */
#ifndef MLT_IMAGE_H
#define MLT_IMAGE_H

#include "mlt_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The format's name; "invalid" for values outside the enumeration. */
extern const char *mlt_image_format_name(mlt_image_format format);
/* The format named name among "none" to "glsl_texture"; mlt_image_invalid for null or unknown. */
extern mlt_image_format mlt_image_format_id(const char *name);
/*
 * Bytes of a buffer for a width x height picture, one spare row included, and the bytes per
 * pixel in *bpp (when bpp is not null). The GL formats hold a texture record, not pixels: their
 * size is that of the pointer slot (4) and their bytes per pixel 0. 0 and 0 for "none" and
 * unknown formats.
 */
extern int mlt_image_format_size(mlt_image_format format, int width, int height, int *bpp);

#ifdef __cplusplus
}
#endif

#endif
