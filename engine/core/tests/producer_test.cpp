// The producer base: defaults, play and clip windows, seeking under the end rules, the frame
// request with its "meta."/"set." stamping, cuts, clones and the profile taken from a producer.
#include "internal/CutClonePlanner.h"
#include "mlt_events.h"
#include "mlt_factory.h"
#include "mlt_filter.h"
#include "mlt_frame.h"
#include "mlt_log.h"
#include "mlt_producer.h"
#include "mlt_profile.h"
#include "mlt_repository.h"
#include "mlt_tractor.h"
#include "mlt_utils.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A concrete producer as the engine's file producers are built: it makes a real (non-test)
// frame at its absolute position and advances itself.
struct Source
{
    struct mlt_producer_s producer;
    int calls;
    int result;
    int notifications;
    const void *last_event;
    int last_value;
};

uint8_t g_pixel[4];

int sourceImage(mlt_frame, uint8_t **image, mlt_image_format *format, int *width, int *height, int)
{
    *image = g_pixel;
    *format = mlt_image_rgb24a;
    *width = 1;
    *height = 1;
    return 0;
}

int sourceAudio(mlt_frame, void **buffer, mlt_audio_format *, int *, int *, int *)
{
    *buffer = nullptr;
    return 0;
}

int sourceGetFrame(mlt_producer self, mlt_frame *frame, int)
{
    auto *source = static_cast<Source *>(self->child);
    ++source->calls;
    *frame = mlt_frame_init(mlt_producer_service(self));
    mlt_frame_set_position(*frame, mlt_producer_frame(self));
    mlt_frame_push_get_image(*frame, sourceImage);
    mlt_frame_push_audio(*frame, reinterpret_cast<void *>(sourceAudio));
    mlt_properties_set_data(mlt_frame_properties(*frame), "made_by", self, 0, nullptr, nullptr);
    mlt_producer_prepare_next(self);
    return source->result;
}

void sourceChainNotify(mlt_producer self, mlt_service_event event, void *value, void *)
{
    auto *source = static_cast<Source *>(self->child);
    ++source->notifications;
    source->last_event = event;
    source->last_value = value ? *static_cast<int *>(value) : -1;
}

mlt_producer newSource(mlt_profile profile = nullptr)
{
    auto *source = static_cast<Source *>(mlt_zero_alloc(sizeof(Source)));
    mlt_producer producer = &source->producer;
    EXPECT_EQ(mlt_producer_init(producer, source), 0);
    producer->get_frame = sourceGetFrame;
    producer->chain_notify = sourceChainNotify;
    if (profile)
        mlt_service_set_profile(mlt_producer_service(producer), profile);
    return producer;
}

Source *sourceOf(mlt_producer producer)
{
    return static_cast<Source *>(producer->child);
}

void setWindow(mlt_producer producer, mlt_position in, mlt_position out)
{
    mlt_properties properties = mlt_producer_properties(producer);
    mlt_properties_set_position(properties, "in", in);
    mlt_properties_set_position(properties, "out", out);
}

// Pulls one frame through the service, as a consumer does; returns its position.
mlt_position pull(mlt_producer producer, mlt_frame *kept = nullptr)
{
    mlt_frame frame = nullptr;
    mlt_service_get_frame(mlt_producer_service(producer), &frame, 0);
    const mlt_position position = mlt_frame_get_position(frame);
    if (kept)
        *kept = frame;
    else
        mlt_frame_close(frame);
    return position;
}

int g_producer_changes = 0;

void countChange(mlt_properties, void *)
{
    ++g_producer_changes;
}

std::vector<std::string> g_log;

void captureLog(void *, int level, const char *format, va_list arguments)
{
    if (level > MLT_LOG_ERROR)
        return;
    char line[256];
    std::vsnprintf(line, sizeof line, format, arguments);
    g_log.push_back(line);
}

class ProducerTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        g_log.clear();
        g_producer_changes = 0;
        mlt_log_set_callback(captureLog);
    }

    void TearDown() override { mlt_log_set_output(1); }
};

