// Marking finished movies as spherical: where the new moov goes for each layout, what is added
// to which track, files that must be left alone, failed writes, the asynchronous form, and
// real encoder output that FFmpeg then reads as equirectangular.
#include "MP4BoxFile.h"
#include "MP4BoxFileStream.h"
#include "MP4BoxUUID.h"
#include "MP4Util.h"
#include "mp4_test_boxes.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/spherical.h>
}

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

using namespace mp4test;
using BoxList = std::vector<std::shared_ptr<Mlt::MP4Box>>;
namespace fs = std::filesystem;

namespace {

const std::string kXml =
    "<?xml version=\"1.0\"?><rdf:SphericalVideo xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" "
    "xmlns:GSpherical=\"http://ns.google.com/videos/1.0/spherical/\">"
    "<GSpherical:Spherical>true</GSpherical:Spherical><GSpherical:Stitched>true</GSpherical:Stitched>"
    "<GSpherical:StitchingSoftware>Qelt Studio</GSpherical:StitchingSoftware>"
    "<GSpherical:ProjectionType>equirectangular</GSpherical:ProjectionType>"
    "<GSpherical:StereoMode>mono</GSpherical:StereoMode><GSpherical:SourceCount>2</GSpherical:SourceCount>"
    "</rdf:SphericalVideo>";
const int64_t kUuidSize = 24 + static_cast<int64_t>(kXml.size());
constexpr int64_t kSv3dSize = 93;

std::string TypesOf(const BoxList& boxes)
{
    std::string types;
    for (const auto& box : boxes)
        types += (types.empty() ? "" : ",") + box->GetType();
    return types;
}

// A file parsed back after the change.
struct Reread
{
    explicit Reread(const std::string& path)
        : stream(std::make_shared<Mlt::MP4BoxFileStream>(path, Mlt::MP4BoxFileStream::kReadMode))
    {
        result = root.Parse(stream);
    }
    std::shared_ptr<Mlt::MP4BoxFileStream> stream;
    Mlt::MP4BoxFile root;
    int result = 0;
};

class MP4UtilTest : public testing::Test
{
protected:
    void SetUp() override
    {
        std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '_');
        dir_ = fs::temp_directory_path() / ("mp4_util_test_" + std::to_string(getpid()) + "_" + name);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        path_ = (dir_ / "movie.mp4").string();
    }
    void TearDown() override { fs::remove_all(dir_); }

    int Mark()
    {
        Mlt::MP4Util util(path_, kXml, Mlt::AVSphericalMapping{});
        return util.WriteInfoSync();
    }

    // Everything in the folder besides the movie: temporary copies must not be left behind.
    std::vector<std::string> Leftovers() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_)) {
            if (entry.path() != path_)
                names.push_back(entry.path().filename().string());
        }
        return names;
    }

    // Checks every track ends with n V1 boxes and every HEVC entry with n sv3d boxes.
    void ExpectSphericalBoxes(const Mlt::MP4Box& moov, size_t n, size_t hevcEntries)
    {
        const Bytes payload = Cat({Bytes(Mlt::MP4BoxUUID::kSphericalV1Id, Mlt::MP4BoxUUID::kSphericalV1Id + 16), Text(kXml)});
        BoxList tracks, entries;
        moov.FindBox(tracks, "trak");
        moov.FindBox(entries, "hvc1");
        ASSERT_FALSE(tracks.empty());
        ASSERT_EQ(entries.size(), hevcEntries);
        for (const auto& track : tracks) {
            const auto& children = track->GetSubBoxes();
            ASSERT_GT(children.size(), n);
            for (size_t i = children.size() - n; i < children.size(); ++i) {
                EXPECT_EQ(children[i]->GetType(), "uuid");
                EXPECT_EQ(children[i]->GetBoxSize(), kUuidSize);
                EXPECT_EQ(children[i]->GetPayload(), payload);
            }
            EXPECT_NE(children[children.size() - n - 1]->GetType(), "uuid");
        }
        for (const auto& entry : entries) {
            const auto& children = entry->GetSubBoxes();
            ASSERT_GT(children.size(), n);
            EXPECT_EQ(children[children.size() - n - 1]->GetType(), "pasp") << "added after the existing boxes";
            for (size_t i = children.size() - n; i < children.size(); ++i) {
                EXPECT_EQ(children[i]->GetType(), "sv3d");
                EXPECT_EQ(children[i]->GetBoxSize(), kSv3dSize);
            }
        }
    }

    fs::path dir_;
    std::string path_;
};

