/*
 * platform_producer_utils.h -- helpers shared by the platform producers: the texture sampling
 * they ask of the GL effects, and the producer properties their frames carry.
 */
#ifndef PLATFORM_PRODUCER_UTILS_H
#define PLATFORM_PRODUCER_UTILS_H

#include "mlt_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Sets "wrap_s" and "wrap_t" to clamp-to-edge (33071) and "min_filter" and "max_filter" to
 * linear (9729) as doubles; returns the result of the last write (0 on success). */
extern int apply_opengl_common_properties(mlt_producer producer);

/* Copies onto the frame those of the producer's presentation properties ("producer_subtype",
 * "add_mask_hor", "add_mask_ver", "alpha_format", "meta.media.rotate", "content_mode",
 * "crop_rect", "output_rect", "border_color", "anchor", "scale", "rotate", "translate",
 * "blend_mode", "opacity") that are set. Returns 0, or 1 without a producer or frame. */
extern int pass_frame_producer_properites(mlt_producer producer, mlt_frame frame);

/* The same for a text producer's frames: "producer_subtype", "alpha_format", "content_mode",
 * "border_color", "blend_mode" and "opacity". */
extern int pass_text_frame_producer_properites(mlt_producer producer, mlt_frame frame);

#ifdef __cplusplus
}
#endif

#endif
