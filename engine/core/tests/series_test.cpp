// The series: layout and lookups through its lock, frames that mix two lanes under the
// transition between them (picture and sound at every boundary), the look-ahead that prepares,
// purges and resets clips, the held transition, the blend step, and editing while frames are
// pulled on another thread.
#include "mlt_events.h"
#include "mlt_factory.h"
#include "mlt_filter.h"
#include "mlt_frame.h"
#include "mlt_parallel.h"
#include "mlt_repository.h"
#include "mlt_series.h"
#include "mlt_transition.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kBlankPixel = 255; // what a frame without a picture renders as (white test image)
constexpr int kWidth = 2;
constexpr int kHeight = 1;
constexpr int kPixelBytes = kWidth * kHeight * 3;
constexpr int kSamples = 4;
constexpr int kSeekHint = 64;

// Every notification heard by clips and transitions, in order: "<event> <who>:<value>".
std::vector<std::string> g_notes;

const char *eventName(mlt_service_event event)
{
    if (event == mlt_service_prepare_event)
        return "prepare";
    if (event == mlt_service_purge_event)
        return "purge";
    if (event == mlt_service_reset_event)
        return "reset";
    return "other";
}

void note(mlt_service_event event, const std::string &who, void *value)
{
    g_notes.push_back(std::string(eventName(event)) + " " + who + ":" +
                      (value ? std::to_string(*static_cast<int *>(value)) : "-"));
}

// --- a producer that stamps its id into every pixel and sample -------------------------------

struct StampClip
{
    struct mlt_producer_s parent;
    int id;
};

int stampImage(mlt_frame frame, uint8_t **buffer, mlt_image_format *format, int *width, int *height, int)
{
    auto picture = static_cast<uint8_t *>(std::malloc(kPixelBytes));
    std::memset(picture, mlt_properties_get_int(mlt_frame_properties(frame), "stamp"), kPixelBytes);
    mlt_frame_set_image(frame, picture, kPixelBytes, std::free);
    *buffer = picture;
    *format = mlt_image_rgb24;
    *width = kWidth;
    *height = kHeight;
    return 0;
}

int stampAudio(mlt_frame frame, void **buffer, mlt_audio_format *format, int *frequency, int *channels,
               int *samples)
{
    auto sound = static_cast<int16_t *>(std::malloc(sizeof(int16_t) * kSamples));
    const int stamp = mlt_properties_get_int(mlt_frame_properties(frame), "stamp");
    for (int i = 0; i < kSamples; ++i)
        sound[i] = static_cast<int16_t>(stamp * 100);
    mlt_frame_set_audio(frame, sound, mlt_audio_s16, sizeof(int16_t) * kSamples, std::free);
    *buffer = sound;
    *format = mlt_audio_s16;
    *frequency = 48000;
    *channels = 1;
    *samples = kSamples;
    return 0;
}

int stampGetFrame(mlt_producer producer, mlt_frame *frame, int)
{
    auto clip = static_cast<StampClip *>(producer->child);
    *frame = mlt_frame_init(mlt_producer_service(producer));
    mlt_properties properties = mlt_frame_properties(*frame);
    mlt_properties_set_int(properties, "stamp", clip->id);
    mlt_properties_set_position(properties, "clip_pos", mlt_producer_position(producer));
    mlt_frame_push_get_image(*frame, stampImage);
    mlt_frame_push_audio(*frame, reinterpret_cast<void *>(stampAudio));
    mlt_frame_set_position(*frame, mlt_producer_position(producer));
    mlt_producer_prepare_next(producer);
    return 0;
}

void stampNotify(mlt_producer producer, mlt_service_event event, void *value, void *)
{
    note(event, std::to_string(static_cast<StampClip *>(producer->child)->id), value);
}

// --- a transition registered as "mix": a's pixel first, b's second --------------------------

