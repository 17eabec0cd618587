#include "DNGLinearImage.h"

#include "DNGKitError.h"

#include <cstring>
#include <limits>
#include <new>

namespace dng {

namespace {

constexpr uint64_t kSourceSamples = 4;

uint16_t bitsOf(PixelFormat format)
{
    switch (format)
    {
    case PixelFormat::RGBA8:
        return 8;
    case PixelFormat::RGBA16:
        return 16;
    }
    throw DNGKitError(DNGKitError::kBadImage, "unknown pixel format");
}

} // namespace

DNGLinearImage DNGLinearImage::fromRgba(const RawImageConfig& config)
{
    if (!config.data || config.width == 0 || config.height == 0)
        throw DNGKitError(DNGKitError::kBadImage, "no pixels");
    DNGLinearImage image;
    image.width_ = config.width;
    image.height_ = config.height;
    image.bits_ = bitsOf(config.format);
    const uint64_t sample_bytes = image.bits_ / 8;
    const uint64_t pixels = uint64_t{config.width} * config.height;
    // Neither product can wrap: both factors of each stay below 2^32 and 2^3.
    const uint64_t size = pixels * kPlanes * sample_bytes;
    if (size > std::numeric_limits<size_t>::max() / 2)
        throw DNGKitError(DNGKitError::kMemory, "image too large");
    try
    {
        image.bytes_.resize(static_cast<size_t>(size));
    }
    catch (const std::bad_alloc&)
    {
        throw DNGKitError(DNGKitError::kMemory, "out of memory");
    }
    const auto* source = static_cast<const uint8_t*>(config.data);
    const size_t pixel_in = static_cast<size_t>(kSourceSamples * sample_bytes);
    const size_t pixel_out = static_cast<size_t>(kPlanes * sample_bytes);
    uint8_t* target = image.bytes_.data();
    for (uint64_t pixel = 0; pixel < pixels; ++pixel)
        std::memcpy(target + pixel * pixel_out, source + pixel * pixel_in, pixel_out);
    return image;
}

uint32_t DNGLinearImage::whiteLevel() const
{
    return bits_ == 8 ? 255u : 65535u;
}

uint64_t DNGLinearImage::rowBytes() const
{
    return uint64_t{width_} * kPlanes * (bits_ / 8);
}

} // namespace dng