TEST_F(MP4UtilTest, NewMoovGoesInPlaceOnlyWhenItEndsTheFile)
{
    const Bytes hevcMoov = Moov();
    const Bytes avcMoov = Moov(AvcEntry());
    const struct
    {
        const char* name;
        Bytes file;
        const Bytes& moov;
        size_t moovStart;
        bool inPlace;
        size_t hevcEntries;
    } cases[] = {
        {"ftyp mdat moov", Cat({Ftyp(), Mdat(), hevcMoov}), hevcMoov, Ftyp().size() + Mdat().size(), true, 1},
        {"ftyp moov mdat", Cat({Ftyp(), hevcMoov, Mdat()}), hevcMoov, Ftyp().size(), false, 1},
        {"ftyp mdat moov free", Cat({Ftyp(), Mdat(), hevcMoov, Box("free", Bytes(20))}), hevcMoov,
         Ftyp().size() + Mdat().size(), false, 1},
        {"H.264, 64-bit mdat", Cat({Ftyp(), LargeBox("mdat", Pattern(300, 1)), avcMoov}), avcMoov, Ftyp().size() + 316,
         true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(path_, c.file);
        ASSERT_EQ(Mark(), 0);

        const Bytes after = ReadFile(path_);
        const int64_t growth = 2 * kUuidSize + static_cast<int64_t>(c.hevcEntries) * kSv3dSize;
        const int64_t newMoovSize = static_cast<int64_t>(c.moov.size()) + growth;
        Reread reread(path_);
        ASSERT_EQ(reread.result, 0);
        const auto& top = reread.root.GetSubBoxes();
        ASSERT_EQ(top.back()->GetType(), "moov");
        EXPECT_EQ(top.back()->GetBoxSize(), newMoovSize);
        if (c.inPlace) {
            EXPECT_EQ(after.size(), c.file.size() + static_cast<size_t>(growth));
            EXPECT_TRUE(std::equal(c.file.begin(), c.file.begin() + static_cast<long>(c.moovStart), after.begin()))
                << "nothing before the moov changes";
            EXPECT_EQ(reread.root.FindMoovIndex(), static_cast<int>(top.size()) - 1);
        } else {
            // The old moov is a free box of the same size; every other byte stays.
            ASSERT_EQ(after.size(), c.file.size() + static_cast<size_t>(newMoovSize));
            Bytes expected = c.file;
            std::memcpy(expected.data() + c.moovStart + 4, "free", 4);
            EXPECT_TRUE(std::equal(expected.begin(), expected.end(), after.begin()));
            EXPECT_EQ(TypeAt(after, c.moovStart + 4), "free");
            EXPECT_EQ(Read32(after, c.moovStart), c.moov.size());
        }
        ExpectSphericalBoxes(*top.back(), 1, c.hevcEntries);
        EXPECT_TRUE(Leftovers().empty());
    }
}

// Media data that runs to the end of the file would swallow a moov written after it: it gets
// its real size first.
TEST_F(MP4UtilTest, MediaDataRunningToTheEndGetsItsSizeBeforeTheNewMoov)
{
    const Bytes moov = Moov();
    const Bytes media = Pattern(300, 4);
    const Bytes file = Cat({Ftyp(), moov, RawBox(0, "mdat", media)});
    WriteFile(path_, file);
    ASSERT_EQ(Mark(), 0);

    const Bytes after = ReadFile(path_);
    Bytes expected = file;
    std::memcpy(expected.data() + Ftyp().size() + 4, "free", 4);
    const size_t mdatStart = Ftyp().size() + moov.size();
    expected[mdatStart + 2] = 0x01;
    expected[mdatStart + 3] = 0x34; // 8 + 300
    ASSERT_GT(after.size(), file.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), after.begin()));
    Reread reread(path_);
    ASSERT_EQ(reread.result, 0);
    EXPECT_EQ(TypesOf(reread.root.GetSubBoxes()), "ftyp,free,mdat,moov");
    ExpectSphericalBoxes(*reread.root.GetSubBoxes().back(), 1, 1);
}

