// Finds the embedded JPEG thumbnail or full-size preview of a DNG: a Photoshop thumbnail of
// the current directory, else a JPEG-compressed directory among the current one and the
// sub-directories, whose strips (or tiles) are handed out undecoded.
#ifndef ENGINE_DECODE_DNG_DNG_PREVIEW_READER_H
#define ENGINE_DECODE_DNG_DNG_PREVIEW_READER_H

#include "DNGTypes.h"
#include "TiffFile.h"

#include <cstdint>
#include <vector>

namespace dng {

class DNGPreviewReader
{
public:
    // Not in libtiff's tag table; read as an unknown tag.
    static constexpr uint32_t kTagPreviewSettingsName = 50968;
    static constexpr const char kFullSizePreviewName[] = "full size";

    DNGPreviewReader(TiffFile& file, const std::vector<uint64_t>& sub_directories);

    // The directory current at the call is current again afterwards.
    ThumbnailInfo read(ImageType type);

private:
    // Records the directory's size and index in info; true when the directory is the one.
    bool considerCurrent(ImageType type, int32_t index, ThumbnailInfo& info);
    // The JPEG stream of the current directory; false when there is none.
    bool extractJpeg(std::vector<uint8_t>& stream);
    bool appendRawChunk(uint32_t chunk, bool tiled, std::vector<uint8_t>& stream, bool join_tables);

    TiffFile& file_;
    const std::vector<uint64_t>& sub_directories_;
};

} // namespace dng

#endif
