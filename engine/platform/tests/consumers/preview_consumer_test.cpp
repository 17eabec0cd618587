// The "preview" consumer end to end with a counting display and SDL's dummy sound output: a
// three-second drama plays to its end at the drama's rate with the sound or the picture as the
// clock, seeks while paused show exactly the frame asked for, seeks while playing keep the
// reported position on the target, stops are prompt and repeatable, and a recording of what
// plays is a movie that decodes.
#include "../writers/MovieProbe.h"

#include "base/PlatformUtils.h"
#include "consumers/DisplayRenderInterface.h"
#include "consumers/consumer_preview.h"
#include "consumers/consumer_preview_record.h"
#include "mlt_consumer.h"
#include "mlt_events.h"
#include "mlt_factory.h"
#include "mlt_filter.h"
#include "mlt_frame.h"
#include "mlt_pool.h"
#include "mlt_service.h"
#include "mlt_playlist.h"
#include "mlt_producer.h"
#include "mlt_profile.h"
#include "mlt_properties.h"
#include "mlt_register_all.h"

#include <gtest/gtest.h>

#include <memory>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

class PreviewEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // No sound card here: SDL's dummy driver consumes the sound in real time.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        mlt_register_all();
        ASSERT_EQ(mlt_register_all_wait(), 0);
    }
};

const auto *g_environment = ::testing::AddGlobalTestEnvironment(new PreviewEnvironment);

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr int kFps = 30;
constexpr mlt_position kFrameTicks = 1000; // 30000 ticks a second
constexpr int kFrames = 90;                // three seconds
constexpr mlt_position kLength = kFrames * kFrameTicks;
constexpr auto kPatience = std::chrono::seconds(60);

class CountingDisplay : public DisplayRenderInterface
{
public:
    explicit CountingDisplay(bool texture) : texture_(texture) {}
    void drawFrame(mlt_frame) override { ++draws; }
    void presentFramebuffer() override { ++presents; }
    int isMetalDisplay() override { return texture_ ? 1 : 0; }
    void drawFrameAtTime(mlt_frame frame, double) override
    {
        ++draws;
        if (!frame || !mlt_properties_get_int(mlt_frame_properties(frame), "rendered"))
            ++unrendered;
    }
    void drawTextureAtTime(void *, double) override {}

    std::atomic<int> draws{0};
    std::atomic<int> presents{0};
    std::atomic<int> unrendered{0};

private:
    const bool texture_;
};

struct Shown
{
    mlt_position position;
    int media;
    int seeking;
    int eof;
    Clock::time_point when;
    std::string thread; // the sound's callback thread or the display link
};

// What the host sees of the consumer.
struct Observer
{
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Shown> shown;
    int threadsStopped = 0;

    void noteShown(mlt_frame frame)
    {
        mlt_properties properties = mlt_frame_properties(frame);
        {
            std::lock_guard<std::mutex> lock(mutex);
            shown.push_back({mlt_frame_get_position(frame), mlt_properties_get_int(properties, "media"),
                             mlt_properties_get_int(properties, "seeking"), mlt_properties_get_int(properties, "eof"),
                             Clock::now(), tarvo::GetThreadName()});
        }
        changed.notify_all();
    }
    bool waitFor(const std::function<bool()> &done)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, kPatience, done);
    }
    std::vector<Shown> snapshot()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return shown;
    }
};

void onShow(mlt_properties, Observer *observer, mlt_frame frame)
{
    observer->noteShown(frame);
}

void onThreadStopped(mlt_properties, Observer *observer)
{
    {
        std::lock_guard<std::mutex> lock(observer->mutex);
        ++observer->threadsStopped;
    }
    observer->changed.notify_all();
}

