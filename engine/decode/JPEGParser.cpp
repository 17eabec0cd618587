#include "JPEGParser.h"

#include "MEMBuffer.h"

#include <algorithm>
#include <cstring>

namespace Mlt {

namespace {

constexpr uint8_t kMarkerPrefix = 0xFF;
constexpr uint8_t kStartOfImage = 0xD8;
constexpr uint8_t kEndOfImage = 0xD9;
constexpr uint8_t kStartOfScan = 0xDA;
constexpr uint8_t kApp1 = 0xE1;
// Precision (1 byte), height (2), width (2) and the component count (1) after the length.
constexpr int64_t kMinFrameHeaderLength = 8;
constexpr int64_t kEndSearchPiece = 64 * 1024;

static_assert(sizeof JPEGParser::ADOBE_XAP_URL == 29, "the identifier and its zero byte");

// Markers that stand alone, without a length: TEM and the restart markers (and SOI and EOI,
// which the walk refuses where it meets them).
bool IsStandalone(uint8_t marker)
{
    return marker == 0x01 || (marker >= 0xD0 && marker <= kEndOfImage);
}

// SOF0 to SOF15, except DHT (C4), JPG (C8) and DAC (CC), which share the range.
bool IsFrameHeader(uint8_t marker)
{
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

void AppendProperty(std::string& packet, const char* name, const std::string& value)
{
    packet += "<GPano:";
    packet += name;
    packet += '>';
    packet += value;
    packet += "</GPano:";
    packet += name;
    packet += '>';
}

} // namespace

JPEGParser::JPEGParser(std::shared_ptr<MP4BoxFileStream> stream) : stream_(std::move(stream))
{
}

bool JPEGParser::MatchXMPMetaHeader(const uint8_t* data) const
{
    return data && std::memcmp(data, ADOBE_XAP_URL, static_cast<size_t>(xmp_header_len_)) == 0;
}

int JPEGParser::ParseXMPMeta(int64_t* start, int64_t* end, int64_t* xmp_offset, int64_t* xmp_length)
{
    width_ = 0;
    height_ = 0;
    const int64_t file_size = stream_ ? stream_->GetSize() : -1;
    uint8_t soi[2] = {};
    if (file_size < 4 || stream_->OnSeek(0) != 0 || !stream_->ReadAll(soi, sizeof soi) || soi[0] != kMarkerPrefix ||
        soi[1] != kStartOfImage)
        return -1;

    int64_t found_offset = 0;
    int64_t found_length = 0;
    int64_t position = 2;
    for (;;) {
        Segment segment{};
        if (!ReadSegment(position, file_size, &segment))
            return -1;
        // A picture ending, or a second one starting, before any scan is not a picture.
        if (segment.marker == kStartOfImage || segment.marker == kEndOfImage)
            return -1;
        position = segment.offset + 2 + segment.length;
        if (IsFrameHeader(segment.marker) && width_ == 0 && !ReadFrameSize(segment))
            return -1;
        if (segment.marker == kApp1 && IsXMPSegment(segment)) {
            found_offset = segment.offset;
            found_length = segment.length;
        }
        if (segment.marker == kStartOfScan)
            break;
    }
    if (width_ == 0)
        return -1;
    const int64_t end_of_image = FindLastEndOfImage(position, file_size);
    if (end_of_image < 0)
        return -1;
    *start = 2;
    *end = end_of_image;
    *xmp_offset = found_offset;
    *xmp_length = found_length;
    return 0;
}

bool JPEGParser::ReadSegment(int64_t position, int64_t file_size, Segment* segment)
{
    uint8_t byte = 0;
    if (stream_->OnSeek(position) != 0 || stream_->ReadUint8(&byte) != 1 || byte != kMarkerPrefix)
        return false;
    // Any number of 0xFF fill bytes may precede the marker code.
    int64_t prefix = position;
    for (;;) {
        if (stream_->ReadUint8(&byte) != 1)
            return false;
        if (byte != kMarkerPrefix)
            break;
        ++prefix;
    }
    if (byte == 0x00)
        return false;
    segment->offset = prefix;
    segment->marker = byte;
    segment->length = 0;
    if (IsStandalone(byte))
        return true;
    uint16_t length = 0;
    if (stream_->ReadBigEndianUint16(&length) != 2)
        return false;
    // The length counts itself; it may not reach past the end of the file.
    if (length < 2 || length > file_size - (prefix + 2))
        return false;
    segment->length = length;
    return true;
}

bool JPEGParser::ReadFrameSize(const Segment& segment)
{
    uint8_t precision = 0;
    uint16_t height = 0;
    uint16_t width = 0;
    if (segment.length < kMinFrameHeaderLength || stream_->OnSeek(segment.offset + 4) != 0 ||
        stream_->ReadUint8(&precision) != 1 || stream_->ReadBigEndianUint16(&height) != 2 ||
        stream_->ReadBigEndianUint16(&width) != 2)
        return false;
    // A height of 0 would be given later by a DNL segment; the panorama needs it now.
    if (width == 0 || height == 0)
        return false;
    width_ = width;
    height_ = height;
    return true;
}

bool JPEGParser::IsXMPSegment(const Segment& segment)
{
    if (segment.length - 2 <= xmp_header_len_)
        return false;
    uint8_t header[sizeof ADOBE_XAP_URL] = {};
    return stream_->OnSeek(segment.offset + 4) == 0 && stream_->ReadAll(header, xmp_header_len_) &&
           MatchXMPMetaHeader(header);
}

int64_t JPEGParser::FindLastEndOfImage(int64_t from, int64_t file_size)
{
    if (stream_->OnSeek(from) != 0)
        return -1;
    MEMBuffer piece(static_cast<size_t>(kEndSearchPiece));
    uint8_t* bytes = piece.GetBuf();
    int64_t found = -1;
    bool after_prefix = false;
    for (int64_t at = from; at < file_size;) {
        const int64_t count = std::min(kEndSearchPiece, file_size - at);
        if (!stream_->ReadAll(bytes, count))
            return -1;
        for (int64_t i = 0; i < count; ++i) {
            if (after_prefix && bytes[i] == kEndOfImage)
                found = at + i - 1;
            after_prefix = bytes[i] == kMarkerPrefix;
        }
        at += count;
    }
    return found;
}

std::string JPEGParser::GenNewXMPMeta() const
{
    return GenDefaultXML(width_, height_);
}

std::string JPEGParser::GenDefaultXML(uint32_t width, uint32_t height)
{
    const std::string w = std::to_string(width);
    const std::string h = std::to_string(height);
    std::string packet = "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>"
                         "<x:xmpmeta xmlns:x='adobe:ns:meta/' x:xmptk='Image::ExifTool 13.30'>"
                         "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
                         "<rdf:Description rdf:about='' xmlns:GPano='http://ns.google.com/photos/1.0/panorama/'>";
    AppendProperty(packet, "CroppedAreaImageHeightPixels", h);
    AppendProperty(packet, "CroppedAreaImageWidthPixels", w);
    AppendProperty(packet, "CroppedAreaLeftPixels", "0");
    AppendProperty(packet, "CroppedAreaTopPixels", "0");
    AppendProperty(packet, "FullPanoHeightPixels", h);
    AppendProperty(packet, "FullPanoWidthPixels", w);
    AppendProperty(packet, "ProjectionType", "equirectangular");
    packet += "</rdf:Description></rdf:RDF></x:xmpmeta>"
              "<?xpacket end='w'?>";
    return packet;
}

} // namespace Mlt
