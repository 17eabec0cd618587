/*
 * mlt_consumer.h -- the consumer base that every concrete consumer embeds.
 *
 * A consumer is the service at the end of the graph: it pulls frames from the producer
 * connected to its slot 0 (or takes them from its put slot) and shows, encodes or writes them.
 * A concrete consumer allocates its record zeroed, calls mlt_consumer_init with the record as
 * child, sets the hooks it needs, runs its own thread and calls mlt_consumer_rt_frame there for
 * each frame to show.
 *
 * "real_time" picks how frames are delivered: 0 synchronously on the caller's thread, 1 or -1
 * through one read-ahead thread (1 may leave late frames unrendered, -1 renders every frame),
 * n with |n| > 1 through |n| worker threads (positive may drop, negative waits for every frame).
 * The threads start with the first mlt_consumer_rt_frame after mlt_consumer_start and run until
 * mlt_consumer_stop.
 *
 * Positions are ticks of 1/30000 s; the connected producer's speed is set to the profile's
 * frame duration to play and to 0 to pause.
 */
#ifndef MLT_CONSUMER_H
#define MLT_CONSUMER_H

#include "mlt_types.h"
#include "mlt_service.h"

#ifdef __cplusplus
extern "C" {
#endif

struct mlt_consumer_s
{
    /* The consumer as a service; mlt_consumer_init sets its chain_notify and close. */
    struct mlt_service_s parent;
    /* Concrete start, typically starting the concrete consumer's thread; its result is
     * mlt_consumer_start's. */
    int (*start)(mlt_consumer self);
    int (*stop)(mlt_consumer self);
    int (*pause)(mlt_consumer self);
    int (*resume)(mlt_consumer self);
    int (*refresh)(mlt_consumer self);
    /* When set, the concrete consumer owns seeking, and together with its own pause, resume
     * or refresh hooks those too. */
    int (*seek)(mlt_consumer self, mlt_position position, int flags);
    /* Called with reserved 0. */
    mlt_position (*position)(mlt_consumer self, int reserved);
    /* Non-zero when stopped; without it the consumer counts as running. */
    int (*is_stopped)(mlt_consumer self);
    void (*chain_notify)(mlt_consumer self, mlt_service_event event, void *value, void *other);
    void (*purge)(mlt_consumer self);
    /* The concrete destructor; runs first when the consumer is destroyed. */
    void (*close)(mlt_consumer self);
    /* The consumer base's own state (queue, threads, locks); owned. */
    void *local;
    /* The concrete consumer's record. */
    void *child;
};

/* 1 while a consumer that writes a file (movie export, still images) runs, 0 once a preview
 * consumer starts. GL effects finish their command stream instead of flushing it while it is
 * set, and producers stop treating their reads as preview reads. */
extern int mlt_output_file;

/* Creation and life. mlt_consumer_init returns 0 on success; without a profile the consumer
 * makes the default one. mlt_consumer_new gives null on failure. */
extern int mlt_consumer_init(mlt_consumer self, void *child, mlt_profile profile);
extern mlt_consumer mlt_consumer_new(mlt_profile profile);
extern mlt_service mlt_consumer_service(mlt_consumer self);
extern mlt_properties mlt_consumer_properties(mlt_consumer self);
extern int mlt_consumer_connect(mlt_consumer self, mlt_service producer);
/* Drops one reference; null is ignored. */
extern void mlt_consumer_close(mlt_consumer self);

/* Running. mlt_consumer_start does nothing (0) unless the is_stopped hook reports stopped. */
extern int mlt_consumer_start(mlt_consumer self);
extern int mlt_consumer_is_stopped(mlt_consumer self);
extern int mlt_consumer_stop(mlt_consumer self);
/* Called by a concrete consumer when its thread ends: "running" 0, "consumer-stopped". */
extern void mlt_consumer_stopped(mlt_consumer self);

/* Frames. mlt_consumer_get_frame gives the next frame from the producer or the put slot,
 * decorated with the consumer's settings; mlt_consumer_rt_frame the next frame to show under
 * the real-time mode, null when stopping or after a purge. mlt_consumer_put_frame always
 * returns 1 and takes the frame in every case. */
extern mlt_frame mlt_consumer_get_frame(mlt_consumer self);
extern mlt_frame mlt_consumer_rt_frame(mlt_consumer self);
extern int mlt_consumer_put_frame(mlt_consumer self, mlt_frame frame);
extern void mlt_consumer_purge(mlt_consumer self);

/* Play controls. */
extern mlt_position mlt_consumer_position(mlt_consumer self);
extern int mlt_consumer_pause(mlt_consumer self);
extern int mlt_consumer_resume(mlt_consumer self);
extern int mlt_consumer_seek(mlt_consumer self, mlt_position position, int flags);
extern int mlt_consumer_refresh(mlt_consumer self);
extern int mlt_consumer_force_seek(mlt_consumer self, mlt_position position);

/* The frame-production lock: the read-ahead thread holds it while it produces, renders and
 * queues one frame. The lock must be held to wait on the condition. */
extern void mlt_consumer_lock_thread_frame(mlt_consumer self);
extern void mlt_consumer_unlock_thread_frame(mlt_consumer self);
extern void mlt_consumer_wait_thread_frame(mlt_consumer self);
extern void mlt_consumer_broadcast_thread_frame(mlt_consumer self);

#ifdef __cplusplus
}
#endif

#endif
