/*
 * producer_panorama_dorevodev.h -- the engine producer through which ordinary and 360-degree
 * video clips and sound files play ("multi_spec", "audiofile"). One clip may exist as two
 * files: the origin (the camera file) and a low-resolution proxy; each may be a local file, a
 * "fileConcat:" list or a remote URL. All media work is done by the asynchronous producer.
 */
#ifndef ENGINE_DECODE_PRODUCERS_PRODUCER_PANORAMA_DOREVODEV_H
#define ENGINE_DECODE_PRODUCERS_PRODUCER_PANORAMA_DOREVODEV_H

#include "mlt_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The argument of "multi_spec": NULL or an empty string means absent. */
typedef struct dorevodev_paths
{
    const char *origin;
    const char *proxy;
} dorevodev_paths;

/* What "remote-state" hands its listeners (first argument): the outcome of the open. */
typedef struct dorevodev_remote_state
{
    const char *domain; /* "ZIRuvuraError" */
    int code;           /* 4 opened, 3 failed */
} dorevodev_remote_state;

/* arg: a dorevodev_paths record. The new producer, or NULL. */
extern void *producer_panorama_dorevodev_init(mlt_profile profile, mlt_service_type type, const char *id,
                                              const void *arg);
/* arg: one path, opened as the origin without a proxy. */
extern void *producer_panorama_dorevodev_init_proxy(mlt_profile profile, mlt_service_type type, const char *id,
                                                    const void *arg);
/* arg: a dorevodev_paths record; with one path only, the loader opens that path. */
extern void *producer_panorama_dorevodev_init_wrapper(mlt_profile profile, mlt_service_type type, const char *id,
                                                      const void *arg);

#ifdef __cplusplus
}
#endif

#endif
