#include "PhotoshopThumbnail.h"

#include "DNGBufferParser.h"
#include "mlt_log.h"

#include <cstring>

namespace dng {

namespace {

using Endian = DNGBufferParser::Endian;
using ReadError = DNGBufferParser::ReadError;

constexpr size_t kMinimumResourcesSize = 12;
constexpr char kSignature[4] = {'8', 'B', 'I', 'M'};
constexpr uint32_t kMinimumThumbnailSize = 29;
constexpr uint32_t kFormatJpeg = 1;
constexpr size_t kThumbnailHeaderSize = 28;

struct Block
{
    uint16_t id = 0;
    size_t data = 0; // offset of the data
    uint32_t size = 0;
    size_t next = 0;
};

size_t even(size_t value)
{
    return value + (value & 1);
}

// False when the block header does not begin with the signature or would pass the end.
bool readBlock(const std::vector<uint8_t>& bytes, size_t position, Block& block)
{
    const uint8_t* data = bytes.data();
    const size_t length = bytes.size();
    if (length < position || length - position < sizeof kSignature ||
        std::memcmp(data + position, kSignature, sizeof kSignature) != 0)
        return false;
    uint8_t name_length = 0;
    if (DNGBufferParser::read_u16(data, length, position + 4, Endian::Big, block.id) != ReadError::Ok ||
        DNGBufferParser::read_u8(data, length, position + 6, name_length) != ReadError::Ok)
        return false;
    const size_t size_position = position + 6 + even(size_t{1} + name_length);
    if (DNGBufferParser::read_u32(data, length, size_position, Endian::Big, block.size) != ReadError::Ok)
        return false;
    block.data = size_position + 4;
    block.next = block.data + even(block.size);
    return true;
}

uint32_t bigEndianWord(const std::vector<uint8_t>& bytes, size_t position)
{
    uint32_t value = 0;
    DNGBufferParser::read_u32(bytes.data(), bytes.size(), position, Endian::Big, value);
    return value;
}

std::optional<ThumbnailInfo> thumbnailOf(const std::vector<uint8_t>& bytes, const Block& block)
{
    if (block.size < kMinimumThumbnailSize || bytes.size() - block.data < block.size)
        return std::nullopt;
    const uint32_t format = bigEndianWord(bytes, block.data);
    if (format != kFormatJpeg)
    {
        mlt_log(nullptr, MLT_LOG_ERROR, "[dng-error] JPEG (format = %u)", format);
        return std::nullopt;
    }
    ThumbnailInfo info;
    info.index = 0;
    info.width = static_cast<int32_t>(bigEndianWord(bytes, block.data + 4));
    info.height = static_cast<int32_t>(bigEndianWord(bytes, block.data + 8));
    const auto first = bytes.begin() + static_cast<std::ptrdiff_t>(block.data + kThumbnailHeaderSize);
    info.bytes.assign(first, first + (block.size - kThumbnailHeaderSize));
    return info;
}

} // namespace

std::optional<ThumbnailInfo> PhotoshopThumbnail::find(const std::vector<uint8_t>& resources)
{
    if (resources.size() < kMinimumResourcesSize)
        return std::nullopt;
    Block block;
    size_t position = 0;
    while (readBlock(resources, position, block))
    {
        if (block.id == kThumbnailResource)
            return thumbnailOf(resources, block);
        position = block.next;
    }
    return std::nullopt;
}

} // namespace dng
