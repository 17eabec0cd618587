// The export consumer end to end: a generated two-second drama written through "avasset" to
// MPEG-4 and QuickTime files and read back with libavformat; stopping, render-only passes,
// spherical metadata, failures and what they leave at the target.
#include "../writers/MovieProbe.h"

#include "MltPlatformUtils.h"
#include "consumers/consumer_avasset.h"
#include "mlt_consumer.h"
#include "mlt_events.h"
#include "mlt_factory.h"
#include "mlt_playlist.h"
#include "mlt_producer.h"
#include "mlt_profile.h"
#include "mlt_properties.h"
#include "mlt_report.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cmath>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr double kFps = 25;
constexpr int kFrames = 50; // two seconds
const std::string kSphericalUuid("\xff\xcc\x82\x63\xf8\x55\x4a\x93\x88\x14\x58\x7a\x02\x52\x1f\xdd", 16);

// The reports the engine hands to the host's callback.
std::mutex g_reportMutex;
std::vector<std::string> g_encoderReportFunctions;

int64_t captureReport(const char *name, mlt_properties info, int64_t, int64_t, int64_t, int64_t)
{
    if (std::string(name) == "encoder_event") {
        std::lock_guard<std::mutex> lock(g_reportMutex);
        const char *function = mlt_properties_get(info, "function");
        g_encoderReportFunctions.push_back(function ? function : "");
    }
    return 0;
}

// What a host sees of one export.
struct ExportRun
{
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> events; // consecutive frame shows count as one entry
    int shown = 0;
    int resultAtThreadStop = -1;
    std::string errorAtThreadStop;
    bool stopped = false;
    int holdAtFrame = 0; // this frame's show waits until the host has stopped the consumer
    std::vector<std::string> eisResults;

    void note(const std::string &event)
    {
        if (events.empty() || events.back() != event || event != "show")
            events.push_back(event);
    }
};

void onThreadStarted(mlt_properties, ExportRun *run)
{
    std::lock_guard<std::mutex> lock(run->mutex);
    run->note("started");
}

void onFrameShow(mlt_properties owner, ExportRun *run, mlt_frame)
{
    int shown = 0;
    {
        std::lock_guard<std::mutex> lock(run->mutex);
        run->note("show");
        shown = ++run->shown;
    }
    run->changed.notify_all();
    if (shown == run->holdAtFrame)
        while (mlt_properties_get_int(owner, "running"))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void onThreadStopped(mlt_properties owner, ExportRun *run)
{
    std::lock_guard<std::mutex> lock(run->mutex);
    run->note("thread-stopped");
    run->resultAtThreadStop = mlt_properties_get_int(owner, "_result");
    const char *error = static_cast<const char *>(mlt_properties_get_data(owner, "error", nullptr));
    run->errorAtThreadStop = error ? error : "";
}

// Notified under the lock: the waiter may destroy the run as soon as it sees "stopped".
void onStopped(mlt_properties, ExportRun *run)
{
    std::lock_guard<std::mutex> lock(run->mutex);
    run->note("stopped");
    run->stopped = true;
    run->changed.notify_all();
}

void onEisUpdate(mlt_properties, ExportRun *run, const char *json)
{
    std::lock_guard<std::mutex> lock(run->mutex);
    run->eisResults.push_back(json ? json : "(null)");
}

const std::vector<std::string> kCompleteEvents = {"started", "show", "thread-stopped", "stopped"};

class AvassetExportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetReportEventPtr(captureReport);
        {
            std::lock_guard<std::mutex> lock(g_reportMutex);
            g_encoderReportFunctions.clear();
        }
        profile_ = mlt_profile_new();
        profile_->width = kWidth;
        profile_->height = kHeight;
        mlt_profile_set_fps(profile_, kFps);
        playlist_ = mlt_playlist_new(profile_);
        mlt_producer colour = mlt_factory_producer(profile_, "colour", "blue");
        ASSERT_NE(colour, nullptr);
        const mlt_position length = mlt_position(kFrames * mlt_profile_speed(profile_));
        mlt_playlist_append_io(playlist_, colour, 0, length - 1);
        mlt_producer_close(colour);
        ASSERT_EQ(mlt_producer_get_playtime(mlt_playlist_producer(playlist_)), length);
    }
    void TearDown() override
    {
        mlt_playlist_close(playlist_);
        mlt_profile_close(profile_);
        SetReportEventPtr(nullptr);
    }

    mlt_consumer makeConsumer(const std::string &target, ExportRun &run)
    {
        mlt_consumer consumer = mlt_factory_consumer(profile_, "avasset", target.c_str());
        if (!consumer)
            return nullptr;
        mlt_properties properties = mlt_consumer_properties(consumer);
        mlt_events_listen(properties, &run, "consumer-thread-started", reinterpret_cast<mlt_listener>(onThreadStarted));
        mlt_events_listen(properties, &run, "consumer-frame-show", reinterpret_cast<mlt_listener>(onFrameShow));
        mlt_events_listen(properties, &run, "consumer-thread-stopped", reinterpret_cast<mlt_listener>(onThreadStopped));
        mlt_events_listen(properties, &run, "consumer-stopped", reinterpret_cast<mlt_listener>(onStopped));
        mlt_events_listen(properties, &run, "on_eis_param_update_finish_event",
                          reinterpret_cast<mlt_listener>(onEisUpdate));
        mlt_consumer_connect(consumer, mlt_playlist_service(playlist_));
        return consumer;
    }

    static void waitUntilStopped(ExportRun &run)
    {
        std::unique_lock<std::mutex> lock(run.mutex);
        ASSERT_TRUE(run.changed.wait_for(lock, std::chrono::minutes(5), [&] { return run.stopped; }));
    }

    // Starts the consumer, waits for its end and closes it.
    static void runExport(mlt_consumer consumer, ExportRun &run)
    {
        ASSERT_EQ(mlt_consumer_start(consumer), 0);
        waitUntilStopped(run);
        mlt_consumer_close(consumer);
    }

    static std::vector<std::string> reportedFunctions()
    {
        std::lock_guard<std::mutex> lock(g_reportMutex);
        return g_encoderReportFunctions;
    }

    mlt_profile profile_ = nullptr;
    mlt_playlist playlist_ = nullptr;
    ScratchFolder folder_;
};