// Polls a condition that no event announces (the consumer's own pause at the end).
bool eventually(const std::function<bool()> &done)
{
    const auto deadline = Clock::now() + kPatience;
    while (!done()) {
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The drama's sound: a quiet square wave, so that the sound clock has something to play.
int toneGetAudio(mlt_frame frame, void **buffer, mlt_audio_format *format, int *frequency, int *channels,
                 int *samples)
{
    *format = mlt_audio_s16;
    *frequency = *frequency > 0 ? *frequency : 48000;
    *channels = *channels > 0 ? *channels : 2;
    *samples = *samples > 0 ? *samples : 1600;
    const int size = *samples * *channels * 2;
    auto *pcm = static_cast<int16_t *>(mlt_pool_alloc(size));
    for (int i = 0; i < *samples * *channels; ++i)
        pcm[i] = (i / 64) % 2 ? 1000 : -1000;
    mlt_frame_set_audio(frame, pcm, mlt_audio_s16, size, mlt_pool_release);
    *buffer = pcm;
    return 0;
}

mlt_frame addTone(mlt_filter, mlt_frame frame)
{
    mlt_frame_push_audio(frame, reinterpret_cast<void *>(toneGetAudio));
    return frame;
}

class PreviewConsumerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        profile_ = mlt_profile_new();
        profile_->width = kWidth;
        profile_->height = kHeight;
        mlt_profile_set_fps(profile_, kFps);
        ASSERT_EQ(mlt_profile_speed(profile_), double(kFrameTicks));
        playlist_ = mlt_playlist_new(profile_);
        mlt_producer colour = mlt_factory_producer(profile_, "colour", "blue");
        ASSERT_NE(colour, nullptr);
        mlt_playlist_append_io(playlist_, colour, 0, kLength - 1);
        mlt_producer_close(colour);
        mlt_filter tone = mlt_filter_new();
        ASSERT_NE(tone, nullptr);
        tone->process = addTone;
        mlt_service_attach(mlt_playlist_service(playlist_), tone);
        mlt_filter_close(tone);
    }
    void TearDown() override
    {
        if (consumer_) {
            mlt_consumer_stop(consumer_);
            mlt_consumer_close(consumer_);
        }
        mlt_playlist_close(playlist_);
        mlt_profile_close(profile_);
    }

    // The host's display outlives the consumer that draws on it: the fixture keeps every display
    // until TearDown has closed the consumer.
    CountingDisplay &newDisplay(bool texture)
    {
        displays_.push_back(std::make_unique<CountingDisplay>(texture));
        return *displays_.back();
    }

    // Made the way the hosts make it.
    void makeConsumer(CountingDisplay &display, int mute = 0, int strategy = 0)
    {
        consumer_ = static_cast<mlt_consumer>(consumer_preview_init(profile_, mlt_service_consumer_type, "preview", &display));
        ASSERT_NE(consumer_, nullptr);
        mlt_properties properties = mlt_consumer_properties(consumer_);
        mlt_properties_set_int(properties, "frequency", 48000);
        mlt_properties_set_int(properties, "channels", 2);
        mlt_properties_set_int(properties, "buffer", 1);
        mlt_properties_set_int(properties, "prefill", 0);
        mlt_properties_set_int(properties, "realtime", 0);
        mlt_properties_set_int(properties, "mute", mute);
        mlt_properties_set_int(properties, "fps_strategy", strategy);
        mlt_events_listen(properties, &observer_, "consumer-frame-show", reinterpret_cast<mlt_listener>(onShow));
        mlt_events_listen(properties, &observer_, "consumer-thread-stopped", reinterpret_cast<mlt_listener>(onThreadStopped));
        mlt_consumer_connect(consumer_, mlt_playlist_service(playlist_));
    }

    consumer_preview_s *record() { return static_cast<consumer_preview_s *>(consumer_->child); }
    int property(const char *name) { return mlt_properties_get_int(mlt_consumer_properties(consumer_), name); }

    bool waitForShownAt(mlt_position position)
    {
        return observer_.waitFor([&] {
            for (const Shown &s : observer_.shown)
                if (s.position == position)
                    return true;
            return false;
        });
    }
    bool waitForShownCount(size_t count)
    {
        return observer_.waitFor([&] { return observer_.shown.size() >= count; });
    }

    mlt_profile profile_ = nullptr;
    mlt_playlist playlist_ = nullptr;
    mlt_consumer consumer_ = nullptr;
    Observer observer_;
    std::vector<std::unique_ptr<CountingDisplay>> displays_;
};

struct ClockCase
{
    const char *name;
    bool textureDisplay;
    int mute;
    int strategy;
    const char *clockThread; // who fires the shows: the display link or the sound's callbacks
};

void PrintTo(const ClockCase &c, std::ostream *out)
{
    *out << c.name;
}

constexpr const char *kPictureClock = "preview_display_link";
constexpr const char *kSoundClock = "preview_audio_queue";

class PreviewPlaybackTest : public PreviewConsumerTest, public ::testing::WithParamInterface<ClockCase>
{
};

