// Finds the JPEG thumbnail (resource 1036) among the Photoshop image resources of a TIFF
// directory (tag 34377): a list of "8BIM" blocks, all numbers big-endian.
#ifndef ENGINE_DECODE_DNG_PHOTOSHOP_THUMBNAIL_H
#define ENGINE_DECODE_DNG_PHOTOSHOP_THUMBNAIL_H

#include "DNGTypes.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace dng {

class PhotoshopThumbnail
{
public:
    static constexpr uint16_t kThumbnailResource = 1036;

    // The thumbnail with index 0, or empty when the resources hold no usable JPEG thumbnail.
    // Every size is checked against the bytes that remain.
    static std::optional<ThumbnailInfo> find(const std::vector<uint8_t>& resources);
};

} // namespace dng

#endif
