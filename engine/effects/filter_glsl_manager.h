/*
 * filter_glsl_manager.h -- the "glsl.manager" filter: the engine's handle on its GL texture pool
 * (GlslManager).
 *
 * Engine start-up creates it once, with no profile and no argument. Creating it makes the pool
 * when none exists (the engine's global properties keep it under "glslManager", so
 * GlslManager::get_instance() finds it from then on) and registers two events on the filter:
 *   "init glsl"  (no arguments; fired with a GL context current): the pool records what the GL
 *                implementation offers the effects;
 *   "purge glsl" (no arguments): the pool gives up its idle framebuffers and textures.
 * The filter leaves frames as they are. Closing it leaves the pool to the global properties.
 */
#ifndef FILTER_GLSL_MANAGER_H
#define FILTER_GLSL_MANAGER_H

#include "mlt_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* A new "glsl.manager" filter (an mlt_filter); null when the engine factory is not
 * initialised or memory runs out. profile and argument are not used. */
extern void *filter_glsl_manager_init(mlt_profile profile, mlt_service_type type, const char *id,
                                      const void *argument);

#ifdef __cplusplus
}
#endif

#endif
