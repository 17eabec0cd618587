/*
 * GLProviderApple.h -- the engine's GL context provider: contexts of the engine's share group
 * (MltContext) and the engine's texture pool (GlslManager).
 *
 * Engine registration stores one in GLFactory. Handles are MltContext objects joined to the
 * shared context's group. The texture, framebuffer and program operations go to the texture pool
 * made at engine start-up; before it exists they answer null or 0.
 */
#ifndef GL_PROVIDER_APPLE_H
#define GL_PROVIDER_APPLE_H

#include "GLContextProviderBase.h"

class GLProviderApple : public GLContextProviderBase
{
public:
    GLProviderApple() = default;

    void *glInit() override;
    void glRelease(void *handle) override;
    bool attachContext(void *handle) override;
    bool detachContext(void *handle) override;
    glsl_texture_s *get_texture(int width, int height, int internal_format, int wrap) override;
    glsl_texture_s *get_texture(int width, int height, const texture_option_s *options) override;
    void retain_texture(glsl_texture_s *texture) override;
    void release_texture(glsl_texture_s *texture) override;
    int compile_glsl_program(const std::string &vertex, const std::string &fragment, bool use_cache) override;
    glsl_fbo_s *get_fbo(int width, int height) override;
    void release_fbo(glsl_fbo_s *fbo) override;
};

#endif
