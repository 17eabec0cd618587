/*
 * consumer_image.h -- the "pixbuf" still-image consumer: renders one frame of the connected
 * producer and writes it to "target" (the creation argument) as a JPEG, or as a HEIC photo when
 * the target's extension is "heic", with EXIF, TIFF and GPS metadata from the frame's
 * "meta.media.*" properties, then stops by itself.
 *
 * "consumer-stopped" reports the outcome in "_result": 0 written, 1 stopped before it was
 * written, 2 not written; a failed write leaves its description in the data property "error".
 * "need_write_spherical_info" adds the 360-degree photo metadata afterwards (JPEG);
 * "livephoto_identifier" goes into the Apple maker note.
 */
#ifndef CONSUMER_IMAGE_H
#define CONSUMER_IMAGE_H

#include "mlt_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The consumer (an mlt_consumer) writing to the path arg; null when it cannot be made. */
extern void *consumer_image_init(mlt_profile profile, mlt_service_type type, const char *id, const void *path);

#ifdef __cplusplus
}
#endif

#endif
