/*
 * producer_photos.h -- the "photos" producer: the loader's choice for every movie file. It has
 * no media of its own: it hands the resource to the movie producers in turn and returns the
 * first one that opens it.
 */
#ifndef PRODUCER_PHOTOS_H
#define PRODUCER_PHOTOS_H

#include "mlt_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Non-zero (the default): the multi-source producer, then the FFmpeg producer are tried. A host
 * that sets it to 0 leaves only the platform's asset-reader producer, which this build lacks. */
extern int USE_AVFORMAT;

/* The producer that opened resource (a string, handed on unchanged), or NULL when none did or
 * resource is NULL. */
extern void *producer_photos_init(mlt_profile profile, mlt_service_type type, const char *id, const void *resource);

#ifdef __cplusplus
}
#endif

#endif
