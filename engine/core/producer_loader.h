/*
 * producer_loader.h -- the producer that picks the concrete producer of a resource.
 *
 * Hosts create every clip as "loader" with the clip's path or URL. The loader chooses the
 * producer from the resource's prefix ("avasset:/x.mp4") or from its file name, attaches the
 * filters that normalise the producer's output for the rest of the graph and returns that
 * producer in its own place: no loader object remains.
 *
 * The file-name table and the normaliser tables are built on the first call and kept until the
 * factory closes; they are never changed afterwards, so loader calls may run on any thread.
 */
#ifndef PRODUCER_LOADER_H
#define PRODUCER_LOADER_H

#include "mlt_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/*
 * The init function of "loader", "abnormal", "loader_cpu", "loader_mediaplayer",
 * "loader_android_mediacodec_uri", "loader_android_bitmap_uri", "loader_stream_mediacodec",
 * "loader_color", "loader_android_camera", "loader_android_panorama",
 * "loader_android_dorevodev" and "loader_android_panorama_uri"; the ids differ in the producer
 * tried for file names without a specific entry and in the normalising filters.
 * resource is the resource text. Returns the chosen producer (an mlt_producer) with its
 * filters attached, or null, also for a null resource.
 */
extern void *producer_loader_init(mlt_profile profile, mlt_service_type type, const char *id,
                                  const void *resource);

/* Clean-up hooks registered with the factory: each closes the table (an mlt_properties) and
 * makes the loader build its tables again on its next call. The normaliser hook forgets every
 * normaliser table at once. */
extern void mlt_dictionary_properties_close(void *table);
extern void mlt_normalisers_properties_close(void *table);

#ifdef __cplusplus
}
#endif

#endif
