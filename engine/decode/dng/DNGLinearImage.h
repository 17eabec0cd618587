// The linear RGB image a written DNG carries: three interleaved samples per pixel of 8 or 16
// bits (native byte order), rows without padding.
#ifndef ENGINE_DECODE_DNG_DNG_LINEAR_IMAGE_H
#define ENGINE_DECODE_DNG_DNG_LINEAR_IMAGE_H

#include "IDNGWriter.h"

#include <cstdint>
#include <vector>

namespace dng {

class DNGLinearImage
{
public:
    static constexpr uint32_t kPlanes = 3;

    // Copies R, G and B of each four-sample pixel. Throws DNGKitError for a missing buffer, an
    // empty size, an unknown format or a size the process cannot hold.
    static DNGLinearImage fromRgba(const RawImageConfig& config);

    uint32_t width() const { return width_; }
    uint32_t height() const { return height_; }
    uint16_t bitsPerSample() const { return bits_; }
    // 255 or 65535.
    uint32_t whiteLevel() const;
    uint64_t rowBytes() const;
    const std::vector<uint8_t>& bytes() const { return bytes_; }

private:
    uint32_t width_ = 0;
    uint32_t height_ = 0;
    uint16_t bits_ = 0;
    std::vector<uint8_t> bytes_;
};

} // namespace dng

#endif
