// Writes a DNG still from a rendered RGB image while keeping the metadata of the camera's
// source DNG: the image replaces the source's raw data as a linear RGB image
// (LinearRaw), JPEG previews are embedded and XMP properties are set.
//
// Every operation returns 0 for success and a non-zero status otherwise; nothing throws. A
// writer is used by one thread at a time.
#ifndef ENGINE_DECODE_DNG_I_DNG_WRITER_H
#define ENGINE_DECODE_DNG_I_DNG_WRITER_H

#include <any>
#include <cstdint>
#include <string>
#include <vector>

namespace dng {

enum class PixelFormat : int32_t
{
    RGBA8 = 1,
    RGBA16 = 2,
};

struct DNGConfig
{
    // The one writer kind there is: the engine's DNG writer.
    static constexpr int32_t kKindDNGKit = 1;

    int32_t kind = kKindDNGKit;
};

struct ThumbnailConfig
{
    static constexpr int32_t kEncodingJpeg = 2;

    const uint8_t* data = nullptr; // the JPEG stream, not owned
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t size = 0; // bytes at data
    int32_t encoding = kEncodingJpeg; // only JPEG thumbnails are embedded
    int32_t reserved = 1; // not read
    bool primary = false; // the file's primary preview
};

struct SrgbImageConfig
{
    const uint8_t* data = nullptr; // the JPEG stream, not owned
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t size = 0; // bytes at data
    int32_t reserved_format = 2; // not read
    int32_t reserved_count = 1; // not read
};

struct RawImageConfig
{
    // Interleaved pixels of four samples (R, G, B and an unused fourth), rows without padding;
    // 8-bit or 16-bit samples (native byte order) as format says. Not owned.
    const void* data = nullptr;
    uint32_t width = 0;
    uint32_t height = 0;
    int32_t reserved = 1; // not read
    PixelFormat format = PixelFormat::RGBA16;
};

class IDNGWriter
{
public:
    // Opens and parses the source DNG; 0, or -1 when it cannot be read as a DNG. A second call
    // does nothing and returns the first call's outcome.
    virtual int32_t Init(const std::string& sourcePath) = 0;
    // Adds the thumbnail as a JPEG preview; 0. Thumbnails that are not JPEG are not embedded.
    virtual int32_t SetThumbnail(const ThumbnailConfig& config) = 0;
    // Kept only; the written image's black level is always 0. Returns 0.
    virtual int32_t SetBlackLevel(const std::vector<int32_t>& levels) = 0;
    // Adds the full-size sRGB JPEG preview (settings name "full size"); 0.
    virtual int32_t SetSrgbImage(const SrgbImageConfig& config) = 0;
    // Copies the pixels as the file's image; 0, or -1 when they cannot be taken (no Init, no
    // data, an empty size, an unknown pixel format, out of memory).
    virtual int32_t SetRawData(const RawImageConfig& config) = 0;
    // Writes the file through a temporary file next to it and a rename, so a failed write
    // leaves nothing behind and an existing file untouched; 0, or -1 when no raw data was
    // set or any step fails.
    virtual int32_t Write(const std::string& targetPath) = 0;
    // 0 when the namespace now has the suggested prefix, 1 when it is known under another.
    virtual int32_t RegisterXMPNamespace(const std::string& uri, const std::string& prefix) = 0;
    // Sets one simple XMP property from an int32_t, std::string, const char* or bool value;
    // values of other types are ignored. Always 0.
    virtual int32_t SetXMPData(const std::string& nameSpace, const std::string& path, std::any value) = 0;
    virtual ~IDNGWriter() = default;
};

} // namespace dng

#endif
