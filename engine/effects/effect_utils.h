/*
 * effect_utils.h -- helpers the GL effects, the texture pool and the producers share.
 */
#ifndef EFFECT_UTILS_H
#define EFFECT_UTILS_H

#include "mlt_types.h"

#include <string>

// Reports every pending GL error on standard error as "[tid:%p] GL error 0x%x at %s:%d" and
// carries on; returns the first one (0 when there was none).
unsigned check_gl_error(const char *file, int line);
#define CHECK_GL_ERROR() check_gl_error(__FILE__, __LINE__)

// Compiles one shader of the given GL type in the current context; its GL name, or 0 (logged
// with the compiler's log and the source) when it does not compile.
unsigned compile_shader(const std::string &source, unsigned type);

// The GL internal format of the engine's render targets for a profile: the profile property
// "out_tex_format" when non-zero, else by colour depth: up to 8 GL_RGBA, 9 to 31 GL_RGBA16F,
// 32 and more GL_RGBA32F; GL_RGBA without a profile.
int get_opengl_render_texture_internal_format(mlt_profile profile);

#endif