TEST_F(ProducerTest, NewProducerHasTheDocumentedDefaults)
{
    mlt_producer producer = mlt_producer_new(nullptr);
    ASSERT_NE(producer, nullptr);
    mlt_properties properties = mlt_producer_properties(producer);
    EXPECT_STREQ(mlt_properties_get(properties, "mlt_type"), "mlt_producer");
    EXPECT_STREQ(mlt_properties_get(properties, "resource"), "<producer>");
    EXPECT_EQ(mlt_producer_get_in(producer), 0);
    EXPECT_EQ(mlt_producer_get_out(producer), 1079999999);
    EXPECT_EQ(mlt_producer_get_length(producer), 1080000000);
    EXPECT_EQ(mlt_properties_get_position(properties, "frame_count"), 1080000000);
    EXPECT_DOUBLE_EQ(mlt_producer_get_speed(producer), 1000.0);
    EXPECT_DOUBLE_EQ(mlt_properties_get_double(properties, "speed"), 1.0);
    EXPECT_EQ(mlt_producer_get_clip_in(producer), -1);
    EXPECT_EQ(mlt_producer_get_clip_out(producer), -1);
    EXPECT_EQ(mlt_properties_get_int(properties, "eof"), 0);
    EXPECT_DOUBLE_EQ(mlt_properties_get_double(properties, "opacity"), 1.0);
    const mlt_rect scale = mlt_properties_get_rect(properties, "scale");
    EXPECT_EQ((std::vector<double>{scale.x, scale.y, scale.w, scale.h}), (std::vector<double>{1, 1, 0, 0}));
    EXPECT_DOUBLE_EQ(mlt_properties_get_double(properties, "aspect_ratio"), 0.0) << "no profile";
    EXPECT_EQ(mlt_service_identify(mlt_producer_service(producer)), mlt_service_producer_type);
    mlt_producer_close(producer);

    mlt_profile profile = mlt_profile_new();
    profile->sample_aspect_num = 4;
    profile->sample_aspect_den = 3;
    producer = mlt_producer_new(profile);
    EXPECT_DOUBLE_EQ(mlt_properties_get_double(mlt_producer_properties(producer), "aspect_ratio"), 4.0 / 3.0);
    EXPECT_DOUBLE_EQ(mlt_producer_get_fps(producer), 30.0);
    mlt_producer_close(producer);
    mlt_profile_close(profile);
}

struct SeekCase
{
    const char *name;
    mlt_position in, out, clip_in, clip_out;
    int eof;
    int ignore_points;
    mlt_position seek;
    mlt_position position;
    double speed;
    mlt_position frame;
};

TEST_F(ProducerTest, SeekingKeepsThePositionInsideTheWindowByTheEndRule)
{
    const SeekCase cases[] = {
        {"pause at the end", 3000, 5999, -1, -1, 0, 0, 4000, 2999, 0, 5999},
        {"loop", 3000, 5999, -1, -1, 1, 0, 4000, 1000, 1000, 4000},
        {"continue", 3000, 5999, -1, -1, 2, 0, 4000, 4000, 1000, 7000},
        {"inside", 3000, 5999, -1, -1, 0, 0, 2999, 2999, 1000, 5999},
        {"before the start", 3000, 5999, -1, -1, 0, 0, -50, 0, 1000, 3000},
        {"clip start", 0, 2999, 500, 1500, 0, 0, 100, 500, 1000, 500},
        {"clip end pauses", 0, 2999, 500, 1500, 0, 0, 2000, 1500, 0, 1500},
        {"clip loop not before its start", 0, 2999, 500, 1500, 1, 0, 2000, 500, 1000, 500},
        {"clip outside the window is ignored", 0, 2999, 0, 5000, 0, 0, 2500, 2500, 1000, 2500},
        {"ignore points", 3000, 5999, -1, -1, 0, 1, 4000, 4000, 1000, 4000},
        {"empty window", 0, -1, -1, -1, 0, 0, 100, 0, 1000, 0},
    };
    for (const SeekCase &c : cases) {
        SCOPED_TRACE(c.name);
        mlt_producer producer = mlt_producer_new(nullptr);
        mlt_properties properties = mlt_producer_properties(producer);
        setWindow(producer, c.in, c.out);
        mlt_properties_set_position(properties, "_clip_in", c.clip_in);
        mlt_properties_set_position(properties, "_clip_out", c.clip_out);
        mlt_properties_set_int(properties, "eof", c.eof);
        if (c.ignore_points)
            mlt_properties_set_int(properties, "ignore_points", 1);
        EXPECT_EQ(mlt_producer_seek(producer, c.seek), 0);
        EXPECT_EQ(mlt_producer_position(producer), c.position);
        EXPECT_DOUBLE_EQ(mlt_producer_get_speed(producer), c.speed);
        EXPECT_EQ(mlt_producer_frame(producer), c.frame);
        mlt_producer_close(producer);
    }
}

TEST_F(ProducerTest, SeekTimeKeepsTheTextAndSeeksToItsValue)
{
    mlt_producer producer = mlt_producer_new(nullptr);
    EXPECT_EQ(mlt_producer_seek_time(producer, "2000"), 0);
    EXPECT_STREQ(mlt_properties_get(mlt_producer_properties(producer), "_seek_time"), "2000");
    EXPECT_EQ(mlt_producer_position(producer), 2000);
    EXPECT_STREQ(mlt_producer_frame_time(producer, mlt_time_frames), "2000");
    mlt_producer_close(producer);
}

struct PlayCase
{
    const char *name;
    int eof;
    std::vector<mlt_position> positions;
    double final_speed;
};

