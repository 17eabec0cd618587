#include "FileIOContext.h"

#include "TarvoErrors.h"
#include "base/tarvo_log.h"

extern "C" {
#include <libavutil/error.h>
}

#include <cerrno>
#include <cstdlib>

namespace tarvo {

namespace {

// The decode layer's number for the errno of the last stdio call.
int lastErrno()
{
    return tarvo_error_from_av(AVERROR(errno != 0 ? errno : EIO));
}

} // namespace

FileIOContext::FileIOContext(const std::string& path) : path_(path) {}

FileIOContext::~FileIOContext()
{
    Close();
}

int FileIOContext::Open(bool write)
{
    Close();
    write_ = write;
    errno = 0;
    file_ = std::fopen(path_.c_str(), write ? "wb" : "rb");
    if (file_ == nullptr) {
        const int code = lastErrno();
        TARVO_LOGE(TARVO_LOG_MODULE_GENERAL, "open file failed: %d %s", code, path_.c_str());
        return code;
    }
    return 0;
}

int64_t FileIOContext::Read(void* buffer, int64_t length)
{
    if (buffer == nullptr || length < 1)
        return 0;
    if (file_ == nullptr)
        return TARVO_EIO;
    const int64_t start = Tell();
    size_t count = std::fread(buffer, 1, size_t(length), file_);
    if (count < size_t(length) && std::ferror(file_)) {
        // One retry: a transient error of the medium (a disk that went to sleep, a network
        // share that reconnected) is often gone after a fresh open.
        if (const int reopened = ReopenOnError(start); reopened != 0)
            return -std::abs(reopened);
        count = std::fread(buffer, 1, size_t(length), file_);
        if (count < size_t(length) && std::ferror(file_))
            return TARVO_EIO;
    }
    if (count == 0 && std::feof(file_))
        return AVERROR_EOF;
    return int64_t(count);
}

int FileIOContext::ReopenOnError(int64_t position)
{
    TARVO_LOGE(TARVO_LOG_MODULE_GENERAL, "read error, retrying open: %s", path_.c_str());
    if (const int code = Open(write_); code != 0) {
        TARVO_LOGE(TARVO_LOG_MODULE_GENERAL, "reopen failed: %d %s", code, path_.c_str());
        return code;
    }
    if (position > 0) {
        if (const int code = Seek(position, SEEK_SET); code != 0) {
            TARVO_LOGE(TARVO_LOG_MODULE_GENERAL, "seek failed: %d %s", code, path_.c_str());
            return code;
        }
    }
    return 0;
}

int FileIOContext::Seek(int64_t offset, int whence)
{
    if (file_ == nullptr)
        return TARVO_EIO;
    errno = 0;
    return fseeko(file_, off_t(offset), whence) == 0 ? 0 : lastErrno();
}

int64_t FileIOContext::Tell()
{
    if (file_ == nullptr)
        return TARVO_EIO;
    errno = 0;
    const off_t position = ftello(file_);
    return position < 0 ? lastErrno() : int64_t(position);
}

int64_t FileIOContext::Write(const void* data, int64_t length)
{
    if (data == nullptr || length <= 0)
        return 0;
    if (file_ == nullptr)
        return TARVO_EIO;
    const size_t count = std::fwrite(data, 1, size_t(length), file_);
    return std::ferror(file_) ? int64_t(TARVO_EIO) : int64_t(count);
}

int FileIOContext::Error()
{
    return file_ == nullptr ? TARVO_EIO : std::ferror(file_);
}

int FileIOContext::Eof()
{
    return file_ == nullptr ? TARVO_EIO : std::feof(file_);
}

int FileIOContext::Close()
{
    if (file_ == nullptr)
        return 0;
    const int result = std::fclose(file_);
    file_ = nullptr;
    return result;
}

std::shared_ptr<IOContext> FileIOContext::Fork()
{
    auto fork = std::make_shared<FileIOContext>(path_);
    fork->SetFileID(GetFileID());
    return fork;
}

} // namespace tarvo
