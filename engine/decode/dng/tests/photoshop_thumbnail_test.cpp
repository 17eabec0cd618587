#include "LogCapture.h"
#include "PhotoshopThumbnail.h"
#include "TestDngWriter.h"
#include "mlt_log.h"

#include <gtest/gtest.h>

namespace {

using dng::PhotoshopThumbnail;

std::vector<uint8_t> concat(std::vector<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

const std::vector<uint8_t> kJpeg = {0xFF, 0xD8, 1, 2, 3, 0xFF, 0xD9};

TEST(PhotoshopThumbnailTest, WalksBlocksToTheThumbnail)
{
    // Odd name and data lengths are padded to even totals.
    const std::vector<uint8_t> resources =
        concat({TestDngWriter::photoshopBlock(1005, "ab", {1, 2, 3}), TestDngWriter::photoshopBlock(1, "", {}),
                TestDngWriter::photoshopBlock(1036, "odd", TestDngWriter::thumbnailResource(1, 64, 48, kJpeg))});
    const std::optional<dng::ThumbnailInfo> info = PhotoshopThumbnail::find(resources);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->index, 0);
    EXPECT_EQ(info->width, 64);
    EXPECT_EQ(info->height, 48);
    EXPECT_EQ(info->format, "jpeg");
    EXPECT_EQ(info->bytes, kJpeg);
}

TEST(PhotoshopThumbnailTest, RejectsDamagedResources)
{
    LogCapture log;
    const std::vector<uint8_t> good = TestDngWriter::photoshopBlock(1036, "", TestDngWriter::thumbnailResource(1, 4, 4, kJpeg));
    std::vector<uint8_t> oversized = good;
    oversized[9] = 0x7F; // data size far beyond the bytes that follow
    std::vector<uint8_t> truncated = good;
    truncated.resize(truncated.size() - 3);
    std::vector<uint8_t> long_name = TestDngWriter::photoshopBlock(1005, "", {});
    long_name[6] = 200; // the name runs past the end
    struct Case
    {
        const char* name;
        std::vector<uint8_t> resources;
    };
    const Case cases[] = {
        {"too short", std::vector<uint8_t>(good.begin(), good.begin() + 11)},
        {"no signature", concat({{'8', 'B', 'I', 'X'}, std::vector<uint8_t>(good.begin() + 4, good.end())})},
        {"oversized data", oversized},
        {"truncated data", truncated},
        {"name past the end", concat({long_name, good})},
        {"data below 29 bytes", TestDngWriter::photoshopBlock(1036, "", std::vector<uint8_t>(28, 0))},
        {"no thumbnail", TestDngWriter::photoshopBlock(1005, "", std::vector<uint8_t>(40, 0))},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(PhotoshopThumbnail::find(c.resources));
    }
    EXPECT_EQ(log.errorCount(), 0);

    EXPECT_FALSE(PhotoshopThumbnail::find(
        TestDngWriter::photoshopBlock(1036, "", TestDngWriter::thumbnailResource(7, 4, 4, kJpeg))));
    EXPECT_TRUE(log.has(MLT_LOG_ERROR, "[dng-error] JPEG (format = 7)"));
}

} // namespace
