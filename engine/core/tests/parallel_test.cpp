// The lane container: layout under both policies, transitions that overlap or sit across the
// cut, locating positions, the layout queries of the host's timeline, editing that keeps the
// service inputs in step, and the frame of each lane.
#include "mlt_events.h"
#include "mlt_frame.h"
#include "mlt_log.h"
#include "mlt_parallel.h"
#include "mlt_producer.h"
#include "mlt_transition.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr mlt_position kOpenEnd = 2147483647;

// A clip that counts the chain notifications it hears.
struct CountingClip
{
    struct mlt_producer_s parent;
    int notifications;
};

void countNotification(mlt_producer producer, mlt_service_event, void *, void *)
{
    static_cast<CountingClip *>(producer->child)->notifications++;
}

std::vector<std::string> g_log;

void captureLog(void *, int level, const char *format, va_list arguments)
{
    if (level != MLT_LOG_ERROR)
        return;
    char line[512];
    vsnprintf(line, sizeof line, format, arguments);
    g_log.emplace_back(line);
}

class ParallelTest : public ::testing::Test
{
  protected:
    void TearDown() override { Reset(); }

    void Reset()
    {
        mlt_parallel_close(parallel_);
        parallel_ = nullptr;
        for (mlt_producer clip : clips_)
            mlt_producer_close(clip);
        for (mlt_transition transition : transitions_)
            mlt_transition_close(transition);
        clips_.clear();
        transitions_.clear();
    }

    void Make(int policy)
    {
        parallel_ = mlt_parallel_new(policy);
        ASSERT_NE(parallel_, nullptr);
    }

    mlt_producer Clip(mlt_position playtime)
    {
        auto record = static_cast<CountingClip *>(mlt_zero_alloc(sizeof(CountingClip)));
        mlt_producer clip = &record->parent;
        mlt_producer_init(clip, record);
        clip->chain_notify = countNotification;
        mlt_producer_set_in_and_out(clip, 0, playtime - 1);
        clips_.push_back(clip);
        return clip;
    }

    mlt_transition Transition(mlt_position length, int nonOverlap = 0, double partone = 0.0)
    {
        mlt_transition transition = mlt_transition_new();
        // What the factory gives every transition; planting goes by it.
        mlt_properties_set(mlt_transition_properties(transition), "mlt_type", "transition");
        mlt_transition_set_in_and_out(transition, 0, length - 1);
        mlt_properties_set_int(mlt_transition_properties(transition), "non_overlap", nonOverlap);
        mlt_properties_set_double(mlt_transition_properties(transition), "partone", partone);
        transitions_.push_back(transition);
        return transition;
    }

    // Appends clips of the given playtimes (policy 0).
    void Append(std::initializer_list<mlt_position> playtimes)
    {
        for (mlt_position playtime : playtimes)
            ASSERT_EQ(mlt_parallel_connect(parallel_, Clip(playtime), mlt_parallel_count(parallel_)), 0);
    }

    void Plant(int index, mlt_transition transition)
    {
        ASSERT_EQ(mlt_parallel_plant_transition(parallel_, mlt_transition_service(transition), index), 0);
    }

    mlt_position Length() { return mlt_properties_get_position(mlt_parallel_properties(parallel_), "length"); }
    mlt_position Out() { return mlt_properties_get_position(mlt_parallel_properties(parallel_), "out"); }
    mlt_parallel_entry Entry(int index) { return mlt_parallel_track(parallel_, index); }

    // The lane's frame at position; the container and clips are paused so that a clip's
    // position afterwards is the offset it was sought to.
    mlt_frame Lane(int lane, mlt_position position)
    {
        mlt_producer producer = mlt_parallel_producer(parallel_);
        mlt_producer_seek(producer, position);
        mlt_producer_set_speed(producer, 0);
        mlt_frame frame = nullptr;
        mlt_service_get_frame(mlt_parallel_service(parallel_), &frame, lane);
        return frame;
    }

