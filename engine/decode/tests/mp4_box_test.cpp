// The MP4 box tree: reading nested, 64-bit and full boxes, writing them back byte for byte,
// the spherical boxes made in memory, and damaged input that must stop cleanly.
#include "MP4Box.h"
#include "MP4BoxFile.h"
#include "MP4BoxFileStream.h"
#include "MP4BoxHVC1.h"
#include "MP4BoxSTSD.h"
#include "MP4BoxSV3D.h"
#include "MP4BoxUUID.h"
#include "mp4_test_boxes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace mp4test;
using Mlt::MP4Box;
using BoxList = std::vector<std::shared_ptr<MP4Box>>;

namespace {

std::vector<std::string> TypesOf(const BoxList& boxes)
{
    std::vector<std::string> types;
    for (const auto& box : boxes)
        types.push_back(box->GetType());
    return types;
}

std::shared_ptr<MP4Box> Only(const MP4Box& from, const std::string& type)
{
    BoxList found;
    from.FindBox(found, type);
    return found.size() == 1 ? found.front() : nullptr;
}

Bytes Written(MP4Box& box)
{
    auto out = std::make_shared<MemoryStream>();
    EXPECT_EQ(box.Serialize(out), 0);
    EXPECT_EQ(out->position, static_cast<int64_t>(out->data.size())) << "the stream must end after the box";
    return out->data;
}

// A root parsed from bytes; the stream stays alive in the boxes.
struct Parsed
{
    explicit Parsed(const Bytes& bytes) : stream(std::make_shared<MemoryStream>(bytes)) { result = root.Parse(stream); }
    std::shared_ptr<MemoryStream> stream;
    Mlt::MP4BoxFile root;
    int result = 0;
};

} // namespace

TEST(MP4BoxStreamTest, BigEndianNumbersRoundTripAndShortReadsZeroTheMissingBytes)
{
    auto stream = std::make_shared<MemoryStream>();
    EXPECT_EQ(stream->Write(uint8_t{0xab}), 1);
    EXPECT_EQ(stream->WriteBigEndian(uint16_t{0x1234}), 2);
    EXPECT_EQ(stream->WriteBigEndian(uint32_t{0x89abcdef}), 4);
    EXPECT_EQ(stream->WriteBigEndian(uint64_t{0x0102030405060708}), 8);
    EXPECT_EQ(stream->data, (Bytes{0xab, 0x12, 0x34, 0x89, 0xab, 0xcd, 0xef, 1, 2, 3, 4, 5, 6, 7, 8}));

    stream->OnSeek(0);
    uint8_t u8 = 0;
    uint16_t u16 = 0;
    uint32_t u32 = 0;
    uint64_t u64 = 0;
    EXPECT_EQ(stream->ReadUint8(&u8), 1);
    EXPECT_EQ(stream->ReadBigEndianUint16(&u16), 2);
    EXPECT_EQ(stream->ReadBigEndianUint32(&u32), 4);
    EXPECT_EQ(stream->ReadBigEndianUint64(&u64), 8);
    EXPECT_EQ(u8, 0xab);
    EXPECT_EQ(u16, 0x1234);
    EXPECT_EQ(u32, 0x89abcdefu);
    EXPECT_EQ(u64, 0x0102030405060708u);

    // A four-character code keeps file order.
    stream->OnSeek(3);
    EXPECT_EQ(stream->ReadUint32(&u32), 4);
    EXPECT_EQ(std::memcmp(&u32, "\x89\xab\xcd\xef", 4), 0);

    stream->OnSeek(13);
    EXPECT_EQ(stream->ReadBigEndianUint32(&u32), 2);
    EXPECT_EQ(u32, 0x07080000u);
    EXPECT_EQ(stream->ReadBigEndianUint64(&u64), 0);
    EXPECT_EQ(u64, 0u);
}

