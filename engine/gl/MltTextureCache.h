/*
 * MltTextureCache.h -- textures of the engine's share group made from pixel buffers.
 *
 * Rendering and compute both work on GL textures of the share group, so one kind of cache serves
 * both: each MltContext keeps one for GL work and one for the GPU layer. A texture is an
 * MltFramebuffer over the pixel buffer: it keeps the buffer alive, starts with the buffer's pixels
 * and copies between the two on request (updateOpenGLTexture2D / updateOpenGLTextureRectangle),
 * since the buffer lives in CPU memory rather than on the GPU. A texture gives its GL name back
 * when its last reference goes; the cache itself keeps nothing.
 */
#ifndef MLT_TEXTURE_CACHE_H
#define MLT_TEXTURE_CACHE_H

#include <memory>

class MltFramebuffer;
class MltPixelBuffer;

class MltTextureCache
{
public:
    enum Status
    {
        kSuccess = 0,
        kInvalidPixelBuffer = -1,     // no buffer
        kUnsupportedPixelFormat = -2, // no GL texture format for the buffer's pixel format
        kTextureCreationFailed = -3,  // no GL context, or GL refused the texture
    };

    MltTextureCache() = default;
    MltTextureCache(const MltTextureCache &) = delete;
    MltTextureCache &operator=(const MltTextureCache &) = delete;

    // Makes a texture of the image; *texture is set on success, reset otherwise. Any thread:
    // without a current GL context one of the share group is lent for the upload.
    Status createTextureFromImage(std::shared_ptr<MltPixelBuffer> image, std::shared_ptr<MltFramebuffer> *texture);
};

#endif
