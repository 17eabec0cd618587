// The engine's GL texture pool; see GlslManager.h.

#include "GlslManager.h"

#include "MltContext.h"
#include "MltFramebuffer.h"
#include "MltFramebufferCache.h"
#include "gl_utils.h"
#include "lumo_gl.h"
#include "lumo_init.h"
#include "mlt_factory.h"
#include "mlt_log.h"
#include "mlt_properties.h"

#include <memory>
#include <mutex>

namespace {

constexpr const char *kGlobalPropertyName = "glslManager";
// More idle framebuffers than this after an allocation and the cache is emptied.
constexpr size_t kMaximumIdleFramebuffers = 10;

const texture_option_s kDefaultTextureOption = {GL_LINEAR,        GL_LINEAR, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE,
                                                GL_RGBA,          GL_RGBA,   GL_UNSIGNED_BYTE};

// Process-wide rather than a member: textures held by frames may be released after the manager
// is gone at engine shut-down.
std::recursive_mutex &poolMutex()
{
    static std::recursive_mutex *mutex = new std::recursive_mutex;
    return *mutex;
}

void deleteManager(void *manager)
{
    delete static_cast<GlslManager *>(manager);
}

MltFramebuffer *framebufferOf(const glsl_texture_s *texture)
{
    return texture ? static_cast<MltFramebuffer *>(texture->typeRef) : nullptr;
}

} // namespace

GlslManager::GlslManager()
{
    mlt_properties global = mlt_global_properties();
    if (!global) {
        mlt_log(nullptr, MLT_LOG_ERROR, "glsl manager made before the engine factory\n");
        return;
    }
    mlt_properties_set_data(global, kGlobalPropertyName, this, 0, deleteManager, nullptr);
}

GlslManager::~GlslManager()
{
    purgeGlslTextureBuffer(true);
    {
        // Names of other contexts cannot be deleted from here; their records still are freed.
        std::lock_guard<std::recursive_mutex> lock(poolMutex());
        for (glsl_fbo_s *fbo : fbo_list_)
            delete fbo;
        fbo_list_.clear();
    }
    mlt_log(nullptr, MLT_LOG_INFO, "glsl manager destructor\n");
    gl_objects_.clear();
}

GlslManager *GlslManager::get_instance()
{
    return static_cast<GlslManager *>(mlt_properties_get_data(mlt_global_properties(), kGlobalPropertyName, nullptr));
}

void GlslManager::lock()
{
    poolMutex().lock();
}

void GlslManager::unlock()
{
    poolMutex().unlock();
}

void *GlslManager::getCurrentContext()
{
    return MltContext::currentContextIdentity();
}

const texture_option_s *GlslManager::get_default_texture_option()
{
    return &kDefaultTextureOption;
}

glsl_texture_s *GlslManager::get_texture(int width, int height, const texture_option_s *options,
                                         const void *attributes)
{
    MltFramebufferCache *cache = MltContext::sharedFramebufferCache();
    std::shared_ptr<MltFramebuffer> framebuffer = cache->fetchFramebufferForSize(
        MltSize{double(width), double(height)}, options ? *options : kDefaultTextureOption, attributes);
    glsl_texture_s *texture = nullptr;
    if (framebuffer) {
        std::lock_guard<std::recursive_mutex> lock(poolMutex());
        framebuffer->cycleRetainTexture();
        texture = framebuffer->glslTexture();
        texture->dirty = 1;
        texture->used = 1;
    }
    if (cache->numberOfUnassignedFramebuffers() > kMaximumIdleFramebuffers) {
        cache->purgeAllUnassignedFramebuffers();
        purgeGlslFrameBuffer();
    }
    return texture;
}

glsl_texture_s *GlslManager::get_texture(int width, int height, int internal_format, int wrap,
                                         const void *attributes)
{
    texture_option_s options = kDefaultTextureOption;
    options.internalFormat = uint32_t(internal_format);
    options.wrapS = uint32_t(wrap);
    options.wrapT = uint32_t(wrap);
    return get_texture(width, height, &options, attributes);
}

void GlslManager::retain_texture(glsl_texture_s *texture)
{
    if (!texture)
        return;
    std::lock_guard<std::recursive_mutex> lock(poolMutex());
    ++texture->used;
}

void GlslManager::release_texture(glsl_texture_s *texture)
{
    if (!texture)
        return;
    std::shared_ptr<MltFramebuffer> released;
    bool permanent = false;
    {
        std::lock_guard<std::recursive_mutex> lock(poolMutex());
        if (texture->used <= 0) {
            // Handing the framebuffer back a second time would lend it to two owners at once.
            mlt_log(nullptr, MLT_LOG_WARNING, "release of texture %u that holds no reference\n", texture->texture);
            return;
        }
        if (--texture->used > 0)
            return;
        if (MltFramebuffer *framebuffer = framebufferOf(texture))
            released = framebuffer->cycleRelieveTexture();
        permanent = texture->permanent != 0;
    }
    // Outside the pool lock: the cache works on the shared context's queue.
    if (released && !permanent)
        MltContext::sharedFramebufferCache()->returnFramebufferToCache(std::move(released));
}

MltPixelBuffer *GlslManager::get_cvpixelbuffer(glsl_texture_s *texture)
{
    MltFramebuffer *framebuffer = framebufferOf(texture);
    return framebuffer ? framebuffer->pixelBuffer() : nullptr;
}

void GlslManager::update_gl_texture(glsl_texture_s *texture)
{
    if (MltFramebuffer *framebuffer = framebufferOf(texture))
        framebuffer->updateOpenGLTextureRectangle();
}

