// The "sdl_still" and "sdl_preview" consumers: they start, report what they should and stop
// cleanly, twice in a row, around the host's lock functions; "sdl_preview" plays through its
// "sdl" play consumer into a window, read back from SDL's dummy video driver.
#include "consumers/consumer_sdl_preview.h"
#include "consumers/consumer_sdl_still.h"
#include "mlt_consumer.h"
#include "mlt_events.h"
#include "mlt_factory.h"
#include "mlt_frame.h"
#include "mlt_producer.h"
#include "mlt_profile.h"
#include "mlt_properties.h"
#include "mlt_service.h"
#include "producers/producer_marker.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

namespace {

// No screen and no sound card here: SDL's dummy drivers stand in.
class SdlDriversEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
};

const auto *g_sdlEnvironment = ::testing::AddGlobalTestEnvironment(new SdlDriversEnvironment);

// The host's user-interface lock as the consumers see it: two plain functions.
std::atomic<int> g_locks{0};
std::atomic<int> g_unlocks{0};
std::mutex g_waitMutex;
std::condition_variable g_wait;

void appLock()
{
    g_locks.fetch_add(1);
    std::lock_guard<std::mutex> lock(g_waitMutex);
    g_wait.notify_all();
}

void appUnlock()
{
    g_unlocks.fetch_add(1);
}

bool waitForLocks(int count)
{
    std::unique_lock<std::mutex> lock(g_waitMutex);
    return g_wait.wait_for(lock, std::chrono::seconds(30), [count] { return g_locks.load() >= count; });
}

struct Shows
{
    std::atomic<int> count{0};
    std::atomic<mlt_position> last{-1};
};

void on_show(mlt_properties, Shows *shows, mlt_frame frame)
{
    shows->last = mlt_frame_get_position(frame);
    shows->count.fetch_add(1);
}

class SdlConsumerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_locks = 0;
        g_unlocks = 0;
        profile_ = mlt_profile_new();
        profile_->width = 160;
        profile_->height = 90;
        mlt_profile_set_fps(profile_, 30);
        producer_ = static_cast<mlt_producer>(
            producer_marker_init(profile_, mlt_service_producer_type, "marker", "sdl.marker"));
        ASSERT_NE(producer_, nullptr);
    }
    void TearDown() override
    {
        mlt_producer_close(producer_);
        mlt_profile_close(profile_);
    }

    void giveHostLock(mlt_consumer consumer)
    {
        mlt_properties properties = mlt_consumer_properties(consumer);
        mlt_properties_set_data(properties, "app_lock", reinterpret_cast<void *>(appLock), 0, nullptr, nullptr);
        mlt_properties_set_data(properties, "app_unlock", reinterpret_cast<void *>(appUnlock), 0, nullptr, nullptr);
    }

    mlt_profile profile_ = nullptr;
    mlt_producer producer_ = nullptr;
};

TEST_F(SdlConsumerTest, StillReportsAPausedPictureOnceAndStopsCleanly)
{
    auto consumer =
        static_cast<mlt_consumer>(consumer_sdl_still_init(profile_, mlt_service_consumer_type, "sdl_still", "160x90"));
    ASSERT_NE(consumer, nullptr);
    mlt_properties properties = mlt_consumer_properties(consumer);
    EXPECT_STREQ(mlt_properties_get(properties, "rescale"), "nearest");
    EXPECT_EQ(mlt_properties_get_int(properties, "real_time"), 0);
    giveHostLock(consumer);
    Shows shows;
    mlt_events_listen(properties, &shows, "consumer-frame-show", reinterpret_cast<mlt_listener>(on_show));
    mlt_consumer_connect(consumer, mlt_producer_service(producer_));

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const int showsBefore = shows.count.load();
        mlt_consumer_pause(consumer); // every frame shows the same position
        ASSERT_EQ(mlt_consumer_start(consumer), 0);
        EXPECT_FALSE(mlt_consumer_is_stopped(consumer));
        ASSERT_TRUE(waitForLocks(g_locks.load() + 20));
        mlt_consumer_stop(consumer);
        EXPECT_TRUE(mlt_consumer_is_stopped(consumer));
        mlt_consumer_stop(consumer); // harmless
        // A new start forgets the last position: the picture is reported once again.
        EXPECT_EQ(shows.count.load() - showsBefore, 1);
        EXPECT_EQ(g_locks.load(), g_unlocks.load());
    }
    mlt_consumer_close(consumer);
}

