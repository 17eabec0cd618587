// Returns a TIFF file to the directory that was current when the guard was made, so that a
// read which walks other directories leaves the file as it found it.
#ifndef ENGINE_DECODE_DNG_TIFF_DIRECTORY_GUARD_H
#define ENGINE_DECODE_DNG_TIFF_DIRECTORY_GUARD_H

#include "TiffFile.h"

#include <cstdint>

namespace dng {

class TiffDirectoryGuard
{
public:
    explicit TiffDirectoryGuard(TiffFile& file);
    ~TiffDirectoryGuard();
    TiffDirectoryGuard(const TiffDirectoryGuard&) = delete;
    TiffDirectoryGuard& operator=(const TiffDirectoryGuard&) = delete;

private:
    TiffFile& file_;
    uint64_t offset_;
};

} // namespace dng

#endif
