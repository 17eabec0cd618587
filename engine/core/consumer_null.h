/*
 * consumer_null.h -- the "null" consumer: pulls frames through the whole graph on its own
 * thread and throws them away, so a graph can be driven without showing anything.
 *
 * Properties: "running" (1 while its thread runs), "joined" (1 once the thread was joined),
 * "thread" (the thread handle, owned), "terminate_on_pause" (read when the thread starts: the
 * thread ends by itself once the graph paused at the end of its window).
 */
#ifndef CONSUMER_NULL_H
#define CONSUMER_NULL_H

#include "mlt_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* A new null consumer for profile (an mlt_consumer); null on failure. The signature is the
 * repository's service creator, so the core registration can register it directly. */
extern void *consumer_null_init(mlt_profile profile, mlt_service_type type, const char *id, const void *argument);

#ifdef __cplusplus
}
#endif

#endif
