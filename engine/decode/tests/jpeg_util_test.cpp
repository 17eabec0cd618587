// Marking JPEG stills as panoramas: the XMP segment for each layout a file can have, the
// picture's own size in the packet, files that still decode, and damaged files that are refused
// without being touched.
#include "JPEGParser.h"
#include "JPEGUtil.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

const std::string kXmpId(Mlt::JPEGParser::ADOBE_XAP_URL, sizeof Mlt::JPEGParser::ADOBE_XAP_URL);

struct Segment
{
    int marker; // JPEG_APP0 + n or JPEG_COM
    Bytes payload;
};

Bytes text(const std::string& value)
{
    return Bytes(value.begin(), value.end());
}

// An XMP segment payload holding packet, padded with zeros to a length field of length.
Bytes xmpPayload(const std::string& packet, size_t length = 0)
{
    Bytes payload = text(kXmpId + packet);
    payload.push_back(0);
    if (length > payload.size() + 2)
        payload.resize(length - 2, 0);
    return payload;
}

struct JpegErrorManager
{
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

void jumpOnError(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegErrorManager*>(info->err)->jump, 1);
}

// A picture of that size; noise makes it large, a gradient keeps it small. The segments follow
// the JFIF APP0 segment.
Bytes encodeJpeg(int width, int height, bool noise, const std::vector<Segment>& segments = {})
{
    Bytes pixels(static_cast<size_t>(width * height * 3));
    uint32_t seed = 12345;
    for (size_t i = 0; i < pixels.size(); ++i) {
        seed = seed * 1664525u + 1013904223u;
        pixels[i] = noise ? static_cast<uint8_t>(seed >> 24) : static_cast<uint8_t>((i / 3) % 251);
    }
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    jpeg_mem_dest(&info, &out, &outSize);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, noise ? 100 : 90, TRUE);
    jpeg_start_compress(&info, TRUE);
    for (const Segment& segment : segments)
        jpeg_write_marker(&info, segment.marker, segment.payload.data(), static_cast<unsigned>(segment.payload.size()));
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = &pixels[static_cast<size_t>(info.next_scanline) * static_cast<size_t>(width) * 3];
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    Bytes bytes(out, out + outSize);
    free(out);
    return bytes;
}

struct Decoded
{
    bool ok = false;
    int width = 0;
    int height = 0;
    Bytes pixels;
    std::vector<std::string> xmpPackets; // of every XMP APP1 segment, in file order
};

Decoded decodeJpeg(const Bytes& bytes)
{
    Decoded result;
    jpeg_decompress_struct info{};
    JpegErrorManager errors{};
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = jumpOnError;
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        result.ok = false;
        return result;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_save_markers(&info, JPEG_APP0 + 1, 0xFFFF);
    jpeg_read_header(&info, TRUE);
    for (jpeg_saved_marker_ptr marker = info.marker_list; marker; marker = marker->next) {
        const std::string data(reinterpret_cast<const char*>(marker->data), marker->data_length);
        if (data.compare(0, kXmpId.size(), kXmpId) == 0)
            result.xmpPackets.push_back(data.substr(kXmpId.size()).c_str());
    }
    jpeg_start_decompress(&info);
    result.width = static_cast<int>(info.output_width);
    result.height = static_cast<int>(info.output_height);
    const size_t stride = static_cast<size_t>(info.output_width * info.output_components);
    result.pixels.resize(stride * info.output_height);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = &result.pixels[info.output_scanline * stride];
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    result.ok = true;
    return result;
}

Bytes readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::string gpano(const std::string& packet, const std::string& name)
{
    const std::string open = "<GPano:" + name + ">";
    const size_t from = packet.find(open);
    const size_t to = packet.find("</GPano:" + name + ">");
    if (from == std::string::npos || to == std::string::npos || to < from)
        return "(missing)";
    return packet.substr(from + open.size(), to - from - open.size());
}

// The offsets of the segments before the scan, walked by their lengths.
struct Layout
{
    std::vector<size_t> offsets;
    size_t startOfScan = 0;
};

Layout walk(const Bytes& bytes)
{
    Layout layout;
    size_t at = 2;
    while (at + 4 <= bytes.size() && bytes[at] == 0xFF) {
        layout.offsets.push_back(at);
        if (bytes[at + 1] == 0xDA) {
            layout.startOfScan = at;
            break;
        }
        at += 2 + ((bytes[at + 2] << 8) | bytes[at + 3]);
    }
    return layout;
}

size_t segmentEnd(const Bytes& bytes, size_t offset)
{
    return offset + 2 + ((bytes[offset + 2] << 8) | bytes[offset + 3]);
}

