#include "MltPhotoMetadata.h"

#include "mlt_properties.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

enum TiffType : uint16_t
{
    kByte = 1,
    kAscii = 2,
    kShort = 3,
    kLong = 4,
    kRational = 5,
    kUndefined = 7,
};

struct IfdEntry
{
    uint16_t tag;
    uint16_t type;
    uint32_t count;
    std::vector<uint8_t> value; // big-endian bytes
};

void putU16(std::vector<uint8_t> &out, uint16_t v)
{
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}

void putU32(std::vector<uint8_t> &out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(v >> shift));
}

IfdEntry ascii(uint16_t tag, const std::string &text)
{
    std::vector<uint8_t> bytes(text.begin(), text.end());
    bytes.push_back(0);
    return {tag, kAscii, uint32_t(bytes.size()), bytes};
}

IfdEntry undefined(uint16_t tag, const std::vector<uint8_t> &bytes)
{
    return {tag, kUndefined, uint32_t(bytes.size()), bytes};
}

IfdEntry longValue(uint16_t tag, uint32_t value)
{
    std::vector<uint8_t> bytes;
    putU32(bytes, value);
    return {tag, kLong, 1, bytes};
}

IfdEntry bytesValue(uint16_t tag, std::vector<uint8_t> bytes)
{
    const auto count = uint32_t(bytes.size());
    return {tag, kByte, count, std::move(bytes)};
}

IfdEntry rationals(uint16_t tag, const std::vector<std::pair<uint32_t, uint32_t>> &values)
{
    std::vector<uint8_t> bytes;
    for (const auto &[num, den] : values) {
        putU32(bytes, num);
        putU32(bytes, den);
    }
    return {tag, kRational, uint32_t(values.size()), bytes};
}

std::pair<uint32_t, uint32_t> rational(double value, uint32_t denominator)
{
    return {uint32_t(std::llround(value * denominator)), denominator};
}

// Degrees as degrees, minutes and seconds (to a millionth of a second).
IfdEntry degrees(uint16_t tag, double value)
{
    const double whole = std::floor(value);
    const double minutes = std::floor((value - whole) * 60.0);
    const double seconds = ((value - whole) * 60.0 - minutes) * 60.0;
    return rationals(tag, {{uint32_t(whole), 1}, {uint32_t(minutes), 1}, rational(seconds, 1000000)});
}

size_t blockSize(const std::vector<IfdEntry> &entries)
{
    size_t size = 2 + 12 * entries.size() + 4;
    for (const IfdEntry &entry : entries)
        if (entry.value.size() > 4)
            size += (entry.value.size() + 1) & ~size_t(1);
    return size;
}

// One directory and the values that do not fit in its entries; offsets count from the origin,
// at which `out` started (the directory itself starts at out.size()).
void writeBlock(std::vector<uint8_t> &out, std::vector<IfdEntry> entries, size_t origin)
{
    std::sort(entries.begin(), entries.end(), [](const IfdEntry &a, const IfdEntry &b) { return a.tag < b.tag; });
    size_t dataOffset = out.size() - origin + 2 + 12 * entries.size() + 4;
    std::vector<uint8_t> data;
    putU16(out, uint16_t(entries.size()));
    for (const IfdEntry &entry : entries) {
        putU16(out, entry.tag);
        putU16(out, entry.type);
        putU32(out, entry.count);
        if (entry.value.size() <= 4) {
            std::vector<uint8_t> inline4 = entry.value;
            inline4.resize(4, 0);
            out.insert(out.end(), inline4.begin(), inline4.end());
        } else {
            putU32(out, uint32_t(dataOffset + data.size()));
            data.insert(data.end(), entry.value.begin(), entry.value.end());
            if (data.size() & 1)
                data.push_back(0);
        }
    }
    putU32(out, 0); // no next directory
    out.insert(out.end(), data.begin(), data.end());
}

// Apple's maker note: its signature, then a directory whose offsets count from the note's start.
std::vector<uint8_t> appleMakerNote(const std::string &contentIdentifier)
{
    const char signature[] = "Apple iOS";
    std::vector<uint8_t> note(signature, signature + sizeof signature); // with its terminating zero
    note.insert(note.end(), {0x00, 0x01, 'M', 'M'});
    writeBlock(note, {ascii(17, contentIdentifier)}, 0);
    return note;
}

} // namespace

