#include "LogCapture.h"
#include "MakerNoteBuilder.h"
#include "MakerNoteParser.h"
#include "TestFolder.h"
#include "mlt_log.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using dng::MakerNoteParser;
using dng::MarkNoteEntry;

constexpr uint16_t kTypeShort = 3;
constexpr uint16_t kTypeUndefined = 7;
constexpr uint16_t kTypeDouble = 12;

std::vector<uint8_t> bytesOf(size_t size, uint8_t seed)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(seed + i);
    return bytes;
}

class MakerNoteParserTest : public ::testing::Test
{
protected:
    // Parses the note with its payloads in a file of their own (base offset 0).
    std::vector<MarkNoteEntry> parse(const MakerNoteBuilder& builder, bool big_endian, size_t cut = 0)
    {
        const std::string path = folder_.path("payloads.bin");
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        const std::vector<uint8_t> payloads = builder.payloads();
        out.write(reinterpret_cast<const char*>(payloads.data()), static_cast<std::streamsize>(payloads.size()));
        out.close();
        std::vector<uint8_t> note = builder.bytes(0);
        note.resize(note.size() - cut);
        return MakerNoteParser::parse(note, big_endian, path);
    }

    TestFolder folder_;
    LogCapture log_;
};

TEST_F(MakerNoteParserTest, ReadsEntriesInTheFileByteOrder)
{
    for (bool big_endian : {false, true})
    {
        for (bool nikon : {false, true})
        {
            SCOPED_TRACE(std::to_string(big_endian) + std::to_string(nikon));
            MakerNoteBuilder builder(big_endian, nikon);
            builder.add(4109, kTypeUndefined, 20, bytesOf(20, 1))
                .addRaw(2, kTypeShort, 2, 0x00010002)
                .add(4105, kTypeShort, 4, bytesOf(8, 50));
            const std::vector<MarkNoteEntry> entries = parse(builder, big_endian);
            ASSERT_EQ(entries.size(), 3u);
            EXPECT_EQ(entries[0].tag, 4109);
            EXPECT_EQ(entries[0].type, kTypeUndefined);
            EXPECT_EQ(entries[0].count, 20u);
            EXPECT_EQ(entries[0].offset, 0u);
            EXPECT_EQ(entries[0].payload, bytesOf(20, 1));
            EXPECT_EQ(entries[1].tag, 2);
            EXPECT_TRUE(entries[1].payload.empty()); // 4 bytes sit in the entry itself
            EXPECT_EQ(entries[2].offset, 20u);
            EXPECT_EQ(entries[2].payload, bytesOf(8, 50));
        }
    }
    EXPECT_EQ(log_.errorCount(), 0);
}

TEST_F(MakerNoteParserTest, ToleratesDamagedDirectories)
{
    struct Case
    {
        const char* name;
        MakerNoteBuilder builder;
        size_t cut; // bytes cut off the end of the maker note
        size_t entries;
    };
    const Case cases[] = {
        {"count beyond the entries", MakerNoteBuilder(false, false).addRaw(1, 4, 1, 0).addRaw(2, 4, 1, 0).claimCount(9),
         0, 2},
        {"count zero", MakerNoteBuilder(false, false).addRaw(1, 4, 1, 0).claimCount(0), 0, 0},
        {"entry cut short", MakerNoteBuilder(false, false).addRaw(1, 4, 1, 0).addRaw(2, 4, 1, 0), 4 + 1, 1},
        {"count only", MakerNoteBuilder(false, false).addRaw(1, 4, 1, 0), 4 + 12, 0},
        {"one byte", MakerNoteBuilder(false, false).addRaw(1, 4, 1, 0), 4 + 12 + 1, 0},
        {"nikon header only", MakerNoteBuilder(false, true).addRaw(1, 4, 1, 0), 4 + 12 + 2, 0},
        {"type above 12", MakerNoteBuilder(false, false).addRaw(1, 13, 100, 0).addRaw(2, 0, 100, 0), 0, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<MarkNoteEntry> entries = parse(c.builder, false, c.cut);
        ASSERT_EQ(entries.size(), c.entries);
        for (const MarkNoteEntry& entry : entries)
            EXPECT_TRUE(entry.payload.empty());
    }
    EXPECT_EQ(log_.errorCount(), 0);
}

TEST_F(MakerNoteParserTest, ReadsATenByteNikonNoteFromItsStart)
{
    // "Nikon" and five more bytes: too short for the header, so its first two bytes are the
    // entry count and no entry fits.
    const std::vector<uint8_t> note = {'N', 'i', 'k', 'o', 'n', 0, 1, 0, 0, 0};
    EXPECT_TRUE(MakerNoteParser::parse(note, false, folder_.path("none")).empty());
    // With one more byte the header is skipped and the count behind it read.
    std::vector<uint8_t> longer = note;
    longer.push_back(0);
    EXPECT_TRUE(MakerNoteParser::parse(longer, false, folder_.path("none")).empty());
}

TEST_F(MakerNoteParserTest, BoundsPayloadReadsByTheFile)
{
    MakerNoteBuilder builder(false, false);
    builder.add(4109, kTypeUndefined, 16, bytesOf(16, 9))
        .addRaw(4110, kTypeUndefined, 100, 10)               // runs past the end
        .addRaw(4107, kTypeDouble, 0xFFFFFFFFu, 0)           // 32 GiB claimed
        .addRaw(4108, kTypeUndefined, 64, 0xFFFFFF00u);      // starts past the end
    const std::vector<MarkNoteEntry> entries = parse(builder, false);
    const std::vector<uint8_t> file = bytesOf(16, 9);
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].payload, file);
    EXPECT_EQ(entries[1].payload, std::vector<uint8_t>(file.begin() + 10, file.end()));
    EXPECT_EQ(entries[2].payload, file);
    EXPECT_TRUE(entries[3].payload.empty());
    EXPECT_TRUE(log_.has(MLT_LOG_ERROR, "[dng-error] makrnote read 4110 eof"));
    EXPECT_TRUE(log_.has(MLT_LOG_ERROR, "[dng-error] makrnote read 4107 eof"));
    EXPECT_TRUE(log_.has(MLT_LOG_ERROR, "[dng-error] makrnote read 4108 eof"));
}

TEST_F(MakerNoteParserTest, DropsPayloadEntriesWhenTheFileIsGone)
{
    MakerNoteBuilder builder(false, false);
    builder.add(4109, kTypeUndefined, 16, bytesOf(16, 9)).addRaw(1, kTypeShort, 1, 7);
    const std::vector<MarkNoteEntry> entries = MakerNoteParser::parse(builder.bytes(), false, folder_.path("gone"));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].tag, 1);
}

} // namespace
