/*
 * mlt_platform_register.h -- registration of the platform's producers, consumers and filters.
 */
#ifndef MLT_PLATFORM_REGISTER_H
#define MLT_PLATFORM_REGISTER_H

#include "mlt_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Registers every platform service into repository, in table order. */
extern void mlt_platform_register(mlt_repository repository);

#ifdef __cplusplus
}
#endif

#endif
