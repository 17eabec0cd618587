// The pixels of a picture the engine rendered on the GPU: a "glsl" image is a texture record
// whose framebuffer keeps a CPU pixel buffer beside the GL texture; the buffer holds what GL drew
// once the framebuffer has copied it down, which is done here in the engine's shared context.
#ifndef MLT_RENDERED_PICTURE_H
#define MLT_RENDERED_PICTURE_H

#include <cstdint>

class MltPixelBuffer;

class MltRenderedPicture
{
public:
    // The pixel buffer holding the rendered picture of a "glsl" image; null when the image has
    // no framebuffer or the copy failed. The buffer belongs to the image's framebuffer.
    static MltPixelBuffer *pixelsOf(uint8_t *glslImage);
};

#endif
