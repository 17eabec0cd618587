// One JPEG preview to embed in a written DNG, with the DNG preview tags that describe it.
#ifndef ENGINE_DECODE_DNG_DNG_JPEG_PREVIEW_H
#define ENGINE_DECODE_DNG_DNG_JPEG_PREVIEW_H

#include <cstdint>
#include <string>
#include <vector>

namespace dng {

struct DNGJpegPreview
{
    static constexpr uint32_t kColorSpaceSrgb = 2;

    bool primary = false;
    std::string application_name;
    std::string settings_name;
    uint32_t color_space = kColorSpaceSrgb;
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> jpeg; // the compressed stream as given
};

} // namespace dng

#endif
