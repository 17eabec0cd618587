// Sample indexes: built from MP4 sample tables (checked against FFmpeg's own reading of the
// same files and against hand-built tables), then searched and recomposed for fast playback.

#include "TestClips.h"
#include "mp4_test_boxes.h"

#include "demux/MOVEntryContext.h"
#include "demux/MOVSampleIndexReader.h"
#include "demux/VideoSampleIndex.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using mp4test::Append32;
using mp4test::Append64;
using mp4test::Box;
using mp4test::Bytes;
using mp4test::Cat;
using mp4test::FullBox;

struct Packet
{
    int64_t dts, pts, pos;
    int size;
    bool key, discard;
};

// What FFmpeg's MP4 reader reports for the first video stream, packet by packet.
std::vector<Packet> ffmpegPackets(const std::string& path, int* trackId, AVRational* timeBase)
{
    std::vector<Packet> packets;
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0)
        return packets;
    avformat_find_stream_info(format, nullptr);
    const int video = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (video >= 0) {
        *trackId = format->streams[video]->id;
        *timeBase = format->streams[video]->time_base;
        AVPacket* packet = av_packet_alloc();
        while (av_read_frame(format, packet) >= 0) {
            if (packet->stream_index == video)
                packets.push_back({packet->dts, packet->pts, packet->pos, packet->size,
                                   (packet->flags & AV_PKT_FLAG_KEY) != 0, (packet->flags & AV_PKT_FLAG_DISCARD) != 0});
            av_packet_unref(packet);
        }
        av_packet_free(&packet);
    }
    avformat_close_input(&format);
    return packets;
}

class GeneratedClipIndex : public ::testing::TestWithParam<const char*>
{
};

TEST_P(GeneratedClipIndex, MatchesWhatFFmpegReads)
{
    const std::string path = TestClips::path(GetParam());
    int trackId = 0;
    AVRational timeBase{0, 1};
    const std::vector<Packet> packets = ffmpegPackets(path, &trackId, &timeBase);
    ASSERT_EQ(packets.size(), 25u);

    tarvo::MOVSampleIndexReader reader;
    ASSERT_EQ(reader.open(path), 0);
    tarvo::MOVEntryContext context;
    ASSERT_EQ(reader.build(uint32_t(trackId), context), 0);
    ASSERT_EQ(context.sampleCount, 25);
    ASSERT_EQ(context.records.size(), 25u);
    EXPECT_EQ(context.timeScale, timeBase.den);
    EXPECT_EQ(context.timeBase.num, timeBase.num);
    EXPECT_EQ(context.timeBase.den, timeBase.den);
    EXPECT_EQ(context.ptsTimeScale, context.timeScale);

    bool reordered = false;
    for (size_t i = 0; i < packets.size(); ++i) {
        const tarvo::SampleIndexRecord& record = context.records[i];
        SCOPED_TRACE("sample " + std::to_string(i));
        EXPECT_EQ(record.timestamp, packets[i].dts);
        EXPECT_EQ(record.pts, packets[i].pts);
        EXPECT_EQ(record.position(), packets[i].pos);
        EXPECT_EQ(int(record.size()), packets[i].size);
        EXPECT_EQ(record.isKeyframe(), packets[i].key);
        EXPECT_EQ(record.isDiscarded(), packets[i].discard);
        EXPECT_EQ(record.sampleNumber, int(i));
        reordered = reordered || (i > 0 && record.pts < context.records[i - 1].pts);
    }
    // The clips are written with B-frames, so decode order differs from presentation order.
    EXPECT_TRUE(reordered);
    EXPECT_TRUE(context.records[0].isKeyframe());
    EXPECT_EQ(context.records[0].minDistance, 0);
}

INSTANTIATE_TEST_SUITE_P(Clips, GeneratedClipIndex, ::testing::Values("v.mp4", "va.mov"));