TEST(MP4BoxFileStreamTest, ModesOpenReadOnlyOrInPlaceAndAnythingElseFails)
{
    const std::string path = (std::filesystem::temp_directory_path() / "mp4_box_file_stream_test.bin").string();
    WriteFile(path, Bytes{1, 2, 3, 4, 5, 6});

    {
        Mlt::MP4BoxFileStream reader(path, Mlt::MP4BoxFileStream::kReadMode);
        EXPECT_EQ(reader.GetSize(), 6);
        uint8_t byte = 0;
        EXPECT_EQ(reader.Write(uint8_t{9}), 0) << "a read-only file takes no writes";
        EXPECT_EQ(reader.OnSeek(2), 0);
        EXPECT_EQ(reader.ReadUint8(&byte), 1);
        EXPECT_EQ(byte, 3);
    }
    {
        Mlt::MP4BoxFileStream editor(path, Mlt::MP4BoxFileStream::kReadWriteMode);
        EXPECT_EQ(editor.GetSize(), 6);
        uint16_t word = 0;
        // Reading then writing without a seek in between still lands at the right place.
        EXPECT_EQ(editor.ReadBigEndianUint16(&word), 2);
        EXPECT_EQ(editor.WriteBigEndian(uint16_t{0xbeef}), 2);
        EXPECT_EQ(editor.OnTell(), 4);
        EXPECT_EQ(editor.ReadBigEndianUint16(&word), 2);
        EXPECT_EQ(word, 0x0506);
        EXPECT_EQ(editor.Close(), 0);
        EXPECT_EQ(editor.Close(), -1);
        EXPECT_EQ(editor.OnRead(reinterpret_cast<uint8_t*>(&word), 2), -1);
    }
    EXPECT_EQ(ReadFile(path), (Bytes{1, 2, 0xbe, 0xef, 5, 6})) << "the in-place mode must not truncate";

    const std::string missing = path + ".missing";
    for (auto [file, mode] : {std::pair{path, 3}, std::pair{missing, Mlt::MP4BoxFileStream::kReadMode},
                              std::pair{missing, Mlt::MP4BoxFileStream::kReadWriteMode}}) {
        Mlt::MP4BoxFileStream stream(file, mode);
        uint8_t byte = 0;
        EXPECT_EQ(stream.GetSize(), -1);
        EXPECT_EQ(stream.OnTell(), -1);
        EXPECT_EQ(stream.OnSeek(0), -1);
        EXPECT_EQ(stream.OnRead(&byte, 1), -1);
        EXPECT_EQ(stream.OnWrite(&byte, 1), -1);
    }
    EXPECT_FALSE(std::filesystem::exists(missing));

    // A missing file parses into a root without children.
    Mlt::MP4BoxFile root;
    root.Parse(std::make_shared<Mlt::MP4BoxFileStream>(missing, Mlt::MP4BoxFileStream::kReadMode));
    EXPECT_TRUE(root.GetSubBoxes().empty());
    std::remove(path.c_str());
}

// A movie laid out ftyp, mdat, moov with an HEVC and an audio track.
class MP4BoxTreeTest : public testing::Test
{
protected:
    const Bytes moov_ = Moov();
    const Bytes file_ = Cat({Ftyp(), Mdat(), moov_});
    Parsed parsed_{file_};
};

TEST_F(MP4BoxTreeTest, ParsesContainersAndKeepsOtherPayloadsRaw)
{
    ASSERT_EQ(parsed_.result, 0);
    const auto& top = parsed_.root.GetSubBoxes();
    ASSERT_EQ(TypesOf(top), (std::vector<std::string>{"ftyp", "mdat", "moov"}));
    EXPECT_EQ(parsed_.root.GetBoxSize(), static_cast<int64_t>(file_.size()));

    const auto& moov = top[2];
    EXPECT_EQ(TypesOf(moov->GetSubBoxes()), (std::vector<std::string>{"mvhd", "trak", "trak", "udta"}));
    EXPECT_EQ(moov->GetDepth(), 1);
    EXPECT_EQ(moov->GetPayloadOffset(), static_cast<int64_t>(file_.size() - moov_.size() + 8));
    EXPECT_EQ(moov->GetBoxSize(), static_cast<int64_t>(moov_.size()));

    // udta and its meta stay one raw payload.
    const auto udta = moov->GetSubBoxes()[3];
    EXPECT_TRUE(udta->GetSubBoxes().empty());
    EXPECT_EQ(udta->GetPayload(), Box("meta", Pattern(12, 6)));
    EXPECT_TRUE(top[1]->GetPayload().empty()) << "media data is not loaded";

    const auto hvc1 = std::dynamic_pointer_cast<Mlt::MP4BoxHVC1>(Only(*moov, "hvc1"));
    ASSERT_NE(hvc1, nullptr);
    EXPECT_EQ(hvc1->GetDepth(), 7);
    EXPECT_EQ(hvc1->GetWidth(), 64);
    EXPECT_EQ(hvc1->GetHeight(), 32);
    EXPECT_EQ(TypesOf(hvc1->GetSubBoxes()), (std::vector<std::string>{"hvcC", "pasp"}));
    BoxList entries;
    moov->FindBox(entries, "stsd");
    ASSERT_EQ(entries.size(), 2u);
    for (const auto& stsd : entries) {
        ASSERT_NE(std::dynamic_pointer_cast<Mlt::MP4BoxSTSD>(stsd), nullptr);
        EXPECT_EQ(std::static_pointer_cast<Mlt::MP4BoxSTSD>(stsd)->GetEntryCount(), 1u);
        EXPECT_EQ(stsd->GetSubBoxes().size(), 1u);
    }
}

