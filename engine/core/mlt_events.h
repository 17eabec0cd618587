/*
 * mlt_events.h -- named events of engine objects and their listeners.
 */
#ifndef MLT_EVENTS_H
#define MLT_EVENTS_H

#include "mlt_types.h"

#include <time.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The registry of an object and the listener records are opaque to callers. */
extern void mlt_events_init(mlt_properties self);
extern int mlt_events_register(mlt_properties self, const char *id, mlt_transmitter transmitter);
/* Fires id with up to nine pointer arguments followed by a terminating null; returns the calls made. */
extern int mlt_events_fire(mlt_properties self, const char *id, ...);
extern mlt_event mlt_events_listen(mlt_properties self, void *service, const char *id, mlt_listener listener);
extern void mlt_events_block(mlt_properties self, void *service);
extern void mlt_events_unblock(mlt_properties self, void *service);
extern void mlt_events_disconnect(mlt_properties self, void *service);

/* Waiting on another thread until an event fires. */
extern mlt_event mlt_events_setup_wait_for(mlt_properties self, const char *id);
extern void mlt_events_wait_for(mlt_properties self, mlt_event event);
extern int mlt_events_timedwait_for(mlt_properties self, mlt_event event, const struct timespec *deadline);
extern void mlt_events_close_wait_for(mlt_properties self, mlt_event event);

/* One listener record. */
extern void mlt_event_inc_ref(mlt_event self);
extern void mlt_event_block(mlt_event self);
extern void mlt_event_unblock(mlt_event self);
extern void mlt_event_close(mlt_event self);

#ifdef __cplusplus
}
#endif

#endif
