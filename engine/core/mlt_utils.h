/*
 * mlt_utils.h -- content modes: where a picture of one size lands inside a frame of another.
 *
 * Modes: 0 fill (the picture covers the frame and is cropped), 1 fit (the picture lies inside
 * the frame with bars), 2 stretch (the picture fills the frame exactly), any other value
 * unscaled. Rectangles are in normalised units: (0, 0, 1, 1) is the whole picture or frame.
 * Only x, y, w and h of an mlt_rect are written; its o member is left as the caller set it.
 */
#ifndef MLT_UTILS_H
#define MLT_UTILS_H

#include "mlt_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Sets input to the whole picture and output to where the picture lies in the frame.
 * Nothing happens when output is null; input may be null. */
extern void mlt_calculate_output_rect_with_content_mode(int mode, int frame_width, int frame_height,
                                                        int width, int height,
                                                        mlt_rect *input, mlt_rect *output);

/* The same with the profile's width and height as the frame size; nothing happens when the
 * profile or output is null. */
extern void mlt_content_mode_rect(int mode, mlt_profile profile, int width, int height,
                                  mlt_rect *input, mlt_rect *output);

/* The uniform factor by which the picture is scaled into the frame (1 for stretch, unscaled
 * and for sizes that are not positive). */
extern double mlt_content_mode_scale(int mode, int frame_width, int frame_height, int width, int height);

/* Writes rect as the producer's "scale" (its h) and "translate" (the offset of its centre from
 * the frame's centre). A producer begins with its property bag, so it is written through that. */
extern void mlt_producer_set_scale_translate_by_output_rect(mlt_producer producer, mlt_rect rect);

#ifdef __cplusplus
}
#endif

#endif
