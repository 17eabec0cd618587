// Marks a JPEG file as an equirectangular panorama: writes the photo-sphere (GPano) XMP packet,
// with the picture's own size, into its XMP APP1 segment. An existing XMP segment is reused
// when it is large enough and grown otherwise; a file without one gets a new segment right after
// the start-of-image marker. The edit is made on a copy next to the file, which then replaces
// it, so a failure at any point leaves the original untouched.
#ifndef ENGINE_DECODE_JPEG_UTIL_H
#define ENGINE_DECODE_JPEG_UTIL_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Mlt::JPEGUtil(path).WriteInfoSync(); -1 for a null path.
int jpeg_util_write_info(const char* path);

#ifdef __cplusplus
}

#include <memory>
#include <string>

namespace Mlt {

class MP4BoxFileStream;
class MP4BoxStream;

class JPEGUtil
{
public:
    explicit JPEGUtil(const std::string& path);

    // 0; -1 when the file is not a JPEG that can be edited safely (see JPEGParser), unchanged;
    // -2 when writing the changed file failed, the file then being unchanged as well.
    int WriteInfoSync();

    // Inserts count bytes at offset at by moving the rest of the stream, whose size is the one
    // measured when it was opened, towards its end. The inserted bytes are left for the caller
    // to overwrite. 0, or -1 for an offset outside the stream or a failed read or write.
    static int ExpandFile(const std::shared_ptr<MP4BoxFileStream>& stream, int64_t at, int64_t count);
    // Writes the segment marker, the length field (length), the namespace identifier with its
    // zero byte, and the packet with a zero byte at offset; the zero bytes after that, up to the
    // end of the segment, are the caller's. 0, or -1 when the packet does not fit the length or
    // a write fails.
    static int WriteXMPMeta(const std::shared_ptr<MP4BoxStream>& stream, int64_t offset, uint16_t length,
                            const std::string& packet);

private:
    // Puts the packet into the copy's XMP segment, found at xmp_offset (0 without one).
    static int RewriteCopy(const std::shared_ptr<MP4BoxFileStream>& stream, int64_t xmp_offset, int64_t xmp_length,
                           const std::string& packet);
    static int WriteSegment(const std::shared_ptr<MP4BoxFileStream>& stream, int64_t offset, int64_t length,
                            const std::string& packet);

    std::string path_;
};

} // namespace Mlt

#endif

#endif