TEST_F(ProducerTest, PlayingStepsByTheSpeedAndObeysTheEndRule)
{
    const PlayCase cases[] = {
        {"pause", 0, {3000, 4000, 5000, 5999, 5999}, 0},
        {"loop", 1, {3000, 4000, 5000, 3000, 4000}, 1000},
    };
    for (const PlayCase &c : cases) {
        SCOPED_TRACE(c.name);
        mlt_producer producer = newSource();
        setWindow(producer, 3000, 5999);
        mlt_properties_set_int(mlt_producer_properties(producer), "eof", c.eof);
        mlt_producer_seek(producer, 0);
        std::vector<mlt_position> positions;
        for (size_t i = 0; i < c.positions.size(); ++i)
            positions.push_back(pull(producer));
        EXPECT_EQ(positions, c.positions);
        EXPECT_DOUBLE_EQ(mlt_producer_get_speed(producer), c.final_speed);
        mlt_producer_close(producer);
    }
}

TEST_F(ProducerTest, ContinuingPastTheWindowDeliversEmptyTestFrames)
{
    mlt_producer producer = newSource();
    setWindow(producer, 3000, 5999);
    mlt_properties_set_int(mlt_producer_properties(producer), "eof", 2);
    mlt_producer_seek(producer, 2000);
    EXPECT_EQ(pull(producer), 5000);
    EXPECT_EQ(sourceOf(producer)->calls, 1);
    // Past the end of the window the source is no longer asked, but the position runs on.
    mlt_frame frame = nullptr;
    EXPECT_EQ(pull(producer, &frame), 3000) << "relative position of the empty frame";
    mlt_properties properties = mlt_frame_properties(frame);
    EXPECT_EQ(sourceOf(producer)->calls, 1);
    EXPECT_EQ(mlt_properties_get_int(properties, "test_image"), 1);
    EXPECT_EQ(mlt_properties_get_int(properties, "test_audio"), 1);
    EXPECT_EQ(mlt_frame_get_original_producer(frame), producer);
    EXPECT_EQ(mlt_producer_position(producer), 4000);
    mlt_frame_close(frame);
    mlt_producer_close(producer);
}

TEST_F(ProducerTest, BaseProducerWithoutSourceDeliversTestFramesAndAdvances)
{
    mlt_producer producer = mlt_producer_new(nullptr);
    mlt_producer_seek(producer, 1000);
    mlt_frame frame = nullptr;
    EXPECT_EQ(mlt_service_get_frame(mlt_producer_service(producer), &frame, 0), 0);
    mlt_properties properties = mlt_frame_properties(frame);
    EXPECT_EQ(mlt_frame_get_position(frame), 1000);
    EXPECT_EQ(mlt_properties_get_int(properties, "test_image"), 1);
    EXPECT_EQ(mlt_properties_get_int(properties, "test_audio"), 1);
    EXPECT_DOUBLE_EQ(mlt_properties_get_double(properties, "_speed"), 1000.0);
    EXPECT_EQ(mlt_frame_get_original_producer(frame), producer);
    EXPECT_EQ(mlt_producer_position(producer), 2000);
    mlt_frame_close(frame);
    mlt_producer_close(producer);
}

TEST_F(ProducerTest, ConcreteFramesAreMarkedRealAndCarryTheSpeed)
{
    mlt_producer producer = newSource();
    mlt_producer_set_speed(producer, 500);
    mlt_frame frame = nullptr;
    pull(producer, &frame);
    mlt_properties properties = mlt_frame_properties(frame);
    EXPECT_EQ(mlt_properties_get_int(properties, "test_image"), 0);
    EXPECT_EQ(mlt_properties_get_int(properties, "test_audio"), 0);
    EXPECT_DOUBLE_EQ(mlt_properties_get_double(properties, "_speed"), 500.0);
    EXPECT_EQ(mlt_frame_get_original_producer(frame), producer);
    EXPECT_EQ(mlt_producer_position(producer), 500);
    mlt_frame_close(frame);
    mlt_producer_close(producer);
}

TEST_F(ProducerTest, FailingSourceResultIsPassedOn)
{
    mlt_producer producer = newSource();
    sourceOf(producer)->result = 7;
    mlt_frame frame = nullptr;
    EXPECT_EQ(mlt_service_get_frame(mlt_producer_service(producer), &frame, 0), 7);
    ASSERT_NE(frame, nullptr);
    mlt_frame_close(frame);
    mlt_producer_close(producer);
}

TEST_F(ProducerTest, PrepareNextWithoutSpeedStaysPut)
{
    mlt_producer producer = mlt_producer_new(nullptr);
    mlt_producer_seek(producer, 1234);
    mlt_producer_set_speed(producer, 0);
    mlt_producer_prepare_next(producer);
    EXPECT_EQ(mlt_producer_position(producer), 1234);
    mlt_producer_set_speed(producer, -1000);
    mlt_producer_prepare_next(producer);
    EXPECT_EQ(mlt_producer_position(producer), 234);
    mlt_producer_close(producer);
}

