/*
 * Ticks.h -- turning computed positions back into 64-bit tick counts without undefined
 * behaviour.
 *
 * Speed maps and time segments compute positions in doubles and in sums of 64-bit ticks. A
 * tiny speed or an extreme range can push either beyond what an int64 holds, and a plain cast
 * or add would then be undefined; these helpers saturate at the int64 bounds instead and read
 * NaN as 0.
 */
#ifndef MLT_INTERNAL_TICKS_H
#define MLT_INTERNAL_TICKS_H

#include <cstdint>

namespace mlt::internal {

// Nearest tick, halves away from zero.
int64_t roundTicks(double position);
// Toward zero.
int64_t truncTicks(double position);
// A 128-bit product or sum brought back into 64 bits.
int64_t saturateTicks(__int128 value);
int64_t addTicks(int64_t a, int64_t b);
int64_t subtractTicks(int64_t a, int64_t b);

} // namespace mlt::internal

#endif