TEST_F(MP4BoxTreeTest, WritesTheTreeBackByteForByte)
{
    ASSERT_EQ(parsed_.result, 0);
    EXPECT_EQ(Written(parsed_.root), file_) << "whole file, media data copied from the source";
    EXPECT_EQ(Written(*parsed_.root.GetSubBoxes()[2]), moov_) << "moov alone";
}

TEST_F(MP4BoxTreeTest, AddedBoxesGrowEveryEnclosingSize)
{
    const auto moov = parsed_.root.GetSubBoxes()[2];
    const std::vector<std::string> path{"trak", "mdia", "minf", "stbl", "stsd", "hvc1"};
    std::vector<int64_t> before;
    for (const auto& type : path) {
        BoxList found;
        moov->FindBox(found, type);
        before.push_back(found.at(0)->GetBoxSize());
    }
    const auto hvc1 = Only(*moov, "hvc1");
    ASSERT_NE(hvc1, nullptr);
    hvc1->AddSubBox(std::make_shared<Mlt::MP4BoxSV3D>(Mlt::AVSphericalMapping{}));

    const Bytes written = Written(*moov);
    ASSERT_EQ(written.size(), moov_.size() + 93);
    EXPECT_EQ(moov->GetBoxSize(), static_cast<int64_t>(written.size())) << "the tree holds the written size";

    Parsed reparsed(Cat({Ftyp(), Mdat(), written}));
    ASSERT_EQ(reparsed.result, 0);
    const auto newMoov = reparsed.root.GetSubBoxes()[2];
    for (size_t i = 0; i < path.size(); ++i) {
        BoxList found;
        newMoov->FindBox(found, path[i]);
        EXPECT_EQ(found.at(0)->GetBoxSize(), before[i] + 93) << path[i];
    }
    const auto newHvc1 = Only(*newMoov, "hvc1");
    ASSERT_NE(newHvc1, nullptr);
    EXPECT_EQ(TypesOf(newHvc1->GetSubBoxes()), (std::vector<std::string>{"hvcC", "pasp", "sv3d"}));
    // The untouched audio track comes back as it was.
    EXPECT_EQ(Written(*newMoov->GetSubBoxes()[2]), Track(AudioEntry(), 20));
}

TEST(MP4BoxFindTest, FindsDescendantsDepthFirstInFileOrder)
{
    const Bytes file = Cat({Ftyp(), Box("moov", Cat({Track(HevcEntry(100, 1)), Track(AudioEntry()), Track(HevcEntry(200, 2))})),
                            Mdat(10)});
    Parsed parsed(file);
    ASSERT_EQ(parsed.result, 0);
    const auto moov = parsed.root.GetSubBoxes()[1];

    BoxList found;
    moov->FindBox(found, "hvc1");
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(std::static_pointer_cast<Mlt::MP4BoxHVC1>(found[0])->GetWidth(), 100);
    EXPECT_EQ(std::static_pointer_cast<Mlt::MP4BoxHVC1>(found[1])->GetWidth(), 200);

    found.clear();
    moov->FindBox(found, "moov");
    EXPECT_TRUE(found.empty()) << "the box itself is not tested";

    // A box comes before its own descendants, then its next sibling.
    Parsed nested(Box("moov", Cat({Box("trak", Cat({Box("tkhd"), Box("trak")})), Box("trak", Box("tkhd", Bytes(4)))})));
    ASSERT_EQ(nested.result, 0);
    found.clear();
    nested.root.FindBox(found, "trak");
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0]->GetBoxSize(), 24);
    EXPECT_EQ(found[1]->GetBoxSize(), 8);
    EXPECT_EQ(found[1]->GetDepth(), 3);
    EXPECT_EQ(found[2]->GetBoxSize(), 20);
}