// What the file must hold after the call: the original with the segment at [from, to) replaced
// by a new XMP segment of that length holding packet.
Bytes expectedFile(const Bytes& original, size_t from, size_t to, const std::string& packet, size_t length)
{
    Bytes expected(original.begin(), original.begin() + static_cast<long>(from));
    expected.push_back(0xFF);
    expected.push_back(0xE1);
    expected.push_back(static_cast<uint8_t>(length >> 8));
    expected.push_back(static_cast<uint8_t>(length));
    const Bytes body = xmpPayload(packet, length);
    expected.insert(expected.end(), body.begin(), body.end());
    expected.insert(expected.end(), original.begin() + static_cast<long>(to), original.end());
    return expected;
}

class JpegXmpTest : public ::testing::Test
{
protected:
    // The only file in the folder after a call: no working copy may be left behind.
    void expectOnlyFile(const std::string& path)
    {
        size_t count = 0;
        for (const auto& entry : fs::directory_iterator(fs::path(path).parent_path())) {
            (void)entry;
            ++count;
        }
        EXPECT_EQ(count, 1u);
    }

    TestFolder folder;
};

struct LayoutCase
{
    const char* name;
    std::vector<Segment> segments;
    // Index into the file's segments of the one to be replaced; -1 inserts at offset 2.
    int replaced;
    // Length of the new segment; 0 means exactly the packet's.
    size_t keptLength;
};

std::vector<LayoutCase> layoutCases()
{
    const std::string oldPacket = "<x:xmpmeta xmlns:x='adobe:ns:meta/'/>";
    // A comment holding what a byte-by-byte search would take for an XMP segment.
    Bytes lookalike = {0xFF, 0xE1, 0x01, 0x00};
    const Bytes fake = xmpPayload(std::string(200, 'x'));
    lookalike.insert(lookalike.end(), fake.begin(), fake.end());
    // After SOI the file holds APP0 (index 0), then the test's segments (index 1, 2, ...).
    return {
        {"no XMP", {}, -1, 0},
        {"larger XMP segment reused", {{JPEG_APP0 + 1, xmpPayload(oldPacket, 4000)}}, 1, 4000},
        {"smaller XMP segment grown", {{JPEG_APP0 + 1, xmpPayload(oldPacket)}}, 1, 0},
        {"later of two XMP segments",
         {{JPEG_APP0 + 1, xmpPayload(oldPacket)}, {JPEG_APP0 + 1, xmpPayload(oldPacket)}},
         2,
         0},
        {"XMP-like bytes inside a comment", {{JPEG_COM, lookalike}}, -1, 0},
        {"non-XMP APP1 segment", {{JPEG_APP0 + 1, text(std::string("Exif\0\0", 6) + std::string(64, 'e'))}}, -1, 0},
    };
}

} // namespace

TEST_F(JpegXmpTest, WritesPanoramaPacketWithThePictureSize)
{
    for (const LayoutCase& layoutCase : layoutCases()) {
        SCOPED_TRACE(layoutCase.name);
        const std::string path = folder.path("photo.jpg");
        const Bytes original = encodeJpeg(96, 48, false, layoutCase.segments);
        writeFile(path, original);

        ASSERT_EQ(jpeg_util_write_info(path.c_str()), 0);

        const Bytes written = readFile(path);
        const Decoded before = decodeJpeg(original);
        const Decoded after = decodeJpeg(written);
        ASSERT_TRUE(after.ok);
        EXPECT_EQ(after.width, 96);
        EXPECT_EQ(after.height, 48);
        EXPECT_EQ(after.pixels, before.pixels);

        const size_t oldXmp = before.xmpPackets.size();
        ASSERT_EQ(after.xmpPackets.size(), layoutCase.replaced < 0 ? oldXmp + 1 : oldXmp);
        // A new segment comes first; a rewritten one keeps its place.
        const std::string packet = layoutCase.replaced < 0 ? after.xmpPackets.front() : after.xmpPackets.back();
        EXPECT_EQ(gpano(packet, "ProjectionType"), "equirectangular");
        EXPECT_EQ(gpano(packet, "FullPanoWidthPixels"), "96");
        EXPECT_EQ(gpano(packet, "FullPanoHeightPixels"), "48");
        EXPECT_EQ(gpano(packet, "CroppedAreaImageWidthPixels"), "96");
        EXPECT_EQ(gpano(packet, "CroppedAreaImageHeightPixels"), "48");
        EXPECT_EQ(gpano(packet, "CroppedAreaLeftPixels"), "0");
        EXPECT_EQ(gpano(packet, "CroppedAreaTopPixels"), "0");
        EXPECT_EQ(packet.rfind("<?xpacket begin=''", 0), 0u);

        const size_t length = layoutCase.keptLength ? layoutCase.keptLength : 32 + packet.size();
        const Layout layout = walk(original);
        const size_t from = layoutCase.replaced < 0 ? 2 : layout.offsets.at(static_cast<size_t>(layoutCase.replaced));
        const size_t to = layoutCase.replaced < 0 ? 2 : segmentEnd(original, from);
        EXPECT_TRUE(written == expectedFile(original, from, to, packet, length));
        expectOnlyFile(path);
    }
}

