// DNG helpers the engine library exports for hosts (thumbnailers, the media browser): each
// call opens its own reader and closes it before returning.
#ifndef ENGINE_DECODE_DNG_DNG_IMAGE_API_H
#define ENGINE_DECODE_DNG_DNG_IMAGE_API_H

#include "DNGTypes.h"

#include <string>

class DNGImageApi
{
public:
    // The embedded JPEG thumbnail; an info without bytes (index 0, 0 x 0, "jpeg") when the file
    // does not open.
    static dng::ThumbnailInfo getDNGThumbnail(const std::string& path);
    // None (0) when the file does not open.
    static dng::DNGPanoType getPanoDNGType(const std::string& path);
};

#endif
