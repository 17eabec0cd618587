#include "CameraSerialSearch.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr char kMarker[] = "Zorov360 ";
constexpr size_t kMarkerSize = sizeof kMarker - 1;

bool printable(uint8_t byte)
{
    return byte >= 0x20 && byte < 0x7f;
}

uint64_t bigEndian(const uint8_t* bytes, int count)
{
    uint64_t value = 0;
    for (int i = 0; i < count; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

struct FileCloser
{
    void operator()(std::FILE* file) const { std::fclose(file); }
};

} // namespace

std::optional<int64_t> CameraSerialSearch::trailerOffset(std::FILE* file, int64_t fileSize)
{
    int64_t offset = 0;
    while (offset + 8 <= fileSize) {
        uint8_t header[16];
        if (fseeko(file, offset, SEEK_SET) != 0 || std::fread(header, 1, 8, file) != 8)
            return std::nullopt;
        uint64_t size = bigEndian(header, 4);
        int64_t headerSize = 8;
        if (size == 1) {
            // A 64-bit size follows the type.
            if (std::fread(header + 8, 1, 8, file) != 8)
                return std::nullopt;
            size = bigEndian(header + 8, 8);
            headerSize = 16;
        } else if (size == 0) {
            // The box runs to the end of the file.
            size = uint64_t(fileSize - offset);
        }
        // A box smaller than its own header would never move the walk on.
        if (size < uint64_t(headerSize) || size > uint64_t(fileSize - offset))
            return std::nullopt;
        offset += int64_t(size);
        if (std::memcmp(header + 4, "moov", 4) == 0)
            return offset;
    }
    return std::nullopt;
}

std::optional<CameraSerial> CameraSerialSearch::parseTrailer(std::vector<uint8_t> bytes)
{
    const auto found = std::search(bytes.begin(), bytes.end(), kMarker, kMarker + kMarkerSize);
    if (found == bytes.end())
        return std::nullopt;
    const size_t marker = size_t(found - bytes.begin());
    CameraSerial serial;
    size_t end = marker;
    while (end < bytes.size() && printable(bytes[end]))
        ++end;
    serial.model.assign(bytes.begin() + marker, bytes.begin() + end);
    size_t last = marker;
    while (last > 0 && !printable(bytes[last - 1]))
        --last;
    size_t first = last;
    while (first > 0 && printable(bytes[first - 1]))
        --first;
    serial.serialNumber.assign(bytes.begin() + first, bytes.begin() + last);
    return serial;
}

std::optional<CameraSerial> CameraSerialSearch::searchFile(const std::string& path)
{
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file || fseeko(file.get(), 0, SEEK_END) != 0)
        return std::nullopt;
    const int64_t fileSize = ftello(file.get());
    const std::optional<int64_t> start = trailerOffset(file.get(), fileSize);
    if (!start || *start >= fileSize || fileSize - *start > kMaxTrailerBytes)
        return std::nullopt;
    std::vector<uint8_t> bytes(size_t(fileSize - *start));
    if (fseeko(file.get(), *start, SEEK_SET) != 0 || std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size())
        return std::nullopt;
    return parseTrailer(std::move(bytes));
}