TEST(MOVSampleIndexReaderTest, RefusesWhatIsNotAnMp4Track)
{
    tarvo::MOVSampleIndexReader reader;
    tarvo::MOVEntryContext context;
    EXPECT_EQ(reader.open(std::shared_ptr<Mlt::MP4BoxStream>()), -1);
    EXPECT_EQ(reader.open(TestClips::scratch("missing-file.mp4")), -1);
    EXPECT_EQ(reader.build(1, context), -1);

    const std::string path = TestClips::path("va.mp4");
    ASSERT_EQ(reader.open(path), 0);
    EXPECT_EQ(reader.trackIds(), (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(reader.build(0, context), -1);
    EXPECT_EQ(reader.build(7, context), -1);
    EXPECT_EQ(context.sampleCount, 0);
}

TEST(MOVSampleIndexReaderTest, TruncatedFilesNeverReadPastTheirBoxes)
{
    const std::string path = TestClips::path("v.mp4");
    std::ifstream in(path, std::ios::binary);
    const Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 200u);
    for (size_t cut = bytes.size() - 1; cut > bytes.size() - 600 && cut > 0; cut -= 7) {
        auto stream = std::make_shared<mp4test::MemoryStream>(Bytes(bytes.begin(), bytes.begin() + long(cut)));
        tarvo::MOVSampleIndexReader reader;
        if (reader.open(stream) != 0)
            continue;
        tarvo::MOVEntryContext context;
        if (reader.build(1, context) == 0) {
            EXPECT_EQ(context.sampleCount, int(context.records.size()));
        }
    }
}

// A hand-built video track: six samples in two chunks, decode order I P B B P B.
struct TrackTables
{
    Bytes stsz, stco, stsc, stts, ctts, stss, sdtp, elst;
    uint32_t trackTimeScale = 3000;
};

Bytes u32s(std::initializer_list<uint32_t> values)
{
    Bytes out;
    for (uint32_t v : values)
        Append32(out, v);
    return out;
}

TrackTables sixSamples()
{
    TrackTables t;
    t.stsz = FullBox("stsz", 0, 0, u32s({0, 6, 100, 40, 10, 11, 50, 12}));
    t.stco = FullBox("stco", 0, 0, u32s({2, 1000, 5000}));
    t.stsc = FullBox("stsc", 0, 0, u32s({2, 1, 2, 1, 2, 4, 1}));
    t.stts = FullBox("stts", 0, 0, u32s({1, 6, 100}));
    // Presentation: I0 P3 B1 B2 P5 B4 (frames of 100 ticks), shifted by one frame.
    t.ctts = FullBox("ctts", 0, 0, u32s({5, 1, 100, 1, 300, 2, 0, 1, 200, 1, 0}));
    t.stss = FullBox("stss", 0, 0, u32s({1, 1}));
    // is_depended_on: 1 for I and P, 2 (disposable) for B.
    t.sdtp = FullBox("sdtp", 0, 0, Bytes{0x24, 0x14, 0x18, 0x18, 0x14, 0x18});
    return t;
}

Bytes elst(std::initializer_list<std::pair<uint32_t, int32_t>> edits)
{
    Bytes payload;
    Append32(payload, uint32_t(edits.size()));
    for (const auto& [duration, mediaTime] : edits) {
        Append32(payload, duration);
        Append32(payload, uint32_t(mediaTime));
        Append32(payload, 0x00010000);
    }
    return Box("edts", FullBox("elst", 0, 0, payload));
}

Bytes movie(const TrackTables& t, uint32_t trackId = 1)
{
    Bytes mvhd;
    Append32(mvhd, 0);
    Append32(mvhd, 0);
    Append32(mvhd, 1000); // movie time scale
    Append32(mvhd, 600);
    mvhd.resize(96, 0);
    Bytes tkhd;
    Append32(tkhd, 0);
    Append32(tkhd, 0);
    Append32(tkhd, trackId);
    tkhd.resize(80, 0);
    Bytes mdhd;
    Append32(mdhd, 0);
    Append32(mdhd, 0);
    Append32(mdhd, t.trackTimeScale);
    Append32(mdhd, 600);
    Append32(mdhd, 0);
    const Bytes stbl = Box("stbl", Cat({t.stts, t.ctts, t.stss, t.stsz, t.stsc, t.stco, t.sdtp}));
    const Bytes trak = Box("trak", Cat({FullBox("tkhd", 0, 3, tkhd), t.elst,
                                        Box("mdia", Cat({FullBox("mdhd", 0, 0, mdhd), Box("minf", stbl)}))}));
    return Cat({Box("ftyp", mp4test::Text("isom")), Box("moov", Cat({FullBox("mvhd", 0, 0, mvhd), trak}))});
}

int buildFrom(const Bytes& file, tarvo::MOVEntryContext& context)
{
    tarvo::MOVSampleIndexReader reader;
    if (reader.open(std::make_shared<mp4test::MemoryStream>(file)) != 0)
        return -2;
    return reader.build(1, context);
}

TEST(MOVSampleIndexReaderTest, HandBuiltTablesGiveExactRecords)
{
    TrackTables t = sixSamples();
    t.elst = elst({{200, 100}}); // 200 ms shown from media time 100
    tarvo::MOVEntryContext context;
    ASSERT_EQ(buildFrom(movie(t), context), 0);
    ASSERT_EQ(context.sampleCount, 6);
    EXPECT_EQ(context.timeScale, 3000);
    EXPECT_TRUE(context.hasDependencyFlags);

    struct Expected
    {
        int64_t position;
        uint32_t size;
        int64_t dts, pts;
        bool key, discard, disposable;
    };
    // The edit shows media 100 .. 700 (200 ms at 3000 per second); the shift is -100.
    const Expected expected[] = {
        {1000, 100, -100, 0, true, false, false}, {1100, 40, 0, 300, false, false, false},
        {5000, 10, 100, 100, false, false, true}, {5010, 11, 200, 200, false, false, true},
        {5021, 50, 300, 500, false, false, false}, {5071, 12, 400, 400, false, false, true},
    };
    for (int i = 0; i < 6; ++i) {
        const tarvo::SampleIndexRecord& r = context.records[size_t(i)];
        SCOPED_TRACE("sample " + std::to_string(i));
        EXPECT_EQ(r.position(), expected[i].position);
        EXPECT_EQ(r.size(), expected[i].size);
        EXPECT_EQ(r.timestamp, expected[i].dts);
        EXPECT_EQ(r.pts, expected[i].pts);
        EXPECT_EQ(r.isKeyframe(), expected[i].key);
        EXPECT_EQ(r.isDiscarded(), expected[i].discard);
        EXPECT_EQ(r.isDisposable(), expected[i].disposable);
    }
    EXPECT_EQ(context.records[3].presentationNumber, 2);
    EXPECT_EQ(context.records[4].minDistance, 4);
}

TEST(MOVSampleIndexReaderTest, EditListEmptyEditsAndCutsMarkDiscardedSamples)
{
    TrackTables t = sixSamples();
    // 100 ms empty, then media from 200 for 100 ms (300 ticks): samples presented at media
    // 100 (before) and at 500 (at the end) are outside it.
    t.elst = elst({{100, -1}, {100, 200}});
    tarvo::MOVEntryContext context;
    ASSERT_EQ(buildFrom(movie(t), context), 0);
    std::vector<bool> discarded;
    for (const auto& r : context.records)
        discarded.push_back(r.isDiscarded());
    // Media presentation times: 100, 400, 200, 300, 600, 500.
    EXPECT_EQ(discarded, (std::vector<bool>{true, false, false, false, true, true}));
    // Empty edit of 300 ticks, media start 200: a shift of +100.
    EXPECT_EQ(context.records[2].pts, 300);
    EXPECT_EQ(context.records[0].timestamp, 100);
}

TEST(MOVSampleIndexReaderTest, ContradictoryOrMissingTablesAreRefused)
{
    struct Case
    {
        const char* name;
        void (*change)(TrackTables&);
        int expected;
    };
    const Case cases[] = {
        {"ChunksHoldFewerSamples", [](TrackTables& t) { t.stco = FullBox("stco", 0, 0, u32s({1, 1000})); }, -1},
        {"NoSizes", [](TrackTables& t) { t.stsz.clear(); }, -1},
        {"NoChunkOffsets", [](TrackTables& t) { t.stco.clear(); }, -1},
        {"NoDecodeTimes", [](TrackTables& t) { t.stts.clear(); }, -1},
        {"SizeCountBeyondThePayload", [](TrackTables& t) { t.stsz = FullBox("stsz", 0, 0, u32s({0, 1000000, 5})); }, -1},
        {"HugeConstantSizeCount", [](TrackTables& t) { t.stsz = FullBox("stsz", 0, 0, u32s({4, 0xFFFFFFF0})); }, -1},
        {"ZeroTrackTimeScale", [](TrackTables& t) { t.trackTimeScale = 0; }, -1},
        {"ChunkTableCountBeyondPayload", [](TrackTables& t) { t.stco = FullBox("stco", 0, 0, u32s({900, 1000})); }, -1},
        {"SampleToChunkFirstChunkZero", [](TrackTables& t) { t.stsc = FullBox("stsc", 0, 0, u32s({1, 0, 6, 1})); }, -1},
        // Optional tables may be missing or damaged: defaults stand in.
        {"NoCompositionOffsets", [](TrackTables& t) { t.ctts.clear(); }, 0},
        {"ShortDecodeTimeTable", [](TrackTables& t) { t.stts = FullBox("stts", 0, 0, u32s({1, 2, 100})); }, 0},
        {"DamagedSyncTable", [](TrackTables& t) { t.stss = FullBox("stss", 0, 0, u32s({50, 1})); }, 0},
    };
    for (const Case& c : cases) {
        TrackTables t = sixSamples();
        c.change(t);
        tarvo::MOVEntryContext context;
        EXPECT_EQ(buildFrom(movie(t), context), c.expected) << c.name;
        EXPECT_EQ(context.sampleCount, int(context.records.size())) << c.name;
    }
}

TEST(MOVSampleIndexReaderTest, OptionalTablesFallBackToDefaults)
{
    TrackTables t = sixSamples();
    t.stss.clear(); // every sample is a sync sample
    t.sdtp = FullBox("sdtp", 0, 0, Bytes{0x24, 0x14, 0x18}); // not one byte per sample
    t.ctts.clear();
    t.stts = FullBox("stts", 0, 0, u32s({1, 2, 100})); // the last duration carries on
    tarvo::MOVEntryContext context;
    ASSERT_EQ(buildFrom(movie(t), context), 0);
    EXPECT_FALSE(context.hasDependencyFlags);
    for (int i = 0; i < 6; ++i) {
        EXPECT_TRUE(context.records[size_t(i)].isKeyframe());
        EXPECT_EQ(context.records[size_t(i)].timestamp, 100 * i);
        EXPECT_EQ(context.records[size_t(i)].pts, 100 * i);
        EXPECT_EQ(context.records[size_t(i)].dependencyByte(), 0);
    }
}

TEST(MOVSampleIndexReaderTest, LargeChunkOffsetsAndCompactSizes)
{
    TrackTables t = sixSamples();
    Bytes co64;
    Append32(co64, 2);
    Append64(co64, 0x100000000ULL);
    Append64(co64, 0x200000000ULL);
    t.stco = FullBox("co64", 0, 0, co64);
    // stz2 with 4-bit sizes: 1, 2, 3, 4, 5, 6.
    t.stsz = FullBox("stz2", 0, 0, Cat({Bytes{0, 0, 0, 4}, u32s({6}), Bytes{0x12, 0x34, 0x56}}));
    tarvo::MOVEntryContext context;
    ASSERT_EQ(buildFrom(movie(t), context), 0);
    const int64_t positions[] = {0x100000000LL, 0x100000001LL, 0x200000000LL, 0x200000003LL, 0x200000007LL,
                                 0x20000000CLL};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(context.records[size_t(i)].size(), uint32_t(i + 1));
        EXPECT_EQ(context.records[size_t(i)].position(), positions[i]);
    }
}

