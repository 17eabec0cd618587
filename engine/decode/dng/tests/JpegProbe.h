// Decodes a JPEG stream with libjpeg to prove that it is one complete, decodable image.
#ifndef ENGINE_DECODE_DNG_TESTS_JPEG_PROBE_H
#define ENGINE_DECODE_DNG_TESTS_JPEG_PROBE_H

#include <cstdint>
#include <vector>

class JpegProbe
{
public:
    struct Result
    {
        bool decoded = false;
        uint32_t width = 0;
        uint32_t height = 0;
    };

    static Result decode(const std::vector<uint8_t>& stream);
};

#endif
