#include "TestTiffBuilder.h"

#include <algorithm>

namespace {

constexpr uint16_t kShort = 3;
constexpr uint16_t kLong = 4;
constexpr uint32_t kHeaderSize = 8;
constexpr uint32_t kEntrySize = 12;

void put(std::vector<uint8_t>& bytes, uint64_t value, int count)
{
    for (int i = 0; i < count; ++i)
        bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

struct Entry
{
    uint16_t tag;
    uint16_t type;
    std::vector<uint32_t> values;
};

} // namespace

TestTiffImage TestTiffImage::plain(uint32_t width, uint32_t length, uint32_t rows_per_strip)
{
    TestTiffImage image;
    image.width = width;
    image.length = length;
    image.rows_per_strip = rows_per_strip;
    for (uint32_t row = 0; row < length; ++row)
        for (uint32_t column = 0; column < width; ++column)
            put(image.data, row * 256 + column, 2);
    const uint32_t row_bytes = width * 2;
    for (uint32_t row = 0; row < length; row += rows_per_strip)
    {
        const uint32_t rows = std::min(rows_per_strip, length - row);
        image.strips.push_back({row * row_bytes, rows * row_bytes});
    }
    return image;
}

std::vector<uint8_t> TestTiffBuilder::build(const TestTiffImage& image)
{
    std::vector<uint32_t> offsets;
    std::vector<uint32_t> counts;
    for (const TestTiffStrip& strip : image.strips)
    {
        offsets.push_back(strip.offset);
        counts.push_back(strip.count);
    }
    std::vector<Entry> entries = {
        {254, kLong, {image.new_subfile_type}},
        {256, kLong, {image.width}},
        {257, kLong, {image.length}},
        {258, kShort, {image.bits_per_sample}},
        {259, kShort, {image.compression}},
        {262, kShort, {image.photometric}},
        {273, kLong, offsets},
        {277, kShort, {1}},
        {278, kLong, {image.rows_per_strip}},
        {279, kLong, counts},
    };
    // Arrays of more than one value follow the directory; the data follows the arrays.
    const uint32_t directory_size = 2 + kEntrySize * static_cast<uint32_t>(entries.size()) + 4;
    uint32_t arrays_size = 0;
    for (const Entry& entry : entries)
        arrays_size += entry.values.size() > 1 ? 4 * static_cast<uint32_t>(entry.values.size()) : 0;
    const uint32_t data_start = kHeaderSize + directory_size + arrays_size;
    for (uint32_t& offset : entries[6].values)
        offset += data_start;

    std::vector<uint8_t> bytes = {'I', 'I', 42, 0};
    put(bytes, kHeaderSize, 4);
    put(bytes, entries.size(), 2);
    uint32_t array_at = kHeaderSize + directory_size;
    std::vector<uint8_t> arrays;
    for (const Entry& entry : entries)
    {
        put(bytes, entry.tag, 2);
        put(bytes, entry.values.size() > 1 ? kLong : entry.type, 2);
        put(bytes, entry.values.size(), 4);
        if (entry.values.size() > 1)
        {
            put(bytes, array_at, 4);
            for (uint32_t value : entry.values)
                put(arrays, value, 4);
            array_at += 4 * static_cast<uint32_t>(entry.values.size());
        }
        else
        {
            put(bytes, entry.values.empty() ? 0 : entry.values.front(), entry.type == kShort ? 2 : 4);
            if (entry.type == kShort)
                put(bytes, 0, 2);
        }
    }
    put(bytes, 0, 4);
    bytes.insert(bytes.end(), arrays.begin(), arrays.end());
    bytes.insert(bytes.end(), image.data.begin(), image.data.end());
    return bytes;
}
