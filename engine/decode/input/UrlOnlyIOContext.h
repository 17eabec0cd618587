// A placeholder that only carries a URL and a file ID (initially the URL); every transfer
// answers -ENOSYS.
#ifndef ENGINE_DECODE_INPUT_URL_ONLY_IO_CONTEXT_H
#define ENGINE_DECODE_INPUT_URL_ONLY_IO_CONTEXT_H

#include "IOContext.h"

namespace tarvo {

class UrlOnlyIOContext : public IOContext
{
public:
    explicit UrlOnlyIOContext(const std::string& url);

    int GetType() const override { return kTypeUrlOnly; }
    std::string GetUrl() const override { return url_; }
    int Open(bool write) override;
    int64_t Read(void* buffer, int64_t length) override;
    int Seek(int64_t offset, int whence) override;
    int64_t Tell() override;
    int64_t Size() override;
    int64_t Write(const void* data, int64_t length) override;
    int Error() override;
    int Eof() override;
    int Close() override;
    std::shared_ptr<IOContext> Fork() override;
    std::string GetFileID() override { return fileId_; }
    void SetFileID(const std::string& fileId) override { fileId_ = fileId; }

private:
    std::string url_;
    std::string fileId_;
};

} // namespace tarvo

#endif
