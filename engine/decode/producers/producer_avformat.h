/*
 * producer_avformat.h -- the "avasset" producer: plays one local movie file (video through the
 * producer's own frame decoder into pooled GL textures, audio as 48 kHz stereo 16-bit samples
 * with the clip's speed changes applied) and publishes the file's media properties.
 */
#ifndef PRODUCER_AVFORMAT_H
#define PRODUCER_AVFORMAT_H

#include "mlt_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* A new producer (an mlt_producer) for the movie at resource (a path or a URL text, as a
 * string), or null when the resource is null or the file is not one this producer plays (no
 * video or audio track, or no sample index for its first video track). */
extern void *producer_avformat_init(mlt_profile profile, mlt_service_type type, const char *id,
                                    const void *resource);

#ifdef __cplusplus
}
#endif

#endif
