/*
 * mlt_pool.h -- the engine's memory pool for image and audio buffers.
 *
 * Buffers come in power-of-two size classes (256 bytes to 1 GiB); a released buffer stays
 * on its class's free stack and is handed out again, so frames of equal size do not go
 * back to the system allocator every time. Blocks return to the system only on purge or
 * close.
 */
#ifndef MLT_POOL_H
#define MLT_POOL_H

#include "mlt_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Creates the process-wide registry of size classes; called once at engine start-up. */
extern void mlt_pool_init(void);

/* A block for at least size bytes; null for a negative size, when size + 16 exceeds
 * 1 GiB, when memory runs out or before mlt_pool_init. */
extern void *mlt_pool_alloc(int size);

/* Grows a block: null allocates; a block whose class already holds size bytes comes back
 * unchanged; otherwise the contents move to a new block and the old one is released.
 * On failure null is returned and the old block stays valid. */
extern void *mlt_pool_realloc(void *block, int size);

/* Gives a block back to its pool (null is ignored; a second release is ignored too). */
extern void mlt_pool_release(void *block);

/* Gives every cached free block back to the system; returns the number of size classes. */
extern int mlt_pool_purge(void);

/* Destroys the registry and every pool; all blocks must have been released before. */
extern void mlt_pool_close(void);

#ifdef __cplusplus
}
#endif

#endif
