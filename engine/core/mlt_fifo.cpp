// The byte ring buffer. All counter arithmetic is unsigned 32-bit on purpose: it stays right
// when the counters wrap around 2^32.

#include "mlt_fifo.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

namespace {

uint32_t position(mlt_fifo fifo, uint32_t counter)
{
    return counter & (fifo->size - 1);
}

// Copies length bytes into the ring at start, wrapping at its end.
void copyIn(mlt_fifo fifo, uint32_t start, const uint8_t *data, uint32_t length)
{
    uint32_t first = std::min(length, fifo->size - start);
    std::memcpy(fifo->buffer + start, data, first);
    std::memcpy(fifo->buffer, data + first, length - first);
}

// Copies length bytes out of the ring from start, wrapping at its end.
void copyOut(mlt_fifo fifo, uint32_t start, uint8_t *data, uint32_t length)
{
    uint32_t first = std::min(length, fifo->size - start);
    std::memcpy(data, fifo->buffer + start, first);
    std::memcpy(data + first, fifo->buffer, length - first);
}

} // namespace

extern "C" {

mlt_fifo mlt_fifo_new(uint32_t size)
{
    // Masking only addresses every byte of a power-of-two buffer; any other size would write
    // outside it.
    if (!std::has_single_bit(size))
        return nullptr;
    auto fifo = static_cast<mlt_fifo>(std::calloc(1, sizeof(struct mlt_fifo_s)));
    if (!fifo)
        return nullptr;
    fifo->buffer = static_cast<uint8_t *>(std::malloc(size));
    if (!fifo->buffer) {
        std::free(fifo);
        return nullptr;
    }
    fifo->size = size;
    return fifo;
}

void mlt_fifo_close(mlt_fifo fifo)
{
    if (!fifo)
        return;
    std::free(fifo->buffer);
    std::free(fifo);
}

uint32_t mlt_fifo_put(mlt_fifo fifo, const void *data, uint32_t length)
{
    if (!fifo || !data)
        return 0;
    length = std::min(length, fifo->size - (fifo->in - fifo->out));
    copyIn(fifo, position(fifo, fifo->in), static_cast<const uint8_t *>(data), length);
    fifo->in += length;
    return length;
}

uint32_t mlt_fifo_get(mlt_fifo fifo, void *data, uint32_t length)
{
    if (!fifo || !data)
        return 0;
    length = std::min(length, fifo->in - fifo->out);
    copyOut(fifo, position(fifo, fifo->out), static_cast<uint8_t *>(data), length);
    fifo->out += length;
    return length;
}

void mlt_fifo_reset(mlt_fifo fifo)
{
    if (fifo)
        fifo->in = fifo->out = 0;
}

uint32_t mlt_fifo_len(mlt_fifo fifo)
{
    return fifo ? fifo->in - fifo->out : 0;
}

} // extern "C"
