/*
 * mlt_series.h -- a series: one track of a drama sub-tractor, a producer that plays a sequence
 * of clips.
 *
 * The clips live in a lane container (mlt_parallel.h), which lays them out and keeps, per clip,
 * the transition to the next clip. The series adds a read-write lock so that the host can edit
 * while consumers render, the assembly of the two lanes of a transition under that transition,
 * and a look-ahead that tells the next clip to get ready before the play head reaches it and
 * the clips that fell out of use to let go of what they hold.
 *
 * Policy 0 (continuous): clips follow each other, each with blanks and a transition to the next
 * clip. Policy 1 (free): each clip starts at its own absolute position; gaps play blank.
 *
 * Locking: editing operations take the write lock; queries, frame production, the image step
 * and chain notifications take the read lock; mlt_series_count, mlt_series_set_policy,
 * mlt_series_set_prepare and mlt_series_print take none. The lock is not recursive: listeners
 * of the series' "producer-changed" run under the write lock of the edit that caused it and
 * must not call the locking operations of the same series.
 *
 * Every operation returns -1 (or null) for a null series and for a clip index below 0.
 * Positions are ticks of 1/30000 s.
 */
#ifndef MLT_SERIES_H
#define MLT_SERIES_H

#include "mlt_types.h"
#include "mlt_producer.h"
#include "mlt_parallel.h"

#ifdef __cplusplus
extern "C" {
#endif

struct mlt_series_s
{
    /* The series as a producer. */
    struct mlt_producer_s parent;
    /* The clips and their layout; created with the series' policy and owned by it. */
    mlt_parallel parallel;
    /* The transition of the last frame whose image was requested; one reference, or null. */
    mlt_service transition;
    /* The series' locks (read-write lock over the container and the fields above); owned. */
    void *lock;
    /* Non-zero to have the clip after the current one prepared ahead of time. */
    int prepare;
};

/* Creation and life. mlt_series_init takes a zeroed block from the standard allocator and
 * releases it when it fails. */
extern mlt_series mlt_series_new(int policy);
extern int mlt_series_init(mlt_series self, int policy);
extern void mlt_series_close(mlt_series self);
extern mlt_producer mlt_series_producer(mlt_series self);
extern mlt_service mlt_series_service(mlt_series self);
extern mlt_properties mlt_series_properties(mlt_series self);

/* Settings and dump (no lock). */
extern int mlt_series_set_prepare(mlt_series self, int prepare);
extern int mlt_series_set_policy(mlt_series self, int policy);
extern int mlt_series_count(mlt_series self);
extern int mlt_series_print(mlt_series self);

/* Editing (write lock). */
extern int mlt_series_connect_with_blank(mlt_series self, mlt_producer producer, mlt_position blank_before,
                                         mlt_position blank_after);
extern int mlt_series_append(mlt_series self, mlt_producer producer);
extern int mlt_series_insert(mlt_series self, mlt_producer producer, int clip);
extern int mlt_series_replace(mlt_series self, mlt_producer producer, int clip);
extern int mlt_series_blank_clip(mlt_series self, int clip, mlt_position blank_before, mlt_position blank_after);
extern int mlt_series_remove(mlt_series self, int clip);
extern int mlt_series_position_remove(mlt_series self, mlt_position position);
extern int mlt_series_move(mlt_series self, int from, int to);
/* A count below 1 is refused with -1. */
extern int mlt_series_repeat_clip(mlt_series self, int clip, int count);
extern int mlt_series_clear(mlt_series self);
extern int mlt_series_refesh_clip(mlt_series self, int clip);
/* Kept for callers; does nothing and returns 0. */
extern int mlt_series_resize_clip(mlt_series self, int clip, mlt_position in, mlt_position out);

/* Transitions (write lock, also for the two queries that only read). */
extern int mlt_series_plant_transition(mlt_series self, mlt_service transition, int clip);
extern int mlt_series_plant_transition_filter(mlt_series self, mlt_transition transition, mlt_filter filter,
                                              int clip);
extern int mlt_series_remove_transition(mlt_series self, int clip);
extern int mlt_series_transition_set_length(mlt_series self, int clip, mlt_position length);
extern int mlt_series_transition_position(mlt_series self, int clip, mlt_position *in, mlt_position *out);
extern int mlt_series_transition_interspace(mlt_series self, int clip, mlt_position *before,
                                            mlt_position *after);

/* Queries (read lock). */
extern mlt_producer mlt_series_get_clip(mlt_series self, int clip);
/* A copy of the clip's entry taken under the lock, holding its own references to the clip and
 * its transition (mlt_parallel_entry_copy): it stays valid whatever edits follow, on any
 * thread. The caller closes it with mlt_parallel_entry_close. Null when there is no such clip. */
extern mlt_parallel_entry mlt_series_get_clip_info(mlt_series self, int clip);
extern mlt_transition mlt_series_get_transition(mlt_series self, int clip);
extern int mlt_series_blank_at_clip(mlt_series self, int clip, mlt_position *before, mlt_position *after);
extern int mlt_series_blank_at_position(mlt_series self, mlt_position position, mlt_position *before,
                                        mlt_position *after);
extern mlt_position mlt_series_clip_position(mlt_series self, int clip, int mode);
extern mlt_producer mlt_series_locate(mlt_series self, mlt_position *position, int *clip, mlt_position *end);
extern int mlt_series_position_clip(mlt_series self, mlt_position position);

#ifdef __cplusplus
}
#endif

#endif