// Playback from the start shows the drama's frames in order, each exactly once, from its first
// frame on: whichever player is the clock reports them, at the profile's thirty pictures a
// second, and the end frame pauses the consumer.
TEST_P(PreviewPlaybackTest, PlaysTheDramaFrameByFrameAndPausesAtItsEnd)
{
    const ClockCase &c = GetParam();
    CountingDisplay &display = newDisplay(c.textureDisplay);
    makeConsumer(display, c.mute, c.strategy);
    ASSERT_NE(record()->audioPlayer, nullptr) << "the sound output is open";
    ASSERT_EQ(mlt_consumer_start(consumer_), 0);
    ASSERT_TRUE(observer_.waitFor([&] {
        return std::any_of(observer_.shown.begin(), observer_.shown.end(), [](const Shown &s) { return s.eof; });
    })) << "the end frame is shown";
    ASSERT_TRUE(eventually([&] { return property("pause") == 1; })) << "the consumer pauses itself at the end";
    EXPECT_EQ(record()->state.load(), ST_PAUSE);

    // The end frame is reported by both players and pauses whichever shows it first; a report of
    // the other player already on its way may still come after it, and is not looked at.
    const std::vector<Shown> shown = observer_.snapshot();
    std::vector<Shown> played;
    for (const Shown &s : shown) {
        if (s.eof) {
            EXPECT_EQ(s.position, kLength - 1);
            break;
        }
        played.push_back(s);
    }
    ASSERT_FALSE(played.empty());
    for (size_t i = 0; i < played.size(); ++i) {
        ASSERT_EQ(played[i].position, mlt_position(i) * kFrameTicks) << "report " << i;
        ASSERT_EQ(played[i].thread, c.clockThread) << "report " << i;
    }
    // With the sound as the clock the pictures run ahead of it by what the sound holds queued
    // (three frames) and in its playback buffers (ten): so many last frames may go unreported
    // when the end picture pauses the consumer.
    const size_t unreported = c.mute ? 0 : 3 + 10;
    EXPECT_LE(played.size(), size_t(kFrames));
    EXPECT_GE(played.size(), size_t(kFrames) - unreported);

    const double seconds = std::chrono::duration<double>(played.back().when - played.front().when).count();
    const double rate = double(played.size() - 1) / seconds;
    // About thirty: a loaded machine may slow the sound somewhat; half or double rate is wrong.
    EXPECT_GT(rate, 20.0) << "pictures a second";
    EXPECT_LT(rate, 40.0) << "pictures a second";
    EXPECT_EQ(display.unrendered.load(), 0) << "only rendered pictures reach the display";
    if (c.mute)
        EXPECT_GE(display.draws.load(), int(played.size())) << "the picture clock draws every picture it reports";
    else
        EXPECT_GE(display.draws.load(), kFrames / 2);
}