void on_cost(mlt_properties, double *seen, void *cost)
{
    *seen = *static_cast<double *>(cost);
}

TEST_F(SdlConsumerTest, StillForwardsTheRenderCost)
{
    auto consumer =
        static_cast<mlt_consumer>(consumer_sdl_still_init(profile_, mlt_service_consumer_type, "sdl_still", nullptr));
    ASSERT_NE(consumer, nullptr);
    double seen = 0;
    mlt_events_listen(mlt_consumer_properties(consumer), &seen, "consumer-frame-render-cost",
                      reinterpret_cast<mlt_listener>(on_cost));
    consumer_preview_frame_render_cost_cb_sdl(consumer, 12.5);
    EXPECT_EQ(seen, 12.5);
    mlt_consumer_close(consumer);
}

TEST_F(SdlConsumerTest, PreviewWrapperStartsAndStopsCleanly)
{
    auto consumer = static_cast<mlt_consumer>(
        consumer_sdl_preview_init(profile_, mlt_service_consumer_type, "sdl_preview", "320x180"));
    ASSERT_NE(consumer, nullptr);
    mlt_properties properties = mlt_consumer_properties(consumer);
    EXPECT_EQ(mlt_properties_get_int(properties, "width"), 320);
    EXPECT_EQ(mlt_properties_get_int(properties, "height"), 180);
    EXPECT_STREQ(mlt_properties_get(properties, "mlt_image_format"), "glsl");
    EXPECT_EQ(mlt_properties_get_int(properties, "buffer"), 8);
    EXPECT_EQ(mlt_properties_get_int(properties, "real_time"), -1);
    mlt_producer_set_speed(producer_, mlt_profile_speed(profile_));
    mlt_consumer_connect(consumer, mlt_producer_service(producer_));

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        mlt_output_file = 1;
        ASSERT_EQ(mlt_consumer_start(consumer), 0);
        EXPECT_EQ(mlt_output_file, 0);
        EXPECT_FALSE(mlt_consumer_is_stopped(consumer));
        mlt_properties_set_int(properties, "refresh", 1);
        mlt_events_fire(properties, "consumer-start-record", nullptr, nullptr);
        mlt_consumer_stop(consumer);
        EXPECT_TRUE(mlt_consumer_is_stopped(consumer));
        mlt_consumer_stop(consumer);
    }
    mlt_consumer_close(consumer);
}

TEST_F(SdlConsumerTest, RegisteredUnderTheirIds)
{
    for (const char *id : {"sdl_still", "sdl_preview", "sdl", "pixbuf"}) {
        mlt_consumer consumer = mlt_factory_consumer(profile_, id, nullptr);
        EXPECT_NE(consumer, nullptr) << id;
        mlt_consumer_close(consumer);
    }
}

struct Played
{
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<mlt_position> positions;
    std::vector<std::chrono::steady_clock::time_point> times;
    int pauses = 0;
};

void on_played(mlt_properties, Played *played, mlt_frame frame)
{
    {
        std::lock_guard<std::mutex> lock(played->mutex);
        played->positions.push_back(mlt_frame_get_position(frame));
        played->times.push_back(std::chrono::steady_clock::now());
    }
    played->changed.notify_all();
}

void on_paused(mlt_properties, Played *played)
{
    {
        std::lock_guard<std::mutex> lock(played->mutex);
        ++played->pauses;
    }
    played->changed.notify_all();
}

struct Rgb
{
    int r = -1, g = -1, b = -1;
};

