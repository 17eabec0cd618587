/*
 * producer_consumer.h -- the "consumer" producer: plays another producer through a consumer
 * of its own, so that a source can be played at a different profile (frame rate, size) than
 * the graph that contains it. The nested profile comes from "profile" or "mlt_profile" by
 * name ("auto" derives it from the source), from "autoprofile", or is a copy of the producer's.
 */
#ifndef PRODUCER_CONSUMER_H
#define PRODUCER_CONSUMER_H

#include "mlt_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* A new producer (an mlt_producer) for profile wrapping the source named by resource; null
 * when the source cannot be opened. The signature is the repository's service creator, so the
 * core registration can register it directly. */
extern void *producer_consumer_init(mlt_profile profile, mlt_service_type type, const char *id, const void *resource);

#ifdef __cplusplus
}
#endif

#endif
