// Small exported functions of the engine's hosts; see mlt_platform_api.h.

#include "mlt_platform_api.h"

#include "MltConfig.h"
#include "MltContext.h"
#include "MltPlatformUtils.h"
#include "MltTextureCache.h"
#include "mlt_events.h"
#include "mlt_factory.h"
#include "mlt_filter.h"
#include "mlt_pool.h"
#include "mlt_register_all.h"

namespace {

constexpr const char *kSandboxDir = "MLT_SANDBOXDIR";

// Null (no GL manager yet) is fine: firing on no object reaches nobody.
void fireOnGlslManager(const char *event)
{
    mlt_events_fire(mlt_filter_properties(mlt_glsl_manager()), event, nullptr);
}

} // namespace

extern "C" {

void *mlt_texture_cache(void)
{
    return MltContext::sharedMltContext()->textureCache().get();
}

char *mlt_platform_get(const char *name)
{
    return mlt_environment(name);
}

int mlt_platform_set(const char *name, const char *value)
{
    return mlt_environment_set(name, value);
}

int mlt_platform_set_data_dir(const char *dir)
{
    const int result = mlt_environment_set(kSandboxDir, dir);
    fireOnGlslManager(kSandboxDir);
    return result;
}

void mlt_platform_purge(int flag)
{
    mlt_pool_purge();
    // The shared texture cache holds no textures of its own (each texture goes with its last
    // user), so it has nothing to flush.
    if (flag)
        fireOnGlslManager("purge glsl");
}

bool is_mlt_support_hevc_encoder(void)
{
    return MLTSupportHEVCEncoder();
}

void mlt_crash_set_callback(tarvo_crash_callback callback)
{
    tarvo_crash_set_callback(callback);
}

int mlt_get_panorama_parallel_config(void)
{
    return mlt_config_parallel_pipeline_applied_scenes();
}

} // extern "C"
