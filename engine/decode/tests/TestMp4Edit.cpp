#include "TestMp4Edit.h"

#include <fstream>
#include <iterator>

namespace {

uint32_t read32(const std::vector<uint8_t>& bytes, size_t at)
{
    return (uint32_t(bytes[at]) << 24) | (uint32_t(bytes[at + 1]) << 16) | (uint32_t(bytes[at + 2]) << 8) |
           bytes[at + 3];
}

void write32(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + size_t(i)] = uint8_t(value >> (24 - 8 * i));
}

struct Span
{
    size_t start = 0; // of the header
    size_t size = 0;
    bool found = false;
};

// The n-th child of that type among the boxes in [begin, end).
Span findChild(const std::vector<uint8_t>& bytes, size_t begin, size_t end, const std::string& type, int n = 0)
{
    for (size_t at = begin; at + 8 <= end;) {
        const size_t size = read32(bytes, at);
        if (size < 8 || at + size > end)
            break;
        if (std::string(bytes.begin() + long(at) + 4, bytes.begin() + long(at) + 8) == type && n-- == 0)
            return Span{at, size, true};
        at += size;
    }
    return {};
}

bool load(const std::string& path, std::vector<uint8_t>& bytes)
{
    std::ifstream file(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !bytes.empty();
}

bool save(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return file.good();
}

} // namespace

std::vector<uint8_t> TestMp4Edit::box(const std::string& type, const std::vector<uint8_t>& payload)
{
    std::vector<uint8_t> bytes(8);
    write32(bytes, 0, uint32_t(payload.size() + 8));
    for (size_t i = 0; i < 4; ++i)
        bytes[4 + i] = uint8_t(type[i]);
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return bytes;
}

namespace {

// Appends box to the container reached from "moov" through the track-th "trak" (none for a
// negative track) and then the inner chain, fixing the size of every enclosing box.
std::string insertBox(const std::string& path, int track, const std::vector<std::string>& chain,
                      const std::vector<uint8_t>& box)
{
    std::vector<uint8_t> bytes;
    if (!load(path, bytes))
        return "cannot read " + path;
    const Span moov = findChild(bytes, 0, bytes.size(), "moov");
    if (!moov.found || moov.start + moov.size != bytes.size())
        return "moov does not end the file";
    std::vector<Span> parents{moov};
    if (track >= 0) {
        const Span trak = findChild(bytes, moov.start + 8, moov.start + moov.size, "trak", track);
        if (!trak.found)
            return "no such track";
        parents.push_back(trak);
    }
    for (const std::string& type : chain) {
        const Span parent = parents.back();
        const Span child = findChild(bytes, parent.start + 8, parent.start + parent.size, type);
        if (!child.found)
            return "no " + type;
        parents.push_back(child);
    }
    const Span& target = parents.back();
    bytes.insert(bytes.begin() + long(target.start + target.size), box.begin(), box.end());
    for (const Span& parent : parents)
        write32(bytes, parent.start, uint32_t(parent.size + box.size()));
    return save(path, bytes) ? std::string() : "cannot write " + path;
}

} // namespace

std::string TestMp4Edit::addUserData(const std::string& path, int track, const std::vector<uint8_t>& children)
{
    return insertBox(path, track, {}, box("udta", children));
}

std::string TestMp4Edit::addSampleTableBox(const std::string& path, int track, const std::vector<uint8_t>& box)
{
    return insertBox(path, track, {"mdia", "minf", "stbl"}, box);
}

std::string TestMp4Edit::setHandler(const std::string& path, int track, const std::string& handler)
{
    std::vector<uint8_t> bytes;
    if (!load(path, bytes))
        return "cannot read " + path;
    const Span moov = findChild(bytes, 0, bytes.size(), "moov");
    const Span trak = moov.found ? findChild(bytes, moov.start + 8, moov.start + moov.size, "trak", track) : Span{};
    const Span mdia = trak.found ? findChild(bytes, trak.start + 8, trak.start + trak.size, "mdia") : Span{};
    const Span hdlr = mdia.found ? findChild(bytes, mdia.start + 8, mdia.start + mdia.size, "hdlr") : Span{};
    if (!hdlr.found || hdlr.size < 20)
        return "no handler";
    // version/flags, pre-defined, then the handler type
    for (size_t i = 0; i < 4; ++i)
        bytes[hdlr.start + 16 + i] = uint8_t(handler[i]);
    return save(path, bytes) ? std::string() : "cannot write " + path;
}