TEST_F(ProducerTest, MetaAndSetPropertiesAreStampedOnEveryFrame)
{
    mlt_producer producer = newSource();
    mlt_properties properties = mlt_producer_properties(producer);
    mlt_properties_set_int(properties, "meta.media.width", 1920);
    mlt_properties_set(properties, "meta.attr.title", "Harbour");
    mlt_properties_set_double(properties, "set.volume_hint", 0.5);
    mlt_properties_set(properties, "other", "not copied");
    for (int i = 0; i < 2; ++i) {
        mlt_frame frame = nullptr;
        pull(producer, &frame);
        mlt_properties frameBag = mlt_frame_properties(frame);
        EXPECT_EQ(mlt_properties_get_int(frameBag, "meta.media.width"), 1920);
        EXPECT_STREQ(mlt_properties_get(frameBag, "meta.attr.title"), "Harbour");
        EXPECT_DOUBLE_EQ(mlt_properties_get_double(frameBag, "volume_hint"), 0.5);
        EXPECT_EQ(mlt_properties_get(frameBag, "set.volume_hint"), nullptr);
        EXPECT_EQ(mlt_properties_get(frameBag, "other"), nullptr);
        mlt_frame_close(frame);
    }
    mlt_producer_close(producer);
}

struct WindowCase
{
    const char *name;
    mlt_position length;
    bool blank;
    mlt_position in, out;
    mlt_position expected_in, expected_out, expected_length;
};

TEST_F(ProducerTest, SettingThePlayWindowClampsSwapsAndGrowsBlanks)
{
    const WindowCase cases[] = {
        {"swapped", 1080000000, false, 6000, 3000, 3000, 6000, 1080000000},
        {"no length", 0, false, 6000, 3000, 0, -1, 0},
        {"negative in", 3000, false, -5, 100, 0, 100, 3000},
        {"open end", 3000, false, 10, -1, 10, 2999, 3000},
        {"end past the length", 3000, false, 10, 5000, 10, 2999, 3000},
        {"start past the length", 3000, false, 5000, -1, 2999, 2999, 3000},
        {"blank grows", 100, true, 10, 500, 10, 500, 501},
    };
    for (const WindowCase &c : cases) {
        SCOPED_TRACE(c.name);
        mlt_producer producer = mlt_producer_new(nullptr);
        mlt_properties properties = mlt_producer_properties(producer);
        mlt_properties_set_position(properties, "length", c.length);
        if (c.blank)
            mlt_properties_set(properties, "resource", "blank");
        EXPECT_EQ(mlt_producer_set_in_and_out(producer, c.in, c.out), nullptr);
        EXPECT_EQ(mlt_producer_get_in(producer), c.expected_in);
        EXPECT_EQ(mlt_producer_get_out(producer), c.expected_out);
        EXPECT_EQ(mlt_producer_get_length(producer), c.expected_length);
        mlt_producer_close(producer);
    }
}

TEST_F(ProducerTest, WindowChangeAnnouncesOneProducerChange)
{
    mlt_producer producer = mlt_producer_new(nullptr);
    mlt_properties properties = mlt_producer_properties(producer);
    mlt_events_listen(properties, &g_producer_changes, "producer-changed", reinterpret_cast<mlt_listener>(countChange));
    mlt_producer_set_in_and_out(producer, 1000, 2000);
    EXPECT_EQ(g_producer_changes, 1);
    mlt_properties_set_position(properties, "length", 5000);
    EXPECT_EQ(g_producer_changes, 2);
    mlt_properties_set(properties, "resource", "unrelated");
    EXPECT_EQ(g_producer_changes, 2);
    mlt_events_fire(properties, "service-changed", static_cast<void *>(nullptr));
    EXPECT_EQ(g_producer_changes, 3);
    mlt_producer_close(producer);
}

struct ClipCase
{
    const char *name;
    bool blank;
    mlt_position clip_in, clip_out;
    mlt_position expected_in, expected_out;
    mlt_position expected_out_point, expected_length;
};

TEST_F(ProducerTest, SettingTheClipWindowOrdersAndClampsIt)
{
    // The producer plays 0 to 2999 of a 3000-tick source.
    const ClipCase cases[] = {
        {"negative start", false, -5, 100, 0, 100, 2999, 3000},
        {"reversed", false, 200, 100, 100, 200, 2999, 3000},
        {"end past the window", false, 100, 9000, 100, 2999, 2999, 3000},
        {"start past the window", false, 9000, 100, 100, 2999, 2999, 3000},
        {"both negative", false, -5, -1, -5, -1, 2999, 3000},
        {"blank grows", true, 10, 4000, 10, 4000, 4000, 4001},
    };
    for (const ClipCase &c : cases) {
        SCOPED_TRACE(c.name);
        mlt_producer producer = mlt_producer_new(nullptr);
        mlt_properties properties = mlt_producer_properties(producer);
        mlt_properties_set_position(properties, "length", 3000);
        mlt_producer_set_in_and_out(producer, 0, 2999);
        if (c.blank)
            mlt_properties_set(properties, "resource", "blank");
        EXPECT_EQ(mlt_producer_set_clip_in_and_out(producer, c.clip_in, c.clip_out), nullptr);
        EXPECT_EQ(mlt_producer_get_clip_in(producer), c.expected_in);
        EXPECT_EQ(mlt_producer_get_clip_out(producer), c.expected_out);
        EXPECT_EQ(mlt_producer_get_out(producer), c.expected_out_point);
        EXPECT_EQ(mlt_producer_get_length(producer), c.expected_length);
        mlt_producer_close(producer);
    }
}

