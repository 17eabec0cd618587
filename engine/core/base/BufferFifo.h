#ifndef TARVO_BUFFER_FIFO_H
#define TARVO_BUFFER_FIFO_H

#include <cstddef>
#include <cstdint>
#include <deque>

namespace tarvo {

// A growable first-in, first-out byte queue for chunks of any size. A deque keeps the
// stored bytes in place while the ends grow and shrink. No lock: one owner at a time.
class BufferFifo
{
public:
    // Appends size bytes; 0 (nothing written) for a null source or size 0.
    size_t write(const void* data, size_t size);
    // Moves up to size of the oldest bytes to out; the count moved, 0 for a null out.
    size_t read(void* out, size_t size);
    // Drops up to size of the oldest bytes; the count dropped.
    size_t skip(size_t size);
    void clear();
    size_t size() const;
    bool empty() const;

private:
    std::deque<uint8_t> bytes_;
};

} // namespace tarvo

#endif