TEST(MP4BoxFindTest, MoovAndMdatIndexesAreTheLastOfTheirType)
{
    const struct
    {
        Bytes file;
        int moov;
        int mdat;
    } cases[] = {
        {Cat({Ftyp(), Mdat(4)}), -1, 1},
        {Cat({Ftyp(), Box("moov"), Mdat(4), Box("moov"), Box("free")}), 3, 2},
        {Cat({Mdat(4), Box("moov"), Mdat(4)}), 1, 2},
        {Bytes{}, -1, -1},
    };
    for (const auto& c : cases) {
        Parsed parsed(c.file);
        EXPECT_EQ(parsed.root.FindMoovIndex(), c.moov);
        EXPECT_EQ(parsed.root.FindMdatIndex(), c.mdat);
    }
}

TEST(MP4BoxLayoutTest, LargeSizesFullBoxesAndEmptyContainersRoundTrip)
{
    const Bytes file = Cat({Ftyp(), LargeBox("mdat", Pattern(2500, 3)),
                            Box("moov", Cat({Box("trak"), LargeBox("udta", Pattern(5, 1)), FullBox("mvex", 1, 0x010203)})),
                            LargeBox("moov", Box("trak", Box("tkhd", Pattern(4, 4))))});
    Parsed parsed(file);
    ASSERT_EQ(parsed.result, 0);
    const auto& top = parsed.root.GetSubBoxes();
    ASSERT_EQ(TypesOf(top), (std::vector<std::string>{"ftyp", "mdat", "moov", "moov"}));
    EXPECT_TRUE(top[1]->IsLargeSize());
    EXPECT_EQ(top[1]->GetHeaderSize(), 16);
    EXPECT_EQ(top[1]->GetBoxSize(), 2516);
    // An empty container does not take its sibling for a child.
    EXPECT_EQ(TypesOf(top[2]->GetSubBoxes()), (std::vector<std::string>{"trak", "udta", "mvex"}));
    EXPECT_TRUE(top[2]->GetSubBoxes()[0]->GetSubBoxes().empty());
    EXPECT_EQ(top[3]->GetHeaderSize(), 16);
    EXPECT_EQ(top[3]->GetSubBoxes()[0]->GetSubBoxes()[0]->GetDepth(), 3);

    EXPECT_EQ(Written(parsed.root), file);
}

TEST(MP4BoxSerializeTest, FailuresAreReportedNotHidden)
{
    Parsed parsed(Cat({Ftyp(), Mdat(5000), Moov()}));
    ASSERT_EQ(parsed.result, 0);
    EXPECT_EQ(parsed.root.Serialize(nullptr), -2);
    EXPECT_EQ(parsed.root.GetSubBoxes()[2]->Serialize(nullptr), -2);
    EXPECT_EQ(Mlt::MP4BoxUUID("x").Serialize(nullptr), -2);

    // A target that fills up, at several points of the file.
    for (int64_t limit : {0, 3, 30, 2000, 5100}) {
        auto full = std::make_shared<MemoryStream>();
        full->writeLimit = limit;
        EXPECT_EQ(parsed.root.Serialize(full), -1) << "limit " << limit;
    }
    auto uuidTarget = std::make_shared<MemoryStream>();
    uuidTarget->writeLimit = 20;
    EXPECT_EQ(Mlt::MP4BoxUUID("content").Serialize(uuidTarget), -1);

    // The media data is copied from the source when written; a source that lost it fails.
    parsed.stream->data.resize(1000);
    EXPECT_EQ(parsed.root.GetSubBoxes()[1]->Serialize(std::make_shared<MemoryStream>()), -1);
}