    mlt_parallel parallel_ = nullptr;
    std::vector<mlt_producer> clips_;
    std::vector<mlt_transition> transitions_;
};

// --- layout -----------------------------------------------------------------------------------

struct Span
{
    mlt_position frame_in, frame_out, transition_in;
};

struct PlaylistLayoutCase
{
    const char *name;
    std::vector<mlt_position> playtimes;
    mlt_position transitionLength; // on clip 0; 0 for none
    int nonOverlap;
    double partone;
    mlt_position partoneLength;
    std::vector<Span> spans;
    mlt_position length;
};

TEST_F(ParallelTest, PlaylistLaysClipsOutEndToEndWithTheirTransitions)
{
    const PlaylistLayoutCase cases[] = {
        {"overlapping", {300000, 450000}, 30000, 0, 0.0, 30000,
         {{0, 299999, 270000}, {270000, 719999, kOpenEnd}}, 720000},
        {"across the cut, half before", {300000, 450000}, 30000, 1, 0.5, 15000,
         {{0, 299999, 285000}, {300000, 749999, kOpenEnd}}, 750000},
        {"across the cut, 0.3 before", {300000, 450000}, 30000, 1, 0.3, 9000,
         {{0, 299999, 291000}, {300000, 749999, kOpenEnd}}, 750000},
        {"no transition", {300000, 450000}, 0, 0, 0.0, 0,
         {{0, 299999, kOpenEnd}, {300000, 749999, kOpenEnd}}, 750000},
    };
    for (const PlaylistLayoutCase &c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        Make(MLT_PARALLEL_POLICY_PLAYLIST);
        for (mlt_position playtime : c.playtimes)
            ASSERT_EQ(mlt_parallel_connect(parallel_, Clip(playtime), mlt_parallel_count(parallel_)), 0);
        if (c.transitionLength > 0) {
            Plant(0, Transition(c.transitionLength, c.nonOverlap, c.partone));
            EXPECT_EQ(Entry(0)->partone_len, c.partoneLength);
            EXPECT_EQ(Entry(0)->overlap, c.nonOverlap ? 0 : 1);
        }
        for (int i = 0; i < static_cast<int>(c.spans.size()); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(Entry(i)->frame_in, c.spans[i].frame_in);
            EXPECT_EQ(Entry(i)->frame_out, c.spans[i].frame_out);
            EXPECT_EQ(Entry(i)->length, c.spans[i].frame_out - c.spans[i].frame_in + 1);
            EXPECT_EQ(Entry(i)->transition_in, c.spans[i].transition_in);
        }
        EXPECT_EQ(Length(), c.length);
        EXPECT_EQ(Out(), c.length - 1);
    }
}

TEST_F(ParallelTest, BlanksAndRepeatsWidenAPlaylistClip)
{
    Make(MLT_PARALLEL_POLICY_PLAYLIST);
    Append({3000, 1000});
    ASSERT_EQ(mlt_parallel_blank_clip(parallel_, 0, 1000, 2000), 0);
    ASSERT_EQ(mlt_parallel_repeat(parallel_, 1, 3), 0);
    EXPECT_EQ(Entry(0)->frame_out, 5999);
    EXPECT_EQ(Entry(1)->frame_in, 6000);
    EXPECT_EQ(Entry(1)->length, 3000);
    EXPECT_EQ(Length(), 9000);
    // A clip plays at least once, and blanks are durations.
    EXPECT_EQ(mlt_parallel_repeat(parallel_, 1, 0), -1);
    EXPECT_EQ(mlt_parallel_blank_clip(parallel_, 0, -1, 0), -1);
    EXPECT_EQ(mlt_parallel_blank_clip(parallel_, 2, 0, 0), -1);
    EXPECT_EQ(Length(), 9000);
}

