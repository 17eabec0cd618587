#include "AssetVideoWriter.h"
#include "FFmpegDecoder.h"
#include "FFmpegDemuxer.h"
#include "TestClipWriter.h"
#include "TestClips.h"
#include "TestFolder.h"
#include "TestMp4Edit.h"
#include "ZKUtilities.h"
#include "mlt_crypt.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <numeric>
#include <vector>

namespace fs = std::filesystem;
using ffmpeg::FFmpegDecoder;
using ffmpeg::FFmpegDemuxer;
using ffmpeg::FramePtr;

namespace {

// Stamped clips: frame i is a flat grey of level kGreyBase + kGreyStep * i, which survives
// encoding well enough to read the frame number back.
constexpr int kStampRate = 4;
constexpr int kStampFrames = 16; // 4 s
constexpr int kGreyBase = 16;
constexpr int kGreyStep = 14;
constexpr int kSize = 64;

std::string describe(const AssetResult& result)
{
    return result ? result->message : "";
}

void writeStampedClip(const std::string& path, const ZKAffineTransform& transform = {})
{
    AssetVideoSettings settings;
    settings.width = settings.height = kSize;
    settings.timeBase = AVRational{1, kStampRate};
    settings.frameRate = AVRational{kStampRate, 1};
    settings.transform = transform;
    AssetVideoWriter writer(path);
    ASSERT_EQ(describe(writer.open(settings)), "");
    FramePtr frame(av_frame_alloc());
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = frame->height = kSize;
    ASSERT_EQ(av_frame_get_buffer(frame.get(), 0), 0);
    for (int i = 0; i < kStampFrames; ++i) {
        ASSERT_EQ(av_frame_make_writable(frame.get()), 0);
        std::memset(frame->data[0], kGreyBase + kGreyStep * i, frame->linesize[0] * kSize);
        std::memset(frame->data[1], 128, frame->linesize[1] * kSize / 2);
        std::memset(frame->data[2], 128, frame->linesize[2] * kSize / 2);
        frame->pts = i;
        frame->pkt_duration = 1;
        ASSERT_EQ(describe(writer.write(frame.get())), "");
    }
    ASSERT_EQ(describe(writer.finish()), "");
}

using Luma = std::vector<uint8_t>;

// The luma planes of the first video track's pictures, in presentation order.
std::vector<Luma> decodeLuma(const std::string& path)
{
    std::vector<Luma> planes;
    FFmpegDemuxer demuxer;
    EXPECT_EQ(demuxer.open(path), 0) << path;
    if (!demuxer.isOpened())
        return planes;
    const AVStream* stream = demuxer.getVideoStream(-1);
    EXPECT_NE(stream, nullptr);
    FFmpegDecoder decoder;
    if (!stream || decoder.init(stream->codecpar) != 0)
        return planes;
    auto take = [&] {
        AVFrame* frame = nullptr;
        while (decoder.receiveFrame(&frame) == 0) {
            Luma plane;
            for (int y = 0; y < frame->height; ++y)
                plane.insert(plane.end(), frame->data[0] + y * frame->linesize[0],
                             frame->data[0] + y * frame->linesize[0] + frame->width);
            planes.push_back(std::move(plane));
        }
    };
    AVPacket* packet = nullptr;
    while (demuxer.readPacket(&packet) == 0) {
        if (packet->stream_index == stream->index && decoder.sendPacket(packet) == 0)
            take();
    }
    decoder.sendPacket(nullptr);
    take();
    return planes;
}

// The frame numbers of a stamped movie's pictures, in presentation order.
std::vector<int> readStamps(const std::string& path)
{
    std::vector<int> stamps;
    for (const Luma& plane : decodeLuma(path)) {
        const double mean = std::accumulate(plane.begin(), plane.end(), 0.0) / static_cast<double>(plane.size());
        stamps.push_back(static_cast<int>(std::lround((mean - kGreyBase) / kGreyStep)));
    }
    return stamps;
}

// For each picture of a movie made from source's pictures, the number of the source picture
// it is closest to.
std::vector<int> matchFrames(const std::string& path, const std::string& source)
{
    const std::vector<Luma> originals = decodeLuma(source);
    std::vector<int> matches;
    for (const Luma& plane : decodeLuma(path)) {
        int best = -1;
        int64_t bestDistance = std::numeric_limits<int64_t>::max();
        for (size_t i = 0; i < originals.size(); ++i) {
            if (originals[i].size() != plane.size())
                continue;
            int64_t distance = 0;
            for (size_t p = 0; p < plane.size(); ++p)
                distance += std::abs(int(plane[p]) - int(originals[i][p]));
            if (distance < bestDistance) {
                bestDistance = distance;
                best = static_cast<int>(i);
            }
        }
        matches.push_back(best);
    }
    return matches;
}

std::vector<int> descending(int from, int to)
{
    std::vector<int> stamps;
    for (int i = from; i >= to; --i)
        stamps.push_back(i);
    return stamps;
}

double durationSeconds(const std::string& path)
{
    FFmpegDemuxer demuxer;
    EXPECT_EQ(demuxer.open(path), 0) << path;
    return demuxer.isOpened() ? static_cast<double>(demuxer.getDuration()) / AV_TIME_BASE : 0;
}

bool isEmptyFolder(const std::string& path)
{
    return fs::is_directory(path) && fs::is_empty(path);
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct ReversalOutcome
{
    std::vector<double> progress;
    std::vector<AssetError> errors;
    bool resultCalled = false;
    bool reportedOutput = false;
    AssetResult error;
};

// Points the temporary folder at an empty folder of its own, so that a test sees what a
// reversal leaves there.
class AssetUtilitiesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The shared clips go into the real temporary folder.
        TestClips::path("a.mp4");
        TestClips::path("va.mp4");
        const char* old = std::getenv("TMPDIR");
        hadTmpDir_ = old != nullptr;
        oldTmpDir_ = old ? old : "";
        fs::create_directory(temporary());
        setenv("TMPDIR", temporary().c_str(), 1);
        preferredTransform = ZKAffineTransform{};
    }

