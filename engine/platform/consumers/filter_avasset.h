/*
 * filter_avasset.h -- the "avasset" recording filter: every GL picture passing through it is
 * also written into a movie at the creation argument's path (the profile's size and frame rate,
 * no sound); the picture itself passes on unchanged. Closing the filter completes the movie.
 */
#ifndef FILTER_AVASSET_H
#define FILTER_AVASSET_H

#include "mlt_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* A new filter (an mlt_filter) recording to the path arg; null before the GL manager exists or
 * when the filter cannot be made. */
extern void *filter_avasset_init(mlt_profile profile, mlt_service_type type, const char *id, const void *path);

#ifdef __cplusplus
}
#endif

#endif
