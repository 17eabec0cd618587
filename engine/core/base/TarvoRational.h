/*
 * TarvoRational.h -- exact fractions and integer rescaling between time bases.
 *
 * The decoders keep time stamps, durations and frame rates as fractions and convert
 * between stream time bases, microseconds and the engine's tick base with an explicit
 * rounding mode. Nothing here allocates or fails loudly: degenerate input (a zero
 * denominator, a zero where a non-zero value is needed) gives {0, 1}, and rescaling
 * saturates at the ends of the 64-bit range instead of wrapping.
 */
#ifndef TARVO_RATIONAL_H
#define TARVO_RATIONAL_H

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Canonical form: den > 0, no common divisor, zero is {0, 1}. */
typedef struct TarvoRational
{
    int64_t num;
    int32_t den;
} TarvoRational;

/* How a quotient that is not exact becomes an integer; any other value acts as
 * TarvoRoundTowardZero (4 is deliberately unused). C++ gets the fixed 32-bit type so
 * that any value a C caller passes is a valid enumerator value there too. */
typedef enum TarvoRounding
#ifdef __cplusplus
    : int32_t
#endif
{
    TarvoRoundTowardZero = 0,
    TarvoRoundAwayFromZero = 1,
    TarvoRoundDown = 2,
    TarvoRoundUp = 3,
    TarvoRoundNearest = 5 /* an exact half goes away from zero */
} TarvoRounding;

TarvoRational tarvo_rational_make(int64_t num, int32_t den);
TarvoRational tarvo_rational_reduce(int64_t num, int32_t den);
TarvoRational tarvo_rational_inv(TarvoRational q);
TarvoRational tarvo_rational_add(TarvoRational a, TarvoRational b);
TarvoRational tarvo_rational_sub(TarvoRational a, TarvoRational b);
TarvoRational tarvo_rational_mul(TarvoRational a, TarvoRational b);
TarvoRational tarvo_rational_div(TarvoRational a, TarvoRational b);

/* -1, 0 or 1. */
int tarvo_rational_compare(TarvoRational a, TarvoRational b);
bool tarvo_rational_eq(TarvoRational a, TarvoRational b);

/* 0.0 for a zero denominator. */
double tarvo_rational_to_double(TarvoRational q);
/* Precision of one millionth; the result is not reduced ({500000, 1000000} for 0.5). */
TarvoRational tarvo_rational_from_double(double x);
/* i * q. */
TarvoRational tarvo_rational_make_iq(int64_t i, TarvoRational q);

/* a * b / c; c == 0 gives INT64_MAX for a >= 0 and INT64_MIN for a < 0. */
int64_t tarvo_rescale(int64_t a, int64_t b, int64_t c, TarvoRounding rounding);
/* a * bq / cq; a zero bq.den or cq.num gives 0. */
int64_t tarvo_rescale_q(int64_t a, TarvoRational bq, TarvoRational cq, TarvoRounding rounding);
/* The value q as a count of tb units. */
int64_t tarvo_rescale_q2i(TarvoRational q, TarvoRational tb, TarvoRounding rounding);

#ifdef __cplusplus
}
#endif

#endif
