#include "MP4PayloadReader.h"

namespace tarvo {

MP4PayloadReader::MP4PayloadReader(const uint8_t* data, size_t size)
    : data_(data)
    , size_(data ? size : 0)
{
}

MP4PayloadReader::MP4PayloadReader(const std::vector<uint8_t>& payload)
    : MP4PayloadReader(payload.data(), payload.size())
{
}

bool MP4PayloadReader::readBE(int bytes, uint64_t& value)
{
    value = 0;
    if (failed_ || remaining() < size_t(bytes)) {
        failed_ = true;
        return false;
    }
    for (int i = 0; i < bytes; ++i)
        value = (value << 8) | data_[pos_++];
    return true;
}

bool MP4PayloadReader::u8(uint8_t& value)
{
    return readNarrow(1, value);
}

bool MP4PayloadReader::u16(uint16_t& value)
{
    return readNarrow(2, value);
}

bool MP4PayloadReader::u24(uint32_t& value)
{
    return readNarrow(3, value);
}

bool MP4PayloadReader::u32(uint32_t& value)
{
    return readNarrow(4, value);
}

bool MP4PayloadReader::u64(uint64_t& value)
{
    return readBE(8, value);
}

bool MP4PayloadReader::skip(size_t count)
{
    if (failed_ || remaining() < count) {
        failed_ = true;
        return false;
    }
    pos_ += count;
    return true;
}

bool MP4PayloadReader::versionAndFlags(uint8_t& version, uint32_t& flags)
{
    return u8(version) && u24(flags);
}

bool MP4PayloadReader::u32AfterTimes(uint32_t& value)
{
    uint8_t version = 0;
    uint32_t flags = 0;
    return versionAndFlags(version, flags) && skip(version == 1 ? 16 : 8) && u32(value);
}

bool MP4PayloadReader::fits(uint64_t count, size_t entrySize) const
{
    return entrySize == 0 || count <= remaining() / entrySize;
}

} // namespace tarvo
