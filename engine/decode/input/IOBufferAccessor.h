// What a remote-file provider implements to be read through a BufferIOContext (the remote
// media cache is one). Offsets and sizes are in bytes of the whole source.
#ifndef ENGINE_DECODE_INPUT_IO_BUFFER_ACCESSOR_H
#define ENGINE_DECODE_INPUT_IO_BUFFER_ACCESSOR_H

#include <cstdint>
#include <string>

namespace tarvo {

class IOBufferAccessor
{
public:
    virtual ~IOBufferAccessor() = default;

    // True forbids opening for writing.
    virtual bool IsReadonly() = 0;
    // Bytes copied from offset (never asked past the known size), or a negative code.
    virtual int64_t Read(uint8_t* buffer, int64_t offset, uint64_t size) = 0;
    // Bytes written at offset, or a negative code.
    virtual int64_t Write(const uint8_t* data, int64_t offset, uint64_t size) = 0;
    // The current total size; negative while unknown.
    virtual int64_t Size() = 0;
    // The file ID the provider proposes for its source.
    virtual std::string DefaultFileID() = 0;
};

} // namespace tarvo

#endif
