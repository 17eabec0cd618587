#include "demux/MediaFileInfoBuilder.h"
#include "demux/TarvoFFDemuxer.h"

#include "SingleMask.h"
#include "TestClips.h"
#include "TestMp4Edit.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

void put32(Bytes& bytes, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(uint8_t(value >> shift));
}

// A mask payload of width x height one-byte pixels per entry.
Bytes maskPayload(int width, int height, int entries, int badEntry = -1)
{
    Bytes bytes = {0, 0, 0, 0, uint8_t(width >> 8), uint8_t(width), uint8_t(height >> 8), uint8_t(height), 8, 0};
    put32(bytes, uint32_t(entries));
    for (int i = 0; i < entries; ++i) {
        put32(bytes, uint32_t(100 + i));
        const uint32_t length = uint32_t(width * height) + (i == badEntry ? 1 : 0);
        put32(bytes, length);
        bytes.insert(bytes.end(), length, uint8_t(i + 1));
    }
    return bytes;
}

std::string editedCopy(const std::string& name, int track, const Bytes& children)
{
    const std::string path = TestClips::scratch(name);
    std::filesystem::copy_file(TestClips::path("va.mp4"), path, std::filesystem::copy_options::overwrite_existing);
    EXPECT_EQ(TestMp4Edit::addUserData(path, track, children), "");
    return path;
}

std::shared_ptr<MltMediaFileInfo> infoOf(const std::string& path)
{
    TarvoFFDemuxer demuxer("", path);
    return demuxer.open() == 0 ? demuxer.getFileInfo() : nullptr;
}

} // namespace

TEST(DemuxerAtoms, CameraAtomsAreReadAsHexadecimal)
{
    struct Case
    {
        std::string name;
        Bytes children;
        const char* key;
        bool present;
        int64_t value;
    };
    const Case cases[] = {
        {"dbpm", TestMp4Edit::box("dbpm", {0, 0, 1, 0x2c}), "dbpm", true, 300},
        {"dbcm10", TestMp4Edit::box("dbcm", {0, 0, 0, 0x0a, 0xff}), "dbcm", true, 10},
        {"dbcm6", TestMp4Edit::box("dbcm", {0, 0, 0x0a}), "dbcm", false, 0},
        {"dbpa", TestMp4Edit::box("dbpa", {0xff, 0xff, 0xff, 0xfe}), "dbpa", true, -2},
        {"gpid", TestMp4Edit::box("gpid", {1, 2, 3, 4, 5}), "meta.media.gpid", true, 0x02030405},
    };
    for (const Case& c : cases) {
        const auto info = infoOf(editedCopy("atoms_" + c.name + ".mp4", -1, c.children));
        ASSERT_TRUE(info) << c.name;
        EXPECT_EQ(info->properties.Contains(c.key), c.present) << c.name;
        if (c.present)
            EXPECT_EQ(info->properties.GetInt(c.key), c.value) << c.name;
    }
}

TEST(DemuxerAtoms, MovieAtomsWinOverTrackAtoms)
{
    std::string path = editedCopy("atoms_levels.mp4", 0,
                                  concat({TestMp4Edit::box("fsid", {'T', 'R', 'K', 0}),
                                          TestMp4Edit::box("dbpm", {0, 0, 0, 7})}));
    ASSERT_EQ(TestMp4Edit::addUserData(path, -1, TestMp4Edit::box("fsid", {'C', 'A', 'M', '-', '4', '2', 0, 0})), "");
    const auto info = infoOf(path);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->properties.GetString("meta.media.fsid"), "CAM-42");
    EXPECT_EQ(info->properties.GetInt("dbpm"), 7);
}

TEST(DemuxerAtoms, SegmentationMaskNeedsTwoWellFormedEntries)
{
    struct Case
    {
        std::string name;
        int track;
        Bytes mask;
        bool stored;
    };
    const Case cases[] = {
        {"track2", 0, maskPayload(4, 3, 2), true},
        {"movie2", -1, maskPayload(4, 3, 2), true},
        {"track1", 0, maskPayload(4, 3, 1), false},
        {"badlength", 0, maskPayload(4, 3, 2, 1), false},
        {"short", 0, Bytes(10, 0), false},
    };
    for (const Case& c : cases) {
        const auto info = infoOf(editedCopy("mask_" + c.name + ".mp4", c.track, TestMp4Edit::box("rmsk", c.mask)));
        ASSERT_TRUE(info) << c.name;
        const std::shared_ptr<SingleMask> mask = info->properties.Get<SingleMask>("rmsk");
        EXPECT_EQ(bool(mask), c.stored) << c.name;
        if (mask) {
            EXPECT_EQ(mask->width, 4);
            EXPECT_EQ(mask->height, 3);
            ASSERT_EQ(mask->entries.size(), 2u);
            EXPECT_EQ(mask->entries[1].id, 101u);
            EXPECT_EQ(mask->entries[1].data, Bytes(12, 2));
        }
    }
}

TEST(DemuxerAtoms, MaskIsReleasedWithItsRecord)
{
    const std::string path = editedCopy("mask_owner.mp4", 0, TestMp4Edit::box("rmsk", maskPayload(2, 2, 3)));
    std::weak_ptr<SingleMask> watched;
    {
        std::shared_ptr<MltMediaFileInfo> info = infoOf(path);
        ASSERT_TRUE(info);
        watched = info->properties.Get<SingleMask>("rmsk");
        ASSERT_FALSE(watched.expired());
        std::shared_ptr<SingleMask> holder = watched.lock(); // a consumer keeps its own reference
        info.reset();
        EXPECT_FALSE(watched.expired());
    }
    EXPECT_TRUE(watched.expired());
}

TEST(ParseSingleMask, RefusesTruncatedPayloads)
{
    struct Case
    {
        const char* name;
        Bytes payload;
        bool parsed;
        uint32_t entries;
    };
    Bytes cut = maskPayload(4, 4, 2);
    cut.resize(cut.size() - 1);
    Bytes overstated = maskPayload(2, 2, 1);
    overstated[13] = 5; // five entries announced, one present
    const Case cases[] = {
        {"empty", {}, false, 0},
        {"thirteen", Bytes(13, 0), false, 0},
        {"header only", maskPayload(4, 4, 0), true, 0},
        {"two", maskPayload(4, 4, 2), true, 2},
        {"cut", cut, false, 0},
        {"overstated", overstated, false, 0},
    };
    for (const Case& c : cases) {
        const std::optional<SingleMask> mask = parseSingleMask(c.payload.data(), c.payload.size());
        EXPECT_EQ(mask.has_value(), c.parsed) << c.name;
        if (mask)
            EXPECT_EQ(mask->entryCount, c.entries) << c.name;
    }
}

TEST(MediaFileInfoBuilder, HexValuesKeepTheirLow32Bits)
{
    struct Case
    {
        const char* text;
        int32_t value;
    };
    const Case cases[] = {{"0000000a", 10}, {"ffffffff", -1}, {"0102030405", 0x02030405}, {"7fffffff", INT32_MAX},
                          {"0x1F", 31},     {"", 0},          {"12zz", 0x12}};
    for (const Case& c : cases)
        EXPECT_EQ(MediaFileInfoBuilder::parseHex32(c.text), c.value) << c.text;
}
