/*
 * IGLContextProvider.h -- how code outside the engine's filter graph reaches GL.
 *
 * The cross-platform video reader, the software decoder's upload path, colour-space conversion
 * and the base library's frame wrappers render with GL without knowing the engine's context
 * classes: they ask the process-wide provider (GLFactory) for a context of their own, make it
 * current on their thread, borrow textures and framebuffer objects from the engine's texture
 * pool and compile programs through it.
 *
 * A worker thread calls glInit() once when it starts and attachContext() with the handle on that
 * thread; on stop it calls detachContext() and glRelease() with the same handle. A handle's
 * context is current on at most one thread at a time.
 */
#ifndef IGL_CONTEXT_PROVIDER_H
#define IGL_CONTEXT_PROVIDER_H

#include "glsl_texture.h"

#include <string>

class IGLContextProvider
{
public:
    virtual ~IGLContextProvider() = default;

    // A new context handle; the caller owns it and gives it back with glRelease().
    virtual void *glInit() = 0;
    virtual void glRelease(void *handle) = 0;
    // Makes the handle's context current on the calling thread; false for a null handle.
    virtual bool attachContext(void *handle) = 0;
    // Leaves the thread without a current context when the handle's is current; false for a
    // null handle.
    virtual bool detachContext(void *handle) = 0;

    // Pooled textures (see the effects layer's GlslManager): one reference each, given back with release_texture().
    virtual glsl_texture_s *get_texture(int width, int height, int internal_format, int wrap) = 0;
    virtual glsl_texture_s *get_texture(int width, int height, const texture_option_s *options) = 0;
    virtual void retain_texture(glsl_texture_s *texture) = 0;
    virtual void release_texture(glsl_texture_s *texture) = 0;
    // A linked program, 0 on failure.
    virtual int compile_glsl_program(const std::string &vertex, const std::string &fragment, bool use_cache) = 0;
    // A framebuffer object of the current context.
    virtual glsl_fbo_s *get_fbo(int width, int height) = 0;
    virtual void release_fbo(glsl_fbo_s *fbo) = 0;

    // What the GL implementation is, read from the context current on the calling thread.
    virtual std::string get_gl_extension() = 0;
    virtual std::string get_egl_extension() = 0;
    virtual std::string get_gl_vendor() = 0;
    virtual std::string get_gl_renderer() = 0;
    virtual bool getRgba16fSupport() = 0;
};

#endif
