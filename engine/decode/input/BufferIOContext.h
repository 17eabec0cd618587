// A source read through an IOBufferAccessor (a remote file seen through the remote media
// cache). The context keeps the position; the accessor does the transfers and stays after
// Close().
#ifndef ENGINE_DECODE_INPUT_BUFFER_IO_CONTEXT_H
#define ENGINE_DECODE_INPUT_BUFFER_IO_CONTEXT_H

#include "IOBufferAccessor.h"
#include "PositionedIOContext.h"

namespace tarvo {

class BufferIOContext : public PositionedIOContext
{
public:
    // The file ID becomes the accessor's DefaultFileID() (a fresh ID without an accessor).
    explicit BufferIOContext(std::shared_ptr<IOBufferAccessor> accessor);

    int GetType() const override { return kTypeBuffer; }
    // -EBADF without an accessor, -EACCES for writing a read-only one. An unknown size counts
    // as 0 until Size() learns it.
    int Open(bool write) override;
    // 0 with the end flag set once nothing remains.
    int64_t Read(void* buffer, int64_t length) override;
    // The target is clamped to [0, size]; 0, or -EINVAL for an unknown whence.
    int Seek(int64_t offset, int whence) override;
    // Asks the accessor again and keeps a non-negative answer.
    int64_t Size() override;
    int64_t Write(const void* data, int64_t length) override;
    std::shared_ptr<IOContext> Fork() override;

private:
    std::shared_ptr<IOBufferAccessor> accessor_;
};

} // namespace tarvo

#endif