TEST_F(ParallelTest, TransitionLengthChangeKeepsTheOverlapFlag)
{
    Make(MLT_PARALLEL_POLICY_PLAYLIST);
    Append({300000, 450000});
    mlt_transition transition = Transition(30000, 1, 0.5);
    Plant(0, transition);
    ASSERT_EQ(mlt_parallel_transition_set_length(parallel_, 0, 60000), 0);
    EXPECT_EQ(mlt_transition_get_in(transition), 0);
    EXPECT_EQ(mlt_transition_get_out(transition), 59999);
    EXPECT_EQ(Entry(0)->partone_len, 30000);
    EXPECT_EQ(Entry(0)->transition_in, 270000);
    EXPECT_EQ(Entry(0)->overlap, 0);
    EXPECT_EQ(Length(), 750000);
    // Without a transition there is nothing to change; a missing clip is an error.
    EXPECT_EQ(mlt_parallel_transition_set_length(parallel_, 1, 1000), 0);
    EXPECT_EQ(mlt_parallel_transition_set_length(parallel_, 2, 1000), -1);
    // Removing a transition leaves the clip marked as overlapping with nothing pulled under it.
    ASSERT_EQ(mlt_parallel_plant_transition(parallel_, nullptr, 0), 0);
    EXPECT_EQ(Entry(0)->overlap, 1);
    EXPECT_EQ(Entry(0)->transition_length, 0);
    EXPECT_EQ(Entry(0)->transition_in, kOpenEnd);
}

TEST_F(ParallelTest, OnlyATransitionServiceIsPlanted)
{
    Make(MLT_PARALLEL_POLICY_PLAYLIST);
    Append({300000, 450000});
    Plant(0, Transition(30000));
    // A producer is not a transition: planting it removes the one there.
    ASSERT_EQ(mlt_parallel_plant_transition(parallel_, mlt_producer_service(Clip(10)), 0), 0);
    EXPECT_EQ(mlt_parallel_transition(parallel_, 0), nullptr);
    EXPECT_EQ(Length(), 750000);
    EXPECT_EQ(mlt_parallel_plant_transition(parallel_, nullptr, 5), -1);
}

TEST_F(ParallelTest, MultitrackPlacesClipsAtTheirStartsInOrder)
{
    Make(MLT_PARALLEL_POLICY_MULTITRACK);
    mlt_producer late = Clip(30000);
    mlt_producer early = Clip(30000);
    EXPECT_EQ(mlt_parallel_connect_with_blank(parallel_, late, 0, 60000, 0), 0);
    EXPECT_EQ(mlt_parallel_connect_with_blank(parallel_, early, 0, 0, 0), 0);
    EXPECT_EQ(mlt_parallel_track_producer(parallel_, 0), early);
    EXPECT_EQ(mlt_parallel_track_producer(parallel_, 1), late);
    EXPECT_EQ(Length(), 90000);

    mlt_position position = 45000;
    int index = -1;
    mlt_position end = 0;
    EXPECT_EQ(mlt_parallel_locate(parallel_, &position, &index, &end), nullptr);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(position, 45000);

    // Placed inside a clip, a clip goes after it.
    EXPECT_EQ(mlt_parallel_multitrack_connect(parallel_, Clip(1000), 10000), 1);
    EXPECT_EQ(mlt_parallel_multitrack_connect(parallel_, Clip(1000), -5), -1);
    EXPECT_EQ(mlt_parallel_insert(parallel_, Clip(1000), 0), -1);
    EXPECT_EQ(mlt_parallel_move(parallel_, 0, 1), -1);
    EXPECT_EQ(mlt_parallel_count(parallel_), 3);
}

TEST_F(ParallelTest, MultitrackLengthIsTheLargestClipEnd)
{
    Make(MLT_PARALLEL_POLICY_MULTITRACK);
    ASSERT_EQ(mlt_parallel_multitrack_connect(parallel_, Clip(100000), 0), 0);
    // Starts inside the first clip and ends long before it: the last entry is not the last end.
    ASSERT_EQ(mlt_parallel_multitrack_connect(parallel_, Clip(5000), 10000), 1);
    EXPECT_EQ(Entry(1)->frame_out, 14999);
    EXPECT_EQ(Length(), 100000);
    EXPECT_EQ(Out(), 99999);
    ASSERT_EQ(mlt_parallel_disconnect(parallel_, 0), 0);
    EXPECT_EQ(Length(), 15000);
    ASSERT_EQ(mlt_parallel_clear(parallel_), 0);
    EXPECT_EQ(Length(), 0);
    EXPECT_EQ(Out(), -1);
}

