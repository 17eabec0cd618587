#include "DNGOutputFile.h"

#include "DNGKitError.h"
#include "base/PlatformUtils.h"
#include "mlt_log.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unistd.h>

namespace dng {

namespace {

constexpr size_t kMessageSize = 512;

struct OptionsDeleter
{
    void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};

std::string systemError(const std::string& what)
{
    return what + ": " + std::strerror(errno);
}

} // namespace

DNGOutputFile::DNGOutputFile(std::string target) : target_(std::move(target))
{
}

DNGOutputFile::~DNGOutputFile()
{
    discard();
}

int DNGOutputFile::onError(TIFF*, void* data, const char* module, const char* format, va_list arguments)
{
    char text[kMessageSize];
    std::vsnprintf(text, sizeof text, format, arguments);
    auto* self = static_cast<DNGOutputFile*>(data);
    self->last_error_ = text;
    mlt_log(nullptr, MLT_LOG_ERROR, "[dng-error] libtiff %s: %s", module ? module : "", text);
    return 1;
}

TIFF* DNGOutputFile::open(bool big_tiff)
{
    const int fd = createTemporary();
    std::unique_ptr<TIFFOpenOptions, OptionsDeleter> options(TIFFOpenOptionsAlloc());
    if (options)
        TIFFOpenOptionsSetErrorHandlerExtR(options.get(), onError, this);
    tiff_ = TIFFFdOpenExt(fd, temporary_.c_str(), big_tiff ? "w8" : "w", options.get());
    if (!tiff_)
    {
        ::close(fd);
        fail("cannot open " + temporary_);
    }
    return tiff_;
}

int DNGOutputFile::createTemporary()
{
    const int fd = tarvo::CreateSiblingFile(target_, temporary_);
    if (fd < 0)
        throw DNGKitError(DNGKitError::kFile, systemError("cannot create a file next to " + target_));
    return fd;
}

void DNGOutputFile::commit()
{
    if (!tiff_)
        fail("no file open");
    if (TIFFFlush(tiff_) != 1)
        fail("cannot write " + temporary_);
    const bool synced = fsync(TIFFFileno(tiff_)) == 0;
    const std::string sync_error = synced ? std::string() : systemError("cannot sync " + temporary_);
    TIFFClose(tiff_);
    tiff_ = nullptr;
    if (!synced)
        throw DNGKitError(DNGKitError::kFile, sync_error);
    if (std::rename(temporary_.c_str(), target_.c_str()) != 0)
        throw DNGKitError(DNGKitError::kFile, systemError("cannot rename to " + target_));
    temporary_.clear();
}

void DNGOutputFile::fail(const std::string& what) const
{
    throw DNGKitError(DNGKitError::kFile, last_error_.empty() ? what : what + " (" + last_error_ + ")");
}

void DNGOutputFile::discard()
{
    if (tiff_)
        TIFFClose(tiff_);
    tiff_ = nullptr;
    if (!temporary_.empty())
        std::remove(temporary_.c_str());
    temporary_.clear();
}

} // namespace dng
