// Damaged and hostile DNG files: sizes, counts and strips the file cannot back are refused with
// an error before anything is allocated for them, and a file cut short anywhere is read only as
// far as it goes.
#include "DNGReader.h"
#include "LogCapture.h"
#include "TestFolder.h"
#include "TestTiffBuilder.h"
#include "mlt_log.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

using dng::DNGReader;
using dng::ImageType;

constexpr uint16_t kDeflate = 8;
constexpr uint16_t kJpeg = 7;

void writeFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

long peakResidentKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// An image that claims size by its numbers while the file holds only a kilobyte of junk.
TestTiffImage claiming(uint32_t width, uint32_t length, uint16_t compression)
{
    TestTiffImage image;
    image.width = width;
    image.length = length;
    image.compression = compression;
    image.rows_per_strip = length;
    image.data.assign(1024, 0x5A);
    image.strips = {{0, 1024}};
    return image;
}

TestTiffImage sharingBytes()
{
    TestTiffImage image = TestTiffImage::plain(16, 1024, 1);
    image.data.resize(32);
    for (TestTiffStrip& strip : image.strips)
        strip = {0, 32};
    return image;
}

TestTiffImage withStrip(TestTiffImage image, size_t index, TestTiffStrip strip)
{
    image.strips[index] = strip;
    return image;
}

struct DamagedCase
{
    const char* name;
    TestTiffImage image;
    size_t strips;
    const char* error;
};

class DNGDamagedFileTest : public ::testing::Test
{
protected:
    std::string write(const std::vector<uint8_t>& bytes)
    {
        const std::string path = folder_.path("damaged.dng");
        writeFile(path, bytes);
        return path;
    }

    TestFolder folder_;
    LogCapture log_;
};

TEST_F(DNGDamagedFileTest, StripsTheFileCannotBackAreRefused)
{
    const TestTiffImage plain = TestTiffImage::plain(16, 8, 4);
    const DamagedCase cases[] = {
        {"a sound file", plain, 2, nullptr},
        {"four million rows in two kilobytes", claiming(128, 4000000, kDeflate), 0,
         "[dng-error] Image of 128 x 4000000 in 1 strips of 1024000000 bytes is beyond the limits"},
        {"a width beyond the limit", claiming(70000, 1, 1), 0,
         "[dng-error] Image of 70000 x 1 in 1 strips of 140000 bytes is beyond the limits"},
        {"more than a gibibyte", claiming(65535, 65535, kDeflate), 0,
         "[dng-error] Image of 65535 x 65535 in 1 strips of 8589672450 bytes is beyond the limits"},
        {"a compressed strip larger than the file could give", claiming(4096, 65535, kDeflate), 0,
         "[dng-error] 1 strips of 536862720 bytes do not fit a file of "},
        {"strips sharing their bytes", sharingBytes(), 0, "[dng-error] 1024 strips of 32 bytes do not fit a file of "},
        {"a strip past the end of the file", withStrip(plain, 1, {100000, 128}), 1, "[dng-error] Failed to read strip 1"},
        {"an uncompressed strip shorter than its rows", withStrip(plain, 1, {128, 100}), 1,
         "[dng-error] Failed to read strip 1"},
        {"a strip without bytes", withStrip(plain, 0, {0, 0}), 1, "[dng-error] Failed to read strip 0"},
        {"a compressed strip too short for its rows", claiming(4096, 64, kDeflate), 0,
         "[dng-error] Failed to read strip 0"},
    };
    const long peak_before = peakResidentKilobytes();
    for (const DamagedCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        log_.clear();
        DNGReader reader;
        ASSERT_TRUE(reader.open(write(TestTiffBuilder::build(c.image))));
        EXPECT_EQ(reader.readRawStrips(0).size(), c.strips);
        if (c.error)
            EXPECT_TRUE(log_.hasErrorStartingWith(c.error));
        else
            EXPECT_EQ(log_.errorCount(), 0);
    }
    // None of the claims was allocated, let alone filled: a gibibyte would show.
    EXPECT_LT(peakResidentKilobytes() - peak_before, 256 * 1024);
}

// Cut anywhere, the file gives at most the strips that lie wholly before the cut, each with the
// samples it was written with.
TEST_F(DNGDamagedFileTest, AFileCutShortGivesOnlyTheStripsItHolds)
{
    const TestTiffImage image = TestTiffImage::plain(16, 8, 2);
    const std::vector<uint8_t> whole = TestTiffBuilder::build(image);
    const size_t data_start = whole.size() - image.data.size();
    for (size_t length = 0; length <= whole.size(); ++length)
    {
        SCOPED_TRACE(length);
        DNGReader reader;
        if (!reader.open(write(std::vector<uint8_t>(whole.begin(), whole.begin() + length))))
            continue;
        size_t held = 0;
        for (const TestTiffStrip& strip : image.strips)
            held += data_start + strip.offset + strip.count <= length ? 1 : 0;
        const std::vector<dng::RawStripData> strips = reader.readRawStrips(0);
        ASSERT_LE(strips.size(), held);
        for (size_t s = 0; s < strips.size() && strips.size() == image.strips.size(); ++s)
        {
            ASSERT_EQ(strips[s].size, 16u * 2 * 2);
            uint16_t first = 0;
            std::memcpy(&first, strips[s].bytes.get(), 2);
            EXPECT_EQ(first, s * 2 * 256);
        }
    }
}

// A preview whose strips all point at the same bytes would otherwise be copied once per strip.
TEST_F(DNGDamagedFileTest, PreviewStripsSharingTheirBytesAreRefused)
{
    TestTiffImage preview;
    preview.compression = kJpeg;
    preview.photometric = 1;
    preview.new_subfile_type = 1;
    preview.bits_per_sample = 8;
    preview.width = 16;
    preview.length = 4096;
    preview.rows_per_strip = 1;
    preview.data.assign(512, 0xFF);
    preview.strips.assign(4096, {0, 512});
    DNGReader reader;
    ASSERT_TRUE(reader.open(write(TestTiffBuilder::build(preview))));
    EXPECT_TRUE(reader.readThumbnail(ImageType::Thumbnail).bytes.empty());
    EXPECT_TRUE(log_.has(MLT_LOG_ERROR, "[dng-error] extractJpegThumbnailData failed"));
}

} // namespace