std::string MltPhotoMetadata::exifDateTime(const std::string &creationTime)
{
    struct tm when = {};
    char sign = 0;
    int zone = 0;
    if (std::sscanf(creationTime.c_str(), "%d-%d-%d %d:%d:%d %c%4d", &when.tm_year, &when.tm_mon, &when.tm_mday,
                    &when.tm_hour, &when.tm_min, &when.tm_sec, &sign, &zone) != 8 ||
        (sign != '+' && sign != '-'))
        return {};
    when.tm_year -= 1900;
    when.tm_mon -= 1;
    const long offset = (zone / 100 * 3600L + zone % 100 * 60L) * (sign == '-' ? -1 : 1);
    const time_t instant = timegm(&when) - offset;
    struct tm local = {};
    localtime_r(&instant, &local);
    char text[32] = {};
    std::strftime(text, sizeof text, "%Y:%m:%d %H:%M:%S", &local);
    return text;
}

std::optional<MltPhotoLocation> MltPhotoMetadata::parseLocation(const std::string &iso6709)
{
    std::string text;
    for (const char c : iso6709) {
        if (c == '/')
            continue;
        if (c == '+' || c == '-')
            text += ',';
        text += c;
    }
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t comma = text.find(','); ; comma = text.find(',', start)) {
        parts.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    if (parts.size() <= 3)
        return std::nullopt;
    const double latitude = std::strtod(parts[1].c_str(), nullptr);
    const double longitude = std::strtod(parts[2].c_str(), nullptr);
    const double altitude = std::strtod(parts[3].c_str(), nullptr);
    MltPhotoLocation location;
    location.latitude = std::fabs(latitude);
    location.longitude = std::fabs(longitude);
    location.altitude = std::fabs(altitude);
    location.latitudeRef = latitude < 0 ? 'S' : 'N';
    location.longitudeRef = longitude < 0 ? 'W' : 'E';
    location.belowSeaLevel = altitude < 0;
    return location;
}

MltPhotoMetadata MltPhotoMetadata::fromProperties(mlt_properties properties)
{
    MltPhotoMetadata metadata;
    auto text = [properties](const char *name) {
        const char *value = mlt_properties_get(properties, name);
        return std::string(value ? value : "");
    };
    metadata.model = text("meta.media.model");
    metadata.make = text("meta.media.make");
    const std::string creationTime = text("meta.media.creationTime");
    if (!creationTime.empty())
        metadata.dateTime = exifDateTime(creationTime);
    const std::string location = text("meta.media.location");
    if (!location.empty())
        metadata.location = parseLocation(location);
    return metadata;
}

std::vector<uint8_t> MltPhotoMetadata::exifBlock() const
{
    std::vector<IfdEntry> tiff;
    std::vector<IfdEntry> exif;
    std::vector<IfdEntry> gps;
    exif.push_back(undefined(0x9000, {'0', '2', '3', '1'}));
    if (!make.empty()) {
        tiff.push_back(ascii(0x010F, make));
        exif.push_back(ascii(0xA433, make));
    }
    if (!model.empty()) {
        tiff.push_back(ascii(0x0110, model));
        exif.push_back(ascii(0xA434, model));
    }
    if (!dateTime.empty()) {
        tiff.push_back(ascii(0x0132, dateTime));
        exif.push_back(ascii(0x9003, dateTime));
        exif.push_back(ascii(0x9004, dateTime));
    }
    if (!livePhotoIdentifier.empty())
        exif.push_back(undefined(0x927C, appleMakerNote(livePhotoIdentifier)));
    if (location) {
        gps.push_back(bytesValue(0x0000, {2, 2, 0, 0}));
        gps.push_back(ascii(0x0001, std::string(1, location->latitudeRef)));
        gps.push_back(degrees(0x0002, location->latitude));
        gps.push_back(ascii(0x0003, std::string(1, location->longitudeRef)));
        gps.push_back(degrees(0x0004, location->longitude));
        gps.push_back(bytesValue(0x0005, {uint8_t(location->belowSeaLevel ? 1 : 0)}));
        gps.push_back(rationals(0x0006, {rational(location->altitude, 1000)}));
    }

    // Layout: header, IFD0, the EXIF directory, the GPS directory; the pointers to the two
    // sub-directories are plain 4-byte values, so the sizes are known before the offsets.
    tiff.push_back(longValue(0x8769, 0));
    if (!gps.empty())
        tiff.push_back(longValue(0x8825, 0));
    const size_t exifOffset = 8 + blockSize(tiff);
    const size_t gpsOffset = exifOffset + blockSize(exif);
    for (IfdEntry &entry : tiff) {
        if (entry.tag == 0x8769)
            entry = longValue(0x8769, uint32_t(exifOffset));
        else if (entry.tag == 0x8825)
            entry = longValue(0x8825, uint32_t(gpsOffset));
    }
    std::vector<uint8_t> block = {'M', 'M', 0x00, 0x2A};
    putU32(block, 8);
    writeBlock(block, tiff, 0);
    writeBlock(block, exif, 0);
    if (!gps.empty())
        writeBlock(block, gps, 0);
    return block;
}
