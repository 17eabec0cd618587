/*
 * mlt_multitrack.h -- the tracks of a tractor: one producer per track, all played at the same
 * position.
 *
 * A multitrack is a producer whose frame for index i is the frame of track i at the
 * multitrack's position; the frame for an index past the last track is a blank frame marked
 * "last_track", which ends one pass over the tracks. Its "length" is the longest playtime of its
 * tracks and "out" that length - 1. Once there is more than one track every track producer gets
 * "eof" 2, so a track that ended yields blank frames instead of holding its last picture.
 *
 * The multitrack takes no lock of its own: callers serialise edits and frame production.
 */
#ifndef MLT_MULTITRACK_H
#define MLT_MULTITRACK_H

#include "mlt_types.h"
#include "mlt_producer.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Where an edit-point or clip-start query counts from. */
#ifndef MLT_WHENCE_DEFINED
#define MLT_WHENCE_DEFINED
typedef enum
{
    mlt_whence_relative_start = 0,   /* from the first */
    mlt_whence_relative_current = 1, /* from the one at the play head */
    mlt_whence_relative_end = 2      /* from the last */
} mlt_whence;
#endif

/* One track: its producer (one reference) and the multitrack's listener on that producer's
 * "producer-changed" (one reference). */
struct mlt_track_s
{
    mlt_producer producer;
    mlt_event event;
};

typedef struct mlt_track_s *mlt_track;

struct mlt_multitrack_s
{
    /* The multitrack as a producer. */
    struct mlt_producer_s parent;
    /* Track records by index; an entry is null until its track is connected. */
    mlt_track *list;
    /* Allocated entries in list. */
    int size;
    /* Used entries: one past the highest connected track. */
    int count;
};

/* Creation and life. */
extern mlt_multitrack mlt_multitrack_init(void);
extern mlt_producer mlt_multitrack_producer(mlt_multitrack self);
extern mlt_service mlt_multitrack_service(mlt_multitrack self);
extern mlt_properties mlt_multitrack_properties(mlt_multitrack self);
extern void mlt_multitrack_close(mlt_multitrack self);

/* Tracks. connect and insert return 0 or the service connect's error (-1 for a bad argument);
 * disconnect returns -1 for a bad index. */
extern int mlt_multitrack_connect(mlt_multitrack self, mlt_producer producer, int track);
extern int mlt_multitrack_insert(mlt_multitrack self, mlt_producer producer, int track);
extern int mlt_multitrack_disconnect(mlt_multitrack self, int track);
extern int mlt_multitrack_count(mlt_multitrack self);
extern mlt_producer mlt_multitrack_track(mlt_multitrack self, int track);

/* Recomputes "length" and "out" from the tracks. */
extern void mlt_multitrack_refresh(mlt_multitrack self);

/* Sends one purge (value 3) to each track whose out point the play head has passed, and marks
 * it active again once the play head is back inside it. */
extern void mlt_multitrack_surpass_purge(mlt_multitrack self, mlt_position position);

/* An edit point: the sorted distinct clip starts and track ends over all tracks, picked by
 * whence and index; 0 for an unknown whence or when there are none. */
extern mlt_position mlt_multitrack_clip(mlt_multitrack self, mlt_whence whence, int index);

#ifdef __cplusplus
}
#endif

#endif
