// What the DNG still producer and consumer tests run on: the engine with its texture pool, a
// profile, the camera's dual-fisheye raw DNG and exported DNGs built in code, known pictures
// and reading textures back from GL.
#ifndef ENGINE_DECODE_DNG_TESTS_DNG_STILL_FIXTURES_H
#define ENGINE_DECODE_DNG_TESTS_DNG_STILL_FIXTURES_H

#include "glsl_texture.h"
#include "mlt_types.h"

#include <cstdint>
#include <string>
#include <vector>

struct TestPicture
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba; // packed rows of R, G, B, A
};

// The dual-fisheye raw of the 360 camera.
struct TestCameraDng
{
    uint32_t raw_width = 16;
    uint32_t raw_height = 4;
    uint32_t strips = 2; // the raw image is cut into this many strips of equal rows
    std::vector<uint8_t> left_jpeg;
    std::vector<uint8_t> right_jpeg;
    // Longer than 4 bytes: shorter values sit inside the maker-note entry itself.
    std::vector<uint8_t> left_mask = {0xA5, 0x0F, 0x80, 0x00, 0xFF, 0x3C};
    std::vector<uint8_t> right_mask = {0xF0, 0x01, 0x02, 0x03, 0x04};
    std::vector<uint8_t> calibration; // 1200 bytes when set
    std::vector<uint8_t> attitude;    // 3216 bytes when set
    std::vector<float> as_shot_neutral = {0.5f, 1.0f, 0.75f};
    std::vector<float> black_level = {64.0f, 64.0f, 65.0f, 64.0f};
    std::vector<uint32_t> white_level = {4095};
};

class DngStillFixtures
{
public:
    // Starts the engine (factory and texture pool) once for the test program.
    static void startEngine();

    // A profile of that size with the preview flag and "consumer_export_dng" as given; the
    // caller closes it.
    static mlt_profile profile(int width, int height, bool preview, bool export_dng);

    // Four flat quadrants in colours of the seed: flat areas survive JPEG coding.
    static std::vector<uint8_t> quadrantJpeg(int width, int height, uint8_t seed);
    static TestPicture decodeJpeg(const std::vector<uint8_t>& jpeg);

    // A Model text the product table maps to the 360 camera.
    static std::string cameraModel();
    static bool writeCamera(const std::string& path, const TestCameraDng& camera);
    // The XMP of the camera file: capture metadata and the second as-shot neutral.
    static std::string cameraXmp();

    // Four 16-bit samples per pixel, each distinct.
    static std::vector<uint16_t> rgba16Pixels(int width, int height);
    static uint16_t rgba16Sample(int x, int y, int channel);
    // A small camera-like DNG the DNG writer accepts as a source.
    static bool writeWriterSource(const std::string& path, const std::string& model);
    // A DNG as the system exports it, written by the engine's writer from the source.
    static bool writeExported(const std::string& path, const std::string& source, int width, int height,
                              const std::vector<uint8_t>& full_size_jpeg, bool equirect);

    // The texture's pixel buffer after copying GL's contents into it, as packed bytes of
    // (pixel buffer width x height) pixels.
    static std::vector<uint8_t> readTexture(glsl_texture_s* texture, int& buffer_width, int& buffer_height);
    // The frame's image in the GL texture form.
    static glsl_texture_s* frameTexture(mlt_frame frame, int& width, int& height, int* result = nullptr);

    static std::vector<uint8_t> readFile(const std::string& path);
    static void writeFile(const std::string& path, const std::vector<uint8_t>& bytes);
};

#endif
