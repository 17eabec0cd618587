#include "IOContext.h"

#include "FileIOContext.h"
#include "SimpleBufferIOContext.h"

#include <cstring>

namespace tarvo {

bool IOContext::IsConcatUrl(const char* url)
{
    return url != nullptr && std::strncmp(url, kConcatPrefix, kConcatPrefixLength) == 0;
}

std::shared_ptr<IOContext> IOContext::CreateIOContext(const std::string& url)
{
    if (!IsConcatUrl(url.c_str()))
        return std::make_shared<FileIOContext>(url);
    auto context = std::make_shared<SimpleBufferIOContext>(url.data() + kConcatPrefixLength,
                                                           int64_t(url.size() - kConcatPrefixLength));
    context->SetUrl(url);
    return context;
}

} // namespace tarvo
