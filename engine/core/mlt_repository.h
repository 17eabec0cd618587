/*
 * mlt_repository.h -- the service repository: which init function creates a service of a
 * given kind and id, optional metadata per service, the module libraries that registered
 * services, and the presets and languages known to the engine.
 */
#ifndef MLT_REPOSITORY_H
#define MLT_REPOSITORY_H

#include "mlt_types.h"
#include "mlt_properties.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Creates a service: called as init(profile, kind, id, argument); returns the new service
 * object or null. For producers the argument is usually the resource text. */
typedef void *(*mlt_service_creator)(mlt_profile profile, mlt_service_type kind, const char *id, const void *argument);

/* Describes a registered service: returns a new bag (owned by the repository afterwards) or
 * null. */
typedef mlt_properties (*mlt_metadata_callback)(mlt_service_type kind, const char *id, void *data);

/* A module library registers its services through this export, "mlt_register". */
typedef void (*mlt_module_register)(mlt_repository repository);

/* A repository filled by the module libraries of folder (files whose path contains "libmtmd"
 * and that export "mlt_register"); null when folder is null or empty. */
extern mlt_repository mlt_repository_init(const char *folder);

/* Loads the module libraries named by a deque of path texts. */
extern void mlt_repository_load_library(mlt_repository repository, mlt_deque paths);

/* Registers init under (kind, id), replacing an earlier registration. Only the kinds producer,
 * filter, transition and consumer are kept. */
extern void mlt_repository_register(mlt_repository repository, mlt_service_type kind, const char *id,
                                    mlt_service_creator init);

/* The service made by the init function of (kind, id), or null. */
extern void *mlt_repository_create(mlt_repository repository, mlt_profile profile, mlt_service_type kind,
                                   const char *id, const void *input);

/* The table of one kind: its names are the registered ids. Owned by the repository. */
extern mlt_properties mlt_repository_consumers(mlt_repository repository);
extern mlt_properties mlt_repository_filters(mlt_repository repository);
extern mlt_properties mlt_repository_producers(mlt_repository repository);
extern mlt_properties mlt_repository_transitions(mlt_repository repository);

/* Attaches a metadata callback to a registered (kind, id). */
extern void mlt_repository_register_metadata(mlt_repository repository, mlt_service_type kind, const char *id,
                                             mlt_metadata_callback callback, void *data);

/* The metadata of (kind, id), asked of its callback once and kept; null when there is none.
 * Owned by the repository. */
extern mlt_properties mlt_repository_metadata(mlt_repository repository, mlt_service_type kind, const char *id);

/* The user's languages as two-letter codes under the keys "0", "1", ... from the locale
 * variables; at least "0" = "en". Built once, owned by the repository. */
extern mlt_properties mlt_repository_languages(mlt_repository repository);

/* A new bag of every preset file below the presets folder, keyed by its relative path; the
 * caller closes it. */
extern mlt_properties mlt_repository_presets(void);

/* Null is ignored. */
extern void mlt_repository_close(mlt_repository repository);

#ifdef __cplusplus
}
#endif

#endif
