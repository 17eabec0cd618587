// The per-photo record of a DNG still: what the DNG producer gathers once from the file
// (calibration, attitude, lens masks, capture metadata and, for a DNG export, the colour
// and level values the demosaic path needs). Frames carry it by shared pointer for the DNG
// consumer and the panorama stitching of the main program.
#ifndef ENGINE_DECODE_DNG_DNG_META_COLLECTOR_H
#define ENGINE_DECODE_DNG_DNG_META_COLLECTOR_H

#include "DNGCalibrationRecords.h"
#include "DNGUtil.h"
#include "glsl_texture.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One lens mask: a byte per pixel, 0 or 255.
struct DNGMask
{
    std::vector<uint8_t> mask;
    uint64_t width = 0;
    uint64_t height = 0;
    uint64_t channels = 0;
};

// Value-initialised, so a new record is all zero. The texture pointers belong to the producer
// that made them and stay valid while it lives.
struct DNGMetaCollector
{
    int32_t panoType = 0;   // dng::DNGPanoType
    int32_t deviceType = 0; // dng::DeviceType
    pano_cali_info cali{};
    device_attitude attitude{};
    XmpCaptureMetadata captureMetadata{};
    DNGMask leftMask;
    DNGMask rightMask;
    glsl_texture_s* srgbLeft = nullptr;
    glsl_texture_s* srgbRight = nullptr;
    std::vector<float> asShotNeutral;
    float exposureCompensation = 0.0f;
    XmpRawMetadata rawMetadata;
    std::shared_ptr<void> reserved;
    std::string sourcePath;
    std::vector<int32_t> blackLevel;
    std::vector<int32_t> whiteLevel;
    bool dngExport = false;
};

#endif
