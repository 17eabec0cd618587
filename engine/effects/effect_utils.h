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

#endif