    void TearDown() override
    {
        if (hadTmpDir_)
            setenv("TMPDIR", oldTmpDir_.c_str(), 1);
        else
            unsetenv("TMPDIR");
    }

    std::string temporary() const { return folder_.path("tmp"); }
    std::string path(const std::string& name) const { return folder_.path(name); }

    std::string stampedClip(const ZKAffineTransform& transform = {})
    {
        const std::string clip = path("stamped.mp4");
        writeStampedClip(clip, transform);
        return clip;
    }

    ReversalOutcome reverse(const std::string& source, double from, double to, const std::string& output,
                            int stopAtCall = -1)
    {
        ReversalOutcome outcome;
        ZKUtilities::reverseAssetWithURL(
            source, from, to, output,
            [&](const AssetError* error, bool* stop, void* reserved, double progress) {
                EXPECT_EQ(reserved, nullptr);
                outcome.progress.push_back(progress);
                if (error)
                    outcome.errors.push_back(*error);
                if (static_cast<int>(outcome.progress.size()) == stopAtCall + 1)
                    *stop = true;
            },
            [&](const std::string* written, const AssetError* error) {
                EXPECT_FALSE(outcome.resultCalled) << "the result comes once";
                outcome.resultCalled = true;
                outcome.reportedOutput = written && *written == output;
                if (error)
                    outcome.error = *error;
            });
        EXPECT_TRUE(outcome.resultCalled);
        EXPECT_TRUE(isEmptyFolder(temporary())) << "the pieces' folder is removed";
        return outcome;
    }

private:
    TestFolder folder_;
    bool hadTmpDir_ = false;
    std::string oldTmpDir_;
};

struct RangeCase
{
    const char* name;
    double from;
    double to;
    std::vector<int> stamps; // of the reversed movie, in order
};

void PrintTo(const RangeCase& range, std::ostream* out)
{
    *out << range.name;
}

class ReversedRange : public AssetUtilitiesTest, public ::testing::WithParamInterface<RangeCase>
{
};

// The pieces are reversed one by one and joined last piece first, so the whole range comes out
// backwards, across piece boundaries too.
TEST_P(ReversedRange, PlaysTheRangeBackwards)
{
    const RangeCase& range = GetParam();
    const std::string output = path("reversed.mp4");
    const ReversalOutcome outcome = reverse(stampedClip(), range.from, range.to, output);
    EXPECT_EQ(describe(outcome.error), "");
    EXPECT_TRUE(outcome.reportedOutput);
    EXPECT_TRUE(outcome.errors.empty());
    ASSERT_FALSE(outcome.progress.empty());
    EXPECT_DOUBLE_EQ(outcome.progress.back(), 1.0);
    EXPECT_EQ(readStamps(output), range.stamps);
    EXPECT_NEAR(durationSeconds(output), static_cast<double>(range.stamps.size()) / kStampRate, 0.05);
}

