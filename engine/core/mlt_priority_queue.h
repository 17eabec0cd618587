/*
 * mlt_priority_queue.h -- a binary heap of pointers ordered by the caller's comparison, and a
 * plain atomic reference counter.
 *
 * The queue has no lock and never owns its elements. Check the count before top and pop.
 */
#ifndef MLT_PRIORITY_QUEUE_H
#define MLT_PRIORITY_QUEUE_H

#include "mlt_types.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct mlt_priority_queue_s *mlt_priority_queue;

/* Non-zero when a comes out after b; with "a is greater than b" the smallest comes out first. */
typedef int (*mlt_priority_queue_compare_function)(void *a, void *b);

extern mlt_priority_queue mlt_priority_queue_create(mlt_priority_queue_compare_function compare);
/* Frees the queue (not its elements); null is ignored. */
extern void mlt_priority_queue_destory(mlt_priority_queue queue);
extern void mlt_priority_queue_push(mlt_priority_queue queue, void *element);
/* The element that no other element precedes; null for an empty queue. */
extern void *mlt_priority_queue_top(mlt_priority_queue queue);
/* Removes the top element; nothing for an empty queue. */
extern void mlt_priority_queue_pop(mlt_priority_queue queue);
extern int mlt_priority_queue_count(mlt_priority_queue queue);
extern void mlt_priority_queue_print(mlt_priority_queue queue);

/* The counter is a 32-bit int at the start of its owner's record. */
/* Sets the counter to 1; returns the previous value. */
extern int32_t mlt_ref_init(int32_t *counter);
extern void mlt_ref_retain(int32_t *counter);
/* Drops one reference; when it was the last (the value before was 1 or less), calls
 * destroy(counter) when given and returns 1, else returns 0. */
extern int mlt_ref_release(int32_t *counter, mlt_destructor destroy);
extern int32_t mlt_ref_count(int32_t *counter);

#ifdef __cplusplus
}
#endif

#endif
