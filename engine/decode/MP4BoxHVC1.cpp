#include "MP4BoxHVC1.h"

namespace Mlt {

namespace {

constexpr uint8_t kZeros[6] = {};

bool Skip(MP4BoxStream& stream, int count)
{
    uint8_t ignored[sizeof kZeros];
    return stream.ReadAll(ignored, count);
}

bool Read16(MP4BoxStream& stream, uint16_t* value)
{
    return stream.ReadBigEndianUint16(value) == 2;
}

bool Read32(MP4BoxStream& stream, uint32_t* value)
{
    return stream.ReadBigEndianUint32(value) == 4;
}

bool Write16(MP4BoxStream& stream, uint16_t value)
{
    return stream.WriteBigEndian(value) == 2;
}

bool Write32(MP4BoxStream& stream, uint32_t value)
{
    return stream.WriteBigEndian(value) == 4;
}

} // namespace

MP4BoxHVC1::MP4BoxHVC1(int depth, int64_t payload_offset, int64_t box_size, int64_t header_size, bool large_size)
    : MP4Box(depth, payload_offset, box_size, header_size, large_size, "hvc1")
{
}

bool MP4BoxHVC1::ReadFields(MP4BoxStream& stream)
{
    return Skip(stream, 6) && Read16(stream, &data_reference_index_) && Read16(stream, &pre_defined_) &&
           Skip(stream, 2) && Read32(stream, &pre_defined_words_[0]) && Read32(stream, &pre_defined_words_[1]) &&
           Read32(stream, &pre_defined_words_[2]) && Read16(stream, &width_) && Read16(stream, &height_) &&
           Read32(stream, &horizontal_resolution_) && Read32(stream, &vertical_resolution_) && Skip(stream, 4) &&
           Read16(stream, &frame_count_) && stream.ReadAll(compressor_name_, sizeof compressor_name_) &&
           Read16(stream, &pixel_depth_) && Read16(stream, &pre_defined_last_);
}

bool MP4BoxHVC1::WriteFields(MP4BoxStream& stream)
{
    return stream.WriteAll(kZeros, 6) && Write16(stream, data_reference_index_) && Write16(stream, pre_defined_) &&
           stream.WriteAll(kZeros, 2) && Write32(stream, pre_defined_words_[0]) &&
           Write32(stream, pre_defined_words_[1]) && Write32(stream, pre_defined_words_[2]) &&
           Write16(stream, width_) && Write16(stream, height_) && Write32(stream, horizontal_resolution_) &&
           Write32(stream, vertical_resolution_) && stream.WriteAll(kZeros, 4) && Write16(stream, frame_count_) &&
           stream.WriteAll(compressor_name_, sizeof compressor_name_) && Write16(stream, pixel_depth_) &&
           Write16(stream, pre_defined_last_);
}

int MP4BoxHVC1::Parse(std::shared_ptr<MP4BoxStream> stream)
{
    source_ = stream;
    if (!stream || PayloadSize() < kFieldsSize || stream->OnSeek(payload_offset_) != 0 || !ReadFields(*stream))
        return -1;
    return ParseSubBox(kFieldsSize, stream);
}

int MP4BoxHVC1::Serialize(std::shared_ptr<MP4BoxStream> stream)
{
    if (!stream)
        return -2;
    if (SerializeHeader(stream) != 0 || !WriteFields(*stream))
        return -1;
    int64_t size = header_size_ + kFieldsSize;
    if (SerializeSubBoxes(stream, &size) != 0)
        return -1;
    return FinishSerialize(stream, size);
}

} // namespace Mlt
