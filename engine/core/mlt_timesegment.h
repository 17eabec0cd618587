/*
 * mlt_timesegment.h -- time segments: a source played as a list of cut-out pieces.
 *
 * Each segment maps a source range (a piece of the original line) onto a target range; the
 * targets are laid end to end from 0 and make up the mapping line. A segment plays at the rate
 * source duration / target duration; a source duration of 0 holds one frame for the target
 * duration. The list is kept sorted by source start, and sources may not overlap.
 *
 * Segment strings: segments joined by ";", each "source|target" or a source alone (the target
 * is then the source); a range is "start:duration", a time a tick count or "value/timescale".
 * Only target durations count: target starts are recomputed.
 *
 * Positions are ticks of 1/30000 s. Every operation takes the list's recursive lock.
 */
#ifndef MLT_TIMESEGMENT_H
#define MLT_TIMESEGMENT_H

#include "mlt_types.h"
#include "mlt_time.h"

#include <pthread.h>

#ifdef __cplusplus
extern "C" {
#endif

struct mlt_timesegment_s
{
    mlt_property segments_string; /* the last string set; null after a failed reset */
    mlt_deque segments;           /* owned mlt_timemapping records, sorted by source start */
    pthread_mutexattr_t lock_attributes;
    pthread_mutex_t lock; /* recursive */
    int64_t id_base;      /* added to an index to form a segment's id */
};

/* An empty list; null when memory runs out. */
extern mlt_timesegment mlt_timesegment_new(void);
/* Frees everything; null is ignored. */
extern void mlt_timesegment_close(mlt_timesegment self);
/* Frees all segments; null is ignored. */
extern void mlt_timesegment_clear(mlt_timesegment self);

/*
 * Parses a segment string against a media length in ticks: 0 on success; 1 when sources
 * overlap, a start, end or target duration is negative, no valid segment is left or the last
 * segment ends after the length (the parsed segments stay in place); -1 for a null list or a
 * null or empty string. Segments with a timescale that is not above 0 are dropped.
 */
extern int mlt_timesegment_set(mlt_timesegment self, const char *segments, int64_t length);
/* Appends a malloc'd copy of every segment to copies; the caller frees them. */
extern void mlt_timesegment_get(mlt_timesegment self, mlt_deque copies);
/* The stored segment (no copy), valid until the list changes; null when out of range. */
extern mlt_timemapping *mlt_timesegment_get_timemapping(mlt_timesegment self, int index);
/* Copies the segment at index to mapping; 1 when it exists, else 0. */
extern int mlt_timesegment_get_timemapping_by_index(mlt_timesegment self, int index, mlt_timemapping *mapping);
extern int mlt_timesegment_get_deque_count(mlt_timesegment self);

/* Conversions in whole ticks. A negative position or a null list gives 0 and an empty list
 * passes the position through. An original position outside every source range has no
 * mapping position (-1); a mapping position past every target gives the end of the last
 * source. */
extern double mlt_timesegment_get_original_position(mlt_timesegment self, double mapping_position);
extern double mlt_timesegment_get_mapping_position(mlt_timesegment self, double original_position);

/* The segment in force is the last one starting at or before the position (on the source
 * side for original positions, the target side for mapping positions). Rates are 1 and
 * indexes 0 when none is in force; a segment whose target duration is 0 reports rate 1. */
extern double mlt_timesegment_get_speed_at_original_position(mlt_timesegment self, int64_t position);
extern double mlt_timesegment_get_speed_at_mapping_position(mlt_timesegment self, int64_t position);
extern int mlt_timesegment_get_index_at_original_position(mlt_timesegment self, int64_t position);
extern int mlt_timesegment_get_index_at_mapping_position(mlt_timesegment self, int64_t position);
extern int64_t mlt_timesegment_get_id_at_original_position(mlt_timesegment self, int64_t position);
extern int64_t mlt_timesegment_get_id_at_mapping_position(mlt_timesegment self, int64_t position);

/* value / timescale seconds in ticks, truncated; a timescale of 0 reads as the tick rate. */
extern int64_t mlt_timesegment_get_position_from_time(int64_t value, int32_t timescale);

/* Rebuilds from the producer's "segments" and "length" and rewrites its "in", "out" and
 * "segments_length"; the parse result, or -1 when the producer has no "segments". Any
 * failure leaves the list empty. */
extern int mlt_timesegment_reset_segments(mlt_timesegment self, mlt_producer producer);
/* Logs the count and every segment. */
extern void mlt_timesegment_print(mlt_timesegment self);

#ifdef __cplusplus
}
#endif

#endif