struct ContainerCase
{
    const char *name;
    int h265;
    const char *brand; // the major brand of the file type box
    AVCodecID codec;
    uint32_t tag;
    int colorspace = MLT_COLORSPACE_BT709; // of the profile
    int depth = 8;
    AVColorPrimaries primaries = AVCOL_PRI_BT709;
    AVColorTransferCharacteristic transfer = AVCOL_TRC_BT709;
    AVColorSpace matrix = AVCOL_SPC_BT709;
    AVPixelFormat pixelFormat = AV_PIX_FMT_YUV420P;
};

class AvassetContainerTest : public AvassetExportTest, public ::testing::WithParamInterface<ContainerCase>
{
};

TEST_P(AvassetContainerTest, WritesTheWholeDramaAsAPlayableMovie)
{
    const ContainerCase &c = GetParam();
    if (c.h265 && !MLTSupportHEVCEncoder())
        GTEST_SKIP() << "no HEVC encoder here";
    profile_->colorspace = c.colorspace;
    profile_->color_depth = c.depth;
    const std::string target = folder_.path(c.name);
    writeFileBytes(target, "an older file that the export replaces");
    ExportRun run;
    mlt_consumer consumer = makeConsumer(target, run);
    ASSERT_NE(consumer, nullptr);
    mlt_properties_set_int(mlt_consumer_properties(consumer), "h265", c.h265);
    ASSERT_EQ(mlt_consumer_start(consumer), 0);
    ASSERT_EQ(mlt_consumer_start(consumer), 0); // a second start makes no second export
    waitUntilStopped(run);
    mlt_consumer_close(consumer);

    EXPECT_EQ(run.events, kCompleteEvents);
    EXPECT_EQ(run.shown, kFrames);
    EXPECT_EQ(run.resultAtThreadStop, 0);
    EXPECT_EQ(run.errorAtThreadStop, "");
    EXPECT_EQ(folder_.names(), std::vector<std::string>{c.name}) << "no temporary file is left";

    const ProbedMovie movie = probeMovie(target);
    ASSERT_TRUE(movie.opened);
    EXPECT_EQ(readFileBytes(target).substr(4, 8), std::string("ftyp") + c.brand);
    EXPECT_EQ(movie.videoCodec, c.codec);
    EXPECT_EQ(movie.videoTag, c.tag);
    EXPECT_EQ(movie.width, kWidth);
    EXPECT_EQ(movie.height, kHeight);
    EXPECT_EQ(movie.primaries, c.primaries);
    EXPECT_EQ(movie.transfer, c.transfer);
    EXPECT_EQ(movie.matrix, c.matrix);
    EXPECT_EQ(movie.pixelFormat, c.pixelFormat);
    ASSERT_EQ(int(movie.pictures.size()), kFrames);
    EXPECT_EQ(movie.decodedPictures, kFrames);
    int lastKey = -1;
    for (int k = 0; k < kFrames; ++k) {
        EXPECT_NEAR(movie.pictures[k].time - movie.pictures[0].time, k / kFps, 1e-6) << "picture " << k;
        if (movie.pictures[k].key) {
            EXPECT_LE(k - lastKey, int(kFps)) << "key frames at most one second apart";
            lastKey = k;
        }
    }
    EXPECT_TRUE(movie.pictures[0].key);
    EXPECT_GE(kFrames - 1 - lastKey, 0);
    EXPECT_LE(kFrames - lastKey, int(kFps));
    EXPECT_TRUE(movie.hasAudio);
    EXPECT_EQ(movie.audioCodec, AV_CODEC_ID_AAC);
    EXPECT_EQ(movie.sampleRate, 48000);
    EXPECT_EQ(movie.channels, 2);
    EXPECT_NEAR(movie.duration, kFrames / kFps, 0.05);
}

