// The sRGB picture the host rendered next to a DNG export: its file's bytes become the DNG's
// full-size preview unchanged, and a JPEG thumbnail of exactly the requested size (stretched
// when the aspect differs) is made from it.
#ifndef ENGINE_DECODE_DNG_DNG_SRGB_IMAGE_LOADER_H
#define ENGINE_DECODE_DNG_DNG_SRGB_IMAGE_LOADER_H

#include <cstdint>
#include <string>
#include <vector>

struct DNGSrgbImages
{
    std::vector<uint8_t> fullSize; // the file's bytes
    int width = 0;                 // of the stored picture; 0 when it is not a readable image
    int height = 0;
    std::vector<uint8_t> thumbnail; // JPEG; empty when none could be made
};

class DNGSrgbImageLoader
{
public:
    // False (logged) when the file cannot be read or is empty. A file that is not a readable
    // JPEG still succeeds, with its bytes only; a thumbnail that cannot be made is logged.
    static bool loadAndEncode(const std::string& path, int thumbnail_width, int thumbnail_height, int quality,
                              DNGSrgbImages& images);

private:
    static std::vector<uint8_t> makeThumbnail(const std::string& path, const std::vector<uint8_t>& bytes,
                                              int width, int height, int quality);
};

#endif