TEST_F(ProducerTest, PlaytimesOfBothWindows)
{
    mlt_producer producer = mlt_producer_new(nullptr);
    setWindow(producer, 1000, 3999);
    EXPECT_EQ(mlt_producer_get_playtime(producer), 3000);
    EXPECT_EQ(mlt_producer_get_clip_playtime(producer), 3000) << "no clip window";
    mlt_producer_set_clip_in_and_out(producer, 500, 1499);
    EXPECT_EQ(mlt_producer_get_clip_playtime(producer), 1000);
    EXPECT_EQ(mlt_producer_clear(producer), 0);
    EXPECT_EQ(mlt_producer_get_in(producer), 0);
    EXPECT_EQ(mlt_producer_get_out(producer), -1);
    EXPECT_EQ(mlt_producer_get_playtime(producer), 0);
    EXPECT_EQ(mlt_producer_get_playtime(nullptr), 0);
    mlt_producer_close(producer);
}

TEST_F(ProducerTest, CutCoversTheParentsWindowAndHoldsTheParent)
{
    mlt_producer parent = newSource();
    mlt_properties parentBag = mlt_producer_properties(parent);
    mlt_properties_set_position(parentBag, "length", 3000);
    mlt_properties_set_double(parentBag, "aspect_ratio", 1.5);
    mlt_producer_set_in_and_out(parent, 0, 2999);

    mlt_producer cut = mlt_producer_cut(parent, -10, -1);
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(mlt_properties_ref_count(parentBag), 2);
    EXPECT_TRUE(mlt_producer_is_cut(cut));
    EXPECT_FALSE(mlt_producer_is_cut(parent));
    EXPECT_EQ(mlt_producer_cut_parent(cut), parent);
    EXPECT_EQ(mlt_producer_cut_parent(parent), parent);
    EXPECT_EQ(mlt_producer_get_in(cut), 0);
    EXPECT_EQ(mlt_producer_get_out(cut), 2999);
    EXPECT_EQ(mlt_producer_get_length(cut), 3000);
    EXPECT_DOUBLE_EQ(mlt_properties_get_double(mlt_producer_properties(cut), "aspect_ratio"), 1.5);

    // A cut of a cut is a cut of the same parent.
    mlt_producer inner = mlt_producer_cut(cut, 100, 200);
    EXPECT_EQ(mlt_producer_cut_parent(inner), parent);
    mlt_producer_close(inner);
    mlt_producer_close(cut);
    EXPECT_EQ(mlt_properties_ref_count(parentBag), 1);
    mlt_producer_close(parent);
}

mlt_frame tagFrame(mlt_filter filter, mlt_frame frame)
{
    const char *tag = mlt_properties_get(mlt_filter_properties(filter), "tag");
    mlt_properties frameBag = mlt_frame_properties(frame);
    std::string trail = mlt_properties_get(frameBag, "trail") ? mlt_properties_get(frameBag, "trail") : "";
    mlt_properties_set(frameBag, "trail", (trail + tag).c_str());
    return frame;
}

// Attaches a filter that appends tag to the frame's "trail"; the producer owns it.
void attachTagFilter(mlt_producer producer, const char *tag)
{
    mlt_filter filter = mlt_filter_new();
    filter->process = tagFrame;
    mlt_properties_set(mlt_filter_properties(filter), "tag", tag);
    mlt_producer_attach(producer, filter);
    mlt_filter_close(filter);
}

TEST_F(ProducerTest, CutFramesComeFromTheParentInsideTheCutsWindow)
{
    mlt_producer parent = newSource();
    mlt_properties_set_position(mlt_producer_properties(parent), "length", 3000);
    mlt_producer_set_in_and_out(parent, 0, 2999);
    mlt_properties_set(mlt_producer_properties(parent), "meta.origin", "parent");
    mlt_producer cut = mlt_producer_cut(parent, 1000, 1999);
    mlt_properties_set(mlt_producer_properties(cut), "meta.role", "cut");
    attachTagFilter(parent, "P");
    attachTagFilter(cut, "C");
    mlt_producer_set_speed(cut, 1000);

    std::vector<mlt_position> positions;
    for (int i = 0; i < 3; ++i) {
        mlt_frame frame = nullptr;
        positions.push_back(pull(cut, &frame));
        mlt_properties frameBag = mlt_frame_properties(frame);
        EXPECT_EQ(mlt_frame_get_original_producer(frame), cut);
        EXPECT_STREQ(mlt_properties_get(frameBag, "trail"), "PC") << "parent's filters run before the cut's";
        EXPECT_STREQ(mlt_properties_get(frameBag, "meta.origin"), "parent");
        EXPECT_STREQ(mlt_properties_get(frameBag, "meta.role"), "cut");
        mlt_frame_close(frame);
    }
    EXPECT_EQ(positions, (std::vector<mlt_position>{1000, 1999, 1999})) << "pauses on the cut's last tick";
    EXPECT_DOUBLE_EQ(mlt_producer_get_speed(cut), 0);

    // Seeking a cut moves its parent into the cut's window.
    mlt_producer_seek(cut, 250);
    EXPECT_EQ(mlt_producer_position(parent), 1250);
    mlt_producer_close(cut);
    mlt_producer_close(parent);
}