INSTANTIATE_TEST_SUITE_P(Clocks, PreviewPlaybackTest,
                         ::testing::Values(ClockCase{"SoundClockOpenGLDisplay", false, 0, 0, kSoundClock},
                                           ClockCase{"SoundClockTextureDisplay", true, 0, 0, kSoundClock},
                                           ClockCase{"MutedOpenGLDisplay", false, 1, 0, kPictureClock},
                                           ClockCase{"MutedOpenGLDisplaySynchronising", false, 1, 2, kPictureClock},
                                           ClockCase{"MutedTextureDisplay", true, 1, 0, kPictureClock}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(PreviewConsumerTest, SeekWhilePausedShowsExactlyTheTargetFrame)
{
    for (bool texture : {false, true}) {
        SCOPED_TRACE(texture ? "texture display" : "OpenGL display");
        CountingDisplay &display = newDisplay(texture);
        makeConsumer(display);
        mlt_properties_set_int(mlt_consumer_properties(consumer_), "pause", 1);
        ASSERT_EQ(mlt_consumer_start(consumer_), 0);

        const mlt_position targets[] = {45 * kFrameTicks, 60 * kFrameTicks, 12 * kFrameTicks};
        for (size_t i = 0; i < std::size(targets); ++i) {
            ASSERT_EQ(mlt_consumer_seek(consumer_, targets[i], 0), 0);
            EXPECT_EQ(mlt_consumer_position(consumer_), targets[i]) << "the target is reported at once";
            ASSERT_TRUE(waitForShownCount(i + 1));
        }
        // The frame of each seek arrived; one more would have shown before the next seek's.
        const std::vector<Shown> shown = observer_.snapshot();
        ASSERT_EQ(shown.size(), std::size(targets));
        for (size_t i = 0; i < shown.size(); ++i) {
            EXPECT_EQ(shown[i].position, targets[i]);
            EXPECT_EQ(shown[i].seeking, 1);
            EXPECT_EQ(shown[i].thread, kPictureClock) << "a paused consumer's clock is the picture";
        }
        EXPECT_EQ(mlt_consumer_position(consumer_), targets[2]);
        EXPECT_EQ(record()->state.load(), ST_PAUSE);
        EXPECT_EQ(display.unrendered.load(), 0);

        mlt_consumer_stop(consumer_);
        mlt_consumer_close(consumer_);
        consumer_ = nullptr;
        observer_.shown.clear();
    }
}

TEST_F(PreviewConsumerTest, SeekWhilePlayingContinuesFromTheTarget)
{
    CountingDisplay &display = newDisplay(false);
    makeConsumer(display);
    ASSERT_EQ(mlt_consumer_start(consumer_), 0);
    ASSERT_TRUE(waitForShownCount(5));
    const mlt_position target = 70 * kFrameTicks;
    ASSERT_EQ(mlt_consumer_seek(consumer_, target, 0), 0);
    EXPECT_EQ(mlt_consumer_position(consumer_), target) << "held on the target until its picture shows";
    ASSERT_TRUE(waitForShownAt(target + 5 * kFrameTicks));
    EXPECT_GE(mlt_consumer_position(consumer_), target);

    const std::vector<Shown> shown = observer_.snapshot();
    size_t first = 0;
    while (first < shown.size() && shown[first].position != target)
        ++first;
    ASSERT_LT(first, shown.size()) << "the target frame itself is shown";
    for (size_t i = first + 1; i < shown.size(); ++i)
        EXPECT_EQ(shown[i].position - shown[i - 1].position, kFrameTicks);
}

TEST_F(PreviewConsumerTest, PauseAndResumeContinueWhereThePictureStopped)
{
    CountingDisplay &display = newDisplay(false);
    makeConsumer(display);
    ASSERT_EQ(mlt_consumer_start(consumer_), 0);
    ASSERT_TRUE(waitForShownCount(10));
    // The position follows the pictures, which may trail the sound on a loaded machine.
    ASSERT_TRUE(eventually([&] { return mlt_consumer_position(consumer_) > 0; }));
    ASSERT_EQ(mlt_consumer_pause(consumer_), 0);
    EXPECT_EQ(property("pause"), 1);
    EXPECT_EQ(record()->state.load(), ST_PAUSE);
    // A picture already on its way to the screen when the pause came may still show and move
    // the position once; after that it stays where the pictures stopped.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const mlt_position pausedAt = mlt_consumer_position(consumer_);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(mlt_consumer_position(consumer_), pausedAt) << "a paused consumer's position stays";
    const size_t shownWhenPaused = observer_.snapshot().size();

    ASSERT_EQ(mlt_consumer_resume(consumer_), 0);
    // Playback goes on from the paused picture (a report already on its way when the pause
    // came may arrive first).
    size_t resumedAt = 0;
    ASSERT_TRUE(observer_.waitFor([&] {
        for (size_t i = shownWhenPaused; i < observer_.shown.size(); ++i)
            if (observer_.shown[i].position == pausedAt) {
                resumedAt = i;
                return true;
            }
        return false;
    })) << "playback resumes at the paused picture";
    ASSERT_TRUE(waitForShownCount(resumedAt + 6));
    std::vector<Shown> shown = observer_.snapshot();
    // A report of the paused picture that was already on its way when the pause came can come
    // before the resumed one: playback continues from the last showing of the paused picture.
    while (resumedAt + 1 < shown.size() && shown[resumedAt + 1].position == pausedAt)
        ++resumedAt;
    ASSERT_TRUE(waitForShownCount(resumedAt + 5));
    shown = observer_.snapshot();
    for (size_t i = resumedAt + 1; i < resumedAt + 5; ++i)
        EXPECT_EQ(shown[i].position, pausedAt + mlt_position(i - resumedAt) * kFrameTicks);
    EXPECT_EQ(property("pause"), 0);
}

TEST_F(PreviewConsumerTest, StopIsPromptRepeatableAndRestartable)
{
    CountingDisplay &display = newDisplay(false);
    makeConsumer(display);
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        const size_t before = observer_.snapshot().size();
        ASSERT_EQ(mlt_consumer_start(consumer_), 0);
        EXPECT_FALSE(mlt_consumer_is_stopped(consumer_));
        ASSERT_TRUE(waitForShownCount(before + 5));

        ASSERT_EQ(mlt_consumer_stop(consumer_), 0);
        EXPECT_TRUE(mlt_consumer_is_stopped(consumer_));
        EXPECT_EQ(record()->state.load(), ST_STOP);
        EXPECT_EQ(record()->render.count(), 0);
        EXPECT_EQ(record()->video.count(), 0);
        EXPECT_EQ(record()->audio.count(), 0);
        EXPECT_FALSE(record()->render.hasThread.load()) << "the render thread was joined";
        {
            std::lock_guard<std::mutex> lock(observer_.mutex);
            EXPECT_EQ(observer_.threadsStopped, run + 1);
        }
        const size_t shownAtStop = observer_.snapshot().size();

        ASSERT_EQ(mlt_consumer_stop(consumer_), 0) << "a second stop is harmless";
        EXPECT_EQ(record()->state.load(), ST_STOP);
        std::lock_guard<std::mutex> lock(observer_.mutex);
        EXPECT_EQ(observer_.threadsStopped, run + 1) << "no thread was left to stop";
        EXPECT_EQ(observer_.shown.size(), shownAtStop) << "nothing is shown after the stop";
    }
}

struct SeekFlagCase
{
    int previous;
    int flags;
    int64_t stored;
};

TEST_F(PreviewConsumerTest, SeekFlagsCarryTheEarlierBit4OnlyWithBit8)
{
    CountingDisplay &display = newDisplay(false);
    makeConsumer(display);
    const SeekFlagCase cases[] = {{4, 8, 12}, {4, 9, 13}, {0, 9, 9}, {4, 1, 1}, {5, 0, 0}, {12, 8, 12}};
    for (const SeekFlagCase &c : cases) {
        mlt_consumer_seek(consumer_, 1000, c.previous);
        const int id = record()->seek_id.load();
        mlt_consumer_seek(consumer_, 2000, c.flags);
        EXPECT_EQ(record()->seek_flag.load(), c.stored) << c.previous << " then " << c.flags;
        EXPECT_EQ(record()->seek_id.load(), id + 1);
        EXPECT_EQ(record()->seek_position.load(), 2000);
        EXPECT_EQ(record()->seek_reached.load(), 0);
        EXPECT_EQ(record()->video_pos.load(), -1);
    }
    // A refresh seeks to the current position with flags 9.
    mlt_consumer_seek(consumer_, 5000, 4);
    ASSERT_EQ(mlt_consumer_refresh(consumer_), 0);
    EXPECT_EQ(property("refresh"), 1);
    EXPECT_EQ(record()->seek_position.load(), 5000);
    EXPECT_EQ(record()->seek_flag.load(), 13);
}

TEST_F(PreviewConsumerTest, RecordsWhatPlaysIntoAMovie)
{
    ScratchFolder folder;
    const std::string target = folder.path("recording.mp4");
    CountingDisplay &display = newDisplay(false);
    // With the picture as the clock every frame played is rendered, none dropped for lateness.
    makeConsumer(display, 1);
    mlt_properties properties = mlt_consumer_properties(consumer_);
    // Whole quarter turns count: 100 degrees records a quarter turn.
    mlt_properties_set_int(properties, "record_rotation", 100);
    int wait = 1;
    mlt_events_fire(properties, "stop-record", &wait, nullptr); // nothing recording: returns at once

    ASSERT_EQ(mlt_consumer_start(consumer_), 0);
    ASSERT_TRUE(waitForShownCount(3));
    mlt_events_fire(properties, "start-record", target.c_str(), nullptr);
    ASSERT_TRUE(record()->recording);
    const size_t started = observer_.snapshot().size();
    ASSERT_TRUE(waitForShownCount(started + 30));
    mlt_events_fire(properties, "stop-record", &wait, nullptr);
    EXPECT_FALSE(record()->recording);
    mlt_consumer_stop(consumer_);

    const ProbedMovie movie = probeMovie(target);
    ASSERT_TRUE(movie.opened);
    EXPECT_TRUE(movie.hasVideo);
    EXPECT_EQ(movie.width, kWidth);
    EXPECT_EQ(movie.height, kHeight);
    EXPECT_GE(movie.decodedPictures, 28) << "the thirty pictures played while recording";
    ASSERT_TRUE(movie.hasDisplayMatrix) << "the recording plays turned";
    EXPECT_NEAR(movie.displayRotation, -90, 1e-6) << "a clockwise quarter turn";
}

} // namespace
