// The serial-number search behind the movie box: the marker parse, and the box walk over
// malformed sizes, which must end (with or without a result) instead of looping or reading
// more than the file holds.

#include "ProducerTestEnvironment.h"
#include "TestFolder.h"
#include "producers/CameraSerialSearch.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

std::vector<uint8_t> bytesOf(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

struct TrailerCase
{
    const char* name;
    std::string trailer;
    bool found;
    const char* model;
    const char* serial;
};

TEST(CameraSerialParseTest, TheSerialIsThePrintableRunBeforeTheMarker)
{
    const TrailerCase cases[] = {
        {"serial then marker", std::string("ABC123\0\0Zorov360 AB\0", 20), true, "Zorov360 AB", "ABC123"},
        {"marker first", std::string("Zorov360 X1\0rest", 16), true, "Zorov360 X1", ""},
        {"junk around", std::string("\x01junk\x02\x03SN42\x7f\x05Zorov360 M\xff"), true, "Zorov360 M", "SN42"},
        {"no marker", std::string("ABC123 Zorov 360"), false, "", ""},
    };
    for (const TrailerCase& c : cases) {
        std::optional<CameraSerial> serial = CameraSerialSearch::parseTrailer(bytesOf(c.trailer));
        ASSERT_EQ(serial.has_value(), c.found) << c.name;
        if (!serial)
            continue;
        EXPECT_EQ(serial->model, c.model) << c.name;
        EXPECT_EQ(serial->serialNumber, c.serial) << c.name;
    }
}

std::vector<uint8_t> header(uint32_t size, const char* type)
{
    std::vector<uint8_t> box = {uint8_t(size >> 24), uint8_t(size >> 16), uint8_t(size >> 8), uint8_t(size)};
    box.insert(box.end(), type, type + 4);
    return box;
}

std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::vector<uint8_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct WalkCase
{
    const char* name;
    std::vector<uint8_t> file;
    bool found;
};

// Every malformed size ends the walk; only whole boxes lead to the bytes behind "moov".
TEST(CameraSerialWalkTest, MalformedBoxSizesEndTheSearch)
{
    const std::vector<uint8_t> trailer = bytesOf(std::string("SN1\0Zorov360 Q\0", 15));
    const std::vector<uint8_t> moov = mp4Box("moov", std::vector<uint8_t>(8, 0));
    const std::vector<uint8_t> large = {0, 0, 0, 1, 'f', 'r', 'e', 'e', 0, 0, 0, 0, 0, 0, 0, 20, 1, 2, 3, 4};
    const WalkCase cases[] = {
        {"plain", mp4Box("ftyp", {1, 2, 3, 4}) + moov + trailer, true},
        {"64-bit size", large + moov + trailer, true},
        {"size 0 before moov runs to the end", header(0, "free") + moov + trailer, false},
        {"size 0 moov leaves nothing behind", mp4Box("ftyp", {}) + header(0, "moov") + trailer, false},
        {"size below the header", header(7, "free") + moov + trailer, false},
        {"64-bit size below the header", std::vector<uint8_t>{0, 0, 0, 1, 'f', 'r', 'e', 'e', 0, 0, 0, 0, 0, 0, 0, 9} + moov + trailer, false},
        {"size beyond the file", header(0x7fffffff, "free") + moov + trailer, false},
        {"64-bit size beyond the file", std::vector<uint8_t>{0, 0, 0, 1, 'm', 'd', 'a', 't', 0x7f, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff} + moov + trailer, false},
        {"no moov", mp4Box("ftyp", {}) + trailer, false},
    };
    TestFolder folder;
    for (const WalkCase& c : cases) {
        const std::string path = folder.path("walk.mp4");
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(c.file.data()), std::streamsize(c.file.size()));
        std::optional<CameraSerial> serial = CameraSerialSearch::searchFile(path);
        ASSERT_EQ(serial.has_value(), c.found) << c.name;
        if (serial) {
            EXPECT_EQ(serial->model, "Zorov360 Q") << c.name;
            EXPECT_EQ(serial->serialNumber, "SN1") << c.name;
        }
    }
}

TEST(CameraSerialWalkTest, AMissingFileHasNoSerial)
{
    EXPECT_FALSE(CameraSerialSearch::searchFile("/nonexistent/clip.mp4").has_value());
}

} // namespace
