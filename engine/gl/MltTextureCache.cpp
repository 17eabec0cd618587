// Textures from pixel buffers; see MltTextureCache.h.

#include "MltTextureCache.h"

#include "MltFramebuffer.h"
#include "MltPixelBuffer.h"

MltTextureCache::Status MltTextureCache::createTextureFromImage(std::shared_ptr<MltPixelBuffer> image,
                                                                std::shared_ptr<MltFramebuffer> *texture)
{
    texture->reset();
    if (!image)
        return kInvalidPixelBuffer;
    if (!textureFormatInfoFromPixelbufferFormat(int(image->pixelFormat())))
        return kUnsupportedPixelFormat;
    *texture = MltFramebuffer::createWithPixelBuffer(std::move(image));
    return *texture ? kSuccess : kTextureCreationFailed;
}
