#include "SimpleBufferIOContext.h"

#include "TarvoErrors.h"

extern "C" {
#include <libavutil/error.h>
}

#include <algorithm>
#include <cstdio>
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
    position_ = 0;
    error_ = 0;
    eof_ = 0;
    write_ = write;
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
    eof_ = position_ >= size_ ? 1 : 0;
    return count;
}

int SimpleBufferIOContext::Seek(int64_t offset, int whence)
{
    int64_t target = offset;
    if (whence == SEEK_CUR)
        target += position_;
    else if (whence == SEEK_END)
        target += size_;
    else if (whence != SEEK_SET)
        return error_ = TARVO_EINVAL;
    target = std::max<int64_t>(target, 0);
    eof_ = target >= size_ ? 1 : 0;
    position_ = std::min(target, size_);
    return int(position_);
}

int64_t SimpleBufferIOContext::Tell()
{
    return position_;
}

int64_t SimpleBufferIOContext::Size()
{
    return size_;
}

int64_t SimpleBufferIOContext::Write(const void*, int64_t)
{
    return 0;
}

int SimpleBufferIOContext::Error()
{
    return error_;
}

int SimpleBufferIOContext::Eof()
{
    return eof_;
}

int SimpleBufferIOContext::Close()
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
