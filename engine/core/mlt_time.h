/*
 * mlt_time.h -- rational time values (value over timescale), ranges of them and linear
 * mappings from one range onto another. All three are plain values passed by copy.
 *
 * A timescale of 0 never divides: wherever a value must be read against its timescale, 0
 * reads as the engine's tick rate (30000 per second).
 */
#ifndef MLT_TIME_H
#define MLT_TIME_H

#include "mlt_types.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct
{
    int64_t value;
    int32_t timescale; /* ticks per second of value */
    uint32_t flags;    /* carried and printed only */
} mlt_time;

typedef struct
{
    mlt_time start;
    mlt_time duration;
} mlt_timerange;

/* Maps times of the source range linearly onto the target range. */
typedef struct
{
    mlt_timerange source;
    mlt_timerange target;
} mlt_timemapping;

mlt_time mlt_time_make(int64_t value, int32_t timescale);
mlt_time mlt_time_make_with_seconds(double seconds, int32_t timescale);
double mlt_time_get_seconds(mlt_time time);
mlt_time mlt_time_convert_scale(mlt_time time, int32_t timescale);
mlt_time mlt_time_add(mlt_time a, mlt_time b);
mlt_time mlt_time_subtract(mlt_time a, mlt_time b);
mlt_time mlt_time_multiply(mlt_time time, int64_t multiplier);
mlt_time mlt_time_multiply_float64(mlt_time time, double factor);
mlt_time mlt_time_divide(mlt_time time, double divisor);
mlt_time mlt_time_by_ratio(mlt_time time, int64_t num, int64_t den);
mlt_time mlt_time_minimum(mlt_time a, mlt_time b);
mlt_time mlt_time_maximum(mlt_time a, mlt_time b);
mlt_time mlt_time_absolute_value(mlt_time time);
int mlt_time_compare(mlt_time a, mlt_time b);
void mlt_time_print(mlt_time time);
mlt_time mlt_time_parse(const char *text, int32_t timescale);

mlt_timerange mlt_timerange_make(mlt_time start, mlt_time duration);
mlt_timerange mlt_timerange_from_time2time(mlt_time start, mlt_time end);
mlt_time mlt_timerange_get_end(mlt_timerange range);
int mlt_timerange_contains_time(mlt_timerange range, mlt_time time);
int mlt_timerange_contains_timerange(mlt_timerange outer, mlt_timerange inner);
/* 1 when both the starts and the durations are equal (as rationals), else 0. */
int mlt_timerange_equal(mlt_timerange a, mlt_timerange b);
/* The smallest range that holds both ranges (and anything between them). */
mlt_timerange mlt_timerange_get_union(mlt_timerange a, mlt_timerange b);
/* The part both ranges share; when they share nothing, a range of duration 0 at the later
 * start. */
mlt_timerange mlt_timerange_get_intersection(mlt_timerange a, mlt_timerange b);
void mlt_timerange_print(mlt_timerange range);
mlt_timerange mlt_timerange_parse(const char *text, int32_t timescale);

mlt_time mlt_time_clamp_to_range(mlt_time time, mlt_timerange range);
/* The time brought into [start, end) by whole durations, as a looping playback would see it;
 * the range's start when its duration is not positive. */
mlt_time mlt_time_fold_into_range(mlt_time time, mlt_timerange range);
mlt_time mlt_time_map_time_from_range2range(mlt_time time, mlt_timerange source, mlt_timerange target);
mlt_time mlt_time_map_duration_from_range2range(mlt_time duration, mlt_timerange source,
                                                mlt_timerange target);

mlt_timemapping mlt_timemapping_make(mlt_timerange source, mlt_timerange target);
mlt_timemapping mlt_timemapping_make_empty(mlt_timerange range);
mlt_time mlt_timemapping_time(mlt_time time, mlt_timemapping mapping);
void mlt_timemapping_print(mlt_timemapping mapping);
mlt_timemapping mlt_timemapping_parse(const char *text, int32_t timescale);

#ifdef __cplusplus
}
#endif

#endif