TEST_F(ProducerTest, CutsOfABlankAreBlankAndKeepTheirEnd)
{
    mlt_producer blank = mlt_producer_new(nullptr);
    mlt_properties_set(mlt_producer_properties(blank), "resource", "blank");
    mlt_properties_set_position(mlt_producer_properties(blank), "length", 100);
    mlt_producer cut = mlt_producer_cut(blank, 0, 499);
    EXPECT_TRUE(mlt_producer_is_blank(cut));
    EXPECT_EQ(mlt_producer_get_out(cut), 499);
    EXPECT_EQ(mlt_producer_get_length(cut), 500);
    EXPECT_TRUE(mlt_producer_is_blank(nullptr));
    EXPECT_TRUE(mlt_producer_is_blank(blank));
    mlt_producer_close(cut);
    mlt_producer_close(blank);
}

TEST_F(ProducerTest, PurgeAndYieldReachTheCutParent)
{
    mlt_producer parent = newSource();
    mlt_producer cut = mlt_producer_cut(parent, 0, 999);
    mlt_producer_purge(cut);
    EXPECT_EQ(sourceOf(parent)->last_event, mlt_service_purge_event);
    EXPECT_EQ(sourceOf(parent)->last_value, 3);
    mlt_producer_yield(cut, 1);
    EXPECT_EQ(sourceOf(parent)->last_event, mlt_service_yield_event);
    EXPECT_EQ(sourceOf(parent)->last_value, 1);
    EXPECT_EQ(sourceOf(parent)->notifications, 2);
    mlt_producer_purge(nullptr);
    mlt_producer_close(cut);
    mlt_producer_close(parent);
}

int g_pushed = 0;

int pushVideo(mlt_producer, void *, int size, int64_t, int64_t, int)
{
    g_pushed += size;
    return 5;
}

TEST_F(ProducerTest, HooksKindsAndScale)
{
    mlt_producer producer = mlt_producer_new(nullptr);
    mlt_properties properties = mlt_producer_properties(producer);
    EXPECT_EQ(mlt_producer_push_video(producer, nullptr, 10, 0, 0, 1), 0) << "no hook";
    producer->push_video = pushVideo;
    EXPECT_EQ(mlt_producer_push_video(producer, nullptr, 10, 0, 0, 1), 5);
    EXPECT_EQ(g_pushed, 10);
    EXPECT_EQ(mlt_producer_push_audio(producer, nullptr, 10, 0, 0), 0);

    mlt_properties_set_int(properties, "producer_subtype", 0x10100);
    EXPECT_EQ(mlt_producer_get_subtype(producer), mlt_producer_video_normal | mlt_producer_audio_normal);
    EXPECT_FALSE(mlt_producer_is_mix(producer));
    mlt_properties_set_data(properties, "mlt_mix", producer, 0, nullptr, nullptr);
    EXPECT_TRUE(mlt_producer_is_mix(producer));

    mlt_properties_set_int(properties, "width", 640);
    mlt_properties_set_int(properties, "height", 640);
    EXPECT_DOUBLE_EQ(mlt_producer_get_content_mode_scale(producer), 1.0) << "no profile";
    mlt_producer_close(producer);

    mlt_profile profile = mlt_profile_new(); // 1280 x 720
    producer = mlt_producer_new(profile);
    properties = mlt_producer_properties(producer);
    EXPECT_DOUBLE_EQ(mlt_producer_get_content_mode_scale(producer), 1.0) << "no size";
    mlt_properties_set_int(properties, "width", 640);
    mlt_properties_set_int(properties, "height", 640);
    for (int mode : {0, 1}) {
        mlt_properties_set_int(properties, "content_mode", mode);
        EXPECT_DOUBLE_EQ(mlt_producer_get_content_mode_scale(producer), mlt_content_mode_scale(mode, 1280, 720, 640, 640));
    }
    mlt_properties_set_int(properties, "content_mode", 0);
    const double fill = mlt_producer_get_content_mode_scale(producer);
    mlt_properties_set_int(properties, "content_mode", 1);
    EXPECT_NE(fill, mlt_producer_get_content_mode_scale(producer)) << "the mode is taken from the producer";
    mlt_producer_close(producer);
    mlt_profile_close(profile);
}

// A producer service the factory can make again for clones.
void *createSource(mlt_profile profile, mlt_service_type, const char *, const void *argument)
{
    mlt_producer producer = newSource(profile);
    if (argument)
        mlt_properties_set(mlt_producer_properties(producer), "resource", static_cast<const char *>(argument));
    return producer;
}

