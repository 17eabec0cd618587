// What a written DNG keeps of the camera's source DNG: the descriptive and colour tags of
// IFD 0, the EXIF and GPS directories and the XMP packet (which the writer edits). Tags that describe
// the source's own images (sizes, CFA, levels, crops, previews, digests of the raw data, the
// original raw file) are not kept, as the written file replaces them. The maker note is not
// kept either: its entries point at absolute offsets of the source file.
#ifndef ENGINE_DECODE_DNG_DNG_NEGATIVE_H
#define ENGINE_DECODE_DNG_DNG_NEGATIVE_H

#include "TiffTagValue.h"
#include "XmpPacket.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace dng {

class DNGNegative
{
public:
    using Tags = std::vector<std::pair<uint32_t, TiffTagValue>>;

    // Throws DNGKitError when the file does not open as TIFF or has no DNGVersion.
    static DNGNegative parse(const std::string& path);

    const Tags& mainTags() const { return main_tags_; }
    const Tags& exifTags() const { return exif_tags_; }
    const Tags& gpsTags() const { return gps_tags_; }
    XmpPacket& xmp() { return xmp_; }
    const XmpPacket& xmp() const { return xmp_; }
    // A bound on the bytes the kept tags take in a file.
    uint64_t tagBytes() const;

private:
    Tags main_tags_;
    Tags exif_tags_;
    Tags gps_tags_;
    XmpPacket xmp_;
};

} // namespace dng

#endif