TEST(MP4BoxSphericalTest, UuidBoxCarriesTheV1IdAndTheContent)
{
    const std::string content(100, 'x');
    Mlt::MP4BoxUUID uuid(content);
    EXPECT_EQ(uuid.GetBoxSize(), 124);
    EXPECT_EQ(uuid.GetType(), "uuid");
    const Bytes written = Written(uuid);
    const Bytes id{0xff, 0xcc, 0x82, 0x63, 0xf8, 0x55, 0x4a, 0x93, 0x88, 0x14, 0x58, 0x7a, 0x02, 0x52, 0x1f, 0xdd};
    EXPECT_EQ(written, Cat({RawBox(124, "uuid"), id, Text(content)}));
}

TEST(MP4BoxSphericalTest, Sv3dLayoutFollowsTheProjection)
{
    const struct
    {
        int32_t projection;
        int64_t size;
        uint32_t projSize;
        const char* kind;
    } cases[] = {{0, 93, 60, "equi"}, {2, 93, 60, "equi"}, {1, 85, 52, "cbmp"}, {7, 65, 32, ""}, {-1, 65, 32, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.projection);
        Mlt::AVSphericalMapping mapping;
        mapping.projection = c.projection;
        mapping.yaw = 90 << 16;
        mapping.pitch = -(5 << 16);
        mapping.roll = 1;
        mapping.bound_left = 1;
        mapping.bound_top = 2;
        mapping.bound_right = 3;
        mapping.bound_bottom = 4;
        mapping.padding = 16;
        Mlt::MP4BoxSV3D sv3d(mapping);
        const Bytes written = Written(sv3d);
        ASSERT_EQ(static_cast<int64_t>(written.size()), c.size);
        EXPECT_EQ(sv3d.GetBoxSize(), c.size);

        Bytes prhd{0, 0, 0, 0};
        Append32(prhd, 90u << 16);
        Append32(prhd, static_cast<uint32_t>(-(5 << 16)));
        Append32(prhd, 1);
        Bytes tail;
        if (std::string(c.kind) == "equi")
            tail = Box("equi", Bytes{0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 4, 0, 0, 0, 1, 0, 0, 0, 3});
        else if (std::string(c.kind) == "cbmp")
            tail = Box("cbmp", Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 16});
        const Bytes expected = Box("sv3d", Cat({Box("svhd", Cat({Bytes{0, 0, 0, 0}, Text("Lavf61.1.100"), Bytes{0}})),
                                                Box("proj", Cat({Box("prhd", prhd), tail}))}));
        EXPECT_EQ(written, expected);
        EXPECT_EQ(Read32(written, 33), c.projSize);
    }
}

// A 32-bit size of 0 is legal: the box runs to the end of the file, or of the box around it. It
// is written back with its real size.
TEST(MP4BoxLayoutTest, ASizeOfZeroRunsToTheEndOfItsParent)
{
    const Bytes media = Pattern(40, 1);
    const Bytes udta = RawBox(0, "udta", Pattern(12, 2));
    const Bytes file = Cat({Ftyp(), Box("moov", Cat({Box("mvhd", Pattern(20, 3)), udta})), RawBox(0, "mdat", media)});
    Parsed parsed(file);
    ASSERT_EQ(parsed.result, 0);
    const auto& top = parsed.root.GetSubBoxes();
    ASSERT_EQ(TypesOf(top), (std::vector<std::string>{"ftyp", "moov", "mdat"}));
    EXPECT_TRUE(top[2]->RunsToEnd());
    EXPECT_EQ(top[2]->GetBoxSize(), static_cast<int64_t>(8 + media.size()));
    const auto& inMoov = top[1]->GetSubBoxes();
    ASSERT_EQ(TypesOf(inMoov), (std::vector<std::string>{"mvhd", "udta"}));
    EXPECT_TRUE(inMoov[1]->RunsToEnd());
    EXPECT_FALSE(inMoov[0]->RunsToEnd());
    EXPECT_EQ(inMoov[1]->GetPayload(), Pattern(12, 2));

    const Bytes expected = Cat({Ftyp(), Box("moov", Cat({Box("mvhd", Pattern(20, 3)), Box("udta", Pattern(12, 2))})),
                                Box("mdat", media)});
    EXPECT_EQ(Written(parsed.root), expected);

    // A size of 0 in the 64-bit field is no such box: it is smaller than its own header.
    Bytes zero64 = RawBox(1, "mdat");
    Append64(zero64, 0);
    EXPECT_EQ(Parsed(Cat({Ftyp(), zero64, media})).result, -1);
}