class CloneTest : public ProducerTest
{
  protected:
    void SetUp() override
    {
        ProducerTest::SetUp();
        mlt_factory_close();
        mlt_repository repository = mlt_factory_init(nullptr);
        mlt_repository_register(repository, mlt_service_producer_type, "test_source", createSource);
        parent_ = mlt_factory_producer(nullptr, "test_source", "clip.mp4");
        ASSERT_NE(parent_, nullptr);
        mlt_properties_set_position(mlt_producer_properties(parent_), "length", 3000);
        mlt_producer_set_in_and_out(parent_, 0, 2999);
    }

    void TearDown() override
    {
        mlt_producer_close(parent_);
        mlt_factory_close();
        ProducerTest::TearDown();
    }

    mlt_producer clone(int index)
    {
        const std::string key = "_clone." + std::to_string(index);
        return static_cast<mlt_producer>(
            mlt_properties_get_data(mlt_producer_properties(parent_), key.c_str(), nullptr));
    }

    mlt_producer parent_ = nullptr;
};

TEST_F(CloneTest, ClonesAreKeptToTheRequestedCountWithTheParentsProperties)
{
    mlt_properties properties = mlt_producer_properties(parent_);
    mlt_properties_set(properties, "meta.lens", "dual");
    mlt_producer_set_clones(parent_, 2);
    EXPECT_EQ(mlt_properties_get_int(properties, "_clones"), 2);
    ASSERT_NE(clone(0), nullptr);
    ASSERT_NE(clone(1), nullptr);
    EXPECT_NE(clone(0), clone(1));
    EXPECT_STREQ(mlt_properties_get(mlt_producer_properties(clone(0)), "resource"), "clip.mp4");
    EXPECT_STREQ(mlt_properties_get(mlt_producer_properties(clone(1)), "meta.lens"), "dual");

    mlt_properties_set(properties, "meta.lens", "single");
    mlt_producer_set_clones(parent_, 1);
    EXPECT_EQ(mlt_properties_get_int(properties, "_clones"), 1);
    EXPECT_EQ(clone(1), nullptr);
    EXPECT_STREQ(mlt_properties_get(mlt_producer_properties(clone(0)), "meta.lens"), "single")
        << "remaining clones are refreshed";
}

TEST_F(CloneTest, CutDecodesFromItsAssignedClone)
{
    mlt_producer_set_clones(parent_, 1);
    mlt_producer cut = mlt_producer_cut(parent_, 1000, 1999);
    mlt_properties_set_int(mlt_producer_properties(cut), "_clone", 1);
    mlt_frame frame = nullptr;
    EXPECT_EQ(pull(cut, &frame), 1000);
    EXPECT_EQ(mlt_properties_get_data(mlt_frame_properties(frame), "made_by", nullptr), clone(0));
    EXPECT_EQ(mlt_frame_get_original_producer(frame), cut);
    EXPECT_EQ(mlt_properties_get_data(mlt_producer_properties(parent_), "use_clone", nullptr), nullptr);
    mlt_frame_close(frame);

    mlt_properties_set_int(mlt_producer_properties(cut), "_clone", 3);
    g_log.clear();
    pull(cut);
    ASSERT_EQ(g_log.size(), 1u);
    EXPECT_EQ(g_log[0], "requested clone doesn't exist 2\n");
    mlt_producer_close(cut);
}

TEST_F(CloneTest, OptimiseGivesASingleCutNoClone)
{
    mlt_producer cut = mlt_producer_cut(parent_, 0, 999);
    EXPECT_EQ(mlt_producer_optimise(cut), 1);
    EXPECT_EQ(mlt_properties_get_int(mlt_producer_properties(cut), "_clone"), 0);
    EXPECT_EQ(mlt_properties_get_int(mlt_producer_properties(parent_), "_clones"), 0);
    mlt_producer_close(cut);
}

TEST_F(CloneTest, OptimiseWalksTheTracksOfATractor)
{
    // Two tracks play overlapping cuts of one file: the later cut needs a clone of its own.
    mlt_tractor tractor = mlt_tractor_new();
    mlt_producer first = mlt_producer_cut(parent_, 0, 999);
    mlt_producer second = mlt_producer_cut(parent_, 1000, 1999);
    mlt_tractor_set_track(tractor, first, 0);
    mlt_tractor_set_track(tractor, second, 1);

    EXPECT_EQ(mlt_producer_optimise(mlt_tractor_producer(tractor)), 1);
    EXPECT_EQ(mlt_properties_get_int(mlt_producer_properties(first), "_clone"), 0);
    EXPECT_EQ(mlt_properties_get_int(mlt_producer_properties(second), "_clone"), 1);
    EXPECT_EQ(mlt_properties_get_int(mlt_producer_properties(parent_), "_clones"), 1);
    EXPECT_NE(clone(0), nullptr);

    mlt_producer_close(first);
    mlt_producer_close(second);
    mlt_tractor_close(tractor);
}

struct Placement
{
    int track;
    mlt_position in, out;
    int expected_clone;
};

