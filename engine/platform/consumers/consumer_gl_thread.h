/*
 * consumer_gl_thread.h -- the GL set-up of a consumer's render thread, shared by the consumers
 * that render through the engine's read-ahead thread: a context of the engine's share group made
 * current when the thread starts, the pooled GL resources given back when it stops.
 */
#ifndef CONSUMER_GL_THREAD_H
#define CONSUMER_GL_THREAD_H

#include "mlt_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Makes a new context of the share group current on the calling thread and keeps it in the
 * consumer's properties as "_context" (with a weak wrapper as "_weakContextWrapper"), released
 * with the bag. */
extern void consumer_gl_thread_attach(mlt_properties properties);
/* Fires "init glsl" on the engine's GL manager filter (made for the call with the profile). */
extern void consumer_gl_thread_init_glsl(mlt_profile profile);
/* Fires "purge glsl" on the GL manager filter and leaves the thread without a current context. */
extern void consumer_gl_thread_detach(mlt_profile profile);
/* Attaches on the consumer's "consumer-thread-started" (then fires "init glsl" when init_glsl is
 * non-zero) and detaches with the consumer's profile on "consumer-thread-stopped". */
extern void consumer_gl_thread_listen(mlt_consumer consumer, int init_glsl);

#ifdef __cplusplus
}
#endif

#endif