int mixImage(mlt_frame a, uint8_t **buffer, mlt_image_format *format, int *width, int *height, int writable)
{
    auto b = mlt_frame_pop_frame(a);
    uint8_t *pixels[2] = {nullptr, nullptr};
    mlt_frame frames[2] = {a, b};
    for (int i = 0; i < 2; ++i) {
        mlt_image_format wanted = mlt_image_rgb24;
        int w = kWidth;
        int h = kHeight;
        mlt_frame_get_image(frames[i], &pixels[i], &wanted, &w, &h, writable);
    }
    auto mixed = static_cast<uint8_t *>(std::calloc(1, kPixelBytes));
    mixed[0] = pixels[0] ? pixels[0][0] : 0;
    mixed[1] = pixels[1] ? pixels[1][0] : 0;
    mlt_frame_set_image(a, mixed, kPixelBytes, std::free);
    *buffer = mixed;
    *format = mlt_image_rgb24;
    *width = kWidth;
    *height = kHeight;
    return 0;
}

mlt_frame mixProcess(mlt_transition, mlt_frame a, mlt_frame b)
{
    mlt_frame_push_frame(a, b);
    mlt_frame_push_get_image(a, mixImage);
    return a;
}

void mixNotify(mlt_transition, mlt_service_event event, void *value, void *)
{
    note(event, "T", value);
}

void *mixInit(mlt_profile, mlt_service_type, const char *, const void *)
{
    mlt_transition transition = mlt_transition_new();
    if (transition) {
        transition->process = mixProcess;
        transition->chain_notify = mixNotify;
    }
    return transition;
}

// --- a blend-mode filter: marks the frame with itself and counts its passes ------------------

mlt_frame blendProcess(mlt_filter filter, mlt_frame frame)
{
    mlt_properties properties = mlt_filter_properties(filter);
    mlt_properties_set_int(properties, "passes", mlt_properties_get_int(properties, "passes") + 1);
    mlt_properties_set_data(mlt_frame_properties(frame), "blend_filter", filter, 0, nullptr, nullptr);
    return frame;
}

void onSeriesChanged(mlt_properties, int *count)
{
    ++*count;
}

// What one frame of the series shows and sounds like.
struct Shot
{
    int a;             // first pixel: the a lane, or the only clip
    int b;             // second pixel: the b lane under a transition, else the same clip
    int sound;         // first sample
    mlt_position clip; // position inside the clip that gave the frame, -1 for a blank frame
};

struct FrameCase
{
    mlt_position position;
    Shot shot;
};

class SeriesTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        g_notes.clear();
        mlt_factory_close();
        mlt_repository repository = mlt_factory_init(nullptr);
        ASSERT_NE(repository, nullptr);
        mlt_repository_register(repository, mlt_service_transition_type, "mix", mixInit);
    }

    void TearDown() override
    {
        mlt_series_close(series_);
        for (mlt_producer clip : clips_)
            mlt_producer_close(clip);
        for (mlt_transition transition : transitions_)
            mlt_transition_close(transition);
        for (mlt_filter filter : filters_)
            mlt_filter_close(filter);
        mlt_factory_close();
    }

    void Make(int policy)
    {
        series_ = mlt_series_new(policy);
        ASSERT_NE(series_, nullptr);
    }

    mlt_producer Stamp(int id, mlt_position playtime)
    {
        auto record = static_cast<StampClip *>(mlt_zero_alloc(sizeof(StampClip)));
        mlt_producer clip = &record->parent;
        mlt_producer_init(clip, record);
        record->id = id;
        clip->get_frame = stampGetFrame;
        clip->chain_notify = stampNotify;
        mlt_producer_set_in_and_out(clip, 0, playtime - 1);
        clips_.push_back(clip);
        return clip;
    }

    // Appends clips with stamps 1, 2, ... (policy 0).
    void AppendStamps(std::initializer_list<mlt_position> playtimes)
    {
        int id = 1;
        for (mlt_position playtime : playtimes)
            ASSERT_EQ(mlt_series_append(series_, Stamp(id++, playtime)), 0);
    }

    mlt_transition Mix(mlt_position length, int nonOverlap = 0, double partone = 0.0)
    {
        mlt_transition transition = mlt_factory_transition(nullptr, "mix", nullptr);
        EXPECT_NE(transition, nullptr);
        mlt_transition_set_in_and_out(transition, 0, length - 1);
        mlt_properties_set_int(mlt_transition_properties(transition), "non_overlap", nonOverlap);
        mlt_properties_set_double(mlt_transition_properties(transition), "partone", partone);
        transitions_.push_back(transition);
        return transition;
    }

    mlt_filter BlendFilter()
    {
        mlt_filter filter = mlt_filter_new();
        filter->process = blendProcess;
        filters_.push_back(filter);
        return filter;
    }

    mlt_frame FrameAt(mlt_position position)
    {
        mlt_producer_seek(mlt_series_producer(series_), position);
        mlt_frame frame = nullptr;
        mlt_service_get_frame(mlt_series_service(series_), &frame, 0);
        return frame;
    }

    void ShowImage(mlt_frame frame, uint8_t **pixels, int hint = 0)
    {
        mlt_image_format format = mlt_image_rgb24;
        int width = kWidth;
        int height = kHeight;
        *pixels = nullptr;
        mlt_frame_get_image(frame, pixels, &format, &width, &height, hint);
    }

    // Pulls the frame at position and renders its picture (with the hint word) and sound.
    Shot Pull(mlt_position position, int hint = 0)
    {
        mlt_frame frame = FrameAt(position);
        Shot shot{-1, -1, -1, -1};
        if (!frame)
            return shot;
        mlt_properties properties = mlt_frame_properties(frame);
        if (mlt_properties_get(properties, "clip_pos"))
            shot.clip = mlt_properties_get_position(properties, "clip_pos");
        uint8_t *pixels = nullptr;
        ShowImage(frame, &pixels, hint);
        if (pixels) {
            shot.a = pixels[0];
            shot.b = pixels[1];
        }
        void *sound = nullptr;
        mlt_audio_format format = mlt_audio_s16;
        int frequency = 48000;
        int channels = 1;
        int samples = kSamples;
        mlt_frame_get_audio(frame, &sound, &format, &frequency, &channels, &samples);
        shot.sound = sound ? static_cast<int16_t *>(sound)[0] : -1;
        mlt_frame_close(frame);
        return shot;
    }

    void ExpectShots(const std::vector<FrameCase> &cases)
    {
        for (const FrameCase &c : cases) {
            SCOPED_TRACE(c.position);
            const Shot shot = Pull(c.position);
            EXPECT_EQ(shot.a, c.shot.a);
            EXPECT_EQ(shot.b, c.shot.b);
            EXPECT_EQ(shot.sound, c.shot.sound);
            EXPECT_EQ(shot.clip, c.shot.clip);
        }
    }

    // Starts a table row afresh: the previous row's series, clips and effects go.
    void Restart()
    {
        TearDown();
        series_ = nullptr;
        clips_.clear();
        transitions_.clear();
        filters_.clear();
        SetUp();
    }

    mlt_position Length() { return mlt_properties_get_position(mlt_series_properties(series_), "length"); }

    mlt_series series_ = nullptr;
    std::vector<mlt_producer> clips_;
    std::vector<mlt_transition> transitions_;
    std::vector<mlt_filter> filters_;
};

// --- layout, lookups and editing through the series --------------------------------------------

struct LayoutCase
{
    const char *name;
    int policy;
    int nonOverlap;
    double partone;
    mlt_position secondStart; // policy 1: where the second clip is placed
    mlt_position transitionIn, transitionOut;
    mlt_position clipStart; // clip 1's start with mode 1
    mlt_position length;
};

TEST_F(SeriesTest, LayoutAndTransitionPositionsUnderBothPolicies)
{
    const LayoutCase cases[] = {
        {"continuous, overlapping", 0, 0, 0.0, 0, 270000, 299999, 270000, 720000},
        {"continuous, across the cut", 0, 1, 0.5, 0, 285000, 314999, 285000, 750000},
        {"free, second clip later", 1, 0, 0.0, 400000, 270000, 299999, 270000, 850000},
    };
    for (const LayoutCase &c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        Make(c.policy);
        ASSERT_EQ(mlt_series_connect_with_blank(series_, Stamp(1, 300000), 0, 0), 0);
        const int second = mlt_series_connect_with_blank(series_, Stamp(2, 450000), c.secondStart, 0);
        ASSERT_EQ(second, c.policy == 0 ? 0 : 1);
        ASSERT_EQ(mlt_series_plant_transition(series_, mlt_transition_service(Mix(30000, c.nonOverlap, c.partone)), 0),
                  0);
        mlt_position in = -1;
        mlt_position out = -1;
        EXPECT_EQ(mlt_series_transition_position(series_, 0, &in, &out), 0);
        EXPECT_EQ(in, c.transitionIn);
        EXPECT_EQ(out, c.transitionOut);
        EXPECT_EQ(mlt_series_clip_position(series_, 1, 1), c.clipStart);
        EXPECT_EQ(Length(), c.length);
        EXPECT_EQ(mlt_properties_get_position(mlt_series_properties(series_), "out"), c.length - 1);
        EXPECT_EQ(mlt_series_transition_position(series_, 5, &in, &out), 1);
        EXPECT_EQ(mlt_series_clip_position(series_, -1, 0), -1);
    }
}