INSTANTIATE_TEST_SUITE_P(Containers, AvassetContainerTest,
                         ::testing::Values(ContainerCase{"h264.mp4", 0, "isom", AV_CODEC_ID_H264, MKTAG('a', 'v', 'c', '1')},
                                           ContainerCase{"hevc.mov", 1, "qt  ", AV_CODEC_ID_HEVC, MKTAG('h', 'v', 'c', '1')},
                                           ContainerCase{"h264.MOV", 0, "qt  ", AV_CODEC_ID_H264, MKTAG('a', 'v', 'c', '1')},
                                           ContainerCase{"hlg10.mp4", 1, "isom", AV_CODEC_ID_HEVC, MKTAG('h', 'v', 'c', '1'),
                                                         MLT_COLORSPACE_BT2020_HLG, 10, AVCOL_PRI_BT2020,
                                                         AVCOL_TRC_ARIB_STD_B67, AVCOL_SPC_BT2020_NCL,
                                                         AV_PIX_FMT_YUV420P10LE}),
                         [](const auto &info) {
                             std::string name = info.param.name;
                             for (char &ch : name)
                                 if (ch == '.')
                                     ch = '_';
                             return name;
                         });

TEST_F(AvassetExportTest, RenderedTexturesReachTheMovie)
{
    // The marker producer renders into GL textures: red, green, blue, red...
    mlt_playlist_clear(playlist_);
    mlt_producer marker = mlt_factory_producer(profile_, "marker", "test.marker");
    ASSERT_NE(marker, nullptr);
    mlt_playlist_append_io(playlist_, marker, 0, mlt_position(kFrames * mlt_profile_speed(profile_)) - 1);
    mlt_producer_close(marker);
    const std::string target = folder_.path("marker.mp4");
    ExportRun run;
    mlt_consumer consumer = makeConsumer(target, run);
    ASSERT_NE(consumer, nullptr);
    mlt_properties_set_int(mlt_consumer_properties(consumer), "h265", 0);
    runExport(consumer, run);
    EXPECT_EQ(run.resultAtThreadStop, 0);

    // Below the time code, in video-range BT.709.
    const std::vector<YuvSample> samples = samplePictures(target, 4, 8, kHeight - 8);
    ASSERT_EQ(samples.size(), 4u);
    const struct
    {
        const char *colour;
        YuvSample expected;
    } kColours[] = {{"red", {63, 102, 240}}, {"green", {173, 42, 26}}, {"blue", {32, 240, 118}}, {"red", {63, 102, 240}}};
    for (size_t i = 0; i < samples.size(); ++i) {
        EXPECT_NEAR(samples[i].y, kColours[i].expected.y, 6) << "picture " << i << " " << kColours[i].colour;
        EXPECT_NEAR(samples[i].u, kColours[i].expected.u, 6) << "picture " << i << " " << kColours[i].colour;
        EXPECT_NEAR(samples[i].v, kColours[i].expected.v, 6) << "picture " << i << " " << kColours[i].colour;
    }
}

