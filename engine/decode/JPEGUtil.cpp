#include "JPEGUtil.h"

#include "JPEGParser.h"
#include "MEMBuffer.h"
#include "MP4BoxFileStream.h"
#include "SiblingTempFile.h"

#include <algorithm>
#include <cstdint>

namespace Mlt {

namespace {

constexpr int kNotJpeg = -1;
constexpr int kWriteFailed = -2;
constexpr uint8_t kApp1Marker[2] = {0xFF, 0xE1};
// The length field, the namespace identifier with its zero byte, and the packet's zero byte.
constexpr int64_t kSegmentOverhead = 2 + static_cast<int64_t>(sizeof JPEGParser::ADOBE_XAP_URL) + 1;
constexpr int64_t kMovePiece = 524288;

bool MoveBytes(MP4BoxStream& stream, uint8_t* buffer, int64_t from, int64_t count, int64_t by)
{
    return stream.OnSeek(from) == 0 && stream.ReadAll(buffer, count) && stream.OnSeek(from + by) == 0 &&
           stream.WriteAll(buffer, count);
}

} // namespace

JPEGUtil::JPEGUtil(const std::string& path) : path_(path)
{
}

int JPEGUtil::WriteInfoSync()
{
    auto reader = std::make_shared<MP4BoxFileStream>(path_, MP4BoxFileStream::kReadMode);
    JPEGParser parser(reader);
    int64_t start = 0;
    int64_t end = 0;
    int64_t xmp_offset = 0;
    int64_t xmp_length = 0;
    if (parser.ParseXMPMeta(&start, &end, &xmp_offset, &xmp_length) != 0)
        return kNotJpeg;
    const int64_t file_size = reader->GetSize();
    reader->Close();

    const std::string packet = parser.GenNewXMPMeta();
    if (kSegmentOverhead + static_cast<int64_t>(packet.size()) > UINT16_MAX)
        return kNotJpeg;

    SiblingTempFile copy(path_);
    if (!copy.Create())
        return kWriteFailed;
    {
        auto stream = std::make_shared<MP4BoxFileStream>(copy.GetPath(), MP4BoxFileStream::kReadWriteMode);
        // The file changed between the scan and the copy: the offsets found no longer hold.
        if (stream->GetSize() != file_size)
            return kWriteFailed;
        const int written = RewriteCopy(stream, xmp_offset, xmp_length, packet);
        if (stream->Close() != 0 || written != 0)
            return kWriteFailed;
    }
    return copy.Commit() ? 0 : kWriteFailed;
}

int JPEGUtil::RewriteCopy(const std::shared_ptr<MP4BoxFileStream>& stream, int64_t xmp_offset, int64_t xmp_length,
                          const std::string& packet)
{
    const int64_t need = kSegmentOverhead + static_cast<int64_t>(packet.size());
    if (xmp_offset > 0 || xmp_length > 0) {
        // A large enough segment keeps its size, so nothing after it moves.
        if (xmp_length >= need)
            return WriteSegment(stream, xmp_offset, xmp_length, packet);
        if (ExpandFile(stream, xmp_offset, need - xmp_length) != 0)
            return -1;
        return WriteSegment(stream, xmp_offset, need, packet);
    }
    constexpr int64_t kAfterStartOfImage = 2;
    if (ExpandFile(stream, kAfterStartOfImage, need + 2) != 0)
        return -1;
    return WriteSegment(stream, kAfterStartOfImage, need, packet);
}

int JPEGUtil::WriteSegment(const std::shared_ptr<MP4BoxFileStream>& stream, int64_t offset, int64_t length,
                           const std::string& packet)
{
    if (length > UINT16_MAX)
        return -1;
    // Clear the whole segment first: whatever an older, longer packet left must not survive
    // after the new one.
    MEMBuffer zeros(static_cast<size_t>(length + 2));
    if (stream->OnSeek(offset) != 0 || !stream->WriteAll(zeros.GetBuf(), length + 2))
        return -1;
    return WriteXMPMeta(stream, offset, static_cast<uint16_t>(length), packet);
}

int JPEGUtil::WriteXMPMeta(const std::shared_ptr<MP4BoxStream>& stream, int64_t offset, uint16_t length,
                           const std::string& packet)
{
    if (!stream || kSegmentOverhead + static_cast<int64_t>(packet.size()) > length)
        return -1;
    const bool written =
        stream->OnSeek(offset) == 0 && stream->WriteAll(kApp1Marker, sizeof kApp1Marker) &&
        stream->WriteBigEndian(length) == 2 &&
        stream->WriteAll(reinterpret_cast<const uint8_t*>(JPEGParser::ADOBE_XAP_URL),
                         sizeof JPEGParser::ADOBE_XAP_URL) &&
        stream->WriteAll(reinterpret_cast<const uint8_t*>(packet.data()), static_cast<int64_t>(packet.size())) &&
        stream->Write(uint8_t{0}) == 1;
    return written ? 0 : -1;
}

int JPEGUtil::ExpandFile(const std::shared_ptr<MP4BoxFileStream>& stream, int64_t at, int64_t count)
{
    const int64_t size = stream ? stream->GetSize() : -1;
    if (size < 0 || at < 0 || at > size || count < 0 || count > INT64_MAX - size)
        return -1;
    if (count == 0)
        return 0;
    MEMBuffer buffer(static_cast<size_t>(kMovePiece));
    // Grow the file first (the fresh buffer is still zero), then move the tail from its end
    // backwards, so that no piece overwrites bytes that are still to be moved.
    if (stream->OnSeek(size) != 0)
        return -1;
    for (int64_t remaining = count; remaining > 0;) {
        const int64_t piece = std::min(remaining, kMovePiece);
        if (!stream->WriteAll(buffer.GetBuf(), piece))
            return -1;
        remaining -= piece;
    }
    for (int64_t end = size; end > at;) {
        const int64_t from = std::max(at, end - kMovePiece);
        if (!MoveBytes(*stream, buffer.GetBuf(), from, end - from, count))
            return -1;
        end = from;
    }
    return 0;
}

} // namespace Mlt

extern "C" int jpeg_util_write_info(const char* path)
{
    if (!path)
        return -1;
    return Mlt::JPEGUtil(path).WriteInfoSync();
}