struct LookupCase
{
    mlt_position position;
    int clip;
};

TEST_F(SeriesTest, PositionToClipAtBoundaries)
{
    struct Setup
    {
        const char *name;
        int policy;
        int nonOverlap;
        std::vector<LookupCase> lookups;
    } const setups[] = {
        // In an overlap the earlier clip holds the position.
        {"overlapping", 0, 0, {{0, 0}, {269999, 0}, {270000, 0}, {299999, 0}, {300000, 1}, {719999, 1}, {720000, 2}}},
        // Across the cut each clip keeps its own positions.
        {"across the cut", 0, 1, {{284999, 0}, {285000, 0}, {299999, 0}, {300000, 1}, {749999, 1}, {750000, 2}}},
        // A gap belongs to the clip after it; past the end comes the clip count.
        {"free", 1, 0, {{0, 0}, {999, 0}, {1000, 0}, {1999, 0}, {2000, 1}, {5999, 1}, {6000, 2}, {-1, -1}}},
    };
    for (const Setup &s : setups) {
        SCOPED_TRACE(s.name);
        Restart();
        Make(s.policy);
        if (s.policy == 0) {
            AppendStamps({300000, 450000});
            mlt_series_plant_transition(series_, mlt_transition_service(Mix(30000, s.nonOverlap, 0.5)), 0);
        } else {
            ASSERT_EQ(mlt_series_connect_with_blank(series_, Stamp(1, 1000), 1000, 0), 0);
            ASSERT_EQ(mlt_series_connect_with_blank(series_, Stamp(2, 1000), 5000, 0), 1);
        }
        for (const LookupCase &l : s.lookups)
            EXPECT_EQ(mlt_series_position_clip(series_, l.position), l.clip) << l.position;
    }
}

TEST_F(SeriesTest, EditingReturnsAndRefusals)
{
    Make(1);
    ASSERT_EQ(mlt_series_append(series_, Stamp(1, 1000)), 0);
    EXPECT_EQ(mlt_series_insert(series_, Stamp(2, 1000), 0), -1);
    EXPECT_EQ(mlt_series_count(series_), 1);
    EXPECT_EQ(mlt_series_set_policy(series_, 0), -1);
    EXPECT_EQ(mlt_series_move(series_, 0, 0), -1);

    mlt_series_close(series_);
    Make(0);
    AppendStamps({1000, 2000});
    EXPECT_EQ(mlt_series_blank_clip(series_, 1, 100, 200), 0);
    EXPECT_EQ(Length(), 3300);
    EXPECT_EQ(mlt_series_blank_clip(series_, 2, 100, 200), -1);
    EXPECT_EQ(mlt_series_blank_clip(series_, -1, 100, 200), -1);
    EXPECT_EQ(mlt_series_repeat_clip(series_, 0, 0), -1);
    EXPECT_EQ(mlt_series_repeat_clip(series_, 0, -2), -1);
    EXPECT_EQ(mlt_series_repeat_clip(series_, 0, 3), 0);
    EXPECT_EQ(Length(), 5300);
    EXPECT_EQ(mlt_series_insert(series_, Stamp(3, 500), 7), 0); // at or past the end appends
    EXPECT_EQ(mlt_series_count(series_), 3);
    EXPECT_EQ(mlt_series_move(series_, 2, 0), 0);
    EXPECT_EQ(mlt_series_get_clip(series_, 0), clips_.back());
    EXPECT_EQ(mlt_series_replace(series_, Stamp(4, 10), 5), -1);
    EXPECT_EQ(mlt_series_position_remove(series_, -1), -1);
    EXPECT_EQ(mlt_series_position_remove(series_, 600), 1);
    EXPECT_EQ(mlt_series_remove(series_, 3), -1);
    EXPECT_EQ(mlt_series_refesh_clip(series_, 99), 0);
    EXPECT_EQ(mlt_series_resize_clip(series_, 0, 1, 2), 0);
    EXPECT_EQ(mlt_series_get_clip(series_, -1), nullptr);
    EXPECT_EQ(mlt_series_get_transition(series_, 0), nullptr);
    EXPECT_EQ(mlt_series_clear(series_), 0);
    EXPECT_EQ(mlt_series_count(series_), 0);
    EXPECT_EQ(Length(), 0);

    EXPECT_EQ(mlt_series_append(nullptr, Stamp(5, 10)), -1);
    EXPECT_EQ(mlt_series_count(nullptr), -1);
    EXPECT_EQ(mlt_series_get_clip_info(nullptr, 0), nullptr);
    EXPECT_EQ(mlt_series_position_clip(nullptr, 0), -1);
}

