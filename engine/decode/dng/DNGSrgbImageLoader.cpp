#include "DNGSrgbImageLoader.h"

#include "DNGJpegCodec.h"
#include "RgbaResampler.h"
#include "mlt_log.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

constexpr int kChannels = 4;

bool readWholeFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error)
{
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (in)
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad() || !in.is_open())
    {
        error = errno != 0 ? std::strerror(errno) : "unknown";
        return false;
    }
    if (bytes.empty())
    {
        error = "unknown";
        return false;
    }
    return true;
}

} // namespace

bool DNGSrgbImageLoader::loadAndEncode(const std::string& path, int thumbnail_width, int thumbnail_height,
                                       int quality, DNGSrgbImages& images)
{
    images = {};
    std::string error;
    if (!readWholeFile(path, images.fullSize, error))
    {
        mlt_log(nullptr, MLT_LOG_ERROR, "[consumer_dng] mac_load_image_encode_jpegs: read failed %s: %s", path.c_str(),
                error.c_str());
        images.fullSize.clear();
        return false;
    }
    if (!DNGJpegCodec::readSize(images.fullSize.data(), images.fullSize.size(), images.width, images.height))
    {
        mlt_log(nullptr, MLT_LOG_ERROR, "[consumer_dng] mac_load_image_encode_jpegs: CGImageSource failed for %s",
                path.c_str());
        images.width = 0;
        images.height = 0;
        return true;
    }
    images.thumbnail = makeThumbnail(path, images.fullSize, thumbnail_width, thumbnail_height, quality);
    return !images.fullSize.empty();
}

std::vector<uint8_t> DNGSrgbImageLoader::makeThumbnail(const std::string& path, const std::vector<uint8_t>& bytes,
                                                       int width, int height, int quality)
{
    std::optional<DNGRgbaImage> decoded =
        DNGJpegCodec::decodeRgba(bytes.data(), bytes.size(), std::max(width, height));
    if (!decoded)
    {
        mlt_log(nullptr, MLT_LOG_ERROR, "[consumer_dng] mac_load_image_encode_jpegs: thumbnail decode failed for %s",
                path.c_str());
        return {};
    }
    if (decoded->width == width && decoded->height == height)
        return DNGJpegCodec::encodeRgba(*decoded, quality);
    DNGRgbaImage stretched;
    stretched.width = width;
    stretched.height = height;
    stretched.rgba.resize(size_t(std::max(width, 0)) * size_t(std::max(height, 0)) * kChannels);
    if (!RgbaResampler::resample(decoded->rgba.data(), decoded->width, decoded->height,
                                 size_t(decoded->width) * kChannels, stretched.rgba.data(), width, height))
    {
        mlt_log(nullptr, MLT_LOG_ERROR, "[consumer_dng] mac_load_image_encode_jpegs: vImageScale error %ld", -1L);
        return {};
    }
    return DNGJpegCodec::encodeRgba(stretched, quality);
}