struct PlanCase
{
    const char *name;
    std::vector<Placement> cuts;
    int expected_clones;
};

TEST_F(CloneTest, OverlappingCutsOnParallelTracksGetNumberedClones)
{
    const PlanCase cases[] = {
        {"one after another", {{0, 0, 999, 0}, {0, 0, 999, 0}}, 0},
        {"second track overlaps", {{0, 0, 999, 0}, {0, 0, 999, 0}, {1, 0, 1499, 1}}, 1},
        {"three at once", {{0, 0, 999, 0}, {1, 0, 999, 1}, {2, 0, 999, 1}}, 2},
    };
    for (const PlanCase &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<mlt_producer> cuts;
        mlt::internal::CutClonePlanner planner;
        int track = -1;
        for (const Placement &placement : c.cuts) {
            if (placement.track != track) {
                if (track >= 0)
                    planner.leaveTrack();
                planner.enterTrack();
                track = placement.track;
            }
            cuts.push_back(mlt_producer_cut(parent_, placement.in, placement.out));
            planner.visitProducer(cuts.back());
        }
        planner.leaveTrack();
        planner.assignClones();
        for (size_t i = 0; i < cuts.size(); ++i) {
            EXPECT_EQ(mlt_properties_get_int(mlt_producer_properties(cuts[i]), "_clone"), c.cuts[i].expected_clone)
                << "cut " << i;
            mlt_producer_close(cuts[i]);
        }
        EXPECT_EQ(mlt_properties_get_int(mlt_producer_properties(parent_), "_clones"), c.expected_clones);
    }
}

struct MediaCase
{
    const char *name;
    int progressive;
    int rate_den;
    int expected_rate_num;
};

TEST_F(ProducerTest, ProfileIsTakenFromTheMediaOfTheFirstFrame)
{
    const MediaCase cases[] = {
        {"progressive 50", 1, 600, 30000},
        {"interlaced 50 fields", 0, 600, 15000},
        {"interlaced 59.94 fields", 0, 502, 15000},
        {"interlaced 30", 0, 1000, 30000},
    };
    for (const MediaCase &c : cases) {
        SCOPED_TRACE(c.name);
        mlt_producer producer = newSource();
        mlt_properties properties = mlt_producer_properties(producer);
        mlt_properties_set_int(properties, "meta.media.width", 1920);
        mlt_properties_set_int(properties, "meta.media.height", 1080);
        mlt_properties_set_int(properties, "meta.media.progressive", c.progressive);
        mlt_properties_set_int(properties, "meta.media.frame_rate_num", 30000);
        mlt_properties_set_int(properties, "meta.media.frame_rate_den", c.rate_den);
        mlt_properties_set_int(properties, "meta.media.frame_explicit", 1);
        mlt_properties_set_int(properties, "meta.media.sample_aspect_num", 4);
        mlt_properties_set_int(properties, "meta.media.sample_aspect_den", 3);
        mlt_properties_set_int(properties, "meta.media.colorspace", MLT_COLORSPACE_BT2020_HLG);
        mlt_properties_set_int(properties, "meta.media.color_depth", 10);
        mlt_producer_seek(producer, 5000);

        mlt_profile profile = mlt_profile_new();
        profile->is_explicit = 1;
        mlt_profile_from_producer(profile, producer);
        EXPECT_EQ(profile->width, 1920);
        EXPECT_EQ(profile->height, 1080);
        EXPECT_EQ(profile->progressive, c.progressive);
        EXPECT_EQ(profile->frame_rate_num, c.expected_rate_num);
        EXPECT_EQ(profile->frame_rate_den, c.rate_den);
        EXPECT_EQ(profile->frame_explicit, 1);
        EXPECT_EQ(profile->sample_aspect_num, 4);
        EXPECT_EQ(profile->sample_aspect_den, 3);
        EXPECT_EQ(profile->display_aspect_num, 2560);
        EXPECT_EQ(profile->display_aspect_den, 1080);
        EXPECT_EQ(profile->colorspace, MLT_COLORSPACE_BT2020_HLG);
        EXPECT_EQ(profile->color_depth, 10);
        EXPECT_STREQ(profile->description, "automatic");
        EXPECT_EQ(profile->is_explicit, 0);
        EXPECT_EQ(mlt_producer_position(producer), 0);
        EXPECT_EQ(sourceOf(producer)->calls, 2) << "asked again after the image rendered";
        mlt_profile_close(profile);
        mlt_producer_close(producer);
    }
}

TEST_F(ProducerTest, ProfileIsLeftAloneWithoutMediaFacts)
{
    mlt_producer producer = newSource();
    mlt_properties_set_int(mlt_producer_properties(producer), "meta.media.width", 1920);
    mlt_profile profile = mlt_profile_new();
    mlt_profile_from_producer(profile, producer);
    EXPECT_EQ(profile->width, 1280);
    EXPECT_STRNE(profile->description, "automatic");
    mlt_profile_close(profile);
    mlt_producer_close(producer);
}

} // namespace
