/*
 * mlt_factory.h -- the engine's process-wide state and the creation of services by id.
 *
 * The factory keeps the global properties (which double as the engine environment), the
 * global search-folder table, the service repository and the event object on which a host
 * observes or takes over every creation.
 *
 * Creation events, fired on mlt_factory_event_object():
 *   "producer-create-request", "filter-create-request", "transition-create-request",
 *   "consumer-create-request": listener(event object, listener object, const char *id,
 *   const void *input, void **result). A listener may store its own service in *result; the
 *   factory then uses it instead of asking the repository (a producer supplied this way is
 *   returned untouched, the other kinds still get the common properties).
 *   "producer-create-done", "filter-create-done", "transition-create-done",
 *   "consumer-create-done": listener(event object, listener object, const char *id,
 *   const void *input, void *created), after the repository was asked; created may be null.
 */
#ifndef MLT_FACTORY_H
#define MLT_FACTORY_H

#include "mlt_types.h"
#include "mlt_properties.h"
#include "mlt_directory.h"
#include "mlt_repository.h"

#ifdef __cplusplus
extern "C" {
#endif

/*
 * Sets the locale from the process environment, creates the global properties and the global
 * directory, and refreshes the environment values ("MLT_NORMALISATION", "MLT_PRODUCER",
 * "MLT_CONSUMER", "MLT_TEST_CARD", "MLT_PROFILE", "MLT_DATA") on every call. The first call
 * also chooses the modules folder (the argument, else "MLT_REPOSITORY", else a built-in
 * folder), initialises the memory pool and creates the event object and the repository.
 * Module libraries are loaded only from a folder named by the argument or "MLT_REPOSITORY":
 * the engine's services are linked in and registered by start-up. Returns the repository.
 */
mlt_repository mlt_factory_init(const char *modules_folder);

/* Services by id. A null producer id means "MLT_PRODUCER", a null consumer id "MLT_CONSUMER".
 * profile may be null; input is the init function's argument (the resource, for producers).
 * Null when nothing was created. */
mlt_producer mlt_factory_producer(mlt_profile profile, const char *id, const void *input);
mlt_filter mlt_factory_filter(mlt_profile profile, const char *id, const void *input);
mlt_transition mlt_factory_transition(mlt_profile profile, const char *id, const void *input);
mlt_consumer mlt_factory_consumer(mlt_profile profile, const char *id, const void *input);

/* The properties every created service gets: the next "_unique_id", "mlt_type" = type,
 * "mlt_service" = id unless "_mlt_service_hidden" is non-zero, and, when profile is given, a
 * reference on it held under "_profile". For services created without the factory. */
void set_common_properties(mlt_properties properties, mlt_profile profile, const char *type, const char *id);

/* The creation event object; null before initialisation. */
mlt_properties mlt_factory_event_object(void);

/* The modules folder; null before initialisation. */
const char *mlt_factory_directory(void);

/* The global properties; null before initialisation. */
mlt_properties mlt_global_properties(void);

/* The global search-folder table; null before initialisation. */
mlt_directory mlt_global_directory(void);

/* An environment value, or null (also before initialisation). */
char *mlt_environment(const char *name);

/* 0 on success; -1 before initialisation. */
int mlt_environment_set(const char *name, const char *value);

/* Keeps object until the factory closes, then destroys it with destructor. Ignored before
 * initialisation. */
void mlt_factory_register_for_clean_up(void *object, mlt_destructor destructor);

/* Loads module libraries from a deque of path texts into the repository. */
void mlt_factory_load_library(mlt_deque paths);

/* Releases everything the factory holds, running the clean-up destructors; does nothing
 * unless initialised. */
void mlt_factory_close(void);

#ifdef __cplusplus
}
#endif

#endif