glsl_fbo_s *GlslManager::get_fbo(int width, int height)
{
    void *context = getCurrentContext();
    if (!context)
        return nullptr;
    std::lock_guard<std::recursive_mutex> lock(poolMutex());
    for (glsl_fbo_s *fbo : fbo_list_) {
        if (fbo->used == 0 && fbo->width == width && fbo->height == height && fbo->context == context) {
            fbo->used = 1;
            return fbo;
        }
    }
    GLuint name = 0;
    glGenFramebuffers(1, &name);
    CHECK_GL_ERROR();
    if (name == 0)
        return nullptr;
    fbo_list_.push_back(new glsl_fbo_s{1, width, height, name, context});
    return fbo_list_.back();
}

void GlslManager::release_fbo(glsl_fbo_s *fbo)
{
    if (!fbo)
        return;
    std::lock_guard<std::recursive_mutex> lock(poolMutex());
    fbo->used = 0;
}

template <typename Test> void GlslManager::deleteFramebufferObjects(Test shouldDelete, bool logEach)
{
    void *context = getCurrentContext();
    std::lock_guard<std::recursive_mutex> lock(poolMutex());
    std::deque<glsl_fbo_s *> kept;
    size_t remaining = fbo_list_.size();
    for (glsl_fbo_s *fbo : fbo_list_) {
        --remaining;
        if (!context || fbo->context != context || fbo->fbo == 0 || !shouldDelete(*fbo)) {
            kept.push_back(fbo);
            continue;
        }
        glDeleteFramebuffers(1, &fbo->fbo);
        CHECK_GL_ERROR();
        if (logEach)
            mlt_log(nullptr, MLT_LOG_INFO, "delete texture fbo %u, width = %d, height = %d, fbo count %zu\n",
                    fbo->fbo, fbo->width, fbo->height, remaining);
        delete fbo;
    }
    fbo_list_.swap(kept);
}

void GlslManager::purgeGlslFrameBuffer()
{
    deleteFramebufferObjects([](const glsl_fbo_s &fbo) { return fbo.used <= 0; }, false);
}

void GlslManager::purgeGlslTextureBuffer(bool all)
{
    {
        std::lock_guard<std::recursive_mutex> lock(poolMutex());
        mlt_log(nullptr, MLT_LOG_INFO, "fbo list size = %zu\n", fbo_list_.size());
    }
    deleteFramebufferObjects([all](const glsl_fbo_s &fbo) { return all || fbo.used <= 0; }, true);
    MltContext::sharedFramebufferCache()->purgeAllUnassignedFramebuffers();
}

int GlslManager::onInit()
{
    init_lumo(std::string(), std::string(),
              mlt_log_get_level() == MLT_LOG_DEBUG ? LumoDebugLevelDebug : LumoDebugLevelNone);
    initialized_ = lumo_initialized ? 1 : 0;
    return initialized_;
}

void GlslManager::onPurge()
{
    purgeGlslTextureBuffer(false);
}

unsigned GlslManager::shaderFor(const std::string &source, unsigned type, bool use_cache)
{
    if (use_cache) {
        auto cached = gl_objects_.find(source);
        if (cached != gl_objects_.end() && cached->second != 0)
            return cached->second;
    }
    const unsigned shader = compile_shader(source, type);
    if (use_cache && shader != 0)
        gl_objects_[source] = shader;
    return shader;
}

int GlslManager::compile_glsl_program(const std::string &vertex_source, const std::string &fragment_source,
                                      bool use_cache)
{
    GLuint program = 0;
    const auto link = [&] {
        const std::string key = "vs:" + vertex_source + " fs:" + fragment_source;
        if (use_cache) {
            auto cached = gl_objects_.find(key);
            if (cached != gl_objects_.end()) {
                program = cached->second;
                return;
            }
        }
        const GLuint vertex = shaderFor(vertex_source, GL_VERTEX_SHADER, use_cache);
        const GLuint fragment = shaderFor(fragment_source, GL_FRAGMENT_SHADER, use_cache);
        if (vertex != 0 && fragment != 0 && (program = glCreateProgram()) != 0) {
            glAttachShader(program, vertex);
            CHECK_GL_ERROR();
            glAttachShader(program, fragment);
            CHECK_GL_ERROR();
            glLinkProgram(program);
            GLint status = GL_FALSE;
            glGetProgramiv(program, GL_LINK_STATUS, &status);
            glDetachShader(program, vertex);
            CHECK_GL_ERROR();
            glDetachShader(program, fragment);
            CHECK_GL_ERROR();
            if (status != GL_TRUE) {
                char infoLog[4096] = {};
                glGetProgramInfoLog(program, sizeof infoLog - 1, nullptr, infoLog);
                if (infoLog[0] != '\0')
                    mlt_log(nullptr, MLT_LOG_DEBUG, "shader glLinkProgram log:\n%s\n", infoLog);
                mlt_log(nullptr, MLT_LOG_DEBUG, "compile_glsl_program status %d, program %u, vs_obj %u, fs_obj %u, info_log %s\n",
                        status, program, vertex, fragment, infoLog);
                glDeleteProgram(program);
                program = 0;
            } else if (use_cache) {
                gl_objects_[key] = program;
            }
        }
        // Shaders outside the cache belong to nobody once linked (or failed).
        if (!use_cache) {
            glDeleteShader(vertex);
            glDeleteShader(fragment);
        }
    };
    MltContext::sharedMltContext()->runSynchronously([&] { MltContext::runWithGLContext(link); });
    return int(program);
}
