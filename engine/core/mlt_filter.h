/*
 * mlt_filter.h -- the filter base that every concrete filter embeds.
 *
 * A filter changes the frames of the service it is attached to or, connected in a chain, of the
 * producer it is connected to. Its work is deferred: process pushes the filter's image and audio
 * functions onto the frame. "in" and "out" (ticks) bound the filter's window; both 0 means always
 * active and "out" 0 is open-ended. "track" is the input index a chained filter works on (-1 any).
 *
 * A concrete filter allocates its record zeroed, calls mlt_filter_init with the record as child
 * and then sets process and whichever other hooks it needs.
 */
#ifndef MLT_FILTER_H
#define MLT_FILTER_H

#include "mlt_types.h"
#include "mlt_service.h"

#ifdef __cplusplus
extern "C" {
#endif

struct mlt_filter_s
{
    /* The filter as a service; its slots run the filter base below. */
    struct mlt_service_s parent;
    /* Optional; the concrete filter's chain-notification hook. */
    void (*chain_notify)(mlt_filter self, mlt_service_event event, void *value, void *other);
    /* Optional; the concrete filter's destructor. */
    void (*close)(mlt_filter self);
    /* Pushes the filter's work onto the frame and returns the frame to carry on with. */
    mlt_frame (*process)(mlt_filter self, mlt_frame frame);
    /* The concrete filter's own record. */
    void *child;
};

/* Creation and life. */
extern int mlt_filter_init(mlt_filter self, void *child);
extern mlt_filter mlt_filter_new(void);
extern mlt_service mlt_filter_service(mlt_filter self);
extern mlt_properties mlt_filter_properties(mlt_filter self);
extern void mlt_filter_close(mlt_filter self);

/* Chaining to a producer and the filter's window. */
extern int mlt_filter_connect(mlt_filter self, mlt_service producer, int index);
extern int mlt_filter_set_in_and_out(mlt_filter self, mlt_position in, mlt_position out);
extern int mlt_filter_get_track(mlt_filter self);
extern mlt_position mlt_filter_get_in(mlt_filter self);
extern mlt_position mlt_filter_get_out(mlt_filter self);
extern mlt_position mlt_filter_get_length(mlt_filter self);
extern mlt_position mlt_filter_get_length2(mlt_filter self, mlt_frame frame);
extern mlt_position mlt_filter_get_position(mlt_filter self, mlt_frame frame);
extern double mlt_filter_get_progress(mlt_filter self, mlt_frame frame);

/* Records the frame's position under the filter's position key and runs process unless the
 * filter is disabled; returns the frame to carry on with. */
extern mlt_frame mlt_filter_process(mlt_filter self, mlt_frame frame);

#ifdef __cplusplus
}
#endif

#endif
