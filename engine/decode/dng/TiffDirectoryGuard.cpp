#include "TiffDirectoryGuard.h"

namespace dng {

TiffDirectoryGuard::TiffDirectoryGuard(TiffFile& file) : file_(file), offset_(file.currentOffset())
{
}

TiffDirectoryGuard::~TiffDirectoryGuard()
{
    // Read again even when the offset did not change: that also restores the main field set
    // after a visit to the EXIF directory.
    if (offset_ != 0)
        file_.selectSubDirectory(offset_);
}

} // namespace dng
