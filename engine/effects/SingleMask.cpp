#include "SingleMask.h"

namespace {

uint32_t readBigEndian(const uint8_t* bytes, int count)
{
    uint32_t value = 0;
    for (int i = 0; i < count; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

} // namespace

std::optional<SingleMask> parseSingleMask(const uint8_t* data, size_t size)
{
    constexpr size_t kHeaderSize = 14;
    if (data == nullptr || size < kHeaderSize)
        return std::nullopt;
    SingleMask mask;
    mask.width = int(readBigEndian(data + 4, 2));
    mask.height = int(readBigEndian(data + 6, 2));
    mask.bitsPerPixel = data[8];
    mask.flags = data[9];
    mask.entryCount = readBigEndian(data + 10, 4);
    const uint64_t entrySize = uint64_t(mask.width) * uint64_t(mask.height) * uint64_t(mask.bitsPerPixel) / 8;
    size_t offset = kHeaderSize;
    for (uint32_t i = 0; i < mask.entryCount; ++i) {
        if (size - offset < 8)
            return std::nullopt;
        SingleMaskEntry entry;
        entry.id = readBigEndian(data + offset, 4);
        const uint32_t length = readBigEndian(data + offset + 4, 4);
        offset += 8;
        if (length != entrySize || size - offset < length)
            return std::nullopt;
        entry.data.assign(data + offset, data + offset + length);
        offset += length;
        mask.entries.push_back(std::move(entry));
    }
    return mask;
}