// --- locating and the timeline queries ------------------------------------------------------

struct LocateCase
{
    mlt_position position;
    int index;
    bool found;
    mlt_position offset;
    mlt_position end;
};

TEST_F(ParallelTest, PlaylistLocateGivesTheEarlierClipInsideAnOverlap)
{
    Make(MLT_PARALLEL_POLICY_PLAYLIST);
    Append({300000, 450000});
    Plant(0, Transition(30000));
    const LocateCase cases[] = {
        {0, 0, true, 0, 300000},           {269999, 0, true, 269999, 300000},
        {270000, 0, true, 270000, 300000}, {280000, 0, true, 280000, 300000},
        {299999, 0, true, 299999, 300000}, {300000, 1, true, 30000, 720000},
        {719999, 1, true, 449999, 720000}, {720000, 2, false, 0, 0},
    };
    for (const LocateCase &c : cases) {
        SCOPED_TRACE(c.position);
        mlt_position position = c.position;
        int index = -1;
        mlt_position end = 0;
        mlt_producer found = mlt_parallel_locate(parallel_, &position, &index, &end);
        EXPECT_EQ(index, c.index);
        EXPECT_EQ(found, c.found ? mlt_parallel_track_producer(parallel_, c.index) : nullptr);
        if (c.found) {
            EXPECT_EQ(position, c.offset);
            EXPECT_EQ(end, c.end);
        }
        EXPECT_EQ(mlt_parallel_position_producer(parallel_, c.position), found);
        EXPECT_EQ(mlt_parallel_position_track(parallel_, c.position), mlt_parallel_track(parallel_, c.index));
    }
}

TEST_F(ParallelTest, MultitrackLocateFindsTheNextClipFromAGap)
{
    Make(MLT_PARALLEL_POLICY_MULTITRACK);
    ASSERT_EQ(mlt_parallel_multitrack_connect(parallel_, Clip(1000), 1000), 0);
    ASSERT_EQ(mlt_parallel_multitrack_connect(parallel_, Clip(1000), 5000), 1);
    const LocateCase cases[] = {
        {0, 0, false, 0, 2000},    {999, 0, false, 999, 2000}, {1000, 0, true, 1000, 2000},
        {1999, 0, true, 1999, 2000}, {2000, 1, false, 2000, 6000}, {5000, 1, true, 5000, 6000},
        {5999, 1, true, 5999, 6000}, {6000, 2, false, 6000, 6000},
    };
    for (const LocateCase &c : cases) {
        SCOPED_TRACE(c.position);
        mlt_position position = c.position;
        int index = -1;
        mlt_position end = 0;
        mlt_producer found = mlt_parallel_locate(parallel_, &position, &index, &end);
        EXPECT_EQ(index, c.index);
        EXPECT_EQ(found, c.found ? mlt_parallel_track_producer(parallel_, c.index) : nullptr);
        EXPECT_EQ(position, c.offset);
        EXPECT_EQ(end, c.end);
    }
    // Removing by position takes only a clip that covers it.
    EXPECT_EQ(mlt_parallel_disconnect_with_position(parallel_, 3000), -1);
    EXPECT_EQ(mlt_parallel_disconnect_with_position(parallel_, 5999), 1);
    EXPECT_EQ(mlt_parallel_count(parallel_), 1);
}

