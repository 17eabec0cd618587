#include "MP4BoxSTSD.h"

namespace Mlt {

MP4BoxSTSD::MP4BoxSTSD(int depth, int64_t payload_offset, int64_t box_size, int64_t header_size, bool large_size)
    : MP4Box(depth, payload_offset, box_size, header_size, large_size, "stsd")
{
}

int MP4BoxSTSD::Parse(std::shared_ptr<MP4BoxStream> stream)
{
    source_ = stream;
    if (!stream || PayloadSize() < kFieldsSize || stream->OnSeek(payload_offset_) != 0)
        return -1;
    for (uint8_t& byte : version_flags_) {
        if (stream->ReadUint8(&byte) != 1)
            return -1;
    }
    if (stream->ReadBigEndianUint32(&entry_count_) != 4)
        return -1;
    return ParseSubBox(kFieldsSize, stream);
}

int MP4BoxSTSD::Serialize(std::shared_ptr<MP4BoxStream> stream)
{
    if (!stream)
        return -2;
    if (SerializeHeader(stream) != 0 || !stream->WriteAll(version_flags_, sizeof version_flags_) ||
        stream->WriteBigEndian(entry_count_) != 4)
        return -1;
    int64_t size = header_size_ + kFieldsSize;
    if (SerializeSubBoxes(stream, &size) != 0)
        return -1;
    return FinishSerialize(stream, size);
}

} // namespace Mlt
