/*
 * TarvoRationalRange.h -- a span of time held as two exact fractions.
 */
#ifndef TARVO_RATIONAL_RANGE_H
#define TARVO_RATIONAL_RANGE_H

#include "TarvoRational.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct TarvoRationalRange
{
    TarvoRational start;
    TarvoRational duration;
} TarvoRationalRange;

TarvoRationalRange tarvo_rationalrange_make(TarvoRational start, TarvoRational duration);
/* start + duration, with the rules of tarvo_rational_add. */
TarvoRational tarvo_rationalrange_get_end(TarvoRationalRange range);

#ifdef __cplusplus
}
#endif

#endif
