/*
 * mlt_register_all.h -- engine start-up.
 *
 * Every host starts the engine with one call to mlt_register_all before it uses the engine.
 * The call sets up, on the calling thread, the factory, the service repository, the search
 * folders and the shared GL context, and returns at once. The built-in services (core, effect
 * layer, platform), the GL manager, the GL context provider and the routing of the base
 * library's log into the engine log follow on the engine's start-up queue. Until they are
 * there, creating a built-in service yields null like any unknown id; a host that needs them
 * waits with mlt_register_all_wait.
 *
 * Hosts register their own services right after the call, with
 * mlt_repository_register(mlt_global_repository(), kind, id, init); a later registration of
 * the same kind and id replaces an earlier one, so a host must not reuse a built-in id.
 *
 * Nothing of this is torn down by the engine. A host that closes the factory
 * (mlt_factory_close) ends the engine for good: the repository returned here and the GL
 * manager's texture pool go with it, and a later mlt_register_all does not start it again.
 */
#ifndef MLT_REGISTER_ALL_H
#define MLT_REGISTER_ALL_H

#include "mlt_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Starts the engine on the first call; later calls, also concurrent ones, do nothing and
 * return once the first call's set-up is complete. Always returns 1. */
extern int mlt_register_all(void);

/* Blocks until the built-in services are registered and the GL manager exists; returns 0
 * then (at once when they already are). Returns -1 at once when the engine was not started,
 * and when called from the registration itself (a service init function or listener that
 * runs during it), which would otherwise wait on itself. */
extern int mlt_register_all_wait(void);

/* The engine's repository; null until mlt_register_all has been called. */
extern mlt_repository mlt_global_repository(void);

/* The GL manager, the "glsl.manager" filter made by the registration; null until then (or
 * when it could not be made). Fire "init glsl" and "purge glsl" on its properties. */
extern mlt_filter mlt_glsl_manager(void);

#ifdef __cplusplus
}
#endif

#endif