TEST_F(ParallelTest, ClipStartAndTransitionPositionFollowTheModeRule)
{
    Make(MLT_PARALLEL_POLICY_PLAYLIST);
    Append({300000, 450000});
    mlt_position in = -7;
    mlt_position out = -7;
    EXPECT_EQ(mlt_parallel_track_position(parallel_, 1, 1), 300000);
    EXPECT_EQ(mlt_parallel_transition_position(parallel_, 0, &in, &out), 0);
    EXPECT_EQ(in, 299999);
    EXPECT_EQ(out, 299999);

    Plant(0, Transition(30000));
    struct
    {
        int index, mode;
        mlt_position start;
    } const starts[] = {{1, 1, 270000}, {1, 0, 300001}, {0, 1, 0}, {-1, 0, 0}, {2, 1, 720000}, {3, 1, 0}};
    for (const auto &c : starts)
        EXPECT_EQ(mlt_parallel_track_position(parallel_, c.index, c.mode), c.start) << c.index << "/" << c.mode;

    EXPECT_EQ(mlt_parallel_transition_position(parallel_, 0, &in, &out), 0);
    EXPECT_EQ(in, 270000);
    EXPECT_EQ(out, 299999);
    in = out = -7;
    EXPECT_EQ(mlt_parallel_transition_position(parallel_, 2, &in, &out), 1);
    EXPECT_EQ(in, -7);
    EXPECT_EQ(out, -7);
}

TEST_F(ParallelTest, InterspaceIsTheRoomLeftBetweenNeighbouringTransitions)
{
    Make(MLT_PARALLEL_POLICY_PLAYLIST);
    Append({300000, 300000, 300000});
    Plant(0, Transition(30000));
    Plant(1, Transition(30000));
    struct
    {
        int index;
        mlt_position before, after;
    } const cases[] = {{0, 300000, 270000}, {1, 270000, 300000}, {2, 0, 0}, {-1, 0, 0}};
    for (const auto &c : cases) {
        mlt_position before = -1;
        mlt_position after = -1;
        EXPECT_EQ(mlt_parallel_transition_interspace(parallel_, c.index, &before, &after), 0);
        EXPECT_EQ(before, c.before) << c.index;
        EXPECT_EQ(after, c.after) << c.index;
    }
    ASSERT_EQ(mlt_parallel_transition_set_length(parallel_, 1, 0), 0);
    mlt_position before = -1;
    mlt_position after = -1;
    mlt_parallel_transition_interspace(parallel_, 0, &before, &after);
    EXPECT_EQ(after, Entry(1)->length - 1);
}

TEST_F(ParallelTest, BlanksAroundPositionsAndClips)
{
    Make(MLT_PARALLEL_POLICY_MULTITRACK);
    ASSERT_EQ(mlt_parallel_multitrack_connect(parallel_, Clip(1000), 1000), 0);
    ASSERT_EQ(mlt_parallel_multitrack_connect(parallel_, Clip(1000), 5000), 1);
    struct
    {
        mlt_position position, before, after;
    } const positions[] = {{500, 500, 500}, {1500, 1000, 0}, {3000, 1000, 2000}, {5000, 3000, 0}, {7000, 0, 0}};
    for (const auto &c : positions) {
        mlt_position before = -1;
        mlt_position after = -1;
        EXPECT_EQ(mlt_parallel_blank_at_position(parallel_, c.position, &before, &after), 0);
        EXPECT_EQ(before, c.before) << c.position;
        EXPECT_EQ(after, c.after) << c.position;
    }
    struct
    {
        int index;
        mlt_position before, after;
    } const clips[] = {
        {0, 1000, 3000}, {1, 3000, kOpenEnd - 6000}, {-1, 0, 1000}, {-2, 0, kOpenEnd}, {2, -6000, kOpenEnd}};
    for (const auto &c : clips) {
        mlt_position before = -1;
        mlt_position after = -1;
        EXPECT_EQ(mlt_parallel_blank_at_track(parallel_, c.index, &before, &after), 0);
        EXPECT_EQ(before, c.before) << c.index;
        EXPECT_EQ(after, c.after) << c.index;
    }
}