INSTANTIATE_TEST_SUITE_P(
    AssetUtilities, ReversedRange,
    ::testing::Values(RangeCase{"WholeClip", 0, 4, descending(15, 0)},
                      RangeCase{"ClampedEnds", -2, 100, descending(15, 0)},
                      // [0.5, 1.5) [1.5, 2.5) [2.5, 2.6): frames 2 to 10
                      RangeCase{"InnerRangeWithAShortLastPiece", 0.5, 2.6, descending(10, 2)}),
    [](const ::testing::TestParamInfo<RangeCase>& info) { return std::string(info.param.name); });

// Key frames every ten pictures and reordered (B) frames: the second piece starts just before
// a key frame that is decoded earlier than it is shown, and its seek must lose no picture.
TEST_F(AssetUtilitiesTest, ReversesAClipWithKeyFramesAndReorderedFrames)
{
    const std::string source = path("gop.mp4");
    TestClipSpec spec;
    spec.streams = "v";
    spec.videoFrames = 50; // 2 s at 25 frames per second
    ASSERT_EQ(TestClipWriter::write(source, spec), "");
    const std::string output = path("reversed.mp4");
    // Pictures 4 (0.16 s) to 42 (1.68 s), in the pieces [0.15, 1.15) and [1.15, 1.7); the key
    // frame is picture 30 (1.2 s).
    const ReversalOutcome outcome = reverse(source, 0.15, 1.7, output);
    ASSERT_EQ(describe(outcome.error), "");
    EXPECT_EQ(matchFrames(output, source), descending(42, 4));
}

TEST_F(AssetUtilitiesTest, ReportsProgressAfterEachOneSecondPiece)
{
    const std::string output = path("reversed.mp4");
    const ReversalOutcome outcome = reverse(stampedClip(), 0, 3.5, output);
    ASSERT_EQ(outcome.progress.size(), 4u);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(outcome.progress[i], (i + 1) / 3.5, 1e-12);
    EXPECT_DOUBLE_EQ(outcome.progress[3], 1.0);
    EXPECT_EQ(readStamps(output), descending(13, 0));
}

TEST_F(AssetUtilitiesTest, StoppedReversalWritesNothing)
{
    const std::string output = path("reversed.mp4");
    std::ofstream(output) << "an old movie";
    const ReversalOutcome outcome = reverse(stampedClip(), 0, 4, output, 0);
    EXPECT_EQ(outcome.progress.size(), 1u);
    EXPECT_FALSE(outcome.reportedOutput);
    EXPECT_FALSE(outcome.error.has_value());
    EXPECT_FALSE(fs::exists(output));
}

TEST_F(AssetUtilitiesTest, ClipWithoutVideoFailsEveryPieceAndTheJoin)
{
    const std::string output = path("reversed.mp4");
    const ReversalOutcome outcome = reverse(TestClips::path("a.mp4"), 0, 10, output);
    ASSERT_FALSE(outcome.progress.empty());
    ASSERT_EQ(outcome.errors.size(), outcome.progress.size());
    for (const AssetError& error : outcome.errors) {
        EXPECT_EQ(error.domain, AssetErrorDomain::Global);
        EXPECT_EQ(error.code, -1);
    }
    ASSERT_TRUE(outcome.error.has_value());
    EXPECT_EQ(outcome.error->domain, AssetErrorDomain::Global);
    EXPECT_EQ(outcome.error->code, -1);
    EXPECT_FALSE(outcome.reportedOutput);
    EXPECT_FALSE(fs::exists(output));
}

