// Reads what the engine needs from a DNG file through libtiff: the camera kind, the
// sub-directories, the maker-note tags of the 360 camera (lens JPEGs, lens masks,
// calibration, attitude), embedded JPEG thumbnails and previews, decoded raw strips, the CFA
// pattern, black and white levels, as-shot neutral, exposure compensation and the XMP packet,
// and whether the file is a dual-fisheye raw, an exported DNG or neither.
//
// Every operation on a closed reader returns the empty or default value; failures are logged
// with the "[dng-error] " prefix and never thrown. One lock per reader serialises every
// operation. The XMP packet and the pano type are cached on first use until the reader is
// destroyed (close does not clear them).
#ifndef ENGINE_DECODE_DNG_DNG_READER_H
#define ENGINE_DECODE_DNG_DNG_READER_H

#include "DNGTypes.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace dng {

class DNGReader
{
public:
    DNGReader();
    ~DNGReader();
    DNGReader(const DNGReader&) = delete;
    DNGReader& operator=(const DNGReader&) = delete;

    // True when the file is open (also when it already was). Reads the device type, the
    // sub-directory list and every maker-note payload at once.
    bool open(const std::string& path);
    void close();
    bool isOpen() const;

    DeviceType deviceType() const;
    bool isBigEdian() const;
    DNGPanoType getDNGPanoType();
    std::string readXmp();

    // Tags 4105 and 4106 as kind 1 (JPEG); 4107 and 4108 as kind 2 with each mask bit
    // expanded to a byte of 255 or 0 (most significant bit first); others as kind 2 unchanged.
    CustomTagData readCustomTag(uint16_t tag);
    ThumbnailInfo readThumbnail(ImageType type);
    // directory is a main directory number; index selects one of its SubIFDs.
    std::pair<uint32_t, uint32_t> readRawSize(int directory, std::optional<int> index = std::nullopt);
    std::vector<RawStripData> readRawStrips(int directory, std::optional<int> index = std::nullopt);
    // The 2x2 pattern as stored, from the first sub-directory that has one.
    std::vector<uint8_t> readCFA();
    // 1.0, 1.0, 1.0 when the file has none.
    std::vector<float> readAsShotNeutral();
    std::vector<int32_t> readBlackLevel();
    std::vector<int32_t> readWhiteLevel();
    float readExposureCompensation();

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace dng

#endif
