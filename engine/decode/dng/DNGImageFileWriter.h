// Writes a DNG file from a source's kept metadata, a linear RGB image and JPEG previews.
//
// Layout: IFD 0 holds the primary preview (else the first one), the DNG and camera tags, the
// XMP packet and the EXIF and GPS directories; SubIFD 0 holds the image (LinearRaw, uncompressed) and the
// remaining previews follow as further SubIFDs, as in camera DNGs. Without previews the image
// is IFD 0 itself. Previews without bytes or without a size cannot be described and are left
// out. Files whose size could pass 4 GiB are written as BigTIFF.
#ifndef ENGINE_DECODE_DNG_DNG_IMAGE_FILE_WRITER_H
#define ENGINE_DECODE_DNG_DNG_IMAGE_FILE_WRITER_H

#include "DNGJpegPreview.h"
#include "DNGLinearImage.h"
#include "DNGNegative.h"
#include "DNGOutputFile.h"

#include <tiffio.h>

#include <cstdint>
#include <string>
#include <vector>

namespace dng {

class DNGImageFileWriter
{
public:
    static constexpr uint32_t kMaxBackwardVersion = 17236224; // 0x01070100: 1.7.1.0
    // Offsets of classic TIFF are 32-bit; this leaves room for the directories.
    static constexpr uint64_t kClassicTiffLimit = (uint64_t{1} << 32) - (uint64_t{1} << 24);

    // Throws DNGKitError; nothing is left at path then.
    static void write(const std::string& path, const DNGNegative& negative, const DNGLinearImage& image,
                      const std::vector<DNGJpegPreview>& previews);
    static bool needsBigTiff(uint64_t estimated_bytes) { return estimated_bytes > kClassicTiffLimit; }

private:
    DNGImageFileWriter(const std::string& path, const DNGNegative& negative, const DNGLinearImage& image,
                       const std::vector<DNGJpegPreview>& previews);

    void run();
    uint64_t estimatedBytes() const;
    using CreateDirectory = int (*)(TIFF*);
    uint64_t writeCustomDirectory(const DNGNegative::Tags& tags, CreateDirectory create, const char* name);
    void writeMain(uint64_t exif_offset, uint64_t gps_offset);
    void writeImageDirectory();
    void writePreviewDirectory(const DNGJpegPreview& preview);
    void setDNGTags(uint64_t exif_offset, uint64_t gps_offset);
    void setKeptTags(const DNGNegative::Tags& tags);
    void setPreviewTags(const DNGJpegPreview& preview);
    void writePreviewData(const DNGJpegPreview& preview);
    void setImageTags();
    void writeImageData();
    void finishDirectory();
    void require(bool done, const char* what);

    DNGOutputFile output_;
    const DNGNegative& negative_;
    const DNGLinearImage& image_;
    std::vector<const DNGJpegPreview*> previews_; // the ones that can be written, main first
    TIFF* tiff_ = nullptr;
};

} // namespace dng

#endif
