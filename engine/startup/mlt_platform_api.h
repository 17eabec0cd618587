/*
 * mlt_platform_api.h -- small exported functions through which hosts reach the engine's
 * environment, memory, GL texture cache and machine facts.
 */
#ifndef MLT_PLATFORM_API_H
#define MLT_PLATFORM_API_H

#include "base/tarvo_log.h"

#include <stdbool.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The texture cache of the shared GL context (an MltTextureCache, owned by the context and
 * never released). */
extern void *mlt_texture_cache(void);

/* mlt_environment and mlt_environment_set: the value or null; 0 on success, -1 before the
 * factory is initialised. */
extern char *mlt_platform_get(const char *name);
extern int mlt_platform_set(const char *name, const char *value);

/* Sets the environment value "MLT_SANDBOXDIR" to dir, then fires the event "MLT_SANDBOXDIR"
 * (no arguments) on the GL manager (mlt_glsl_manager) for the hosts that registered and listen
 * for it. Returns the result of the set. */
extern int mlt_platform_set_data_dir(const char *dir);

/* Gives memory back: purges the memory pool and flushes the shared texture cache; with a
 * non-zero flag also fires "purge glsl" on the GL manager, which gives up its idle textures. */
extern void mlt_platform_purge(int flag);

/* MLTSupportHEVCEncoder(): whether HEVC can be encoded here. */
extern bool is_mlt_support_hevc_encoder(void);

/* Installs the base library's crash callback (tarvo_crash_set_callback); null drops crash
 * reports. */
extern void mlt_crash_set_callback(tarvo_crash_callback callback);

/* mlt_config_parallel_pipeline_applied_scenes(): the renderings (bit 0 preview, bit 1 export)
 * that use the parallel panorama pipeline. */
extern int mlt_get_panorama_parallel_config(void);

#ifdef __cplusplus
}
#endif

#endif