TEST_F(SeriesTest, FreeSeriesLengthIsTheLargestClipEnd)
{
    Make(1);
    ASSERT_EQ(mlt_series_connect_with_blank(series_, Stamp(1, 100000), 0, 0), 0);
    ASSERT_EQ(mlt_series_connect_with_blank(series_, Stamp(2, 5000), 10000, 0), 1);
    EXPECT_EQ(Length(), 100000);
    EXPECT_EQ(mlt_producer_get_playtime(mlt_series_producer(series_)), 100000);
}

// A reader's copy stays whole whatever the series does next: its fields, and the clip and the
// transition it names, on which it holds references of its own; a second copy is another one,
// not the first overwritten.
TEST_F(SeriesTest, ClipInfoIsACopyThatOutlivesTheClip)
{
    Make(0);
    AppendStamps({1000, 2000, 3000});
    ASSERT_EQ(mlt_series_blank_clip(series_, 1, 10, 20), 0);
    mlt_transition transition = Mix(500);
    ASSERT_EQ(mlt_series_plant_transition(series_, mlt_transition_service(transition), 1), 0);
    mlt_producer clip = mlt_series_get_clip(series_, 1);
    const int clipRefs = mlt_properties_ref_count(mlt_producer_properties(clip));
    const int transitionRefs = mlt_properties_ref_count(mlt_transition_properties(transition));

    mlt_parallel_entry info = mlt_series_get_clip_info(series_, 1);
    ASSERT_NE(info, nullptr);
    mlt_parallel_entry first = mlt_series_get_clip_info(series_, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(info, mlt_parallel_track(series_->parallel, 1));
    EXPECT_EQ(info->producer, clip);
    EXPECT_EQ(info->transition, transition);
    EXPECT_EQ(mlt_properties_ref_count(mlt_producer_properties(clip)), clipRefs + 1);
    EXPECT_EQ(mlt_properties_ref_count(mlt_transition_properties(transition)), transitionRefs + 1);
    EXPECT_EQ(info->frame_in, 1000);
    EXPECT_EQ(info->length, 2030);
    EXPECT_EQ(info->blank_before, 10);
    EXPECT_EQ(first->frame_in, 0) << "the second copy did not overwrite the first";
    EXPECT_EQ(info->event, nullptr) << "the container's listener stays the container's";
    info->blank_before = 777;
    EXPECT_EQ(mlt_parallel_track(series_->parallel, 1)->blank_before, 10);

    ASSERT_EQ(mlt_series_clear(series_), 0);
    EXPECT_EQ(info->blank_after, 20);
    EXPECT_EQ(mlt_series_get_clip_info(series_, 1), nullptr);
    // The series let go of the clip; the copy's reference goes only with the copy.
    const int afterClear = mlt_properties_ref_count(mlt_producer_properties(clip));
    EXPECT_LT(afterClear, clipRefs + 1);
    mlt_parallel_entry_close(first);
    mlt_parallel_entry_close(info);
    EXPECT_EQ(mlt_properties_ref_count(mlt_producer_properties(clip)), afterClear - 1);
}

TEST_F(SeriesTest, MirrorsTheContainerAndAnnouncesChanges)
{
    Make(0);
    int changes = 0;
    mlt_events_listen(mlt_series_properties(series_), &changes, "producer-changed",
                      reinterpret_cast<mlt_listener>(onSeriesChanged));
    AppendStamps({1000});
    EXPECT_GT(changes, 0);
    mlt_producer clip = mlt_series_get_clip(series_, 0);
    const int before = changes;
    mlt_producer_set_in_and_out(clip, 0, 2999);
    EXPECT_GT(changes, before);
    EXPECT_EQ(Length(), 3000);
    EXPECT_EQ(mlt_producer_get_in(mlt_series_producer(series_)), 0);
    EXPECT_EQ(mlt_producer_get_out(mlt_series_producer(series_)), 2999);
}

// --- frames at every boundary ----------------------------------------------------------------

TEST_F(SeriesTest, OverlappingTransitionMixesBothLanesAndSwitchesSoundAtItsMiddle)
{
    Make(0);
    AppendStamps({300000, 450000});
    mlt_transition mix = Mix(30000);
    ASSERT_EQ(mlt_series_plant_transition(series_, mlt_transition_service(mix), 0), 0);
    ExpectShots(
                {
                    {0, {1, 1, 100, 0}},
                    {269999, {1, 1, 100, 269999}},
                    {270000, {1, 2, 100, 270000}},
                    {284999, {1, 2, 100, 284999}},
                    {285000, {1, 2, 200, 285000}},
                    {299999, {1, 2, 200, 299999}},
                    {300000, {2, 2, 200, 30000}},
                    {719999, {2, 2, 200, 449999}},
                });
    mlt_frame frame = FrameAt(270000);
    EXPECT_EQ(mlt_transition_get_in(mix), 270000);
    EXPECT_EQ(mlt_transition_get_out(mix), 299999);
    mlt_frame_close(frame);
}

TEST_F(SeriesTest, TransitionAcrossTheCutPairsEachClipWithABlankLane)
{
    Make(0);
    AppendStamps({300000, 450000});
    mlt_transition mix = Mix(30000, 1, 0.5);
    ASSERT_EQ(mlt_series_plant_transition(series_, mlt_transition_service(mix), 0), 0);
    ExpectShots(
                {
                    {284999, {1, 1, 100, 284999}},
                    {285000, {1, kBlankPixel, 100, 285000}},
                    {299999, {1, kBlankPixel, 100, 299999}},
                    {300000, {2, kBlankPixel, 200, 0}},
                    {314999, {2, kBlankPixel, 200, 14999}},
                    {315000, {2, 2, 200, 15000}},
                });
    mlt_frame frame = FrameAt(300000);
    EXPECT_EQ(mlt_transition_get_in(mix), 285000);
    EXPECT_EQ(mlt_transition_get_out(mix), 314999);
    mlt_frame_close(frame);
}

TEST_F(SeriesTest, FreeSeriesPlaysGapsBlank)
{
    Make(1);
    ASSERT_EQ(mlt_series_connect_with_blank(series_, Stamp(1, 1000), 1000, 0), 0);
    ASSERT_EQ(mlt_series_connect_with_blank(series_, Stamp(2, 1000), 5000, 0), 1);
    ExpectShots(
                {
                    {999, {kBlankPixel, kBlankPixel, 0, -1}},
                    {1000, {1, 1, 100, 0}},
                    {1999, {1, 1, 100, 999}},
                    {2000, {kBlankPixel, kBlankPixel, 0, -1}},
                    {4999, {kBlankPixel, kBlankPixel, 0, -1}},
                    {5000, {2, 2, 200, 0}},
                    {5999, {2, 2, 200, 999}},
                });
}

TEST_F(SeriesTest, BlanksAndRepeatsOfAContinuousClip)
{
    Make(0);
    AppendStamps({1000, 1000});
    ASSERT_EQ(mlt_series_blank_clip(series_, 0, 500, 300), 0);
    ASSERT_EQ(mlt_series_repeat_clip(series_, 0, 2), 0); // clip 0 spans 0-2799, clip 1 from 2800
    ExpectShots(
                {
                    {499, {kBlankPixel, kBlankPixel, 0, -1}},
                    {500, {1, 1, 100, 0}},
                    {1499, {1, 1, 100, 999}},
                    {1500, {1, 1, 100, 0}},
                    {2499, {1, 1, 100, 999}},
                    {2500, {kBlankPixel, kBlankPixel, 0, -1}},
                    {2800, {2, 2, 200, 0}},
                });
}

TEST_F(SeriesTest, AMissingBuiltInTransitionLeavesTheClipsPlayingAsCut)
{
    Make(0);
    AppendStamps({300000, 450000});
    ASSERT_EQ(mlt_series_plant_transition(series_, mlt_transition_service(Mix(30000)), 0), 0);
    // The effects are not registered: the factory gives nothing and planting it removes the mix.
    mlt_transition missing = mlt_factory_transition(nullptr, "lumo.blend", nullptr);
    ASSERT_EQ(missing, nullptr);
    ASSERT_EQ(mlt_series_plant_transition(series_, mlt_transition_service(missing), 0), 0);
    EXPECT_EQ(mlt_series_get_transition(series_, 0), nullptr);
    EXPECT_EQ(Length(), 750000);
    ExpectShots({{280000, {1, 1, 100, 280000}}, {300000, {2, 2, 200, 0}}});
}

// --- the look-ahead ----------------------------------------------------------------------------

struct LookAheadCase
{
    const char *name;
    int clips;
    int prepare;
    std::vector<std::pair<mlt_position, int>> shows; // position and hint word
    std::vector<std::string> notes;
};

TEST_F(SeriesTest, LookAheadPreparesTheNextClipAndPurgesTheRest)
{
    const LookAheadCase cases[] = {
        {"three clips", 3, 1, {{0, 0}, {500, 0}, {1000, 0}, {2000, 0}},
         {"prepare 2:1", "purge 1:1", "prepare 3:1", "purge 2:1", "prepare 1:1"}},
        {"two clips: the clip just left starts over", 2, 1, {{0, 0}, {1000, 0}}, {"prepare 2:1", "reset 1:1"}},
        {"a seek purges and prepares nothing", 3, 1, {{0, 0}, {2000, kSeekHint}},
         {"prepare 2:1", "purge 1:1", "purge 2:1"}},
        {"without prepare only purges", 3, 0, {{0, 0}, {1000, 0}, {2000, 0}}, {"purge 1:1", "purge 2:1"}},
        {"one clip", 1, 1, {{0, 0}, {500, 0}}, {}},
    };
    for (const LookAheadCase &c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        Make(0);
        for (int i = 0; i < c.clips; ++i)
            ASSERT_EQ(mlt_series_append(series_, Stamp(i + 1, 1000)), 0);
        mlt_series_set_prepare(series_, c.prepare);
        for (const auto &[position, hint] : c.shows)
            Pull(position, hint);
        EXPECT_EQ(g_notes, c.notes);
    }
}

TEST_F(SeriesTest, LookAheadSkipsFramesThatComeFromNoClip)
{
    Make(1);
    ASSERT_EQ(mlt_series_connect_with_blank(series_, Stamp(1, 1000), 0, 0), 0);
    ASSERT_EQ(mlt_series_connect_with_blank(series_, Stamp(2, 1000), 5000, 0), 1);
    mlt_series_set_prepare(series_, 1);
    Pull(0);
    Pull(3000); // a gap: nothing is shown from a clip
    Pull(5000);
    EXPECT_EQ(g_notes, (std::vector<std::string>{"prepare 2:1", "reset 1:1"}));
}

TEST_F(SeriesTest, HoldsTheShownTransitionUntilAFrameWithoutIt)
{
    Make(0);
    AppendStamps({300000, 450000});
    mlt_transition mix = Mix(30000);
    ASSERT_EQ(mlt_series_plant_transition(series_, mlt_transition_service(mix), 0), 0);
    mlt_properties bag = mlt_transition_properties(mix);
    const int unheld = mlt_properties_ref_count(bag);

    Pull(280000);
    EXPECT_EQ(series_->transition, mlt_transition_service(mix));
    EXPECT_EQ(mlt_properties_ref_count(bag), unheld + 1);
    Pull(290000);
    EXPECT_EQ(mlt_properties_ref_count(bag), unheld + 1);
    EXPECT_TRUE(g_notes.empty());

    Pull(0);
    EXPECT_EQ(series_->transition, nullptr);
    EXPECT_EQ(mlt_properties_ref_count(bag), unheld);
    EXPECT_EQ(g_notes, (std::vector<std::string>{"purge T:3"}));
}

TEST_F(SeriesTest, PurgeNotificationReachesTheHeldTransitionAndEveryClip)
{
    Make(0);
    AppendStamps({300000, 450000});
    ASSERT_EQ(mlt_series_plant_transition(series_, mlt_transition_service(Mix(30000)), 0), 0);
    Pull(280000);
    mlt_properties properties = mlt_series_properties(series_);
    mlt_properties_set_int(properties, "prev_clip", 4);
    mlt_properties_set_int(properties, "next_clip", 5);
    g_notes.clear();

    int value = 3;
    mlt_service_chain_notify(mlt_series_service(series_), mlt_service_purge_event, &value, nullptr);
    EXPECT_EQ(g_notes, (std::vector<std::string>{"purge T:3", "purge 1:3", "purge 2:3"}));
    EXPECT_EQ(mlt_properties_get_int(properties, "prev_clip"), -1);
    EXPECT_EQ(mlt_properties_get_int(properties, "next_clip"), -1);

    g_notes.clear();
    value = 1;
    mlt_service_chain_notify(mlt_series_service(series_), mlt_service_prepare_event, &value, nullptr);
    EXPECT_EQ(g_notes, (std::vector<std::string>{"prepare 1:1", "prepare 2:1"}));
}

// --- the blend step ----------------------------------------------------------------------------

struct BlendCase
{
    const char *name;
    int policy;
    bool onLanes; // attached to the lane container, else to the series
    mlt_position position;
    int passes;
};

TEST_F(SeriesTest, BlendMarkedFramesAreProcessedOnceMore)
{
    const BlendCase cases[] = {
        {"continuous, lane filter, one clip", 0, true, 0, 2},
        {"continuous, lane filter, both lanes of a transition", 0, true, 280000, 4},
        {"continuous, series filter", 0, false, 0, 1},
        {"free, series filter", 1, false, 0, 2},
    };
    for (const BlendCase &c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        Make(c.policy);
        AppendStamps({300000});
        if (c.policy == 0) {
            AppendStamps({450000});
            ASSERT_EQ(mlt_series_plant_transition(series_, mlt_transition_service(Mix(30000)), 0), 0);
        }
        mlt_filter filter = BlendFilter();
        mlt_service owner = c.onLanes ? mlt_parallel_service(series_->parallel) : mlt_series_service(series_);
        ASSERT_EQ(mlt_service_attach(owner, filter), 0);
        mlt_frame frame = FrameAt(c.position);
        EXPECT_EQ(mlt_properties_get_int(mlt_filter_properties(filter), "passes"), c.passes);
        mlt_frame_close(frame);
    }
}

// --- editing while another thread plays ------------------------------------------------------

TEST_F(SeriesTest, EditingWhileFramesArePulledStaysConsistent)
{
    Make(0);
    AppendStamps({1000, 1000});
    mlt_series_set_prepare(series_, 1);
    std::vector<mlt_producer> extra;
    for (int i = 0; i < 4; ++i)
        extra.push_back(Stamp(10 + i, 500));
    constexpr int kRounds = 200;

    std::thread editor([&] {
        for (int round = 0; round < kRounds; ++round) {
            mlt_producer clip = extra[round % extra.size()];
            if (mlt_series_insert(series_, clip, 1) == 0) {
                mlt_series_transition_set_length(series_, 0, 100);
                mlt_parallel_entry info = mlt_series_get_clip_info(series_, 1);
                EXPECT_TRUE(info == nullptr || info->length == 500 || info->length == 1000);
                mlt_parallel_entry_close(info);
                mlt_series_remove(series_, 1);
            }
        }
    });
    for (int round = 0; round < kRounds; ++round) {
        const Shot shot = Pull((round * 37) % 2000, round % 5 == 0 ? kSeekHint : 0);
        EXPECT_NE(shot.a, -1);
    }
    editor.join();
    EXPECT_EQ(mlt_series_count(series_), 2);
    EXPECT_EQ(Length(), 2000);
}

} // namespace