// Synthetic entry contexts for searches and recomposition: P ticks per second, one frame
// every 1000 ticks (30 frames per second), records in the given decode order.
constexpr int P = 30000;
constexpr int64_t kFrame = 1000;

struct Sample
{
    int64_t ptsFrames;
    char kind; // 'I' keyframe, 'R' referenced, 'D' disposable, 'X' discarded by the edit list
};

std::shared_ptr<tarvo::MOVEntryContext> entryOf(const std::vector<Sample>& samples, bool dependencyFlags = true)
{
    auto context = std::make_shared<tarvo::MOVEntryContext>();
    context->resize(int(samples.size()));
    context->timeScale = P;
    context->ptsTimeScale = P;
    context->timeBase = {1, P};
    context->hasDependencyFlags = dependencyFlags;
    int64_t dts = -kFrame;
    for (size_t i = 0; i < samples.size(); ++i) {
        tarvo::SampleIndexRecord& r = context->records[i];
        r.timestamp = dts;
        dts += kFrame;
        r.pts = samples[i].ptsFrames * kFrame;
        uint32_t flags = samples[i].kind == 'I' ? tarvo::SampleIndexRecord::kFlagKeyframe : 0;
        if (samples[i].kind == 'X')
            flags |= tarvo::SampleIndexRecord::kFlagDiscard;
        r.setFlagsAndSize(flags, 100);
        r.setDependencyByte(samples[i].kind == 'D' ? 0x08 : 0x04);
    }
    return context;
}

