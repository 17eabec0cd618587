/*
 * mlt_service.h -- the service base: the unit of processing that every producer, filter,
 * transition and consumer embeds.
 *
 * A service is a property bag with events. Services are connected into a graph (a service pulls
 * frames from the inputs connected to it), carry an ordered list of attached filters that are
 * applied to every frame the service delivers, pass chain notifications (purge, yield, ...) down
 * the graph and hold the profile they render for.
 *
 * Locking: the service lock is held for the whole of mlt_service_get_frame and is not
 * recursive, so a thread holding it must not pull a frame from the same service. The filter
 * list has its own reader-writer lock: frame pulls and renders read it shared, editing takes it
 * exclusively, and the events fired by attach, insert, detach and move fire while the exclusive
 * lock is held (a listener must not edit or look up that service's filters).
 */
#ifndef MLT_SERVICE_H
#define MLT_SERVICE_H

#include "mlt_types.h"
#include "mlt_properties.h"

#ifdef __cplusplus
extern "C" {
#endif

/*
 * Chain-notification events. Each is a token whose value is its own address; events are told
 * apart by comparing these pointers. The value argument of a notification points at an int
 * whose meaning belongs to the event (a purge from a filter leaving its range carries 1).
 */
typedef const void *mlt_service_event;

extern const void *const mlt_service_prepare_event;
extern const void *const mlt_service_purge_event;
extern const void *const mlt_service_yield_event;
extern const void *const mlt_service_reset_event;
extern const void *const mlt_service_dummy_event;
extern const void *const mlt_consumer_seek_event;

struct mlt_service_s
{
    /* The service's properties and events; its close hook destroys the service. */
    struct mlt_properties_s parent;
    /* Produces the next frame for input index; 0 on success. */
    int (*get_frame)(mlt_service self, mlt_frame *frame, int index);
    /* Optional; runs on every delivered frame after the attached filters were applied. */
    void (*postproc)(mlt_service self, mlt_frame frame);
    /* Optional; receives the chain notifications sent to this service. */
    void (*chain_notify)(mlt_service self, mlt_service_event event, void *value, void *other);
    /* Optional destructor of the concrete kind; runs first when the service is destroyed. */
    void (*close)(mlt_service self);
    /* The service base's own state (inputs, consumer link, filters, locks); owned. */
    void *local;
    /* The object that embeds this service. */
    void *child;
};

/* Connection and identity. */
extern int mlt_service_init(mlt_service self, void *child);
extern void mlt_service_close(mlt_service self);
extern mlt_properties mlt_service_properties(mlt_service self);
extern mlt_service_type mlt_service_identify(mlt_service self);
extern int mlt_service_connect_producer(mlt_service self, mlt_service producer, int index);
extern int mlt_service_insert_producer(mlt_service self, mlt_service producer, int index);
extern int mlt_service_disconnect_producer(mlt_service self, int index);
extern int mlt_service_disconnect_all_producer(mlt_service self);
extern mlt_service mlt_service_consumer(mlt_service self);
extern mlt_service mlt_service_producer(mlt_service self);
extern mlt_service mlt_service_get_producer(mlt_service self);
extern void mlt_service_lock(mlt_service self);
extern void mlt_service_unlock(mlt_service self);
extern mlt_profile mlt_service_profile(mlt_service self);
extern void mlt_service_set_profile(mlt_service self, mlt_profile profile);

/* Frames. mlt_service_get_frame always leaves a frame in *frame. */
extern int mlt_service_get_frame(mlt_service self, mlt_frame *frame, int index);
extern void mlt_service_apply_filters(mlt_service self, mlt_frame frame, int depth);
extern void mlt_service_chain_notify(mlt_service self, mlt_service_event event, void *value, void *other);

/* Attached filters. */
extern int mlt_service_attach(mlt_service self, mlt_filter filter);
extern int mlt_service_insert_filter(mlt_service self, mlt_filter filter, int index);
extern int mlt_service_detach(mlt_service self, mlt_filter filter);
extern int mlt_service_move_filter(mlt_service self, int from, int to);
extern int mlt_service_filter_count(mlt_service self);
extern mlt_filter mlt_service_filter(mlt_service self, int index);
extern mlt_filter mlt_service_priority_filter(mlt_service self, int priority);
extern mlt_filter mlt_service_deploy_filter(mlt_service self, int deploy);

/* Per-service entries in the named caches of the global "caches" bag. */
extern void mlt_service_cache_put(mlt_service self, const char *name, void *data, int size,
                                  mlt_destructor destructor);
extern mlt_cache_item mlt_service_cache_get(mlt_service self, const char *name);
extern void mlt_service_cache_set_size(mlt_service self, const char *name, int size);
extern int mlt_service_cache_get_size(mlt_service self, const char *name);
extern void mlt_service_cache_purge(mlt_service self);

#ifdef __cplusplus
}
#endif

#endif
