// Builders for small MP4 box trees and an in-memory box stream, shared by the MP4 tests.
#ifndef ENGINE_DECODE_TESTS_MP4_TEST_BOXES_H
#define ENGINE_DECODE_TESTS_MP4_TEST_BOXES_H

#include "MP4BoxStream.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

namespace mp4test {

using Bytes = std::vector<uint8_t>;

inline void Append32(Bytes& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

inline void Append64(Bytes& out, uint64_t value)
{
    Append32(out, static_cast<uint32_t>(value >> 32));
    Append32(out, static_cast<uint32_t>(value));
}

inline uint32_t Read32(const Bytes& bytes, size_t at)
{
    return (uint32_t(bytes.at(at)) << 24) | (uint32_t(bytes.at(at + 1)) << 16) | (uint32_t(bytes.at(at + 2)) << 8) |
           bytes.at(at + 3);
}

inline std::string TypeAt(const Bytes& bytes, size_t at)
{
    return std::string(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at + 4));
}

inline Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

inline Bytes Text(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

// A box with a 32-bit size.
inline Bytes Box(const std::string& type, const Bytes& payload = {})
{
    Bytes out;
    Append32(out, static_cast<uint32_t>(8 + payload.size()));
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

// A box whose size sits in the 64-bit field after the type.
inline Bytes LargeBox(const std::string& type, const Bytes& payload = {})
{
    Bytes out;
    Append32(out, 1);
    out.insert(out.end(), type.begin(), type.end());
    Append64(out, 16 + payload.size());
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

// A box with an explicit (possibly wrong) 32-bit size field.
inline Bytes RawBox(uint32_t size, const std::string& type, const Bytes& payload = {})
{
    Bytes out;
    Append32(out, size);
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

inline Bytes FullBox(const std::string& type, uint8_t version, uint32_t flags, const Bytes& payload = {})
{
    Bytes fields{version, uint8_t(flags >> 16), uint8_t(flags >> 8), uint8_t(flags)};
    return Box(type, Cat({fields, payload}));
}

// Recognisable filler.
inline Bytes Pattern(size_t size, uint8_t seed)
{
    Bytes out(size);
    for (size_t i = 0; i < size; ++i)
        out[i] = static_cast<uint8_t>(seed + i * 7);
    return out;
}

// The 78 bytes of a visual sample entry with zero reserved fields.
inline Bytes VisualSampleFields(uint16_t width, uint16_t height)
{
    Bytes out(6, 0);
    out.insert(out.end(), {0, 1, 0, 0, 0, 0});
    out.insert(out.end(), {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    out.insert(out.end(), {uint8_t(width >> 8), uint8_t(width), uint8_t(height >> 8), uint8_t(height)});
    Append32(out, 0x00480000);
    Append32(out, 0x00480000);
    Append32(out, 0);
    out.insert(out.end(), {0, 1});
    Bytes name(32, 0);
    const char label[] = "\x05hevc!";
    std::memcpy(name.data(), label, sizeof label - 1);
    out.insert(out.end(), name.begin(), name.end());
    out.insert(out.end(), {0, 0x18, 0xff, 0xff});
    return out;
}

inline Bytes HevcEntry(uint16_t width = 64, uint16_t height = 32)
{
    return Box("hvc1", Cat({VisualSampleFields(width, height), Box("hvcC", Pattern(23, 1)), Box("pasp", Pattern(8, 9))}));
}

inline Bytes AvcEntry()
{
    return Box("avc1", Cat({VisualSampleFields(64, 32), Box("avcC", Pattern(17, 3))}));
}

inline Bytes AudioEntry()
{
    return Box("mp4a", Cat({Pattern(28, 5), Box("esds", Pattern(30, 4))}));
}

// A track with the usual nesting down to one sample entry.
inline Bytes Track(const Bytes& entry, uint8_t seed = 0)
{
    Bytes stsdFields{0, 0, 0, 0};
    Append32(stsdFields, 1);
    const Bytes stbl = Box("stbl", Cat({Box("stsd", Cat({stsdFields, entry})), FullBox("stts", 0, 0, Pattern(12, seed)),
                                        FullBox("stco", 0, 0, Pattern(8, seed))}));
    const Bytes minf = Box("minf", Cat({FullBox("vmhd", 0, 1, Pattern(8, seed)), stbl}));
    const Bytes mdia = Box("mdia", Cat({FullBox("mdhd", 0, 0, Pattern(20, seed)), FullBox("hdlr", 0, 0, Pattern(25, seed)), minf}));
    return Box("trak", Cat({FullBox("tkhd", 0, 3, Pattern(80, seed)), mdia}));
}

inline Bytes Ftyp()
{
    return Box("ftyp", Cat({Text("isom"), Bytes{0, 0, 2, 0}, Text("isomiso2mp41")}));
}

// A movie with one HEVC and one audio track plus user data.
inline Bytes Moov(const Bytes& firstEntry = HevcEntry())
{
    return Box("moov", Cat({FullBox("mvhd", 0, 0, Pattern(96, 2)), Track(firstEntry, 10), Track(AudioEntry(), 20),
                            Box("udta", Box("meta", Pattern(12, 6)))}));
}

inline Bytes Mdat(size_t size = 3000)
{
    return Box("mdat", Pattern(size, 77));
}

// A growable byte buffer behind the stream interface. A write limit makes writes past that
// offset fall short, as a full disk would.
class MemoryStream : public Mlt::MP4BoxStream
{
public:
    explicit MemoryStream(Bytes bytes = {}) : data(std::move(bytes)) {}

    int64_t GetSize() override { return static_cast<int64_t>(data.size()); }
    int OnRead(uint8_t* buffer, int count) override
    {
        if (count < 0)
            return -1;
        const int64_t left = std::max<int64_t>(0, GetSize() - position);
        const int n = static_cast<int>(std::min<int64_t>(count, left));
        if (n > 0)
            std::memcpy(buffer, data.data() + position, static_cast<size_t>(n));
        position += n;
        return n;
    }
    int OnWrite(const uint8_t* bytes, int count) override
    {
        if (count < 0)
            return -1;
        int n = count;
        if (writeLimit >= 0)
            n = static_cast<int>(std::clamp<int64_t>(writeLimit - position, 0, count));
        if (position + n > GetSize())
            data.resize(static_cast<size_t>(position + n));
        if (n > 0)
            std::memcpy(data.data() + position, bytes, static_cast<size_t>(n));
        position += n;
        return n;
    }
    int64_t OnTell() override { return position; }
    int OnSeek(int64_t offset) override
    {
        if (offset < 0)
            return -1;
        position = offset;
        return 0;
    }

    Bytes data;
    int64_t position = 0;
    int64_t writeLimit = -1;
};

inline Bytes ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

} // namespace mp4test

#endif
