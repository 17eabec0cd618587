#include "IOContextBase.h"

#include "TarvoErrors.h"
#include "base/PlatformUtils.h"

#include <cstdio>

namespace tarvo {

IOContextBase::IOContextBase() : fileId_(GenUUID()) {}

std::string IOContextBase::GetUrl() const
{
    return std::string();
}

int64_t IOContextBase::Size()
{
    const int64_t position = Tell();
    if (position < 0)
        return position;
    if (Seek(0, SEEK_END) != 0)
        return TARVO_EIO;
    const int64_t end = Tell();
    if (Seek(position, SEEK_SET) != 0)
        return TARVO_EIO;
    return end;
}

std::string IOContextBase::GetFileID()
{
    return fileId_;
}

void IOContextBase::SetFileID(const std::string& fileId)
{
    fileId_ = fileId;
}

} // namespace tarvo