TEST_F(AvassetExportTest, StopByTheHostGivesOneAndAShorterPlayableMovie)
{
    const std::string target = folder_.path("stopped.mp4");
    ExportRun run;
    run.holdAtFrame = 5;
    mlt_consumer consumer = makeConsumer(target, run);
    ASSERT_NE(consumer, nullptr);
    mlt_properties_set_int(mlt_consumer_properties(consumer), "h265", 0);
    ASSERT_EQ(mlt_consumer_start(consumer), 0);
    {
        std::unique_lock<std::mutex> lock(run.mutex);
        ASSERT_TRUE(run.changed.wait_for(lock, std::chrono::minutes(5), [&] { return run.shown >= 5; }));
    }
    mlt_consumer_stop(consumer);
    waitUntilStopped(run);
    mlt_consumer_close(consumer);

    EXPECT_EQ(run.events, kCompleteEvents);
    EXPECT_EQ(run.resultAtThreadStop, 1);
    EXPECT_EQ(run.shown, 5);
    const ProbedMovie movie = probeMovie(target);
    ASSERT_TRUE(movie.opened);
    EXPECT_EQ(int(movie.pictures.size()), 5);
    EXPECT_EQ(movie.decodedPictures, 5);
    EXPECT_NEAR(movie.duration, 5 / kFps, 0.05);
}

TEST_F(AvassetExportTest, RenderOnlyShowsEveryFrameAndTouchesNoFile)
{
    const std::string target = folder_.path("existing.mp4");
    writeFileBytes(target, "keep me");
    ExportRun run;
    mlt_consumer consumer = makeConsumer(target, run);
    ASSERT_NE(consumer, nullptr);
    mlt_properties properties = mlt_consumer_properties(consumer);
    mlt_properties_set_int(properties, "disable_encoder", 1);
    mlt_properties_set_int(properties, "eis_param_update", 1);
    mlt_output_file = 0;
    runExport(consumer, run);

    EXPECT_EQ(mlt_output_file, 1) << "a file-writing consumer raises the engine-wide flag at start";
    EXPECT_EQ(run.events, kCompleteEvents);
    EXPECT_EQ(run.shown, kFrames);
    EXPECT_EQ(run.resultAtThreadStop, 0);
    EXPECT_EQ(run.eisResults, std::vector<std::string>{""}) << "no frame reported the update: one empty result";
    EXPECT_EQ(readFileBytes(target), "keep me");
    EXPECT_EQ(folder_.names(), std::vector<std::string>{"existing.mp4"});
}

struct SphericalCase
{
    const char *name;
    int h265;
    bool expectSv3d;
};

class AvassetSphericalTest : public AvassetExportTest, public ::testing::WithParamInterface<SphericalCase>
{
};

TEST_P(AvassetSphericalTest, MarksTheMovieAsSphericalWhenAsked)
{
    const SphericalCase &c = GetParam();
    if (c.h265 && !MLTSupportHEVCEncoder())
        GTEST_SKIP() << "no HEVC encoder here";
    const std::string target = folder_.path(c.name);
    ExportRun run;
    mlt_consumer consumer = makeConsumer(target, run);
    ASSERT_NE(consumer, nullptr);
    mlt_properties properties = mlt_consumer_properties(consumer);
    mlt_properties_set_int(properties, "h265", c.h265);
    mlt_properties_set_int(properties, "need_write_spherical_info", 1);
    runExport(consumer, run);

    EXPECT_EQ(run.resultAtThreadStop, 0);
    const std::string bytes = readFileBytes(target);
    EXPECT_TRUE(containsBytes(bytes, "uuid" + kSphericalUuid));
    EXPECT_TRUE(containsBytes(bytes, "<GSpherical:StitchingSoftware>SeamWeave</GSpherical:StitchingSoftware>"));
    EXPECT_EQ(containsBytes(bytes, "sv3d"), c.expectSv3d);
    const ProbedMovie movie = probeMovie(target);
    EXPECT_EQ(movie.decodedPictures, kFrames) << "the rewritten movie still plays";
}

INSTANTIATE_TEST_SUITE_P(Codecs, AvassetSphericalTest,
                         ::testing::Values(SphericalCase{"sphere_h264.mp4", 0, false},
                                           SphericalCase{"sphere_hevc.mp4", 1, true}),
                         [](const auto &info) { return std::string(info.param.name).substr(0, 11); });

