// Finds the XMP segment and the picture size of a JPEG file, and makes the panorama (GPano)
// XMP packet for it.
//
// The scan walks the segments by their lengths from the start-of-image marker to the
// start-of-scan segment, so bytes inside a segment (an Exif thumbnail, a comment) are never
// taken for markers, and every length is checked against the bytes the file still holds.
#ifndef ENGINE_DECODE_JPEG_PARSER_H
#define ENGINE_DECODE_JPEG_PARSER_H

#include "MP4BoxFileStream.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Mlt {

class JPEGParser
{
public:
    // The XMP namespace identifier that opens an XMP APP1 segment; a zero byte follows it.
    static constexpr char ADOBE_XAP_URL[] = "http://ns.adobe.com/xap/1.0/";

    explicit JPEGParser(std::shared_ptr<MP4BoxFileStream> stream);

    // 0 when the file is a JPEG whose segments lead properly to its scan, with a frame header
    // giving its size and an end-of-image marker after the scan; -1 otherwise. start is 2, end
    // the offset of the last end-of-image marker. The XMP offset (of the segment's marker) and
    // length (the segment's length field) are those of the last XMP segment, 0 without one.
    int ParseXMPMeta(int64_t* start, int64_t* end, int64_t* xmp_offset, int64_t* xmp_length);
    // Whether the 29 bytes at data are the namespace identifier and its zero byte.
    bool MatchXMPMetaHeader(const uint8_t* data) const;

    // The picture size from the frame header; 0 until ParseXMPMeta succeeded.
    uint16_t GetImageWidth() const { return width_; }
    uint16_t GetImageHeight() const { return height_; }

    // The panorama packet for the parsed picture.
    std::string GenNewXMPMeta() const;
    // The panorama packet of an equirectangular picture of that size, covering the full sphere.
    static std::string GenDefaultXML(uint32_t width, uint32_t height);

private:
    struct Segment
    {
        int64_t offset; // of the 0xFF before the marker code
        uint8_t marker;
        int64_t length; // the length field; 0 for markers without one
    };

    bool ReadSegment(int64_t position, int64_t file_size, Segment* segment);
    bool ReadFrameSize(const Segment& segment);
    bool IsXMPSegment(const Segment& segment);
    int64_t FindLastEndOfImage(int64_t from, int64_t file_size);

    std::shared_ptr<MP4BoxFileStream> stream_;
    int xmp_header_len_ = 29;
    uint16_t width_ = 0;
    uint16_t height_ = 0;
};

} // namespace Mlt

#endif
