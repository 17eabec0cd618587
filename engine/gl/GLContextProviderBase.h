/*
 * GLContextProviderBase.h -- the part of a GL context provider that does not depend on the
 * engine's context classes: the identification strings of the GL implementation.
 *
 * The context, texture, framebuffer and program operations answer 0 or null (or do nothing) here;
 * a platform provider overrides them.
 */
#ifndef GL_CONTEXT_PROVIDER_BASE_H
#define GL_CONTEXT_PROVIDER_BASE_H

#include "IGLContextProvider.h"

#include <mutex>
#include <string>

class GLContextProviderBase : public IGLContextProvider
{
public:
    GLContextProviderBase() = default;
    ~GLContextProviderBase() override = default;
    GLContextProviderBase(const GLContextProviderBase &) = delete;
    GLContextProviderBase &operator=(const GLContextProviderBase &) = delete;

    void *glInit() override { return nullptr; }
    void glRelease(void *) override {}
    bool attachContext(void *) override { return false; }
    bool detachContext(void *) override { return false; }
    glsl_texture_s *get_texture(int, int, int, int) override { return nullptr; }
    glsl_texture_s *get_texture(int, int, const texture_option_s *) override { return nullptr; }
    void retain_texture(glsl_texture_s *) override {}
    void release_texture(glsl_texture_s *) override {}
    int compile_glsl_program(const std::string &, const std::string &, bool) override { return 0; }
    glsl_fbo_s *get_fbo(int, int) override { return nullptr; }
    void release_fbo(glsl_fbo_s *) override {}

    // The extension names joined by single spaces, read on the first call that has a current
    // context and kept; empty on a thread without one (nothing is kept then).
    std::string get_gl_extension() override;
    // Always empty: no caller needs the EGL extensions.
    std::string get_egl_extension() override;
    // GL_VENDOR and GL_RENDERER in capitals, read and kept the same way.
    std::string get_gl_vendor() override;
    std::string get_gl_renderer() override;
    bool getRgba16fSupport() override { return true; }

private:
    template <typename Read> std::string readOnce(std::string &stored, Read read);

    std::mutex mutex_; // the strings are filled from whichever thread asks first
    std::string gl_extension;
    std::string egl_extension;
    std::string gl_vendor;
    std::string gl_renderer;
};

#endif