// A failure is reported as one and leaves neither the output nor a part of it behind.
TEST_F(AssetUtilitiesTest, MissingInputAndUnwritableOutputFailCleanly)
{
    fs::create_directory(path("out"));
    fs::create_directory(path("out/taken.mp4")); // a folder where the movie should go
    const std::string clip = stampedClip();
    struct Case
    {
        std::string source;
        std::string output;
    } cases[] = {
        {path("missing.mp4"), path("out/reversed.mp4")},
        {clip, path("out/no-such-folder/reversed.mp4")},
        {clip, path("out/taken.mp4")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source + " -> " + c.output);
        const ReversalOutcome outcome = reverse(c.source, 0, 4, c.output);
        EXPECT_TRUE(outcome.error.has_value());
        EXPECT_FALSE(outcome.reportedOutput);
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(path("out")))
            left.push_back(entry.path().filename().string());
        EXPECT_EQ(left, std::vector<std::string>{"taken.mp4"});
        EXPECT_TRUE(isEmptyFolder(path("out/taken.mp4")));
    }
}

TEST_F(AssetUtilitiesTest, KeepsTheDisplayTransform)
{
    const ZKAffineTransform quarterTurn{0, 1, -1, 0, kSize, 0};
    const std::string output = path("reversed.mp4");
    const ReversalOutcome outcome = reverse(stampedClip(quarterTurn), 0, 2, output);
    ASSERT_EQ(describe(outcome.error), "");
    EXPECT_EQ(std::memcmp(&preferredTransform, &quarterTurn, sizeof quarterTurn), 0);

    FFmpegDemuxer demuxer;
    ASSERT_EQ(demuxer.open(output), 0);
    size_t size = 0;
    const uint8_t* data = av_stream_get_side_data(demuxer.getVideoStream(-1), AV_PKT_DATA_DISPLAYMATRIX, &size);
    ASSERT_NE(data, nullptr);
    ASSERT_GE(size, 9 * sizeof(int32_t));
    int32_t matrix[9];
    std::memcpy(matrix, data, sizeof matrix);
    const ZKAffineTransform stored = ZKAffineTransform::fromDisplayMatrix(matrix);
    EXPECT_EQ(std::memcmp(&stored, &quarterTurn, sizeof quarterTurn), 0);
    EXPECT_EQ(readStamps(output), descending(7, 0));
}

TEST_F(AssetUtilitiesTest, ReversingARangeWithoutPicturesWritesNothing)
{
    const std::string output = path("piece.mp4");
    EXPECT_EQ(describe(ZKUtilities::assetByReversingAsset(stampedClip(), output, 10, 11)), "");
    EXPECT_FALSE(fs::exists(output));
}

// Numbered pieces of different rates, one missing and one without video: the highest number
// comes first and the movie holds the video of both real pieces, one after the other.
TEST_F(AssetUtilitiesTest, JoinsPiecesHighestNumberFirst)
{
    const std::string pieces = path("pieces");
    fs::create_directory(pieces);
    fs::copy_file(TestClips::path("va.mp4"), pieces + "/0.mp4");
    fs::copy_file(stampedClip(), pieces + "/1.mp4");
    fs::copy_file(TestClips::path("a.mp4"), pieces + "/3.mp4");
    const std::string output = path("joined.mp4");
    ASSERT_EQ(describe(ZKUtilities::combVideos(pieces, 4, output)), "");

    FFmpegDemuxer demuxer;
    ASSERT_EQ(demuxer.open(output), 0);
    EXPECT_EQ(demuxer.getStreamsNb(), 1);
    EXPECT_NEAR(durationSeconds(output), 4.0 + 1.0, 0.1);
    const std::vector<int> stamps = readStamps(output);
    ASSERT_EQ(stamps.size(), static_cast<size_t>(kStampFrames + 25));
    std::vector<int> ascending(kStampFrames);
    std::iota(ascending.begin(), ascending.end(), 0);
    EXPECT_EQ(std::vector<int>(stamps.begin(), stamps.begin() + kStampFrames), ascending);
}

TEST_F(AssetUtilitiesTest, JoinWithoutVideoFailsAndKeepsTheOldOutput)
{
    const std::string pieces = path("pieces");
    fs::create_directory(pieces);
    fs::copy_file(TestClips::path("a.mp4"), pieces + "/0.mp4");
    const std::string output = path("joined.mp4");
    std::ofstream(output) << "an old movie";
    for (unsigned count : {0u, 1u}) {
        SCOPED_TRACE(count);
        const AssetResult error = ZKUtilities::combVideos(pieces, count, output);
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->domain, AssetErrorDomain::Global);
        EXPECT_EQ(error->code, -1);
        EXPECT_EQ(readFile(output), "an old movie");
    }
}

