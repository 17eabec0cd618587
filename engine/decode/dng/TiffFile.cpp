#include "TiffFile.h"

#include "mlt_log.h"

#include <cstdio>
#include <memory>

namespace dng {

namespace {

constexpr size_t kMessageSize = 512;

std::string formatMessage(const char* format, va_list arguments)
{
    char text[kMessageSize];
    std::vsnprintf(text, sizeof text, format, arguments);
    return text;
}

int forwardError(TIFF*, void*, const char* module, const char* format, va_list arguments)
{
    mlt_log(nullptr, MLT_LOG_ERROR, "[dng-error] libtiff %s: %s", module ? module : "",
            formatMessage(format, arguments).c_str());
    return 1;
}

// Camera DNGs carry tags libtiff does not know, which it reports as warnings.
int forwardWarning(TIFF*, void*, const char* module, const char* format, va_list arguments)
{
    mlt_log(nullptr, MLT_LOG_DEBUG, "[dng-debug] libtiff %s: %s", module ? module : "",
            formatMessage(format, arguments).c_str());
    return 1;
}

struct OptionsDeleter
{
    void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};

} // namespace

TiffFile::~TiffFile()
{
    close();
}

bool TiffFile::open(const std::string& path)
{
    close();
    std::unique_ptr<TIFFOpenOptions, OptionsDeleter> options(TIFFOpenOptionsAlloc());
    if (!options)
        return false;
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), forwardError, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), forwardWarning, nullptr);
    tiff_ = TIFFOpenExt(path.c_str(), "r8", options.get());
    if (!tiff_)
        return false;
    file_size_ = TIFFGetSizeProc(tiff_)(TIFFClientdata(tiff_));
    return true;
}

void TiffFile::close()
{
    if (tiff_)
        TIFFClose(tiff_);
    tiff_ = nullptr;
    file_size_ = 0;
}

bool TiffFile::isBigEndian() const
{
    return tiff_ && TIFFIsBigEndian(tiff_);
}

bool TiffFile::selectDirectory(uint32_t index)
{
    return tiff_ && TIFFSetDirectory(tiff_, index) == 1;
}

bool TiffFile::selectSubDirectory(uint64_t offset)
{
    return tiff_ && TIFFSetSubDirectory(tiff_, offset) == 1;
}

bool TiffFile::selectExifDirectory()
{
    uint64_t offset = 0;
    if (!tiff_ || TIFFGetField(tiff_, TIFFTAG_EXIFIFD, &offset) != 1 || offset == 0)
        return false;
    return TIFFReadEXIFDirectory(tiff_, offset) == 1;
}

uint64_t TiffFile::currentOffset() const
{
    return tiff_ ? TIFFCurrentDirOffset(tiff_) : 0;
}

std::vector<uint64_t> TiffFile::subDirectoryOffsets() const
{
    uint16_t count = 0;
    uint64_t* offsets = nullptr;
    if (!tiff_ || TIFFGetField(tiff_, TIFFTAG_SUBIFD, &count, &offsets) != 1 || !offsets)
        return {};
    return std::vector<uint64_t>(offsets, offsets + count);
}

bool TiffFile::holds(uint64_t offset, uint64_t count) const
{
    return offset <= file_size_ && count <= file_size_ - offset;
}

} // namespace dng