// Samples in presentation order from a pattern such as "IDRDR": sample i at frame i.
std::vector<Sample> inOrder(const std::string& kinds)
{
    std::vector<Sample> samples;
    for (size_t i = 0; i < kinds.size(); ++i)
        samples.push_back({int64_t(i), kinds[i]});
    return samples;
}

TarvoRational seconds(int64_t num, int32_t den)
{
    return tarvo_rational_make(num, den);
}

// Source 0 .. n frames shown at the given speed from output time 0.
std::vector<tarvo::TarvoTimeMapping> speedUp(int64_t frames, int speed)
{
    return {{{seconds(0, 1), seconds(frames, 30)}, {seconds(0, 1), seconds(frames, 30 * speed)}}};
}

struct Marks
{
    std::set<int> kept;
    std::set<int> dropped;
};

Marks marksOf(const tarvo::VideoSampleIndex& index)
{
    Marks marks;
    for (size_t i = 0; i < index.items().size(); ++i) {
        if (index.items()[i]->keepMark & 1u)
            marks.kept.insert(int(i));
        if (index.items()[i]->dropMark)
            marks.dropped.insert(int(i));
    }
    return marks;
}

tarvo::VideoSampleIndex selected(std::shared_ptr<tarvo::MOVEntryContext> entry)
{
    tarvo::VideoSampleIndex index;
    index.select(std::move(entry), seconds(1, P), seconds(30, 1));
    return index;
}

