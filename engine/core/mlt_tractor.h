/*
 * mlt_tractor.h -- the producer for several tracks played at once.
 *
 * A tractor owns a multitrack (data "multitrack") and a field (data "field"), pulls one frame
 * per track from the top of its field on every frame, so planted filters and transitions act on
 * the way, and hands out one frame whose picture and sound are the topmost visible ones. Bit 1
 * of a track's "hide" keeps its picture out, bit 2 its sound. The tractor's length follows its
 * multitrack.
 *
 * Track frames may carry "data_queue" and "global_queue": queues (mlt_deque) of property bags
 * that the queue owns and releases with itself. Items of "global_queue", and with the tractor's
 * "global_feed" the items of "data_queue" whose "final" is set, move up into the tractor's
 * queue, which travels on the first picture frame as "global_queue" (and with "global_feed" on
 * the output frame as "data_queue").
 *
 * An object that embeds a tractor (a drama) places the tractor record first in its own block
 * from the standard allocator, calls mlt_tractor_child_init with itself as child and may set
 * the producer's chain_notify and close hooks: the tractor leaves both to the embedding object.
 */
#ifndef MLT_TRACTOR_H
#define MLT_TRACTOR_H

#include "mlt_types.h"
#include "mlt_producer.h"
#include "mlt_multitrack.h"
#include "mlt_field.h"

#ifdef __cplusplus
extern "C" {
#endif

struct mlt_tractor_s
{
    /* The tractor as a producer. */
    struct mlt_producer_s parent;
    /* The service the tractor pulls from: the top of its field. Not owned here: the tractor's
     * input 0 holds the reference. */
    mlt_service producer;
    /* The object that embeds the tractor, or null. */
    void *child;
};

/* Creation and life. mlt_tractor_new makes the multitrack and field too; mlt_tractor_init makes
 * a bare tractor. mlt_tractor_child_init initialises caller-allocated memory (the start of a
 * zeroed block from the standard allocator, which the tractor's bag frees on its last close) as
 * mlt_tractor_new does; 0, or 1 on failure (when the tractor's bag was made, which its
 * reference count tells, the caller closes it with mlt_tractor_close, else frees the block). */
extern mlt_tractor mlt_tractor_new(void);
extern mlt_tractor mlt_tractor_init(void);
extern int mlt_tractor_child_init(mlt_tractor self, void *child);
extern mlt_service mlt_tractor_service(mlt_tractor self);
extern mlt_producer mlt_tractor_producer(mlt_tractor self);
extern mlt_properties mlt_tractor_properties(mlt_tractor self);
extern void mlt_tractor_close(mlt_tractor self);

/* The owned field and multitrack; null for a bare tractor. */
extern mlt_field mlt_tractor_field(mlt_tractor self);
extern mlt_multitrack mlt_tractor_multitrack(mlt_tractor self);

/* Makes producer the tractor's input 0; the connect's result. */
extern int mlt_tractor_connect(mlt_tractor self, mlt_service producer);

/* Tracks of the tractor's multitrack. */
extern int mlt_tractor_set_track(mlt_tractor self, mlt_producer producer, int index);
extern mlt_producer mlt_tractor_get_track(mlt_tractor self, int index);

/* Takes "in", "out" and "length" afresh from the multitrack. */
extern void mlt_tractor_refresh(mlt_tractor self);

#ifdef __cplusplus
}
#endif

#endif
