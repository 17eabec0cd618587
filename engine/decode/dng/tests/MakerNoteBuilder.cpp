#include "MakerNoteBuilder.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace {

constexpr size_t kEntrySize = 12;
constexpr char kNikon[10] = {'N', 'i', 'k', 'o', 'n', 0, 2, 0x10, 0, 0};

std::vector<uint8_t> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

MakerNoteBuilder::MakerNoteBuilder(bool big_endian, bool nikon_header)
    : big_endian_(big_endian), nikon_header_(nikon_header)
{
}

MakerNoteBuilder& MakerNoteBuilder::add(uint16_t tag, uint16_t type, uint32_t count,
                                        const std::vector<uint8_t>& payload)
{
    entries_.push_back({tag, type, count, 0, payloads_.size()});
    payloads_.push_back(payload);
    return *this;
}

MakerNoteBuilder& MakerNoteBuilder::addRaw(uint16_t tag, uint16_t type, uint32_t count, uint32_t value)
{
    entries_.push_back({tag, type, count, value, std::nullopt});
    return *this;
}

MakerNoteBuilder& MakerNoteBuilder::claimCount(uint16_t count)
{
    claimed_count_ = count;
    return *this;
}

size_t MakerNoteBuilder::headerSize() const
{
    return nikon_header_ ? sizeof kNikon : 0;
}

size_t MakerNoteBuilder::entryPosition(size_t index) const
{
    return headerSize() + 2 + index * kEntrySize;
}

void MakerNoteBuilder::put(std::vector<uint8_t>& bytes, size_t position, uint64_t value, size_t size) const
{
    for (size_t i = 0; i < size; ++i)
    {
        const size_t shift = 8 * (big_endian_ ? size - 1 - i : i);
        bytes[position + i] = static_cast<uint8_t>(value >> shift);
    }
}

std::vector<uint8_t> MakerNoteBuilder::bytes(uint64_t base) const
{
    // The entries, then the next-directory word.
    std::vector<uint8_t> bytes(entryPosition(entries_.size()) + 4, 0);
    if (nikon_header_)
        std::copy(std::begin(kNikon), std::end(kNikon), bytes.begin());
    put(bytes, headerSize(), claimed_count_.value_or(static_cast<uint16_t>(entries_.size())), 2);
    std::vector<uint64_t> offsets;
    for (const std::vector<uint8_t>& payload : payloads_)
    {
        offsets.push_back(base);
        base += payload.size();
    }
    for (size_t i = 0; i < entries_.size(); ++i)
    {
        const Entry& entry = entries_[i];
        const size_t position = entryPosition(i);
        put(bytes, position, entry.tag, 2);
        put(bytes, position + 2, entry.type, 2);
        put(bytes, position + 4, entry.count, 4);
        put(bytes, position + 8, entry.payload ? offsets[*entry.payload] : entry.value, 4);
    }
    return bytes;
}

std::vector<uint8_t> MakerNoteBuilder::payloads() const
{
    std::vector<uint8_t> all;
    for (const std::vector<uint8_t>& payload : payloads_)
        all.insert(all.end(), payload.begin(), payload.end());
    return all;
}

bool MakerNoteBuilder::patch(const std::string& path) const
{
    const std::vector<uint8_t> file = readFile(path);
    const std::vector<uint8_t> placeholder = bytes();
    const auto found = std::search(file.begin(), file.end(), placeholder.begin(), placeholder.end());
    if (found == file.end())
        return false;
    const std::vector<uint8_t> note = bytes(file.size());
    const std::vector<uint8_t> tail = payloads();
    std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
    out.seekp(found - file.begin());
    out.write(reinterpret_cast<const char*>(note.data()), static_cast<std::streamsize>(note.size()));
    out.seekp(0, std::ios::end);
    out.write(reinterpret_cast<const char*>(tail.data()), static_cast<std::streamsize>(tail.size()));
    return static_cast<bool>(out);
}
