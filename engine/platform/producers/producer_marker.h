/*
 * producer_marker.h -- the "marker" test producer: every frame is a GL texture of the profile's
 * size filled red, green or blue in turn (frame number modulo 3) with its time code written
 * across the top, "%02d:%02d-%.6f(%d)": whole seconds, the frame within the second, the time
 * in seconds and the frame number. It has no sound.
 */
#ifndef PRODUCER_MARKER_H
#define PRODUCER_MARKER_H

#include "mlt_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* A new marker producer (an mlt_producer) whose "resource" is arg; null on failure. */
extern void *producer_marker_init(mlt_profile profile, mlt_service_type type, const char *id, const void *arg);

#ifdef __cplusplus
}
#endif

#endif
