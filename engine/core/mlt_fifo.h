/*
 * mlt_fifo.h -- a byte ring buffer for one writer and one reader.
 *
 * The counters count every byte ever written and read and may wrap around 2^32; the fill
 * level is in - out and positions are the counters masked with size - 1, which is why the
 * size is a power of two. The fifo has no lock.
 */
#ifndef MLT_FIFO_H
#define MLT_FIFO_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct mlt_fifo_s
{
    uint8_t *buffer; /* owned, size bytes */
    uint32_t size;   /* a power of two */
    uint32_t in;     /* bytes ever written */
    uint32_t out;    /* bytes ever read */
} *mlt_fifo;

/* An empty fifo of size bytes; null when size is not a power of two or memory runs out. */
extern mlt_fifo mlt_fifo_new(uint32_t size);
/* Frees the buffer and the fifo; null is ignored. */
extern void mlt_fifo_close(mlt_fifo fifo);
/* Copies as much of data as fits; returns the bytes copied (0 for a null fifo or data). */
extern uint32_t mlt_fifo_put(mlt_fifo fifo, const void *data, uint32_t length);
/* Copies up to length waiting bytes to data; returns the bytes copied (0 for a null fifo or
 * data). */
extern uint32_t mlt_fifo_get(mlt_fifo fifo, void *data, uint32_t length);
/* Empties the fifo; null is ignored. */
extern void mlt_fifo_reset(mlt_fifo fifo);
/* The bytes waiting; 0 for null. */
extern uint32_t mlt_fifo_len(mlt_fifo fifo);

#ifdef __cplusplus
}
#endif

#endif
