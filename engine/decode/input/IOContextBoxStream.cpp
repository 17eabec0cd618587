#include "IOContextBoxStream.h"

#include <cstdio>

namespace tarvo {

IOContextBoxStream::IOContextBoxStream(std::shared_ptr<IOContext> context) : context_(std::move(context)) {}

int64_t IOContextBoxStream::GetSize()
{
    if (!context_)
        return -1;
    const int64_t size = context_->Size();
    return size < 0 ? -1 : size;
}

int IOContextBoxStream::OnRead(uint8_t* buffer, int count)
{
    if (!context_ || count < 0)
        return -1;
    int done = 0;
    while (done < count) {
        const int64_t got = context_->Read(buffer + done, count - done);
        if (got <= 0)
            break;
        done += int(got);
    }
    return done;
}

int IOContextBoxStream::OnWrite(const uint8_t*, int)
{
    return -1;
}

int64_t IOContextBoxStream::OnTell()
{
    return context_ ? context_->Tell() : -1;
}

int IOContextBoxStream::OnSeek(int64_t offset)
{
    return context_ && context_->Seek(offset, SEEK_SET) >= 0 ? 0 : -1;
}

} // namespace tarvo