TEST(VideoSampleIndexTest, WithoutMappingsAtTheStreamRateEverySampleIsKept)
{
    // Decode order I P B P B P B ... with presentation I0 B1 P2 B3 P4 ...
    std::vector<Sample> samples = {{0, 'I'}};
    for (int64_t p = 2; p < 300; p += 2)
        samples.insert(samples.end(), {{p, 'R'}, {p - 1, 'D'}});
    tarvo::VideoSampleIndex index = selected(entryOf(samples));
    index.recomposite({}, seconds(1, 30), seconds(299, 30), true);
    const Marks marks = marksOf(index);
    EXPECT_EQ(marks.kept.size(), samples.size());
    EXPECT_TRUE(marks.dropped.empty());
    for (const auto& item : index.items())
        EXPECT_EQ(item->mappedTime, item->record->pts);
}

TEST(VideoSampleIndexTest, DoubleSpeedKeepsEverySecondSampleAndDropsTheDisposableOnes)
{
    std::vector<Sample> samples = {{0, 'I'}};
    for (int64_t p = 2; p <= 300; p += 2)
        samples.insert(samples.end(), {{p, 'R'}, {p - 1, 'D'}});
    auto entry = entryOf(samples);
    for (bool dependencyFlags : {true, false}) {
        entry->hasDependencyFlags = dependencyFlags;
        tarvo::VideoSampleIndex index = selected(entry);
        index.recomposite(speedUp(300, 2), seconds(1, 30), seconds(10, 1), true);
        const Marks marks = marksOf(index);
        for (size_t i = 0; i < samples.size(); ++i) {
            const bool even = samples[i].ptsFrames % 2 == 0;
            SCOPED_TRACE("pts frame " + std::to_string(samples[i].ptsFrames));
            EXPECT_EQ(marks.kept.count(int(i)) == 1, even);
            // Only a file that tells which samples are disposable lets any be dropped.
            EXPECT_EQ(marks.dropped.count(int(i)) == 1, dependencyFlags && !even);
            if (even)
                EXPECT_EQ(index.items()[i]->mappedTime, samples[i].ptsFrames / 2 * kFrame);
        }
    }
}

