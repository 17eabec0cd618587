// An owned, zero-filled heap buffer of a fixed size, for moving file contents in pieces.
#ifndef ENGINE_DECODE_MEM_BUFFER_H
#define ENGINE_DECODE_MEM_BUFFER_H

#include <cstddef>
#include <cstdint>
#include <memory>

namespace Mlt {

class MEMBuffer
{
public:
    explicit MEMBuffer(size_t size);

    uint8_t* GetBuf() { return buf_.get(); }
    const uint8_t* GetBuf() const { return buf_.get(); }
    size_t GetBufSize() const { return size_; }

private:
    std::unique_ptr<uint8_t[]> buf_;
    size_t size_;
};

} // namespace Mlt

#endif
