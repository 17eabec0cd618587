// JPEG decoding and encoding for the DNG still producer and consumer, over libjpeg-turbo: the
// lens JPEGs and previews become 8-bit RGBA pictures, thumbnails and black stills become
// JPEG streams. Pictures are taken as stored: no orientation is applied.
#ifndef ENGINE_DECODE_DNG_DNG_JPEG_CODEC_H
#define ENGINE_DECODE_DNG_DNG_JPEG_CODEC_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// Four bytes per pixel (R, G, B, A), rows packed.
struct DNGRgbaImage
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

class DNGJpegCodec
{
public:
    // The stored size; false when the bytes are not a readable JPEG.
    static bool readSize(const uint8_t* data, size_t size, int& width, int& height);
    // The picture with alpha 255, its larger side at most max_pixel_size (aspect kept) when
    // that is above 0. Empty when the bytes do not decode completely.
    static std::optional<DNGRgbaImage> decodeRgba(const uint8_t* data, size_t size, int max_pixel_size);
    // A baseline JPEG of the picture (alpha ignored) at quality 0 to 100; empty on failure.
    static std::vector<uint8_t> encodeRgba(const DNGRgbaImage& image, int quality);
};

#endif
