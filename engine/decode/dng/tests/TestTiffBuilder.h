// Builds little-endian TIFF files byte by byte, so that tests can declare what libtiff's writer
// never would: strips that share bytes or lie outside the file, sizes the data cannot back.
// The directory comes first, its arrays next and the image data last.
#ifndef ENGINE_DECODE_DNG_TESTS_TEST_TIFF_BUILDER_H
#define ENGINE_DECODE_DNG_TESTS_TEST_TIFF_BUILDER_H

#include <cstdint>
#include <vector>

struct TestTiffStrip
{
    uint32_t offset; // into the data block
    uint32_t count;
};

struct TestTiffImage
{
    uint32_t width = 16;
    uint32_t length = 8;
    uint16_t bits_per_sample = 16;
    uint16_t compression = 1;
    uint16_t photometric = 32803;
    uint32_t new_subfile_type = 0;
    uint32_t rows_per_strip = 4;
    std::vector<TestTiffStrip> strips;
    std::vector<uint8_t> data;

    // Uncompressed strips of rows_per_strip rows laid one after the other over data that holds
    // every sample, each sample (row * 256 + column) as 16 bits.
    static TestTiffImage plain(uint32_t width, uint32_t length, uint32_t rows_per_strip);
};

class TestTiffBuilder
{
public:
    static std::vector<uint8_t> build(const TestTiffImage& image);
};

#endif
