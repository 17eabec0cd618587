#include "DNGTextureMaker.h"

#include "DNGJpegCodec.h"
#include "GlslManager.h"
#include "MltFramebuffer.h"
#include "MltPixelBuffer.h"
#include "mlt_log.h"

#include <algorithm>
#include <cstring>

namespace dng {

namespace {

constexpr int kGlClampToEdge = 33071;
constexpr uint32_t kSamplesPerTexel = 4;
constexpr uint64_t kRawSampleBytes = 2;
constexpr uint64_t kRgbPixelBytes = 6;
constexpr uint16_t kOpaque = 65535;

MltFramebuffer* framebufferOf(glsl_texture_s* texture)
{
    return texture ? static_cast<MltFramebuffer*>(texture->typeRef) : nullptr;
}

glsl_texture_s* newTexture(int width, int height, int internal_format)
{
    GlslManager* manager = GlslManager::get_instance();
    if (!manager || width < 1 || height < 1)
        return nullptr;
    return manager->get_texture(width, height, internal_format, kGlClampToEdge, nullptr);
}

// Runs fill on the texture's locked pixel buffer, then copies the buffer up to GL.
template <typename Fill>
bool fillTexture(glsl_texture_s* texture, uint32_t format, Fill fill)
{
    MltFramebuffer* framebuffer = framebufferOf(texture);
    MltPixelBuffer* buffer = framebuffer ? framebuffer->pixelBuffer() : nullptr;
    if (!buffer || buffer->pixelFormat() != format || buffer->lockBaseAddress(0) != 0)
        return false;
    fill(*buffer);
    buffer->unlockBaseAddress(0);
    if (!framebuffer->updateOpenGLTexture2D())
        return false;
    texture->dirty = 0;
    return true;
}

glsl_texture_s* keepOrRelease(glsl_texture_s* texture, bool filled)
{
    if (filled)
        return texture;
    // A pooled texture may hold another picture's pixels: none is better than a wrong one.
    DNGTextureMaker::release(texture);
    return nullptr;
}

} // namespace

glsl_texture_s* DNGTextureMaker::fromJpeg(const std::vector<uint8_t>& jpeg)
{
    const std::optional<DNGRgbaImage> image = DNGJpegCodec::decodeRgba(jpeg.data(), jpeg.size(), kJpegMaxPixelSize);
    if (!image)
        return nullptr;
    glsl_texture_s* texture = newTexture(image->width, image->height, kGlRgba);
    if (!texture)
        return nullptr;
    const bool filled = fillTexture(texture, kMltPixelFormat_32BGRA, [&](MltPixelBuffer& buffer) {
        for (int y = 0; y < image->height; ++y)
        {
            const uint8_t* in = image->rgba.data() + size_t(y) * image->width * 4;
            uint8_t* out = buffer.baseAddress() + size_t(y) * buffer.bytesPerRow();
            for (int x = 0; x < image->width; ++x, in += 4, out += 4)
            {
                out[0] = in[2];
                out[1] = in[1];
                out[2] = in[0];
                out[3] = in[3];
            }
        }
    });
    return keepOrRelease(texture, filled);
}

glsl_texture_s* DNGTextureMaker::fromPackedRaw(const uint8_t* data, uint64_t size, uint32_t width, uint32_t height)
{
    const uint64_t row_bytes = uint64_t{width} * kRawSampleBytes;
    if (!data || row_bytes * height > size)
    {
        mlt_log(nullptr, MLT_LOG_ERROR, "[dng-error] raw strip of %llu bytes is smaller than %u x %u samples",
                static_cast<unsigned long long>(size), width, height);
        return nullptr;
    }
    const int texels = static_cast<int>(width / kSamplesPerTexel);
    glsl_texture_s* texture = newTexture(texels, static_cast<int>(height), kGlRgba16ui);
    if (!texture)
        return nullptr;
    const bool filled = fillTexture(texture, kMltPixelFormat_64RGBALE, [&](MltPixelBuffer& buffer) {
        // Only whole texels fit the texture's rows.
        const size_t copied = std::min<size_t>(row_bytes, size_t(texels) * kSamplesPerTexel * kRawSampleBytes);
        for (uint32_t y = 0; y < height; ++y)
            std::memcpy(buffer.baseAddress() + size_t(y) * buffer.bytesPerRow(), data + y * row_bytes, copied);
    });
    if (filled)
        texture->width = static_cast<int>(width);
    return keepOrRelease(texture, filled);
}

glsl_texture_s* DNGTextureMaker::fromRgb16(const uint8_t* data, uint64_t size, uint32_t width, uint32_t height)
{
    glsl_texture_s* texture = newTexture(static_cast<int>(width), static_cast<int>(height), kGlRgba16ui);
    if (!texture)
        return nullptr;
    return keepOrRelease(texture, CopyRGB16UIToRGBA16UI(data, size, texture));
}

bool DNGTextureMaker::CopyRGB16UIToRGBA16UI(const uint8_t* source, uint64_t size, glsl_texture_s* texture)
{
    if (!source || !texture)
        return false;
    const uint64_t row_bytes = uint64_t(std::max(texture->width, 0)) * kRgbPixelBytes;
    if (row_bytes * uint64_t(std::max(texture->height, 0)) > size)
    {
        mlt_log(nullptr, MLT_LOG_ERROR, "[dng-error] image of %llu bytes is smaller than %d x %d RGB pixels",
                static_cast<unsigned long long>(size), texture->width, texture->height);
        return false;
    }
    return fillTexture(texture, kMltPixelFormat_64RGBALE, [&](MltPixelBuffer& buffer) {
        const int width = std::min(texture->width, buffer.width());
        for (int y = 0; y < std::min(texture->height, buffer.height()); ++y)
        {
            const uint8_t* in = source + size_t(y) * row_bytes;
            uint8_t* out = buffer.baseAddress() + size_t(y) * buffer.bytesPerRow();
            for (int x = 0; x < width; ++x, in += kRgbPixelBytes, out += 8)
            {
                std::memcpy(out, in, kRgbPixelBytes);
                std::memcpy(out + kRgbPixelBytes, &kOpaque, sizeof kOpaque);
            }
        }
    });
}

void DNGTextureMaker::release(glsl_texture_s* texture)
{
    if (!texture)
        return;
    GlslManager::lock();
    MltFramebuffer* framebuffer = framebufferOf(texture);
    if (texture->used == 1 && framebuffer)
    {
        texture->width = static_cast<int>(framebuffer->size().width);
        texture->height = static_cast<int>(framebuffer->size().height);
    }
    GlslManager::unlock();
    GlslManager::release_texture(texture);
}

} // namespace dng