// Damaged input: parsing stops at the bad box, keeps what came before, reports the cut and
// never reads outside the stream or allocates what the file does not hold.
TEST(MP4BoxMalformedTest, BadSizesStopParsingCleanly)
{
    const Bytes ftyp = Ftyp();
    Bytes huge64 = RawBox(1, "free");
    Append64(huge64, ~uint64_t{0});
    Bytes tiny64 = RawBox(1, "free");
    Append64(tiny64, 12);
    Bytes big64 = RawBox(1, "udta");
    Append64(big64, uint64_t{1} << 62);
    Bytes stsdShort{0, 0, 0};
    Bytes deep = Box("free");
    for (int i = 0; i < 200; ++i)
        deep = Box("moov", deep);

    const struct
    {
        const char* name;
        Bytes file;
        std::vector<std::string> top;
    } cases[] = {
        {"size smaller than header", Cat({ftyp, RawBox(4, "free", Bytes(8)), Mdat(8)}), {"ftyp"}},
        {"size past the end", Cat({ftyp, RawBox(0xfffffff0, "mdat", Pattern(40, 1))}), {"ftyp"}},
        {"raw payload past the end", Cat({ftyp, RawBox(200, "udta", Pattern(40, 1))}), {"ftyp"}},
        {"64-bit size wraps negative", Cat({ftyp, huge64}), {"ftyp"}},
        {"64-bit size smaller than its header", Cat({ftyp, tiny64, Bytes(8)}), {"ftyp"}},
        {"64-bit size past the end", Cat({ftyp, big64}), {"ftyp"}},
        {"truncated header", Cat({ftyp, Bytes{0, 0, 0, 9, 'f'}}), {"ftyp"}},
        {"truncated 64-bit header", Cat({ftyp, Bytes{0, 0, 0, 1, 'f', 'r', 'e', 'e', 0, 0}}), {"ftyp"}},
        {"child past its parent", Cat({ftyp, Box("moov", RawBox(400, "trak", Bytes(8))), Mdat(400)}), {"ftyp", "moov", "mdat"}},
        {"stsd smaller than its fields", Cat({Box("stbl", Box("stsd", stsdShort)), Mdat(4)}), {"stbl", "mdat"}},
        {"hvc1 smaller than its fields", Cat({Box("stbl", Box("stsd", Cat({Bytes{0, 0, 0, 0, 0, 0, 0, 1}, Box("hvc1", Pattern(20, 1))}))),
                                          Mdat(100)}),
         {"stbl", "mdat"}},
        {"nesting deeper than the limit", Cat({ftyp, deep}), {"ftyp", "moov"}},
        {"trailing garbage", Cat({ftyp, Mdat(4), Bytes{1, 2, 3}}), {"ftyp", "mdat"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Parsed parsed(c.file);
        EXPECT_EQ(parsed.result, -1);
        EXPECT_EQ(TypesOf(parsed.root.GetSubBoxes()), c.top);
        BoxList all;
        parsed.root.FindBox(all, "moov");
        for (const auto& box : all)
            EXPECT_LE(box->GetDepth(), MP4Box::kMaxDepth + 1);
        parsed.root.Serialize(std::make_shared<MemoryStream>());
    }

    // A truncated file fails cleanly wherever it was cut, unless the cut falls between
    // top-level boxes.
    const Bytes file = Cat({Ftyp(), Moov(), Mdat(64)});
    const size_t boundaries[] = {Ftyp().size(), Ftyp().size() + Moov().size()};
    for (size_t length = 1; length < file.size(); ++length) {
        const bool whole = length == boundaries[0] || length == boundaries[1];
        Parsed parsed(Bytes(file.begin(), file.begin() + static_cast<long>(length)));
        EXPECT_EQ(parsed.result, whole ? 0 : -1) << "length " << length;
    }
}
