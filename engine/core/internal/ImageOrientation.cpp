#include "ImageOrientation.h"

#include "mlt_file.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr uint16_t kOrientationTag = 0x0112;
constexpr uint16_t kTypeShort = 3;
constexpr uint16_t kTypeLong = 4;
constexpr uint8_t kJpegAppExif = 0xE1;
constexpr uint8_t kJpegStartOfScan = 0xDA;
constexpr uint8_t kJpegEndOfImage = 0xD9;

// Reads n bytes at an offset of the TIFF block; false when they are not all there.
using ReadAt = std::function<bool(uint64_t offset, uint8_t *out, size_t n)>;

struct FileClose
{
    void operator()(FILE *file) const { fclose(file); }
};
using File = std::unique_ptr<FILE, FileClose>;

class TiffReader
{
public:
    explicit TiffReader(ReadAt read) : read_(std::move(read)) {}

    int orientation()
    {
        uint8_t header[8];
        if (!read_(0, header, sizeof header))
            return 0;
        if (header[0] == 'I' && header[1] == 'I')
            little_ = true;
        else if (header[0] != 'M' || header[1] != 'M')
            return 0;
        if (u16(header + 2) != 42)
            return 0;
        const uint64_t directory = u32(header + 4);
        uint8_t count[2];
        if (!read_(directory, count, sizeof count))
            return 0;
        for (uint32_t i = 0; i < u16(count); ++i) {
            uint8_t entry[12];
            if (!read_(directory + 2 + 12 * uint64_t(i), entry, sizeof entry))
                return 0;
            if (u16(entry) == kOrientationTag)
                return valueOf(entry);
        }
        return 0;
    }

private:
    uint32_t u16(const uint8_t *p) const { return little_ ? p[0] | p[1] << 8 : p[0] << 8 | p[1]; }
    uint32_t u32(const uint8_t *p) const
    {
        return little_ ? uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24
                       : uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
    }

    int valueOf(const uint8_t *entry) const
    {
        const uint32_t type = u16(entry + 2);
        if (u32(entry + 4) < 1)
            return 0;
        uint32_t value = 0;
        if (type == kTypeShort)
            value = u16(entry + 8);
        else if (type == kTypeLong)
            value = u32(entry + 8);
        return value >= 1 && value <= 8 ? int(value) : 0;
    }

    ReadAt read_;
    bool little_ = false;
};

bool readBytes(FILE *file, uint8_t *out, size_t n)
{
    return fread(out, 1, n, file) == n;
}

int orientationOfTiffFile(FILE *file)
{
    return TiffReader([file](uint64_t offset, uint8_t *out, size_t n) {
               return fseeko(file, off_t(offset), SEEK_SET) == 0 && readBytes(file, out, n);
           })
        .orientation();
}

int orientationOfExif(const std::vector<uint8_t> &segment)
{
    static constexpr uint8_t kExifHeader[] = {'E', 'x', 'i', 'f', 0, 0};
    if (segment.size() < sizeof kExifHeader || std::memcmp(segment.data(), kExifHeader, sizeof kExifHeader) != 0)
        return 0;
    const uint8_t *tiff = segment.data() + sizeof kExifHeader;
    const uint64_t size = segment.size() - sizeof kExifHeader;
    return TiffReader([tiff, size](uint64_t offset, uint8_t *out, size_t n) {
               if (offset > size || n > size - offset)
                   return false;
               std::memcpy(out, tiff + offset, n);
               return true;
           })
        .orientation();
}

// Walks the segments before the image data; the file is positioned after the start marker.
int orientationOfJpegFile(FILE *file)
{
    for (;;) {
        int byte = fgetc(file);
        if (byte != 0xFF)
            return 0;
        while (byte == 0xFF)
            byte = fgetc(file);
        if (byte == EOF || byte == kJpegStartOfScan || byte == kJpegEndOfImage)
            return 0;
        if ((byte >= 0xD0 && byte <= 0xD7) || byte == 0x01)
            continue; // markers without a length
        uint8_t length[2];
        if (!readBytes(file, length, sizeof length))
            return 0;
        const size_t payload = size_t(length[0] << 8 | length[1]);
        if (payload < 2)
            return 0;
        if (byte != kJpegAppExif) {
            if (fseeko(file, off_t(payload - 2), SEEK_CUR) != 0)
                return 0;
            continue;
        }
        std::vector<uint8_t> segment(payload - 2);
        if (!readBytes(file, segment.data(), segment.size()))
            return 0;
        if (const int orientation = orientationOfExif(segment))
            return orientation;
    }
}

} // namespace

int readImageOrientation(const std::string &path)
{
    File file(tarvo_fopen(path.c_str(), "rb"));
    if (!file)
        return 0;
    uint8_t start[2];
    if (!readBytes(file.get(), start, sizeof start))
        return 0;
    if (start[0] == 0xFF && start[1] == 0xD8)
        return orientationOfJpegFile(file.get());
    if ((start[0] == 'I' && start[1] == 'I') || (start[0] == 'M' && start[1] == 'M'))
        return orientationOfTiffFile(file.get());
    return 0;
}
