/*
 * producer_colour.h -- the producer of frames of one solid colour ("color" and "colour").
 *
 * "resource" holds the colour: "red", "green", "blue", "black", "white" or an integer read as
 * RRGGBBAA ("0xff0000ff", "#AARRGGBB"); a path keeps only its last element. A host may set
 * "colour" instead, which replaces "resource" at every frame request. The picture is rendered
 * once per colour, size and format and cached on the producer; every frame gets its own copy.
 */
#ifndef PRODUCER_COLOUR_H
#define PRODUCER_COLOUR_H

#include "mlt_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* colour is the colour text; null or empty gives opaque black. Returns the producer (an
 * mlt_producer), or null when it cannot be set up. */
extern void *producer_colour_init(mlt_profile profile, mlt_service_type type, const char *id,
                                  const void *colour);

#ifdef __cplusplus
}
#endif

#endif
