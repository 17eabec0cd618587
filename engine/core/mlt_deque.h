/*
 * mlt_deque.h -- a double-ended queue of pointers, ints or doubles.
 *
 * The deque never owns what its pointers point to and has no lock. Entries are untyped: pop
 * with the variant you pushed with. A null deque is accepted everywhere (pushes return 1,
 * pops and peeks give null or 0, the count is 0).
 */
#ifndef MLT_DEQUE_H
#define MLT_DEQUE_H

#include "mlt_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Negative when a sorts before b, 0 when equal, positive after. */
typedef int (*mlt_deque_compare)(void *a, void *b);

extern mlt_deque mlt_deque_init(void);
extern void mlt_deque_close(mlt_deque deque);
extern int mlt_deque_count(mlt_deque deque);

extern int mlt_deque_push_back(mlt_deque deque, void *item);
extern int mlt_deque_push_front(mlt_deque deque, void *item);
extern void *mlt_deque_pop_back(mlt_deque deque);
extern void *mlt_deque_pop_front(mlt_deque deque);
extern void *mlt_deque_peek_back(mlt_deque deque);
extern void *mlt_deque_peek_front(mlt_deque deque);

/* The item at index from the front; null when index is negative or not below the count. */
extern void *mlt_deque_peek(mlt_deque deque, int index);
/* 1 when index is out of range, else 0. */
extern int mlt_deque_remove_at(mlt_deque deque, int index);
/* Inserts before index (index equal to the count appends); 1 when index is out of range. */
extern int mlt_deque_insert_at(mlt_deque deque, void *item, int index);
/* Sorted insert after all smaller entries and before equal ones; 1 for a null compare. */
extern int mlt_deque_insert(mlt_deque deque, void *item, mlt_deque_compare compare);

extern int mlt_deque_push_back_int(mlt_deque deque, int item);
extern int mlt_deque_push_front_int(mlt_deque deque, int item);
extern int mlt_deque_pop_back_int(mlt_deque deque);
extern int mlt_deque_pop_front_int(mlt_deque deque);
extern int mlt_deque_peek_back_int(mlt_deque deque);
extern int mlt_deque_peek_front_int(mlt_deque deque);

extern int mlt_deque_push_back_double(mlt_deque deque, double item);
extern int mlt_deque_push_front_double(mlt_deque deque, double item);
extern double mlt_deque_pop_back_double(mlt_deque deque);
extern double mlt_deque_pop_front_double(mlt_deque deque);
extern double mlt_deque_peek_back_double(mlt_deque deque);
extern double mlt_deque_peek_front_double(mlt_deque deque);

#ifdef __cplusplus
}
#endif

#endif
