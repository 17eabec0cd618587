// The metadata items of the "avasset" producer: which item sets what, the cameras' raw
// user-data items with their size limits, and the user-data walk over malformed boxes.

#include "ProducerTestEnvironment.h"
#include "producers/AssetMetadata.h"

#include <gtest/gtest.h>

namespace {

AssetMetadataItem text(const char* identifier, const char* value)
{
    AssetMetadataItem item;
    item.identifier = identifier;
    item.isText = true;
    item.text = value;
    return item;
}

AssetMetadataItem raw(const char* identifier, std::vector<uint8_t> data)
{
    AssetMetadataItem item;
    item.identifier = identifier;
    item.data = std::move(data);
    return item;
}

TEST(AssetMetadataTest, ItemsSetTheirFieldsAndLaterOnesWin)
{
    const AssetMetadata metadata = AssetMetadata::fromItems({
        text("encoder", "Lavf59"),
        text("com.apple.quicktime.model", "QX-1"),
        text("make", "Qelt"),
        text("creation_time", "2026-01-02T03:04:05.000000Z"),
        text("location", "+48.85+002.35/"),
        raw("uiso/dbcm", {0, 0, 0, 2}),
        raw("uiso/dbpm", {0, 0, 1, 0}),
        raw("uiso/dbpa", {0, 0, 0, 10, 99}),
        raw("uiso/AMBA", {1, 2, 3, 4}),
    });
    EXPECT_EQ(metadata.model.value_or(""), "QX-1");
    EXPECT_EQ(metadata.make.value_or(""), "Qelt");
    EXPECT_EQ(metadata.creationDate.value_or(""), "2026-01-02T03:04:05.000000Z");
    EXPECT_EQ(metadata.location.value_or(""), "+48.85+002.35/");
    EXPECT_EQ(metadata.colorMode, 2);
    EXPECT_EQ(metadata.mediaType.value_or(-1), 256);
    EXPECT_EQ(metadata.lapseRatio.value_or(-1), 10);
    EXPECT_TRUE(metadata.searchSerialNumber);
}

TEST(AssetMetadataTest, ItemsOfTheWrongKindOrTooShortAreSkipped)
{
    const AssetMetadata metadata = AssetMetadata::fromItems({
        raw("uiso/dbcm", {0, 0, 2}),
        raw("uiso/dbpm", {}),
        raw("uiso/AMBA", {1, 2, 3}),
        raw("model", {'Q', 'X'}),
        text("uiso/dbpa", "0000000a"),
        text("com.example.other", "x"),
    });
    EXPECT_FALSE(metadata.model.has_value());
    EXPECT_EQ(metadata.colorMode, 0);
    EXPECT_FALSE(metadata.mediaType.has_value());
    EXPECT_FALSE(metadata.lapseRatio.has_value());
    EXPECT_FALSE(metadata.searchSerialNumber);
}

TEST(AssetMetadataTest, TheRawModelEndsAtItsFirstNul)
{
    const AssetMetadata metadata = AssetMetadata::fromItems({text("model", "first"), raw("uiso/%A9mdl", {'Q', '9', 0, 'x'})});
    EXPECT_EQ(metadata.model.value_or(""), "Q9");
}

TEST(AssetMetadataTest, UserDataBoxesAreNamedAndAMalformedBoxEndsTheWalk)
{
    std::vector<uint8_t> payload = mp4Box("\xa9mdl", {'Q', 0});
    const std::vector<uint8_t> dbcm = mp4Box("dbcm", {0, 0, 0, 1});
    payload.insert(payload.end(), dbcm.begin(), dbcm.end());
    const std::vector<uint8_t> broken = {0, 0, 0, 3, 'b', 'a', 'd', '!', 0, 0, 0, 0};
    payload.insert(payload.end(), broken.begin(), broken.end());
    const std::vector<uint8_t> after = mp4Box("dbpm", {0, 0, 0, 1});
    payload.insert(payload.end(), after.begin(), after.end());

    const std::vector<AssetMetadataItem> items = AssetMetadataReader::userDataItems(payload);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].identifier, "uiso/%A9mdl");
    EXPECT_EQ(items[1].identifier, "uiso/dbcm");
    EXPECT_EQ(items[1].data, (std::vector<uint8_t>{0, 0, 0, 1}));
}

} // namespace
