// The records that dng::DNGReader hands out.
#ifndef ENGINE_DECODE_DNG_DNG_TYPES_H
#define ENGINE_DECODE_DNG_DNG_TYPES_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace dng {

enum class DeviceType : int32_t
{
    Unknown = 0,
    DualFisheyeCamera = 1,
};

enum class DNGPanoType : int32_t
{
    None = 0,
    DualFisheyeRaw = 1,
    ExportedFlat = 2,
    ExportedEquirect = 3,
};

enum class ImageType : int32_t
{
    Thumbnail = 0,
    FullSizePreview = 1,
};

// Maker-note tags of the 360 camera.
enum MakerNoteTag : uint16_t
{
    kTagLeftLensJpeg = 4105,
    kTagRightLensJpeg = 4106,
    kTagLeftLensMask = 4107,
    kTagRightLensMask = 4108,
    kTagPanoCalibration = 4109,
    kTagDeviceAttitude = 4110,
};

// One entry of the maker-note directory.
struct MarkNoteEntry
{
    uint16_t tag = 0;
    uint16_t type = 0;  // TIFF field type
    uint32_t count = 0;
    uint32_t offset = 0; // absolute file offset of the payload; meaningful only when it was read
    // Empty when the value fits in 4 bytes, the type is above 12 or the payload could not be
    // read. A payload cut short by the end of the file holds the bytes that were there.
    std::vector<uint8_t> payload;
};

// One decoded strip of a raw image directory.
struct RawStripData
{
    static constexpr int32_t kKindCFA = 1;   // photometric interpretation 32803
    static constexpr int32_t kKindOther = 2;

    uint32_t width = 0; // the directory's image width
    uint32_t rows = 0;  // rows in this strip
    int32_t kind = kKindOther;
    std::unique_ptr<uint8_t[]> bytes;
    uint64_t size = 0; // bytes in the array: the directory's strip size
};

struct ThumbnailInfo
{
    // The sub-directory the JPEG came from, -1 for the directory current at the call, 0 for a
    // Photoshop thumbnail.
    int32_t index = 0;
    int32_t width = 0;
    int32_t height = 0;
    std::string format = "jpeg";
    std::vector<uint8_t> bytes; // the JPEG stream; empty when none was found
};

struct CustomTagData
{
    static constexpr int32_t kKindAbsent = 0;
    static constexpr int32_t kKindJpeg = 1;
    static constexpr int32_t kKindBinary = 2;

    uint16_t tag = 0; // 0 when absent
    int32_t kind = kKindAbsent;
    std::vector<uint8_t> payload;
};

} // namespace dng

#endif