// The pixel at (x, y) from the top of an uncompressed 24- or 32-bit BMP file.
Rgb bmpPixel(const std::string &path, int x, int y)
{
    std::ifstream file(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    auto u32 = [&](size_t at) {
        return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
               uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
    };
    if (bytes.size() < 54 || bytes.compare(0, 2, "BM") != 0)
        return {};
    const uint32_t offset = u32(10);
    const int width = int(u32(18));
    const int height = int(int32_t(u32(22)));
    const int bytesPerPixel = (uint8_t(bytes[28]) | uint8_t(bytes[29]) << 8) / 8;
    const size_t stride = (size_t(width) * bytesPerPixel + 3) / 4 * 4;
    const int row = height > 0 ? height - 1 - y : y; // rows are stored bottom-up
    const size_t at = offset + size_t(row) * stride + size_t(x) * bytesPerPixel;
    if (bytesPerPixel < 3 || at + 3 > bytes.size())
        return {};
    return Rgb{uint8_t(bytes[at + 2]), uint8_t(bytes[at + 1]), uint8_t(bytes[at])};
}

// "sdl_preview" plays the producer through its "sdl" play consumer: the frames in order from the
// first at about the profile's rate, their pictures in the play consumer's window (SDL's dummy
// video driver keeps every picture shown as a bitmap), and a pause announced to the host.
TEST_F(SdlConsumerTest, PreviewPlaysTheProducerInAWindowThroughItsPlayConsumer)
{
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("qelt-sdl-" + std::to_string(getpid()));
    fs::create_directories(folder);
    const fs::path previous = fs::current_path();
    fs::current_path(folder); // the dummy driver writes its bitmaps into the working folder
    setenv("SDL_VIDEO_DUMMY_SAVE_FRAMES", "1", 1);

    auto consumer = static_cast<mlt_consumer>(
        consumer_sdl_preview_init(profile_, mlt_service_consumer_type, "sdl_preview", "160x90"));
    ASSERT_NE(consumer, nullptr);
    mlt_properties properties = mlt_consumer_properties(consumer);
    Played played;
    mlt_events_listen(properties, &played, "consumer-frame-show", reinterpret_cast<mlt_listener>(on_played));
    mlt_events_listen(properties, &played, "consumer-sdl-paused", reinterpret_cast<mlt_listener>(on_paused));
    mlt_consumer_connect(consumer, mlt_producer_service(producer_));
    ASSERT_EQ(mlt_consumer_start(consumer), 0);
    constexpr size_t kFrames = 45;
    {
        std::unique_lock<std::mutex> lock(played.mutex);
        ASSERT_TRUE(played.changed.wait_for(lock, std::chrono::seconds(60),
                                            [&] { return played.positions.size() >= kFrames; }));
    }
    mlt_producer_set_speed(producer_, 0);
    {
        std::unique_lock<std::mutex> lock(played.mutex);
        EXPECT_TRUE(played.changed.wait_for(lock, std::chrono::seconds(10), [&] { return played.pauses > 0; }))
            << "the pause is announced";
    }
    mlt_consumer_stop(consumer);
    mlt_consumer_close(consumer);
    unsetenv("SDL_VIDEO_DUMMY_SAVE_FRAMES");
    fs::current_path(previous);

    const mlt_position frameTicks = mlt_position(mlt_profile_speed(profile_));
    for (size_t i = 0; i < kFrames; ++i)
        ASSERT_EQ(played.positions[i], mlt_position(i) * frameTicks) << "frame " << i;
    const double seconds = std::chrono::duration<double>(played.times[kFrames - 1] - played.times[0]).count();
    const double rate = double(kFrames - 1) / seconds;
    EXPECT_GT(rate, 20.0) << "pictures a second";
    EXPECT_LT(rate, 40.0) << "pictures a second";

    std::vector<std::string> bitmaps;
    for (const auto &entry : fs::directory_iterator(folder))
        bitmaps.push_back(entry.path().string());
    std::sort(bitmaps.begin(), bitmaps.end());
    ASSERT_GE(bitmaps.size(), kFrames) << "a picture in the window for every frame shown";
    // The marker paints its frames red, green and blue in turn (the time code sits above).
    const Rgb kExpected[] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    for (size_t i = 0; i < 6; ++i) {
        const Rgb pixel = bmpPixel(bitmaps[i], 8, 82);
        const Rgb &want = kExpected[i % 3];
        EXPECT_NEAR(pixel.r, want.r, 8) << bitmaps[i];
        EXPECT_NEAR(pixel.g, want.g, 8) << bitmaps[i];
        EXPECT_NEAR(pixel.b, want.b, 8) << bitmaps[i];
    }
    fs::remove_all(folder);
}

} // namespace
