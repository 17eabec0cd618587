#include "MltRenderedPicture.h"

#include "MltContext.h"
#include "MltFramebuffer.h"
#include "glsl_texture.h"

MltPixelBuffer *MltRenderedPicture::pixelsOf(uint8_t *glslImage)
{
    auto *texture = reinterpret_cast<glsl_texture_s *>(glslImage);
    auto *framebuffer = texture ? static_cast<MltFramebuffer *>(texture->typeRef) : nullptr;
    if (!framebuffer)
        return nullptr;
    bool copied = false;
    MltContext::sharedRunSynchronously([&] {
        MltContext::useSharedMltContext();
        copied = framebuffer->updateOpenGLTextureRectangle();
    });
    return copied ? framebuffer->pixelBuffer() : nullptr;
}
