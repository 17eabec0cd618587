// Writes small DNG-shaped TIFF files with libtiff for the reader tests: IFD 0 with its tags,
// an EXIF directory with a maker note and exposure bias, and SubIFDs holding raw CFA images
// or JPEG previews.
#ifndef ENGINE_DECODE_DNG_TESTS_TEST_DNG_WRITER_H
#define ENGINE_DECODE_DNG_TESTS_TEST_DNG_WRITER_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct TestImage
{
    uint32_t width = 8;
    uint32_t height = 8;
    uint16_t bits_per_sample = 8;
    uint16_t samples_per_pixel = 1;
    uint16_t photometric = 1; // min-is-black
    uint16_t compression = 1; // none
    uint32_t rows_per_strip = 0; // 0: one strip
    uint32_t subfile_type = 0;
    std::optional<std::string> preview_settings_name;
    std::vector<uint8_t> cfa_pattern; // written with a 2x2 repeat dimension when not empty
    std::vector<float> black_level;
    std::vector<uint32_t> white_level;

    // A raw CFA image of 16-bit samples, each (row * 256 + column).
    static TestImage rawCfa(uint32_t width, uint32_t height, uint32_t rows_per_strip);
    // A JPEG-compressed grey preview marked as reduced resolution.
    static TestImage jpegPreview(uint32_t width, uint32_t height, std::optional<std::string> settings_name);
    // The sample a test image holds at (row, column) in the writer's pattern.
    static uint32_t sampleAt(uint32_t row, uint32_t column);
};

struct TestDng
{
    bool big_endian = false;
    TestImage main;
    std::optional<std::string> model;
    std::string xmp;
    std::vector<uint8_t> photoshop;
    std::vector<float> as_shot_neutral;
    bool exif = false;
    std::vector<uint8_t> maker_note;
    std::optional<float> exposure_bias;
    std::vector<TestImage> sub_images;
};

class TestDngWriter
{
public:
    static bool write(const std::string& path, const TestDng& dng);

    // One "8BIM" image resource block.
    static std::vector<uint8_t> photoshopBlock(uint16_t id, const std::string& name, const std::vector<uint8_t>& data);
    // The data of a thumbnail resource (1036) around a JPEG stream.
    static std::vector<uint8_t> thumbnailResource(uint32_t format, uint32_t width, uint32_t height,
                                                  const std::vector<uint8_t>& jpeg);
};

#endif
