#include "UrlOnlyIOContext.h"

#include "TarvoErrors.h"

namespace tarvo {

UrlOnlyIOContext::UrlOnlyIOContext(const std::string& url) : url_(url), fileId_(url) {}

int UrlOnlyIOContext::Open(bool)
{
    return TARVO_ENOSYS;
}

int64_t UrlOnlyIOContext::Read(void*, int64_t)
{
    return TARVO_ENOSYS;
}

int UrlOnlyIOContext::Seek(int64_t, int)
{
    return TARVO_ENOSYS;
}

int64_t UrlOnlyIOContext::Tell()
{
    return TARVO_ENOSYS;
}

int64_t UrlOnlyIOContext::Size()
{
    return TARVO_ENOSYS;
}

int64_t UrlOnlyIOContext::Write(const void*, int64_t)
{
    return TARVO_ENOSYS;
}

int UrlOnlyIOContext::Error()
{
    return TARVO_ENOSYS;
}

int UrlOnlyIOContext::Eof()
{
    return TARVO_ENOSYS;
}

int UrlOnlyIOContext::Close()
{
    return TARVO_ENOSYS;
}

std::shared_ptr<IOContext> UrlOnlyIOContext::Fork()
{
    auto fork = std::make_shared<UrlOnlyIOContext>(url_);
    fork->SetFileID(fileId_);
    return fork;
}

} // namespace tarvo