TEST_F(JpegXmpTest, SecondCallReusesTheSegment)
{
    const std::string path = folder.path("twice.jpg");
    writeFile(path, encodeJpeg(64, 32, false));
    ASSERT_EQ(jpeg_util_write_info(path.c_str()), 0);
    const Bytes once = readFile(path);
    ASSERT_EQ(jpeg_util_write_info(path.c_str()), 0);
    EXPECT_TRUE(readFile(path) == once);
}

// The tail moves in 512 KiB pieces from the end backwards; a file of several pieces shows
// whether each lands in its place.
TEST_F(JpegXmpTest, ShiftsAFileOfSeveralPiecesIntact)
{
    const std::string path = folder.path("large.jpg");
    const Bytes original = encodeJpeg(1024, 768, true);
    ASSERT_GT(original.size(), 1024u * 1024u);
    writeFile(path, original);

    ASSERT_EQ(jpeg_util_write_info(path.c_str()), 0);

    const Bytes written = readFile(path);
    const Decoded after = decodeJpeg(written);
    ASSERT_TRUE(after.ok);
    ASSERT_EQ(after.xmpPackets.size(), 1u);
    EXPECT_EQ(gpano(after.xmpPackets[0], "FullPanoWidthPixels"), "1024");
    EXPECT_EQ(gpano(after.xmpPackets[0], "FullPanoHeightPixels"), "768");
    const size_t length = 32 + after.xmpPackets[0].size();
    EXPECT_EQ(written.size(), original.size() + length + 2);
    EXPECT_TRUE(written == expectedFile(original, 2, 2, after.xmpPackets[0], length));
}

TEST_F(JpegXmpTest, RefusesDamagedFilesWithoutTouchingThem)
{
    const Bytes good = encodeJpeg(32, 16, false);
    const Layout layout = walk(good);
    ASSERT_GT(layout.startOfScan, 0u);
    auto prefix = [&](size_t count) { return Bytes(good.begin(), good.begin() + static_cast<long>(count)); };
    auto patched = [&](size_t at, std::initializer_list<uint8_t> bytes) {
        Bytes copy = good;
        std::copy(bytes.begin(), bytes.end(), copy.begin() + static_cast<long>(at));
        return copy;
    };
    const size_t second = layout.offsets.at(1); // the segment after APP0
    size_t frame = 0;
    Bytes noFrame = prefix(2);
    for (size_t offset : layout.offsets) {
        if (good[offset + 1] == 0xC0) {
            frame = offset;
            continue; // drop the frame header
        }
        noFrame.insert(noFrame.end(), good.begin() + static_cast<long>(offset),
                       good.begin() + static_cast<long>(segmentEnd(good, offset)));
    }
    noFrame.insert(noFrame.end(), good.begin() + static_cast<long>(segmentEnd(good, layout.startOfScan)), good.end());

    const struct
    {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"empty file", {}},
        {"one byte", {0xFF}},
        {"PNG signature", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R'}},
        {"start-of-image only", {0xFF, 0xD8}},
        {"end of image before any scan", {0xFF, 0xD8, 0xFF, 0xD9}},
        {"cut inside the segments", prefix(second + 3)},
        {"cut before the scan", prefix(layout.startOfScan)},
        {"no end-of-image after the scan", prefix(good.size() - 2)},
        {"segment length past the end", patched(second + 2, {0xFF, 0xF0})},
        {"segment length below two", patched(second + 2, {0x00, 0x01})},
        {"segment length of zero", patched(second + 2, {0x00, 0x00})},
        {"no marker where a segment must start", patched(second, {0x12})},
        {"frame header missing", noFrame},
        {"frame header with zero height", patched(frame + 5, {0x00, 0x00})},
    };
    ASSERT_GT(frame, 0u);
    for (const auto& damaged : cases) {
        SCOPED_TRACE(damaged.name);
        const std::string path = folder.path("damaged.jpg");
        writeFile(path, damaged.bytes);
        EXPECT_EQ(jpeg_util_write_info(path.c_str()), -1);
        EXPECT_TRUE(readFile(path) == damaged.bytes);
        expectOnlyFile(path);
    }
    EXPECT_EQ(jpeg_util_write_info(folder.path("missing.jpg").c_str()), -1);
    EXPECT_EQ(jpeg_util_write_info(nullptr), -1);
}
