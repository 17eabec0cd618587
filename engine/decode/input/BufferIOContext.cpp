#include "BufferIOContext.h"

#include "TarvoErrors.h"
#include "base/PlatformUtils.h"

#include <algorithm>

namespace tarvo {

BufferIOContext::BufferIOContext(std::shared_ptr<IOBufferAccessor> accessor) : accessor_(std::move(accessor))
{
    SetFileID(accessor_ ? accessor_->DefaultFileID() : GenUUID());
}

int BufferIOContext::Open(bool write)
{
    Rewind(write);
    if (!accessor_)
        return error_ = TARVO_EBADF;
    if (write && accessor_->IsReadonly())
        return error_ = TARVO_EACCES;
    size_ = std::max<int64_t>(accessor_->Size(), 0);
    return 0;
}

int64_t BufferIOContext::Read(void* buffer, int64_t length)
{
    if (buffer == nullptr || length < 1)
        return 0;
    if (!accessor_)
        return error_ = TARVO_EBADF;
    if (position_ >= size_) {
        eof_ = 1;
        return 0;
    }
    const int64_t wanted = std::min(length, size_ - position_);
    const int64_t got = accessor_->Read(static_cast<uint8_t*>(buffer), position_, uint64_t(wanted));
    if (got < 0) {
        error_ = int(got);
        return got;
    }
    position_ += got;
    NoteEnd();
    return got;
}

int64_t BufferIOContext::Write(const void* data, int64_t length)
{
    if (data == nullptr || length < 1)
        return 0;
    if (!accessor_ || accessor_->IsReadonly() || !write_)
        return error_ = TARVO_EBADF;
    const int64_t written = accessor_->Write(static_cast<const uint8_t*>(data), position_, uint64_t(length));
    if (written < 0) {
        error_ = int(written);
        return written;
    }
    const int64_t oldSize = size_;
    position_ += written;
    eof_ = position_ >= oldSize ? 1 : 0;
    size_ = std::max(size_, position_);
    return written;
}

int BufferIOContext::Seek(int64_t offset, int whence)
{
    return MoveTo(offset, whence);
}

int64_t BufferIOContext::Size()
{
    if (accessor_) {
        if (const int64_t size = accessor_->Size(); size >= 0)
            size_ = size;
    }
    return size_;
}

std::shared_ptr<IOContext> BufferIOContext::Fork()
{
    return std::make_shared<BufferIOContext>(accessor_);
}

} // namespace tarvo