struct HandOverCase
{
    const char* name;
    const char* kinds; // presentation order = decode order
    std::set<int> kept;
    std::set<int> dropped;
};

// Double speed picks samples 0, 2, 4, 6; a picked disposable sample hands its frame to a
// free referenced neighbour: the earlier one when it is at least as close, else the later.
const HandOverCase kHandOverCases[] = {
    {"ToTheNextReferencedSample", "IRDRDDR", {0, 1, 3, 6}, {2, 4, 5}},
    {"ToTheEarlierWhenNoLaterIsFree", "IRDDRDR", {0, 1, 4, 6}, {2, 3, 5}},
    {"ToTheLaterWhenNoEarlierIsFree", "IDDRDDR", {0, 3, 4, 6}, {1, 2, 5}},
    {"StaysWhenNoReferencedSampleIsFree", "IDDDRDD", {0, 2, 4, 6}, {1, 3, 5}},
};

class HandOver : public ::testing::TestWithParam<HandOverCase>
{
};

TEST_P(HandOver, DisposableFramesMoveToReferencedSamples)
{
    tarvo::VideoSampleIndex index = selected(entryOf(inOrder(GetParam().kinds)));
    index.recomposite(speedUp(7, 2), seconds(1, 30), seconds(10, 1), true);
    const Marks marks = marksOf(index);
    EXPECT_EQ(marks.kept, GetParam().kept);
    EXPECT_EQ(marks.dropped, GetParam().dropped);
}

INSTANTIATE_TEST_SUITE_P(Table, HandOver, ::testing::ValuesIn(kHandOverCases),
                         [](const ::testing::TestParamInfo<HandOverCase>& info) { return std::string(info.param.name); });

TEST(VideoSampleIndexTest, HandedOverFrameKeepsItsOutputTime)
{
    tarvo::VideoSampleIndex index = selected(entryOf(inOrder("IRDRDDR")));
    index.recomposite(speedUp(7, 2), seconds(1, 30), seconds(10, 1), true);
    // Sample 1 (source frame 1, mapped to 0.5) took output frame 1 from sample 2; sample 3
    // took output frame 2 from sample 4.
    EXPECT_EQ(index.items()[1]->mappedTime, 1 * kFrame);
    EXPECT_EQ(index.items()[3]->mappedTime, 2 * kFrame);
    EXPECT_EQ(index.items()[6]->mappedTime, 3 * kFrame);
}

