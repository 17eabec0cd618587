/*
 * mlt_timeremapping.h -- time segments and a speed map composed.
 *
 * An original position of the source maps through the segments to a mapping position, and
 * the speed map turns that into the remapped position the clip occupies on the timeline.
 * Positions are ticks of 1/30000 s.
 *
 * The remapping has no lock of its own (the segment list and the speed map each have one):
 * callers hold their producer's remapping mutex across a reset and across queries that must
 * see one consistent state.
 */
#ifndef MLT_TIMEREMAPPING_H
#define MLT_TIMEREMAPPING_H

#include "mlt_types.h"
#include "mlt_slowfast.h"
#include "mlt_timesegment.h"

#include <stdbool.h>

#ifdef __cplusplus
extern "C" {
#endif

struct mlt_timeremapping_s
{
    mlt_slowfast slowfast;       /* owned */
    mlt_timesegment timesegment; /* owned */
    int32_t error;               /* result of the last segment reset; -1 before the first */
};

/* A remapping with an empty segment list and an empty speed map; null when memory runs out. */
extern mlt_timeremapping mlt_timeremapping_new(void);
/* Frees both stages; null is ignored. */
extern void mlt_timeremapping_close(mlt_timeremapping self);

/* -1 for a null remapping, -2 for a negative remapped position. */
extern int64_t mlt_timeremapping_get_original_position(mlt_timeremapping self, int64_t remapped_position);
/* -1 for a null remapping, -2 when the original position lies outside every segment. */
extern int64_t mlt_timeremapping_get_remapping_position(mlt_timeremapping self, int64_t original_position);
/* Segment rate times speed-map speed; 1 for a null remapping. */
extern double mlt_timeremapping_get_speed_at_original_position(mlt_timeremapping self, int64_t position);
extern double mlt_timeremapping_get_speed_at_remapping_position(mlt_timeremapping self, int64_t position);
/* 0 for a null remapping. */
extern int mlt_timeremapping_get_segment_index_at_original_position(mlt_timeremapping self, int64_t position);
extern int mlt_timeremapping_get_segment_index_at_remapping_position(mlt_timeremapping self, int64_t position);
extern int mlt_timeremapping_get_segment_id_at_original_position(mlt_timeremapping self, int64_t position);
extern int mlt_timeremapping_get_segment_id_at_remapping_position(mlt_timeremapping self, int64_t position);
/* The last segment reset's result; -1 for a null remapping. */
extern int mlt_timeremapping_get_error(mlt_timeremapping self);

/* Rebuilds the segments from the producer's "segments" with the speed held off, then the
 * speed map on top; returns the segment result (also kept as the error). -1 on null
 * arguments. */
extern int mlt_timeremapping_reset_remapping(mlt_timeremapping self, mlt_producer producer);
/* Rebuilds the speed map only; 0, or -1 on null arguments. */
extern int mlt_timeremapping_reset_speed(mlt_timeremapping self, mlt_producer producer);

/* Appends mlt_speed_range records in original positions (the caller frees them); 0, or -1
 * on null arguments or when the speed map has no ranges to give. */
extern int mlt_timeremapping_get_time_range_array(mlt_timeremapping self, mlt_producer producer,
                                                  mlt_deque ranges, bool from_zero, int64_t offset);
/* The remapped bounds of one segment; 1 when it exists, else 0. */
extern int mlt_timeremapping_get_remapped_segment_range_at_index(mlt_timeremapping self, int index,
                                                                 int64_t *start, int64_t *end);

#ifdef __cplusplus
}
#endif

#endif
