/*
 * lumo_init.h -- what the GL implementation offers the effects, recorded once per process.
 */
#ifndef LUMO_INIT_H
#define LUMO_INIT_H

#include <string>

enum LumoDebugLevel
{
    LumoDebugLevelNone = 0,
    LumoDebugLevelDebug = 1
};

extern bool lumo_initialized;
extern int lumo_debug_level;
extern std::string lumo_gl_vendor;   // GL_VENDOR in capitals
extern std::string lumo_gl_renderer; // GL_RENDERER in capitals
extern bool lumo_framebuffer_fetch_supported;
extern bool lumo_ext_framebuffer_fetch_supported;
extern bool lumo_arm_framebuffer_fetch_supported;
extern std::string lumo_shader_defines; // preprocessor lines every effect shader gets

// Records the values above from the GL context current on the calling thread, on the first call
// that has one; later calls change nothing. The two strings are not read.
void init_lumo(const std::string &, const std::string &, LumoDebugLevel level);

#endif
