// An open TIFF (DNG) file for reading: the libtiff handle, the file's size and the moves
// between its directories. libtiff's own errors and warnings go to the engine log instead of
// standard error.
#ifndef ENGINE_DECODE_DNG_TIFF_FILE_H
#define ENGINE_DECODE_DNG_TIFF_FILE_H

#include <tiffio.h>

#include <cstdint>
#include <string>
#include <vector>

namespace dng {

class TiffFile
{
public:
    TiffFile() = default;
    ~TiffFile();
    TiffFile(const TiffFile&) = delete;
    TiffFile& operator=(const TiffFile&) = delete;

    // Opens the file for reading; false leaves the object closed.
    bool open(const std::string& path);
    void close();
    bool isOpen() const { return tiff_ != nullptr; }
    TIFF* handle() const { return tiff_; }
    uint64_t fileSize() const { return file_size_; }
    bool isBigEndian() const;

    // The main directory with this number (0 is IFD 0).
    bool selectDirectory(uint32_t index);
    // Any directory by its file offset (sub-directories, or a main directory again).
    bool selectSubDirectory(uint64_t offset);
    // The EXIF directory of the current directory.
    bool selectExifDirectory();
    uint64_t currentOffset() const;
    // The SubIFDs (tag 330) of the current directory; empty when it has none.
    std::vector<uint64_t> subDirectoryOffsets() const;
    // Whether offset + count bytes lie inside the file, computed without overflow.
    bool holds(uint64_t offset, uint64_t count) const;

private:
    TIFF* tiff_ = nullptr;
    uint64_t file_size_ = 0;
};

} // namespace dng

#endif
