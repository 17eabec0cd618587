// Pooled GL textures made from the pictures of a DNG: lens JPEGs and previews as 8-bit RGBA,
// raw CFA strips packed four samples to an RGBA16UI texel, linear RGB images as RGBA16UI with
// an opaque fourth channel. Each texture is filled through its pixel buffer and then copied up
// to GL; the caller owns the one reference it comes with.
#ifndef ENGINE_DECODE_DNG_DNG_TEXTURE_MAKER_H
#define ENGINE_DECODE_DNG_DNG_TEXTURE_MAKER_H

#include "glsl_texture.h"

#include <cstdint>
#include <vector>

namespace dng {

class DNGTextureMaker
{
public:
    // Larger pictures are scaled down to this side.
    static constexpr int kJpegMaxPixelSize = 16384;
    static constexpr int kGlRgba = 6408;
    static constexpr int kGlRgba16ui = 36214;

    // Null when the bytes do not decode or no texture can be had.
    static glsl_texture_s* fromJpeg(const std::vector<uint8_t>& jpeg);
    // One 16-bit sample per pixel, rows of width samples without padding. The texture is
    // width / 4 texels wide (truncated: samples beyond the last whole texel are dropped) and
    // records width as its width. Null when the bytes are fewer than width x height samples
    // or no texture can be had.
    static glsl_texture_s* fromPackedRaw(const uint8_t* data, uint64_t size, uint32_t width, uint32_t height);
    // Three 16-bit samples per pixel, rows without padding. Null when the bytes are fewer
    // than width x height pixels or no texture can be had.
    static glsl_texture_s* fromRgb16(const uint8_t* data, uint64_t size, uint32_t width, uint32_t height);
    // Converts RGB16 rows into the texture's RGBA16UI pixel buffer with the fourth sample 65535.
    // False for a null source or texture, a texture of another format or too small a size,
    // or when the buffer cannot be locked.
    static bool CopyRGB16UIToRGBA16UI(const uint8_t* source, uint64_t size, glsl_texture_s* texture);
    // Gives one reference back to the pool; the last one first restores the recorded size, so
    // a later user of the pooled texture sees its true width. Null is ignored.
    static void release(glsl_texture_s* texture);
};

} // namespace dng

#endif
