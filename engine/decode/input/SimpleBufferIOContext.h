// A read-only context over its own copy of a memory block: how an ffconcat list given as a
// "fileConcat:" URL is read.
#ifndef ENGINE_DECODE_INPUT_SIMPLE_BUFFER_IO_CONTEXT_H
#define ENGINE_DECODE_INPUT_SIMPLE_BUFFER_IO_CONTEXT_H

#include "PositionedIOContext.h"

#include <vector>

namespace tarvo {

class SimpleBufferIOContext : public PositionedIOContext
{
public:
    // Copies length bytes from data (none for a null pointer or a length below 1).
    SimpleBufferIOContext(const void* data, int64_t length);

    int GetType() const override { return kTypeBuffer; }
    std::string GetUrl() const override { return url_; }
    void SetUrl(const std::string& url) { url_ = url; }
    // -EACCES for writing.
    int Open(bool write) override;
    // AVERROR_EOF once nothing remains (and for a null buffer or a length below 1).
    int64_t Read(void* buffer, int64_t length) override;
    // Clamped to [0, size] like BufferIOContext, but returns the new position.
    int Seek(int64_t offset, int whence) override;
    int64_t Size() override;
    // Writes nothing: 0.
    int64_t Write(const void* data, int64_t length) override;
    // Copies the block, the URL and the file ID.
    std::shared_ptr<IOContext> Fork() override;

private:
    std::vector<uint8_t> data_;
    std::string url_;
};

} // namespace tarvo

#endif