TEST_F(AvassetExportTest, ImpossibleTargetIsAFailureWithAnError)
{
    ExportRun run;
    mlt_consumer consumer = makeConsumer(folder_.path("no-such-folder/movie.mp4"), run);
    ASSERT_NE(consumer, nullptr);
    runExport(consumer, run);

    EXPECT_EQ(run.events, kCompleteEvents);
    EXPECT_EQ(run.resultAtThreadStop, 2);
    EXPECT_FALSE(run.errorAtThreadStop.empty());
    EXPECT_EQ(reportedFunctions(), std::vector<std::string>{"consumer_thread"});
    EXPECT_TRUE(folder_.names().empty());
}

TEST_F(AvassetExportTest, FailedExportLeavesTheExistingFileAsItWas)
{
    // x264 refuses a picture of odd size, so no encoder can be made.
    profile_->width = kWidth + 1;
    profile_->height = kHeight + 1;
    const std::string target = folder_.path("precious.mp4");
    writeFileBytes(target, "the user's earlier export");
    ExportRun run;
    mlt_consumer consumer = makeConsumer(target, run);
    ASSERT_NE(consumer, nullptr);
    mlt_properties_set_int(mlt_consumer_properties(consumer), "h265", 0);
    runExport(consumer, run);

    EXPECT_EQ(run.resultAtThreadStop, 2);
    EXPECT_FALSE(run.errorAtThreadStop.empty());
    EXPECT_EQ(readFileBytes(target), "the user's earlier export");
    EXPECT_EQ(folder_.names(), std::vector<std::string>{"precious.mp4"});
}

TEST_F(AvassetExportTest, DefaultsFollowTheProfile)
{
    mlt_consumer consumer = static_cast<mlt_consumer>(consumer_avasset_init(profile_, mlt_service_consumer_type,
                                                                            "avasset", "/tmp/x.mp4"));
    ASSERT_NE(consumer, nullptr);
    mlt_properties properties = mlt_consumer_properties(consumer);
    const struct
    {
        const char *name;
        int value;
    } integers[] = {{"buffer", 4},        {"terminate_on_pause", 1},      {"real_time", -1},
                    {"bframe", 1},        {"realtime", 0},                {"full_framerate_playback", 1},
                    {"hdr_metadata_mode", 1}, {"h265", MLTSupportHEVCEncoder() ? 1 : 0}};
    for (const auto &expected : integers)
        EXPECT_EQ(mlt_properties_get_int(properties, expected.name), expected.value) << expected.name;
    EXPECT_STREQ(mlt_properties_get(properties, "mlt_image_format"), "glsl");
    EXPECT_STREQ(mlt_properties_get(properties, "target"), "/tmp/x.mp4");
    EXPECT_EQ(mlt_properties_get_int64(properties, "bitrate"),
              default_video_bitrate(kWidth, kHeight, MLTSupportHEVCEncoder(), 8, kFps));
    mlt_consumer_close(consumer);

    consumer = static_cast<mlt_consumer>(consumer_avasset_init(profile_, mlt_service_consumer_type, "avasset", nullptr));
    ASSERT_NE(consumer, nullptr);
    EXPECT_EQ(mlt_properties_get(mlt_consumer_properties(consumer), "target"), nullptr);
    mlt_consumer_close(consumer);
}

TEST(PlatformRegistration, ServicesAreCreatedById)
{
    mlt_profile profile = mlt_profile_new();
    mlt_consumer consumer = mlt_factory_consumer(profile, "avasset", "/tmp/registered.mp4");
    ASSERT_NE(consumer, nullptr);
    EXPECT_STREQ(mlt_properties_get(mlt_consumer_properties(consumer), "target"), "/tmp/registered.mp4");
    mlt_consumer_close(consumer);
    mlt_producer marker = mlt_factory_producer(profile, "marker", "clip.marker");
    ASSERT_NE(marker, nullptr);
    EXPECT_STREQ(mlt_properties_get(mlt_producer_properties(marker), "resource"), "clip.marker");
    mlt_producer_close(marker);
    // The DNG still services are reached through the same table; without a file neither opens,
    // but the factory must know both ids.
    mlt_consumer dng = mlt_factory_consumer(profile, "dng", nullptr);
    EXPECT_NE(dng, nullptr);
    if (dng)
        mlt_consumer_close(dng);
    mlt_profile_close(profile);
}

} // namespace
