// A local file read (or written) through stdio. A read that meets a stream error reopens the
// file once at the position the read started from and tries again.
#ifndef ENGINE_DECODE_INPUT_FILE_IO_CONTEXT_H
#define ENGINE_DECODE_INPUT_FILE_IO_CONTEXT_H

#include "IOContextBase.h"

#include <cstdio>

namespace tarvo {

class FileIOContext : public IOContextBase
{
public:
    explicit FileIOContext(const std::string& path);
    ~FileIOContext() override;
    FileIOContext(const FileIOContext&) = delete;
    FileIOContext& operator=(const FileIOContext&) = delete;

    int GetType() const override { return kTypeFile; }
    // Closes a stream still open; "wb" for writing, "rb" otherwise.
    int Open(bool write) override;
    int64_t Read(void* buffer, int64_t length) override;
    int Seek(int64_t offset, int whence) override;
    int64_t Tell() override;
    int64_t Write(const void* data, int64_t length) override;
    int Error() override;
    int Eof() override;
    int Close() override;
    // Same path and file ID.
    std::shared_ptr<IOContext> Fork() override;

    const std::string& path() const { return path_; }

protected:
    // Reopens with the last write flag and seeks back to position; 0 or the failing code.
    // Virtual so that a test can count the retries.
    virtual int ReopenOnError(int64_t position);
    // The stream itself, for a test that needs to put it in an error state.
    FILE* stream() const { return file_; }

private:
    std::string path_;
    FILE* file_ = nullptr;
    bool write_ = false;
};

} // namespace tarvo

#endif