// Until finish, the target does not exist; a writer dropped or failed before then leaves no
// file at all.
TEST_F(AssetUtilitiesTest, UnfinishedMovieLeavesNoFile)
{
    const std::string folder = path("writer");
    fs::create_directory(folder);
    AssetVideoSettings settings;
    settings.width = settings.height = kSize;
    settings.timeBase = AVRational{1, kStampRate};
    FramePtr frame(av_frame_alloc());
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = frame->height = kSize;
    ASSERT_EQ(av_frame_get_buffer(frame.get(), 0), 0);
    for (int plane = 0; plane < 3; ++plane)
        std::memset(frame->data[plane], 128, frame->linesize[plane] * (plane ? kSize / 2 : kSize));
    {
        AssetVideoWriter writer(folder + "/movie.mp4");
        ASSERT_EQ(describe(writer.open(settings)), "");
        frame->pts = 0;
        ASSERT_EQ(describe(writer.write(frame.get())), "");
        EXPECT_FALSE(fs::exists(folder + "/movie.mp4"));
        EXPECT_FALSE(isEmptyFolder(folder)) << "the movie is being written beside the target";
    }
    EXPECT_TRUE(isEmptyFolder(folder));

    AssetVideoWriter writer(folder + "/movie.mp4");
    ASSERT_EQ(describe(writer.open(settings)), "");
    frame->pts = 1;
    ASSERT_EQ(describe(writer.write(frame.get())), "");
    frame->pts = 1;
    EXPECT_TRUE(writer.write(frame.get()).has_value()) << "times must grow";
    EXPECT_TRUE(isEmptyFolder(folder));
    EXPECT_TRUE(writer.finish().has_value());
    EXPECT_TRUE(isEmptyFolder(folder));
}

TEST(AssetEncryption, EncryptsAnAssetRoundTrip)
{
    TestFolder folder;
    const std::string source = TestClips::path("va.mp4");
    const std::string plain = readFile(source);
    ASSERT_FALSE(plain.empty());
    const std::string encrypted = folder.path("va.enc");
    ASSERT_EQ(ZKUtilities::encryptSourceFile(source, encrypted), 0);
    const std::string cipher = readFile(encrypted);
    EXPECT_EQ(cipher.size(), (plain.size() / 16 + 1) * 16);
    EXPECT_EQ(cipher.find(plain.substr(0, 64)), std::string::npos);
    const std::string decrypted = folder.path("va.dec.mp4");
    ASSERT_EQ(decry_file(encrypted.c_str(), decrypted.c_str()), 0);
    EXPECT_TRUE(readFile(decrypted) == plain);
    EXPECT_EQ(readStamps(decrypted).size(), 25u);

    const std::string target = folder.path("missing.enc");
    EXPECT_EQ(ZKUtilities::encryptSourceFile(folder.path("missing.mp4"), target), -1);
    EXPECT_FALSE(fs::exists(target));
}

// The value of a highlight-list item: four bytes not read, "hlst", four more, the entry count,
// then per entry its duration, offset (32-bit) and rate integer and fraction parts (16-bit).
std::vector<uint8_t> highlightValue(uint32_t count, const std::vector<std::array<uint32_t, 4>>& entries)
{
    std::vector<uint8_t> value = {0, 0, 0, 0, 'h', 'l', 's', 't', 0, 0, 0, 0};
    auto put = [&value](uint64_t number, int bytes) {
        for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8)
            value.push_back(uint8_t(number >> shift));
    };
    put(count, 4);
    for (const auto& entry : entries) {
        put(entry[0], 4);
        put(entry[1], 4);
        put(entry[2], 2);
        put(entry[3], 2);
    }
    return value;
}

struct Highlights
{
    bool called = false;
    bool found = false;
    std::vector<ZKHighlightEntry> entries;
};

Highlights readHighlights(const std::string& path)
{
    Highlights result;
    ZKUtilities::extractMetadataForAsset(path, [&](const std::vector<ZKHighlightEntry>* entries) {
        result.called = true;
        result.found = entries != nullptr;
        if (entries)
            result.entries = *entries;
    });
    return result;
}

