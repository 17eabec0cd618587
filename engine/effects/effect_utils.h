/*
 * effect_utils.h -- helpers the GL effects and the producers share.
 */
#ifndef EFFECT_UTILS_H
#define EFFECT_UTILS_H

#include "mlt_types.h"

// The GL internal format of the engine's render targets for a profile: the profile property
// "out_tex_format" when non-zero, else by colour depth: up to 8 GL_RGBA, 9 to 31 GL_RGBA16F,
// 32 and more GL_RGBA32F; GL_RGBA without a profile.
int get_opengl_render_texture_internal_format(mlt_profile profile);

#ifdef __cplusplus
extern "C" {
#endif

/* Where the producer's picture lies on the canvas at the position. The picture ("width" x
 * "height" of the producer, else the profile's size) is scaled by its content-mode scale and by
 * its animated "scale" (x, y; an unset y takes x), centred on the canvas centre moved by its
 * animated "translate" (fractions of the profile's width and height) and turned by its animated
 * "rotate" (degrees) about its centre. Writes, into those of the four that are not null:
 * output: the placed picture before the turn, in fractions of the canvas (x, y, w, h from the
 * top left); pixels: the same in the profile's pixels; bounds: the box around the turned
 * picture, in fractions of the canvas; pixel_bounds: that box in pixels. Returns 0, or -1
 * writing nothing when the producer or its profile is missing. */
int mlt_propducer_anim_get_output_rect(mlt_producer producer, mlt_position position, mlt_rect *output,
                                       mlt_rect *pixels, mlt_rect *bounds, mlt_rect *pixel_bounds);

#ifdef __cplusplus
}
#endif

#endif