TEST_F(MP4UtilTest, EachCallAddsAnotherSet)
{
    WriteFile(path_, Cat({Ftyp(), Mdat(), Moov()}));
    ASSERT_EQ(Mark(), 0);
    ASSERT_EQ(Mark(), 0);
    Reread reread(path_);
    ASSERT_EQ(reread.result, 0);
    EXPECT_EQ(TypesOf(reread.root.GetSubBoxes()), "ftyp,mdat,moov");
    ExpectSphericalBoxes(*reread.root.GetSubBoxes().back(), 2, 1);
}

TEST_F(MP4UtilTest, KeepsThePermissionsOfTheFile)
{
    WriteFile(path_, Cat({Ftyp(), Moov(), Mdat()}));
    fs::permissions(path_, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_EQ(Mark(), 0);
    EXPECT_EQ(fs::status(path_).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// A file the tree does not describe completely would be damaged by writing the tree back.
TEST_F(MP4UtilTest, LeavesUnreadableFilesAlone)
{
    const struct
    {
        const char* name;
        Bytes file;
    } cases[] = {
        {"no moov", Cat({Ftyp(), Mdat()})},
        {"empty", Bytes{}},
        {"track past the end of its moov", Cat({Ftyp(), Mdat(), Box("moov", RawBox(5000, "trak", Bytes(8)))})},
        {"trailing bytes", Cat({Ftyp(), Mdat(), Moov(), Bytes{0, 0, 1}})},
        {"sample entry too small", Cat({Ftyp(), Mdat(), Moov(Box("hvc1", Pattern(40, 1)))})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(path_, c.file);
        EXPECT_EQ(Mark(), -1);
        EXPECT_EQ(ReadFile(path_), c.file);
        EXPECT_TRUE(Leftovers().empty());
    }
    fs::remove(path_);
    EXPECT_EQ(Mark(), -1) << "missing file";
    EXPECT_FALSE(fs::exists(path_));
}

// A disk that fills up while the new moov is written: the failure is reported and the movie
// is left as it was.
TEST_F(MP4UtilTest, FailedWriteReportsAndKeepsTheFile)
{
    for (const Bytes& file : {Cat({Ftyp(), Mdat(), Moov()}), Cat({Ftyp(), Moov(), Mdat()})}) {
        WriteFile(path_, file);
        rlimit saved{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
        rlimit limited = saved;
        limited.rlim_cur = file.size() + 10;
        auto previous = std::signal(SIGXFSZ, SIG_IGN);
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
        const int result = Mark();
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);

        EXPECT_EQ(result, -2);
        EXPECT_EQ(ReadFile(path_), file);
        EXPECT_TRUE(Leftovers().empty());
    }
}

class RecordingCallback : public Mlt::MP4UtilCallback
{
public:
    void OnWriteFailed(int result) override { done.set_value(result); }
    void OnWriteSucceeded() override { done.set_value(0); }
    std::promise<int> done;
};

TEST_F(MP4UtilTest, AsyncWriteReportsThroughTheCallback)
{
    WriteFile(path_, Cat({Ftyp(), Mdat(), Moov()}));
    Mlt::MP4Util util(path_, kXml, Mlt::AVSphericalMapping{});
    auto succeeded = std::make_shared<RecordingCallback>();
    ASSERT_EQ(util.WriteInfoAsync(succeeded), 0);
    EXPECT_EQ(succeeded->done.get_future().get(), 0);
    EXPECT_EQ(util.Wait(), 0);
    EXPECT_EQ(util.Wait(), 0);

    // A second write without Wait waits for the first instead of aborting.
    ASSERT_EQ(util.WriteInfoAsync(nullptr), 0);
    ASSERT_EQ(util.WriteInfoAsync(nullptr), 0);
    util.Wait();
    Reread reread(path_);
    ExpectSphericalBoxes(*reread.root.GetSubBoxes().back(), 3, 1);

    const Bytes noMoov = Cat({Ftyp(), Mdat()});
    WriteFile(path_, noMoov);
    auto failed = std::make_shared<RecordingCallback>();
    auto future = failed->done.get_future();
    {
        Mlt::MP4Util other(path_, kXml, Mlt::AVSphericalMapping{});
        ASSERT_EQ(other.WriteInfoAsync(failed), 0);
    } // the destructor waits
    ASSERT_EQ(future.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    EXPECT_EQ(future.get(), -1);
    EXPECT_EQ(ReadFile(path_), noMoov);
}

// A callback may wait on (or end) the utility from the worker thread itself.
TEST_F(MP4UtilTest, CallbackMayWaitFromTheWorker)
{
    struct WaitingCallback : Mlt::MP4UtilCallback
    {
        void OnWriteFailed(int result) override { done.set_value(util->Wait()); }
        void OnWriteSucceeded() override { done.set_value(util->Wait()); }
        Mlt::MP4Util* util = nullptr;
        std::promise<int> done;
    };
    WriteFile(path_, Cat({Ftyp(), Mdat(), Moov()}));
    Mlt::MP4Util util(path_, kXml, Mlt::AVSphericalMapping{});
    auto callback = std::make_shared<WaitingCallback>();
    callback->util = &util;
    ASSERT_EQ(util.WriteInfoAsync(callback), 0);
    EXPECT_EQ(callback->done.get_future().get(), 0);
}

// What FFmpeg makes of a real encoder's file: the spherical mapping of its video stream and
// its packets, which must survive the change untouched.
struct Probe
{
    bool opened = false;
    int projection = -1;
    int packets = 0;
    int64_t bytes = 0;
};

Probe ProbeMovie(const std::string& path)
{
    Probe probe;
    AVFormatContext* context = nullptr;
    if (avformat_open_input(&context, path.c_str(), nullptr, nullptr) != 0)
        return probe;
    if (avformat_find_stream_info(context, nullptr) >= 0) {
        probe.opened = true;
        int video = av_find_best_stream(context, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (video >= 0) {
            size_t size = 0;
            const uint8_t* data = av_stream_get_side_data(context->streams[video], AV_PKT_DATA_SPHERICAL, &size);
            if (data && size >= sizeof(::AVSphericalMapping))
                probe.projection = reinterpret_cast<const ::AVSphericalMapping*>(data)->projection;
        }
        AVPacket* packet = av_packet_alloc();
        while (av_read_frame(context, packet) >= 0) {
            ++probe.packets;
            probe.bytes += packet->size;
            av_packet_unref(packet);
        }
        av_packet_free(&packet);
    }
    avformat_close_input(&context);
    return probe;
}

class MP4UtilEncodedTest : public MP4UtilTest, public testing::WithParamInterface<const char*>
{
};

TEST_P(MP4UtilEncodedTest, FFmpegReadsTheMovieAsEquirectangular)
{
    if (std::system("command -v ffmpeg > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "the ffmpeg program is not installed";
    const std::string command =
        std::string("ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=64x32:rate=10 "
                    "-f lavfi -i sine=frequency=440:sample_rate=48000 -t 0.5 -shortest -c:a aac ") +
        GetParam() + " '" + path_ + "' > /dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    av_log_set_level(AV_LOG_ERROR);

    const Probe before = ProbeMovie(path_);
    ASSERT_TRUE(before.opened);
    EXPECT_EQ(before.projection, -1);
    ASSERT_GT(before.packets, 0);

    ASSERT_EQ(Mark(), 0);
    const Probe after = ProbeMovie(path_);
    ASSERT_TRUE(after.opened);
    EXPECT_EQ(after.projection, AV_SPHERICAL_EQUIRECTANGULAR);
    EXPECT_EQ(after.packets, before.packets);
    EXPECT_EQ(after.bytes, before.bytes);
    Reread reread(path_);
    EXPECT_EQ(reread.result, 0);
    EXPECT_EQ(reread.root.GetSubBoxes().back()->GetType(), "moov");
}

const char* const kEncoderOptions[] = {
    "-c:v libx265 -x265-params log-level=error -tag:v hvc1",
    "-c:v libx265 -x265-params log-level=error -tag:v hvc1 -movflags +faststart",
    "-c:v libx264",
};

std::string EncoderName(const testing::TestParamInfo<const char*>& info)
{
    const char* const names[] = {"HevcMoovLast", "HevcFaststart", "H264"};
    return names[info.index];
}

INSTANTIATE_TEST_SUITE_P(Layouts, MP4UtilEncodedTest, testing::ValuesIn(kEncoderOptions), EncoderName);

} // namespace
