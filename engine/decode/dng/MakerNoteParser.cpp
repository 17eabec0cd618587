#include "MakerNoteParser.h"

#include "DNGBufferParser.h"
#include "mlt_log.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>

namespace dng {

namespace {

using Endian = DNGBufferParser::Endian;

constexpr std::array<uint32_t, 13> kTypeSizes = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};
constexpr char kNikonHeader[] = "Nikon";
constexpr size_t kNikonHeaderSize = 10;
constexpr size_t kEntrySize = 12;
constexpr uint64_t kInlineValueSize = 4;

struct FileCloser
{
    void operator()(FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<FILE, FileCloser>;

size_t directoryStart(const std::vector<uint8_t>& note)
{
    const size_t header = sizeof kNikonHeader - 1;
    if (note.size() > kNikonHeaderSize && std::memcmp(note.data(), kNikonHeader, header) == 0)
        return kNikonHeaderSize;
    return 0;
}

MarkNoteEntry readEntry(const std::vector<uint8_t>& note, size_t position, Endian endian)
{
    MarkNoteEntry entry;
    DNGBufferParser::read_u16(note.data(), note.size(), position, endian, entry.tag);
    DNGBufferParser::read_u16(note.data(), note.size(), position + 2, endian, entry.type);
    DNGBufferParser::read_u32(note.data(), note.size(), position + 4, endian, entry.count);
    DNGBufferParser::read_u32(note.data(), note.size(), position + 8, endian, entry.offset);
    return entry;
}

std::vector<MarkNoteEntry> readEntries(const std::vector<uint8_t>& note, size_t start, Endian endian)
{
    uint16_t count = 0;
    DNGBufferParser::read_u16(note.data(), note.size(), start, endian, count);
    std::vector<MarkNoteEntry> entries;
    for (size_t i = 0; i < count; ++i)
    {
        const size_t position = start + 2 + i * kEntrySize;
        if (position + kEntrySize > note.size())
            break;
        entries.push_back(readEntry(note, position, endian));
    }
    return entries;
}

uint64_t sizeOf(FILE* file)
{
    if (fseeko(file, 0, SEEK_END) != 0)
        return 0;
    const off_t size = ftello(file);
    return size > 0 ? static_cast<uint64_t>(size) : 0;
}

// False when the entry is to be dropped.
bool readPayload(FILE* file, uint64_t file_size, uint64_t length, MarkNoteEntry& entry)
{
    if (!file || fseeko(file, static_cast<off_t>(entry.offset), SEEK_SET) != 0)
        return false;
    const uint64_t available = entry.offset < file_size ? file_size - entry.offset : 0;
    entry.payload.resize(length < available ? length : available);
    const size_t got = std::fread(entry.payload.data(), 1, entry.payload.size(), file);
    entry.payload.resize(got);
    if (got < length)
    {
        const bool at_end = entry.offset + got >= file_size || std::feof(file);
        if (at_end)
            mlt_log(nullptr, MLT_LOG_ERROR, "[dng-error] makrnote read %d eof", entry.tag);
        else
            mlt_log(nullptr, MLT_LOG_ERROR, "[dng-error] makrnote read %d failed", entry.tag);
    }
    return true;
}

} // namespace

uint32_t MakerNoteParser::typeSize(uint16_t type)
{
    return type < kTypeSizes.size() ? kTypeSizes[type] : 0;
}

std::vector<MarkNoteEntry> MakerNoteParser::parse(const std::vector<uint8_t>& maker_note, bool big_endian,
                                                  const std::string& path)
{
    const size_t start = directoryStart(maker_note);
    if (maker_note.size() < start + 2)
        return {};
    const Endian endian = big_endian ? Endian::Big : Endian::Little;
    std::vector<MarkNoteEntry> entries;
    if (start + 2 + kEntrySize <= maker_note.size())
        entries = readEntries(maker_note, start, endian);
    File file(std::fopen(path.c_str(), "rb"));
    const uint64_t file_size = file ? sizeOf(file.get()) : 0;
    std::vector<MarkNoteEntry> kept;
    for (MarkNoteEntry& entry : entries)
    {
        const uint64_t length = uint64_t{entry.count} * typeSize(entry.type);
        if (entry.type >= kTypeSizes.size() || length <= kInlineValueSize ||
            readPayload(file.get(), file_size, length, entry))
            kept.push_back(std::move(entry));
    }
    return kept;
}

} // namespace dng
