/*
 * producer_image.h -- the "pixbuf" producer: one still picture, a numbered picture sequence
 * (30 pictures a second) or every picture of a folder, shown as a GL texture fitted to the
 * profile. It has no sound.
 */
#ifndef PRODUCER_IMAGE_H
#define PRODUCER_IMAGE_H

#include "mlt_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* A new image producer (an mlt_producer) for resource (a string: a file path or "file://" URL,
 * a numbered pattern such as "img%03d.png" or "img%d.png?begin=5", or "folder/.all.jpg"); NULL
 * when no readable picture is found. */
extern void *producer_image_init(mlt_profile profile, mlt_service_type type, const char *id, const void *resource);

#ifdef __cplusplus
}
#endif

#endif
