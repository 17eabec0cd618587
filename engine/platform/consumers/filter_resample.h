/*
 * filter_resample.h -- the "resample" filter: converts a frame's 16-bit sound to a fixed sample
 * rate ("frequency": the creation argument, else the rate the caller asks for, else 48000) on
 * its way up the audio stack. Sound already at that rate passes untouched.
 */
#ifndef FILTER_RESAMPLE_H
#define FILTER_RESAMPLE_H

#include "mlt_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* A new filter (an mlt_filter); arg, when given, is the target rate in decimal. Null on failure. */
extern void *filter_resample_init(mlt_profile profile, mlt_service_type type, const char *id, const void *arg);

#ifdef __cplusplus
}
#endif

#endif
