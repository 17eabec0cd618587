#pragma once

#include <cstdint>

// What is known of a photo's panorama and HDR kinds; {0, 0} stands for nothing known.
class PanoramaEXIFInfo
{
public:
    PanoramaEXIFInfo() = default;
    PanoramaEXIFInfo(std::uint16_t projectionType, std::uint8_t hdrMode)
        : projectionType(projectionType)
        , hdrMode(hdrMode)
    {
    }

    // 0 not known, 1 perspective, 2 panoramic (equirectangular or spherical).
    std::uint16_t projectionType = 0;
    // The HDR mode byte of the camera's maker note; 2 is an HDR photo.
    std::uint8_t hdrMode = 0;

    bool isPanorama() const { return projectionType == 2; }
    bool isHDR() const { return hdrMode == 2; }
};
