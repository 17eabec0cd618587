/*
 * gl_utils.h -- GL error reporting and shader compilation shared by the texture pool, the GL
 * context layer, the effects and the decoders.
 */
#ifndef GL_UTILS_H
#define GL_UTILS_H

#include <string>

// Reports every pending GL error on standard error as "[tid:%p] GL error 0x%x at %s:%d" and
// carries on; returns the first one (0 when there was none).
unsigned check_gl_error(const char *file, int line);
#define CHECK_GL_ERROR() check_gl_error(__FILE__, __LINE__)

// Compiles one shader of the given GL type in the current context; its GL name, or 0 (logged
// with the compiler's log and the source) when it does not compile.
unsigned compile_shader(const std::string &source, unsigned type);

#endif
