/*
 * GlslManager.h -- the engine's GL texture pool: reference-counted textures over framebuffers of
 * the shared framebuffer cache, framebuffer objects per GL context and compiled programs.
 *
 * One manager per process, stored in the engine's global properties under "glslManager" (which
 * delete it when they are closed) and reached through get_instance(). The "glsl.manager" filter
 * wraps it: its "init glsl" event runs onInit() with the shared GL context current, its
 * "purge glsl" event runs onPurge().
 *
 * Textures are backed by CPU pixel buffers (MltPixelBuffer) rather than platform surfaces; the
 * colour-attachment argument of get_texture() is accepted for the callers' sake and ignored.
 */
#ifndef GLSL_MANAGER_H
#define GLSL_MANAGER_H

#include "glsl_texture.h"

#include <deque>
#include <map>
#include <string>

class MltPixelBuffer;

class GlslManager
{
public:
    // Stores the new manager in the global properties under "glslManager"; the engine factory
    // must be initialised. The global properties own it from then on.
    GlslManager();
    ~GlslManager();
    GlslManager(const GlslManager &) = delete;
    GlslManager &operator=(const GlslManager &) = delete;

    // The manager stored under "glslManager", or null.
    static GlslManager *get_instance();

    // The pool lock (recursive); it guards the reference counts and the framebuffer objects.
    static void lock();
    static void unlock();
    // The identity of the GL context current on the calling thread, null when none is.
    static void *getCurrentContext();

    static const texture_option_s *get_default_texture_option();

    // A pooled texture with a reference count of 1 and "dirty" set, or null when none can be
    // made. Null options mean the defaults. Any thread: without a current GL context the pool
    // lends one of the engine's share group for the creation.
    glsl_texture_s *get_texture(int width, int height, const texture_option_s *options, const void *attributes);
    // The default options with that internal format and that wrap mode on both axes.
    glsl_texture_s *get_texture(int width, int height, int internal_format, int wrap, const void *attributes);

    // One reference more or less; the last release returns the texture's framebuffer to the
    // framebuffer cache (a permanent one ends instead). A release at zero is refused. Null is
    // ignored.
    static void retain_texture(glsl_texture_s *texture);
    static void release_texture(glsl_texture_s *texture);

    // The CPU pixel buffer behind the texture; null for null. Writing it changes the texture
    // after the texture's framebuffer has copied it up (MltFramebuffer::updateOpenGLTexture2D).
    MltPixelBuffer *get_cvpixelbuffer(glsl_texture_s *texture);
    // Copies what GL rendered into the texture down into its pixel buffer; null is ignored.
    void update_gl_texture(glsl_texture_s *texture);

    // A framebuffer object of that size in the current GL context, marked used; null when none
    // can be made (also without a current context).
    glsl_fbo_s *get_fbo(int width, int height);
    static void release_fbo(glsl_fbo_s *fbo);

    // A linked program of the two sources, 0 on failure (logged; never ends the process). With
    // use_cache a program already linked from the same sources, and shaders already compiled
    // from the same source, are reused.
    int compile_glsl_program(const std::string &vertex_source, const std::string &fragment_source,
                             bool use_cache);

    // "init glsl": records what the GL implementation offers (the current context's); returns
    // and keeps whether that has been done.
    int onInit();
    // "purge glsl": gives up the idle framebuffer objects of the current context and every idle
    // framebuffer of the cache.
    void onPurge();
    void purgeGlslFrameBuffer();
    void purgeGlslTextureBuffer(bool all);

    int initialized() const { return initialized_; }

private:
    // Deletes the records of the current context that pass the test; the others stay.
    template <typename Test> void deleteFramebufferObjects(Test shouldDelete, bool logEach);
    unsigned shaderFor(const std::string &source, unsigned type, bool use_cache);

    int initialized_ = 0;
    std::deque<glsl_fbo_s *> fbo_list_;
    std::map<std::string, unsigned> gl_objects_; // shaders by source, programs by "vs:...fs:..."
};

#endif
