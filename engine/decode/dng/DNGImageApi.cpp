#include "DNGImageApi.h"

#include "DNGReader.h"

dng::ThumbnailInfo DNGImageApi::getDNGThumbnail(const std::string& path)
{
    dng::DNGReader reader;
    dng::ThumbnailInfo info;
    if (reader.open(path))
        info = reader.readThumbnail(dng::ImageType::Thumbnail);
    reader.close();
    return info;
}

dng::DNGPanoType DNGImageApi::getPanoDNGType(const std::string& path)
{
    dng::DNGReader reader;
    if (!reader.open(path))
        return dng::DNGPanoType::None;
    const dng::DNGPanoType type = reader.getDNGPanoType();
    reader.close();
    return type;
}
