#include "SimpleBufferIOContext.h"

#include "TarvoErrors.h"

extern "C" {
#include <libavutil/error.h>
}

#include <algorithm>
#include <cstring>

namespace tarvo {

SimpleBufferIOContext::SimpleBufferIOContext(const void* data, int64_t length)
{
    if (data != nullptr && length > 0) {
        const auto* bytes = static_cast<const uint8_t*>(data);
        data_.assign(bytes, bytes + length);
    }
    size_ = int64_t(data_.size());
}

int SimpleBufferIOContext::Open(bool write)
{
    Rewind(write);
    return write ? (error_ = TARVO_EACCES) : 0;
}

int64_t SimpleBufferIOContext::Read(void* buffer, int64_t length)
{
    if (buffer == nullptr || length <= 0)
        return AVERROR_EOF;
    if (position_ >= size_) {
        eof_ = 1;
        return AVERROR_EOF;
    }
    const int64_t count = std::min(length, size_ - position_);
    std::memcpy(buffer, data_.data() + position_, size_t(count));
    position_ += count;
    NoteEnd();
    return count;
}

int SimpleBufferIOContext::Seek(int64_t offset, int whence)
{
    const int result = MoveTo(offset, whence);
    return result < 0 ? result : int(position_);
}

int64_t SimpleBufferIOContext::Size()
{
    return size_;
}

int64_t SimpleBufferIOContext::Write(const void*, int64_t)
{
    return 0;
}

std::shared_ptr<IOContext> SimpleBufferIOContext::Fork()
{
    auto fork = std::make_shared<SimpleBufferIOContext>(data_.data(), int64_t(data_.size()));
    fork->SetUrl(url_);
    fork->SetFileID(GetFileID());
    return fork;
}

} // namespace tarvo
