#include "PositionedIOContext.h"

#include "TarvoErrors.h"

#include <algorithm>
#include <cstdio>

namespace tarvo {

int64_t PositionedIOContext::Tell()
{
    return position_;
}

int PositionedIOContext::Error()
{
    return error_;
}

int PositionedIOContext::Eof()
{
    return eof_;
}

int PositionedIOContext::Close()
{
    return 0;
}

void PositionedIOContext::Rewind(bool write)
{
    position_ = 0;
    error_ = 0;
    eof_ = 0;
    write_ = write;
}

int PositionedIOContext::MoveTo(int64_t offset, int whence)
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
    return 0;
}

void PositionedIOContext::NoteEnd()
{
    eof_ = position_ >= size_ ? 1 : 0;
}

} // namespace tarvo