TEST(VideoSampleIndexTest, DiscardedSampleIsNeverChosen)
{
    tarvo::VideoSampleIndex index = selected(entryOf(inOrder("XIRRR")));
    index.recomposite({}, seconds(1, 30), seconds(5, 30), true);
    const Marks marks = marksOf(index);
    EXPECT_EQ(marks.kept, (std::set<int>{1, 2, 3, 4}));
}

TEST(VideoSampleIndexTest, GapInTheSourceJumpsToTheNextSample)
{
    // Samples at frames 0, 1, 2, then 10.5 and 11.5: the frames in between have no sample.
    std::vector<Sample> samples = inOrder("IRR");
    auto entry = entryOf(samples);
    entry->resize(5);
    for (int i = 0; i < 5; ++i) {
        tarvo::SampleIndexRecord& r = entry->records[size_t(i)];
        r.pts = i < 3 ? i * kFrame : (i + 7) * kFrame + kFrame / 2;
        r.timestamp = r.pts;
        r.setFlagsAndSize(i == 0 ? 1 : 0, 10);
        r.setDependencyByte(0x04);
    }
    tarvo::VideoSampleIndex index = selected(entry);
    // A very long file: frames past the last sample must not be visited one by one.
    index.recomposite({}, seconds(1, 30), seconds(1000000000, 1), true);
    const Marks marks = marksOf(index);
    EXPECT_EQ(marks.kept, (std::set<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(index.items()[3]->mappedTime, 11 * kFrame);
    EXPECT_EQ(index.items()[4]->mappedTime, 12 * kFrame);
}

TEST(VideoSampleIndexTest, NewRecompositionStartsFromScratch)
{
    tarvo::VideoSampleIndex index = selected(entryOf(inOrder("IDRDRDRDR")));
    index.recomposite(speedUp(9, 2), seconds(1, 30), seconds(1, 1), true);
    EXPECT_FALSE(marksOf(index).dropped.empty());
    EXPECT_TRUE(index.isDropped(1));
    index.recomposite({}, seconds(1, 30), seconds(9, 30), true);
    EXPECT_TRUE(marksOf(index).dropped.empty());
    EXPECT_FALSE(index.isDropped(1));
    EXPECT_FALSE(index.isDropped(-1));
    EXPECT_FALSE(index.isDropped(99));
}

TEST(VideoSampleIndexTest, PiecewiseMappingCarriesOnAcrossMappings)
{
    // Frames 0-9 at normal speed, then 10-29 at double speed: output frames 0-9 then 10-20.
    tarvo::VideoSampleIndex index = selected(entryOf(inOrder(std::string("I") + std::string(29, 'R'))));
    const std::vector<tarvo::TarvoTimeMapping> mappings = {
        {{seconds(0, 1), seconds(10, 30)}, {seconds(0, 1), seconds(10, 30)}},
        {{seconds(10, 30), seconds(20, 30)}, {seconds(10, 30), seconds(10, 30)}},
    };
    index.recomposite(mappings, seconds(1, 30), seconds(0, 1), true);
    std::set<int> expected;
    for (int i = 0; i < 10; ++i)
        expected.insert(i);
    for (int i = 10; i < 30; i += 2)
        expected.insert(i);
    // The output's end (frame 20) is a frame too: the last sample, mapped to 19.5, takes it.
    expected.insert(29);
    EXPECT_EQ(marksOf(index).kept, expected);
    EXPECT_EQ(index.items()[12]->mappedTime, 11 * kFrame);
}

TEST(VideoSampleIndexTest, SampleSearchByTime)
{
    // Index timestamps -1000, 0, 1000, ... (decode times of a stream with one B-frame delay).
    tarvo::VideoSampleIndex index = selected(entryOf(inOrder("IRRRR")));
    struct Case
    {
        int64_t time;
        TarvoRational timeBase;
        bool nearest;
        int expected;
    };
    const Case cases[] = {
        {-5000, {1, P}, false, 0},  // before the first record
        {-1000, {1, P}, false, 0},  // exactly on the first
        {0, {1, P}, false, 1},      // exactly on one
        {1400, {1, P}, false, 2},   // between: the earlier
        {1400, {1, P}, true, 2},    // nearer to the earlier
        {1600, {1, P}, true, 3},    // nearer to the later
        {1500, {1, P}, true, 2},    // a tie keeps the earlier
        {99999, {1, P}, true, 4},   // after the last
        {50000, {1, 1000000}, false, 2}, // 0.05 s = 1500 ticks, in microseconds
    };
    for (const Case& c : cases)
        EXPECT_EQ(index.getSampleIndexFromPts(c.time, c.timeBase, c.nearest), c.expected) << c.time;
}

TEST(VideoSampleIndexTest, WithoutAnEntryContextTheFrameNumberIsEstimated)
{
    tarvo::VideoSampleIndex index;
    index.select(nullptr, seconds(1, 90000), seconds(30000, 1001));
    EXPECT_EQ(index.getSampleIndexFromPts(90000, seconds(1, 90000), false), 30); // 29.97
    EXPECT_EQ(index.getSampleIndexFromPts(3003 * 10, seconds(1, 90000), false), 10);
    EXPECT_EQ(index.getSampleIndexByTimestamp(seconds(1, 1)), 0);
    TarvoRational keyframe{0, 1};
    EXPECT_EQ(index.getPrevKeyframeTimestamp(seconds(1, 1), keyframe), -45);
    index.recomposite({}, seconds(1, 30), seconds(10, 1), true);
    EXPECT_TRUE(index.items().empty());
}

TEST(VideoSampleIndexTest, SampleByTimestampSkipsDroppedSamples)
{
    tarvo::VideoSampleIndex index = selected(entryOf(inOrder("IDRDRDRDR")));
    // Index timestamps are one frame early: sample i has timestamp (i - 1) frames.
    EXPECT_EQ(index.getSampleIndexByTimestamp(seconds(3, 30)), 0); // before any recomposition
    index.recomposite(speedUp(9, 2), seconds(1, 30), seconds(1, 1), true);
    ASSERT_TRUE(index.isDropped(3));
    ASSERT_FALSE(index.isDropped(2));
    EXPECT_EQ(index.getSampleIndexByTimestamp(seconds(2, 30)), 2); // sample 3, dropped
    EXPECT_EQ(index.getSampleIndexByTimestamp(seconds(3, 30)), 4);
    EXPECT_EQ(index.getSampleIndexByTimestamp(seconds(-9, 30)), 0);
}

TEST(VideoSampleIndexTest, PreviousKeyframe)
{
    // Keyframes at index timestamps 0 and 3000 ticks (samples 1 and 4).
    tarvo::VideoSampleIndex index = selected(entryOf(inOrder("RIRRIRR")));
    TarvoRational result{0, 1};
    EXPECT_EQ(index.getPrevKeyframeTimestamp(seconds(1, 10), result), -45); // list not built yet
    index.buildKeyframePtsList();
    EXPECT_EQ(index.keyframePtsList(), (std::vector<int64_t>{0, 3000}));
    struct Case
    {
        TarvoRational time;
        TarvoRational expected;
    };
    const Case cases[] = {
        {seconds(-1, 1), seconds(0, 1)},    // before the first keyframe: the first
        {seconds(0, 1), seconds(0, 1)},     // on a keyframe
        {seconds(1, 20), seconds(0, 1)},    // between
        {seconds(1, 10), seconds(1, 10)},   // exactly on the second (3000 / 30000)
        {seconds(100, 1), seconds(1, 10)},  // after the last
    };
    for (const Case& c : cases) {
        ASSERT_EQ(index.getPrevKeyframeTimestamp(c.time, result), 0);
        EXPECT_TRUE(tarvo_rational_eq(result, c.expected)) << result.num << "/" << result.den;
    }
    index.reset();
    EXPECT_EQ(index.getPrevKeyframeTimestamp(seconds(1, 10), result), -45);
}

} // namespace
