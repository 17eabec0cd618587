// The serial number and model text that some cameras write behind the movie box of their clips:
// a run of printable bytes (the serial number), a few unprintable ones, then "Zorov360 " and the
// model's name.
#ifndef ENGINE_DECODE_PRODUCERS_CAMERA_SERIAL_SEARCH_H
#define ENGINE_DECODE_PRODUCERS_CAMERA_SERIAL_SEARCH_H

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

struct CameraSerial
{
    std::string model;
    // Empty when no printable byte precedes the marker.
    std::string serialNumber;
};

class CameraSerialSearch
{
public:
    // More behind the movie box than this is not read.
    static constexpr int64_t kMaxTrailerBytes = 0xc800000;

    // Nothing when the file cannot be read, has no movie box, holds more than kMaxTrailerBytes
    // behind it or no marker.
    static std::optional<CameraSerial> searchFile(const std::string& path);
    // Where the bytes behind the "moov" box begin: walks the top-level boxes. Nothing when the
    // file has no whole "moov" box or a box size is malformed (smaller than its header).
    static std::optional<int64_t> trailerOffset(std::FILE* file, int64_t fileSize);
    // The marker search over the bytes behind the movie box.
    static std::optional<CameraSerial> parseTrailer(std::vector<uint8_t> bytes);
};

#endif