// --- editing ----------------------------------------------------------------------------------

TEST_F(ParallelTest, EditsKeepEntriesServiceInputsAndTransitionsInStep)
{
    Make(MLT_PARALLEL_POLICY_PLAYLIST);
    Append({1000, 2000, 3000});
    mlt_producer a = mlt_parallel_track_producer(parallel_, 0);
    mlt_producer b = mlt_parallel_track_producer(parallel_, 1);
    mlt_producer c = mlt_parallel_track_producer(parallel_, 2);
    mlt_transition ta = Transition(100);
    mlt_transition tb = Transition(200);
    Plant(0, ta);
    Plant(1, tb);
    mlt_service service = mlt_parallel_service(parallel_);

    // Inserting before b: a's transition now leads into the new clip.
    mlt_producer d = Clip(500);
    ASSERT_EQ(mlt_parallel_insert(parallel_, d, 1), 0);
    EXPECT_EQ(mlt_parallel_track_producer(parallel_, 1), d);
    EXPECT_EQ(mlt_parallel_transition(parallel_, 0), ta);
    EXPECT_EQ(mlt_parallel_transition(parallel_, 1), nullptr);
    EXPECT_EQ(mlt_parallel_transition(parallel_, 2), tb);
    EXPECT_EQ(mlt_parallel_producer_at_track(parallel_, c), 3);
    EXPECT_EQ(mlt_service_producer(service), mlt_producer_service(c));
    EXPECT_EQ(Length(), 1000 + 500 + 2000 + 3000 - 100 - 200);

    // Moving a to the end: each clip keeps its own transition, then the last one's goes.
    ASSERT_EQ(mlt_parallel_move(parallel_, 0, 3), 0);
    EXPECT_EQ(mlt_parallel_track_producer(parallel_, 0), d);
    EXPECT_EQ(mlt_parallel_track_producer(parallel_, 3), a);
    EXPECT_EQ(mlt_parallel_transition(parallel_, 1), tb);
    EXPECT_EQ(mlt_parallel_transition(parallel_, 3), nullptr);
    EXPECT_EQ(mlt_service_get_producer(service), mlt_producer_service(d));
    EXPECT_EQ(mlt_service_producer(service), mlt_producer_service(a));
    EXPECT_EQ(mlt_parallel_move(parallel_, 1, 1), -1);
    EXPECT_EQ(mlt_parallel_move(parallel_, 0, 4), -1);

    // Removing the last clip also removes the transition of the clip that is now last.
    ASSERT_EQ(mlt_parallel_disconnect(parallel_, 3), 0);
    EXPECT_EQ(mlt_parallel_count(parallel_), 3);
    EXPECT_EQ(mlt_parallel_producer_at_track(parallel_, b), 1);
    EXPECT_EQ(mlt_parallel_transition(parallel_, 1), tb);
    EXPECT_EQ(mlt_parallel_transition(parallel_, 2), nullptr);
    EXPECT_EQ(mlt_parallel_disconnect(parallel_, 3), -1);
    ASSERT_EQ(mlt_parallel_disconnect(parallel_, 2), 0);
    EXPECT_EQ(mlt_parallel_transition(parallel_, 1), nullptr);
    EXPECT_EQ(mlt_service_producer(service), mlt_producer_service(b));
    EXPECT_EQ(Length(), 2500);
}

