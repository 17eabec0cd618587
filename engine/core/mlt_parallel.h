/*
 * mlt_parallel.h -- the lane container: the clips of one series, each on a lane of its own.
 *
 * Lane i is clip i: asking the container for frame i at a position gives the frame of clip i
 * there, or a blank frame where clip i does not play. That is what lets two neighbouring clips
 * overlap in time, so that the series can mix lanes i and i + 1 under the transition stored
 * with clip i. The container also lays the clips out on the time line and answers the layout
 * queries of the host's timeline.
 *
 * Two policies, chosen at creation and changeable only while the container is empty:
 *   0 "playlist": clips end to end in index order, each with a leading and a trailing blank and
 *     a repeat count; the transition to the next clip either overlaps the two clips or sits
 *     across the cut between them ("non_overlap" and "partone" on the transition).
 *   1 "multitrack": each clip starts at an absolute position of its own (its blank before);
 *     clips stay in index order of their start and gaps play as blank frames.
 *
 * The container has no lock of its own: the series that owns it serialises every call.
 * Positions are ticks of 1/30000 s.
 */
#ifndef MLT_PARALLEL_H
#define MLT_PARALLEL_H

#include "mlt_types.h"
#include "mlt_producer.h"

#ifdef __cplusplus
extern "C" {
#endif

/* What the container reports for a clip without a transition as its transition's start. */
#define MLT_PARALLEL_NO_TRANSITION 2147483647

/* The layout policies. */
#define MLT_PARALLEL_POLICY_PLAYLIST 0
#define MLT_PARALLEL_POLICY_MULTITRACK 1

/* One clip of the container and where it lies. */
struct mlt_parallel_entry_s
{
    /* The clip; the entry holds one reference. */
    mlt_producer producer;
    /* The container's listener on the clip's "producer-changed"; the entry holds one reference. */
    mlt_event event;
    /* The transition from this clip to the next one, or null; the entry holds one reference. */
    mlt_transition transition;
    /* First and last position of the clip (policy 0: its blanks included) and their span. */
    mlt_position frame_in;
    mlt_position frame_out;
    mlt_position length;
    /* How many times the clip plays in a row; 1 for a new entry, never below 1. */
    int repeat;
    /* 1 when the transition overlaps the two clips, 0 when it sits across the cut. */
    int overlap;
    /* Policy 0: the leading blank; policy 1: the clip's start position. */
    mlt_position blank_before;
    /* Policy 0: the trailing blank; unused by policy 1. */
    mlt_position blank_after;
    /* How far the next clip is pulled under this one. */
    mlt_position overlap_len;
    /* The part of the transition that lies before the cut. */
    mlt_position partone_len;
    /* The transition's length; 0 without a transition. */
    mlt_position transition_length;
    /* The transition's first position; MLT_PARALLEL_NO_TRANSITION without one. */
    mlt_position transition_in;
};
typedef struct mlt_parallel_entry_s *mlt_parallel_entry;

struct mlt_parallel_s
{
    /* The container as a producer: lane i of its frame request is clip i. */
    struct mlt_producer_s parent;
    /* MLT_PARALLEL_POLICY_PLAYLIST or MLT_PARALLEL_POLICY_MULTITRACK. */
    int policy;
    /* count used slots of capacity allocated ones; unused slots are null. */
    mlt_parallel_entry *entries;
    int capacity;
    int count;
};

/* Creation and life. */
extern mlt_parallel mlt_parallel_new(int policy);
extern void mlt_parallel_close(mlt_parallel self);
extern mlt_producer mlt_parallel_producer(mlt_parallel self);
extern mlt_service mlt_parallel_service(mlt_parallel self);
extern mlt_properties mlt_parallel_properties(mlt_parallel self);

/* Policy (refused with -1 while the container holds clips), count and layout. */
extern int mlt_parallel_set_policy(mlt_parallel self, int policy);
extern int mlt_parallel_count(mlt_parallel self);
extern int mlt_parallel_refresh(mlt_parallel self);

/* Editing. Index errors give -1 and change nothing. */
extern int mlt_parallel_connect_with_blank(mlt_parallel self, mlt_producer producer, int index,
                                           mlt_position before, mlt_position after);
extern int mlt_parallel_connect(mlt_parallel self, mlt_producer producer, int index);
extern int mlt_parallel_multitrack_connect(mlt_parallel self, mlt_producer producer, mlt_position position);
extern int mlt_parallel_insert(mlt_parallel self, mlt_producer producer, int index);
extern int mlt_parallel_replace(mlt_parallel self, mlt_producer producer, int index);
extern int mlt_parallel_disconnect(mlt_parallel self, int index);
extern int mlt_parallel_disconnect_with_position(mlt_parallel self, mlt_position position);
extern int mlt_parallel_blank_clip(mlt_parallel self, int index, mlt_position before, mlt_position after);
extern int mlt_parallel_move(mlt_parallel self, int from, int to);
/* A count below 1 is refused with -1: a clip has to play at least once. */
extern int mlt_parallel_repeat(mlt_parallel self, int index, int count);
extern int mlt_parallel_clear(mlt_parallel self);

/* Transitions from a clip to the next one. */
extern int mlt_parallel_plant_transition(mlt_parallel self, mlt_service service, int index);
extern int mlt_parallel_plant_transition_filter(mlt_parallel self, mlt_transition transition, mlt_filter filter,
                                                int index);
extern mlt_transition mlt_parallel_transition(mlt_parallel self, int index);
extern int mlt_parallel_transition_set_length(mlt_parallel self, int index, mlt_position length);
extern int mlt_parallel_transition_position(mlt_parallel self, int index, mlt_position *in, mlt_position *out);
extern int mlt_parallel_transition_interspace(mlt_parallel self, int index, mlt_position *before,
                                              mlt_position *after);

/* Layout queries. The entries returned are the container's own, valid until the next edit. */
extern mlt_parallel_entry mlt_parallel_track(mlt_parallel self, int index);
extern mlt_producer mlt_parallel_track_producer(mlt_parallel self, int index);
extern int mlt_parallel_producer_at_track(mlt_parallel self, mlt_producer producer);
extern mlt_producer mlt_parallel_locate(mlt_parallel self, mlt_position *position, int *index, mlt_position *end);
extern mlt_producer mlt_parallel_position_producer(mlt_parallel self, mlt_position position);
extern mlt_parallel_entry mlt_parallel_position_track(mlt_parallel self, mlt_position position);
extern mlt_position mlt_parallel_track_position(mlt_parallel self, int index, int mode);
extern int mlt_parallel_blank_at_position(mlt_parallel self, mlt_position position, mlt_position *before,
                                          mlt_position *after);
extern int mlt_parallel_blank_at_track(mlt_parallel self, int index, mlt_position *before, mlt_position *after);

/* A copy of the entry made for a reader: it holds references of its own to the producer and the
 * transition, so it stays valid after the container changes or drops the clip; its event is
 * null (the container's listener stays the container's). Null for null or when memory runs out.
 * The reader closes it with mlt_parallel_entry_close. */
extern mlt_parallel_entry mlt_parallel_entry_copy(mlt_parallel_entry entry);
/* Drops a copy's references and frees it; null is ignored. */
extern void mlt_parallel_entry_close(mlt_parallel_entry entry);

/* Logs the layout at the engine log's error level. */
extern void mlt_parallel_print(mlt_parallel self);

#ifdef __cplusplus
}
#endif

#endif