// The time scale FFmpeg reads for the clip's first video track.
int videoTimeScale(const std::string& path)
{
    AVFormatContext* input = nullptr;
    if (avformat_open_input(&input, path.c_str(), nullptr, nullptr) < 0)
        return -1;
    int scale = 0;
    for (unsigned i = 0; i < input->nb_streams && !scale; ++i)
        if (input->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO)
            scale = input->streams[i]->time_base.den;
    avformat_close_input(&input);
    return scale;
}

struct HighlightCase
{
    const char* name;
    std::vector<uint8_t> value;
    size_t entries; // the list's entries, none when the layout is refused
};

class HighlightListTest : public ::testing::TestWithParam<HighlightCase>
{
};

// The list in a clip's user data, read back whole or refused whole: a count that the item cannot
// hold, near 2^32 as well, gives an empty list rather than reads beyond the item.
TEST_P(HighlightListTest, ReadsTheCamerasListFromTheClip)
{
    const HighlightCase& test = GetParam();
    TestFolder folder;
    const std::string clip = folder.path("highlights.mp4");
    fs::copy_file(TestClips::path("va.mp4"), clip);
    ASSERT_EQ(TestMp4Edit::addUserData(clip, -1, TestMp4Edit::box("\xA9hlt", test.value)), "");

    const Highlights read = readHighlights(clip);
    ASSERT_TRUE(read.called);
    ASSERT_TRUE(read.found);
    ASSERT_EQ(read.entries.size(), test.entries);
    const int timeScale = videoTimeScale(clip);
    ASSERT_GT(timeScale, 0);
    for (size_t i = 0; i < read.entries.size(); ++i) {
        EXPECT_EQ(read.entries[i].naturalTimeScale, timeScale);
        EXPECT_EQ(read.entries[i].duration, 1000 + i);
        EXPECT_EQ(read.entries[i].offset, 70000 + i);
        EXPECT_EQ(read.entries[i].rateInteger, 2 + i);
        EXPECT_EQ(read.entries[i].rateFraction, 0x8000 + i);
    }
}

const std::vector<std::array<uint32_t, 4>> kTwoEntries = {{1000, 70000, 2, 0x8000}, {1001, 70001, 3, 0x8001}};

INSTANTIATE_TEST_SUITE_P(
    Layouts, HighlightListTest,
    ::testing::Values(HighlightCase{"TwoEntries", highlightValue(2, kTwoEntries), 2},
                      HighlightCase{"OneEntryOfTwo", highlightValue(1, kTwoEntries), 1},
                      HighlightCase{"CountBeyondTheItem", highlightValue(3, kTwoEntries), 0},
                      HighlightCase{"CountNearTwoToThe32", highlightValue(0xFFFFFFFFu, kTwoEntries), 0},
                      HighlightCase{"CountThatWrapsIn32Bits", highlightValue(0x15555556u, kTwoEntries), 0},
                      HighlightCase{"NoEntries", highlightValue(0, {}), 0},
                      HighlightCase{"NotAList", std::vector<uint8_t>{0, 0, 0, 0, 'l', 'i', 's', 't', 0, 0, 0, 0, 0, 0, 0, 1,
                                                                      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                                    0},
                      HighlightCase{"ShorterThanTheHeader", std::vector<uint8_t>{0, 0, 0, 0, 'h', 'l', 's', 't'}, 0}),
    [](const ::testing::TestParamInfo<HighlightCase>& info) { return std::string(info.param.name); });

TEST(HighlightList, OnlyTheFirstItemCountsAndAClipWithoutOneHasNone)
{
    TestFolder folder;
    const std::string clip = folder.path("two.mp4");
    fs::copy_file(TestClips::path("va.mp4"), clip);
    std::vector<uint8_t> items = TestMp4Edit::box("\xA9hlt", highlightValue(1, kTwoEntries));
    const std::vector<uint8_t> second = TestMp4Edit::box("\xA9hlt", highlightValue(2, kTwoEntries));
    items.insert(items.end(), second.begin(), second.end());
    ASSERT_EQ(TestMp4Edit::addUserData(clip, -1, items), "");
    EXPECT_EQ(readHighlights(clip).entries.size(), 1u);

    const Highlights none = readHighlights(TestClips::path("va.mp4"));
    EXPECT_TRUE(none.called);
    EXPECT_FALSE(none.found) << "no item: no list at all";
    const Highlights missing = readHighlights(folder.path("missing.mp4"));
    EXPECT_TRUE(missing.called);
    EXPECT_FALSE(missing.found);
}

} // namespace