TEST_F(ParallelTest, ReplaceKeepsTheSlotsBlanksAndTransition)
{
    Make(MLT_PARALLEL_POLICY_PLAYLIST);
    Append({1000, 2000});
    mlt_transition transition = Transition(100);
    Plant(0, transition);
    ASSERT_EQ(mlt_parallel_blank_clip(parallel_, 0, 10, 20), 0);
    ASSERT_EQ(mlt_parallel_repeat(parallel_, 0, 2), 0);
    mlt_producer replacement = Clip(4000);
    ASSERT_EQ(mlt_parallel_replace(parallel_, replacement, 0), 0);
    EXPECT_EQ(mlt_parallel_track_producer(parallel_, 0), replacement);
    EXPECT_EQ(mlt_service_get_producer(mlt_parallel_service(parallel_)), mlt_producer_service(replacement));
    EXPECT_EQ(mlt_parallel_transition(parallel_, 0), transition);
    EXPECT_EQ(Entry(0)->blank_before, 10);
    EXPECT_EQ(Entry(0)->blank_after, 20);
    EXPECT_EQ(Entry(0)->repeat, 1);
    EXPECT_EQ(Entry(0)->length, 4030);
    EXPECT_EQ(mlt_parallel_replace(parallel_, Clip(10), 2), -1);
    // The same clip twice would be two entries for one service input.
    EXPECT_NE(mlt_parallel_connect(parallel_, replacement, 2), 0);
    EXPECT_EQ(mlt_parallel_count(parallel_), 2);
}

TEST_F(ParallelTest, RefusedEditsChangeNothing)
{
    Make(MLT_PARALLEL_POLICY_PLAYLIST);
    Append({1000});
    EXPECT_EQ(mlt_parallel_set_policy(parallel_, MLT_PARALLEL_POLICY_MULTITRACK), -1);
    EXPECT_EQ(mlt_parallel_insert(parallel_, Clip(10), -1), -1);
    EXPECT_EQ(mlt_parallel_connect(parallel_, Clip(10), 5), -1); // would leave empty slots
    EXPECT_EQ(mlt_parallel_connect(parallel_, nullptr, 1), -1);
    EXPECT_EQ(mlt_parallel_repeat(parallel_, -1, 2), -1);
    EXPECT_EQ(mlt_parallel_count(parallel_), 1);
    EXPECT_EQ(Length(), 1000);
    EXPECT_EQ(mlt_parallel_count(nullptr), 0);
    ASSERT_EQ(mlt_parallel_clear(parallel_), 0);
    EXPECT_EQ(mlt_parallel_set_policy(parallel_, MLT_PARALLEL_POLICY_MULTITRACK), 0);
    EXPECT_EQ(mlt_service_get_producer(mlt_parallel_service(parallel_)), nullptr);
}

TEST_F(ParallelTest, ManyClipsGrowTheArray)
{
    Make(MLT_PARALLEL_POLICY_PLAYLIST);
    for (int i = 0; i < 25; ++i)
        ASSERT_EQ(mlt_parallel_insert(parallel_, Clip(100), 0), 0);
    EXPECT_EQ(mlt_parallel_count(parallel_), 25);
    EXPECT_GE(parallel_->capacity, 25);
    EXPECT_EQ(Length(), 2500);
}

TEST_F(ParallelTest, AClipThatChangesLaysTheContainerOutAgain)
{
    Make(MLT_PARALLEL_POLICY_PLAYLIST);
    Append({1000, 2000});
    mlt_producer first = mlt_parallel_track_producer(parallel_, 0);
    mlt_producer_set_in_and_out(first, 0, 4999);
    EXPECT_EQ(Entry(1)->frame_in, 5000);
    EXPECT_EQ(Length(), 7000);
    // Once the container is gone the clip's changes reach nobody.
    mlt_parallel_close(parallel_);
    parallel_ = nullptr;
    mlt_producer_set_in_and_out(first, 0, 99);
    EXPECT_EQ(mlt_producer_get_playtime(first), 100);
}

// --- lanes ------------------------------------------------------------------------------------

