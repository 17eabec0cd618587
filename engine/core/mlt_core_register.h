/*
 * mlt_core_register.h -- registration of the core's own services: the "null" consumer, the
 * "consumer" producer, the colour producers and the loader under each of its ids.
 */
#ifndef MLT_CORE_REGISTER_H
#define MLT_CORE_REGISTER_H

#include "mlt_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Registers every core service into repository, in table order: the "null" consumer, the
 * producers "abnormal", "color", "colour", "consumer", "loader" and the loader's variant ids
 * "loader_cpu" to "loader_android_panorama_uri". A null repository is ignored. */
extern void mlt_core_register(mlt_repository repository);

#ifdef __cplusplus
}
#endif

#endif
