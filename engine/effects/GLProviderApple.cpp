// The engine's GL context provider; see GLProviderApple.h.

#include "GLProviderApple.h"

#include "MltContext.h"
#include "GlslManager.h"

namespace {

MltContext *contextOf(void *handle)
{
    return static_cast<MltContext *>(handle);
}

} // namespace

void *GLProviderApple::glInit()
{
    auto *context = new MltContext;
    context->useSharegroup(MltContext::sharedMltContext()->context());
    return context;
}

void GLProviderApple::glRelease(void *handle)
{
    delete contextOf(handle);
}

bool GLProviderApple::attachContext(void *handle)
{
    return handle && contextOf(handle)->useAsCurrentContext();
}

bool GLProviderApple::detachContext(void *handle)
{
    if (!handle)
        return false;
    if (contextOf(handle)->isCurrentContext())
        MltContext::clearCurrentContext();
    return true;
}

glsl_texture_s *GLProviderApple::get_texture(int width, int height, int internal_format, int wrap)
{
    GlslManager *manager = GlslManager::get_instance();
    return manager ? manager->get_texture(width, height, internal_format, wrap, nullptr) : nullptr;
}

glsl_texture_s *GLProviderApple::get_texture(int width, int height, const texture_option_s *options)
{
    GlslManager *manager = GlslManager::get_instance();
    return manager ? manager->get_texture(width, height, options, nullptr) : nullptr;
}

void GLProviderApple::retain_texture(glsl_texture_s *texture)
{
    GlslManager::retain_texture(texture);
}

void GLProviderApple::release_texture(glsl_texture_s *texture)
{
    GlslManager::release_texture(texture);
}

int GLProviderApple::compile_glsl_program(const std::string &vertex, const std::string &fragment, bool use_cache)
{
    GlslManager *manager = GlslManager::get_instance();
    return manager ? manager->compile_glsl_program(vertex, fragment, use_cache) : 0;
}

glsl_fbo_s *GLProviderApple::get_fbo(int width, int height)
{
    GlslManager *manager = GlslManager::get_instance();
    return manager ? manager->get_fbo(width, height) : nullptr;
}

void GLProviderApple::release_fbo(glsl_fbo_s *fbo)
{
    GlslManager::release_fbo(fbo);
}
