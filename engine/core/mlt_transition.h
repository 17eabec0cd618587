/*
 * mlt_transition.h -- the transition base that every concrete transition embeds.
 *
 * A transition combines the frames of two tracks ("a_track" and "b_track") of a multitrack into
 * one. Within one multitrack iteration it holds the frames of every track from the lower to the
 * higher of its two tracks until the last track's frame has passed it, hands the pair to process
 * when both are real (or "accepts_blanks" is set) and marks the frame it did not return as taken
 * through its "hide" bits (1 video, 2 audio, after "_transition_type").
 *
 * A concrete transition allocates its record zeroed, calls mlt_transition_init with the record as
 * child and then sets process and whichever other hooks it needs.
 */
#ifndef MLT_TRANSITION_H
#define MLT_TRANSITION_H

#include "mlt_types.h"
#include "mlt_service.h"

#ifdef __cplusplus
extern "C" {
#endif

struct mlt_transition_s
{
    /* The transition as a service; its slots run the transition base below. */
    struct mlt_service_s parent;
    /* Optional; the concrete transition's chain-notification hook. */
    void (*chain_notify)(mlt_transition self, mlt_service_event event, void *value, void *other);
    /* Optional; the concrete transition's destructor. */
    void (*close)(mlt_transition self);
    /* Pushes the transition's work onto the frames; returns the frame carrying the result. */
    mlt_frame (*process)(mlt_transition self, mlt_frame a_frame, mlt_frame b_frame);
    /* The concrete transition's own record. */
    void *child;
    /* The multitrack (or other service) the tracks' frames are pulled from; not owned. */
    mlt_service producer;
    /* The held frames of the current iteration, one per track up to the higher track; the
     * frames belong to the iteration, the array to the transition. */
    mlt_frame *frames;
    /* 1 while the frames of the current iteration are held. */
    int held;
    /* Entries in frames; the array is made again when the tracks outgrow it. */
    int frame_count;
};

/* Creation and life. */
extern int mlt_transition_init(mlt_transition self, void *child);
extern mlt_transition mlt_transition_new(void);
extern mlt_service mlt_transition_service(mlt_transition self);
extern mlt_properties mlt_transition_properties(mlt_transition self);
extern void mlt_transition_close(mlt_transition self);

/* Connection, tracks and window. */
extern int mlt_transition_connect(mlt_transition self, mlt_service producer, int a_track, int b_track);
extern void mlt_transition_set_in_and_out(mlt_transition self, mlt_position in, mlt_position out);
extern void mlt_transition_set_tracks(mlt_transition self, int a_track, int b_track);
extern int mlt_transition_get_a_track(mlt_transition self);
extern int mlt_transition_get_b_track(mlt_transition self);
extern mlt_position mlt_transition_get_in(mlt_transition self);
extern mlt_position mlt_transition_get_out(mlt_transition self);
extern mlt_position mlt_transition_get_length(mlt_transition self);
extern mlt_position mlt_transition_get_position(mlt_transition self, mlt_frame frame);
extern double mlt_transition_get_progress(mlt_transition self, mlt_frame frame);
extern double mlt_transition_get_progress_delta(mlt_transition self, mlt_frame frame);

/* process(a_frame, b_frame) when the transition has one, else a_frame. */
extern mlt_frame mlt_transition_process(mlt_transition self, mlt_frame a_frame, mlt_frame b_frame);

#ifdef __cplusplus
}
#endif

#endif
