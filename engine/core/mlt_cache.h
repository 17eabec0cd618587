/*
 * mlt_cache.h -- a small keyed cache with least-recently-used eviction.
 *
 * Lookups hand out item handles: while a caller holds one, the item's data stays alive even
 * after the cache evicted or replaced it; the item's destructor runs when the cache and every
 * handle have let go of it. Every operation takes the cache's lock. A null cache is accepted:
 * nothing happens, lookups give null, the size is 0.
 */
#ifndef MLT_CACHE_H
#define MLT_CACHE_H

#include "mlt_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* A new empty cache holding at most 4 entries. */
extern mlt_cache mlt_cache_init(void);
/* Drops every entry and frees the cache. */
extern void mlt_cache_close(mlt_cache cache);

/* Sets the entry limit, evicting least recently used entries down to it. */
extern void mlt_cache_set_size(mlt_cache cache, int size);
extern int mlt_cache_get_size(mlt_cache cache);

/* Stores data under key as the most recently used entry, replacing the key's entry or, when
 * the cache is full, evicting the least recently used one. */
extern void mlt_cache_put(mlt_cache cache, void *key, void *data, int size, mlt_destructor destructor);
/* A new handle on the key's item (which becomes the most recently used), or null when absent.
 * Release it with mlt_cache_item_close. */
extern mlt_cache_item mlt_cache_get(mlt_cache cache, void *key);
/* Removes the key's entry; nothing for a null key. */
extern void mlt_cache_purge(mlt_cache cache, void *key);

/* The item's data and, when size is not null, its size; null for a null handle. */
extern void *mlt_cache_item_data(mlt_cache_item item, int *size);
extern void mlt_cache_item_close(mlt_cache_item item);

/* Stores a deep clone of frame under its original position; nothing when either is null. */
extern void mlt_cache_put_frame(mlt_cache cache, mlt_frame frame);
/* A deep clone of the frame cached for position, or null on a miss. */
extern mlt_frame mlt_cache_get_frame(mlt_cache cache, mlt_position position);

#ifdef __cplusplus
}
#endif

#endif