TEST_F(ParallelTest, PlaylistLaneSkipsBlanksAndRepeatsTheClip)
{
    Make(MLT_PARALLEL_POLICY_PLAYLIST);
    Append({500, 1000});
    ASSERT_EQ(mlt_parallel_blank_clip(parallel_, 1, 500, 500), 0);
    ASSERT_EQ(mlt_parallel_repeat(parallel_, 1, 2), 0); // clip 1 spans 500 to 3499
    mlt_producer clip = mlt_parallel_track_producer(parallel_, 1);
    mlt_properties_set_int(mlt_producer_properties(clip), "hide", 2);
    struct
    {
        mlt_position position;
        mlt_position offset; // -1 for a blank frame
    } const cases[] = {{500, -1}, {999, -1}, {1000, 0}, {1999, 999}, {2000, 0}, {2999, 999}, {3000, -1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.position);
        mlt_frame frame = Lane(1, c.position);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(mlt_frame_get_position(frame), c.position);
        EXPECT_EQ(mlt_properties_get_int(mlt_frame_properties(frame), "hide"), 2);
        if (c.offset >= 0) {
            EXPECT_EQ(mlt_frame_get_original_producer(frame), clip);
            EXPECT_EQ(mlt_producer_position(clip), c.offset);
        } else {
            EXPECT_NE(mlt_frame_get_original_producer(frame), clip);
        }
        mlt_frame_close(frame);
    }
}

TEST_F(ParallelTest, MultitrackLanePlaysOnlyWhileTheClipLasts)
{
    Make(MLT_PARALLEL_POLICY_MULTITRACK);
    ASSERT_EQ(mlt_parallel_multitrack_connect(parallel_, Clip(1000), 1000), 0);
    mlt_producer clip = mlt_parallel_track_producer(parallel_, 0);
    ASSERT_EQ(mlt_parallel_repeat(parallel_, 0, 2), 0);
    // A later clip keeps the container going past the end of the first one.
    ASSERT_EQ(mlt_parallel_multitrack_connect(parallel_, Clip(1000), 10000), 1);
    struct
    {
        mlt_position position;
        mlt_position offset;
    } const cases[] = {{999, -1}, {1000, 0}, {1999, 999}, {2000, 0}, {2999, 999}, {3000, -1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.position);
        mlt_frame frame = Lane(0, c.position);
        EXPECT_EQ(mlt_frame_get_original_producer(frame) == clip, c.offset >= 0);
        if (c.offset >= 0) {
            EXPECT_EQ(mlt_producer_position(clip), c.offset);
        }
        mlt_frame_close(frame);
    }
    mlt_frame missing = Lane(2, 1000);
    ASSERT_NE(missing, nullptr);
    EXPECT_NE(mlt_frame_get_original_producer(missing), clip);
    EXPECT_EQ(mlt_frame_get_position(missing), 1000);
    mlt_frame_close(missing);
}

TEST_F(ParallelTest, ChainNotificationReachesEveryClipOnce)
{
    Make(MLT_PARALLEL_POLICY_PLAYLIST);
    Append({10, 20, 30});
    int value = 3;
    mlt_service_chain_notify(mlt_parallel_service(parallel_), mlt_service_purge_event, &value, nullptr);
    for (mlt_producer clip : clips_)
        EXPECT_EQ(static_cast<CountingClip *>(clip->child)->notifications, 1);
}

TEST_F(ParallelTest, PrintDumpsOneLinePerClip)
{
    Make(MLT_PARALLEL_POLICY_PLAYLIST);
    Append({300000, 450000});
    Plant(0, Transition(30000, 1, 0.5));
    g_log.clear();
    mlt_log_set_callback(captureLog);
    mlt_parallel_print(parallel_);
    mlt_log_set_output(1);
    ASSERT_EQ(g_log.size(), 4u);
    EXPECT_EQ(g_log[0].find("mlt_parallel_print start, "), 0u);
    EXPECT_NE(g_log[0].find("policy:playlist"), std::string::npos);
    EXPECT_EQ(g_log[1].find("parallel track(0),unique_id(0),frame_in_out(0,299999),"
                            "transition_in_count_overlap_partone("),
              0u);
    EXPECT_NE(g_log[1].find(",285000,30000,0,15000), repeat_overlap(1,0,)"), std::string::npos);
    EXPECT_EQ(g_log[3].find("mlt_parallel_print end, "), 0u);
}

} // namespace
