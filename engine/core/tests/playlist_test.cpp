// The playlist: lay-out of clips and blanks, frames at clip boundaries and past the end, repeats,
// clip-change events, splitting and joining, mixes, inserting, removing and blank handling.
#include "mlt_events.h"
#include "mlt_field.h"
#include "mlt_frame.h"
#include "mlt_playlist.h"
#include "mlt_tractor.h"
#include "stamp_producer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class Playlist : public ::testing::Test
{
protected:
    void SetUp() override { playlist = mlt_playlist_init(); }

    void TearDown() override
    {
        mlt_playlist_close(playlist);
        for (stamp::Producer *source : sources)
            mlt_producer_close(stamp::producer(source));
    }

    mlt_producer source(int id, mlt_position length)
    {
        sources.push_back(stamp::make(id, length));
        return stamp::producer(sources.back());
    }

    mlt_producer producer() { return mlt_playlist_producer(playlist); }

    stamp::Picture pictureAt(mlt_position position)
    {
        mlt_producer_seek(producer(), position);
        return next();
    }

    stamp::Picture next()
    {
        mlt_frame frame = nullptr;
        mlt_service_get_frame(mlt_playlist_service(playlist), &frame, 0);
        const stamp::Picture picture = stamp::render(frame);
        mlt_frame_close(frame);
        return picture;
    }

    std::vector<mlt_position> lengths()
    {
        std::vector<mlt_position> result;
        for (int index = 0; index < mlt_playlist_count(playlist); ++index)
            result.push_back(mlt_playlist_clip_length(playlist, index));
        return result;
    }

    std::vector<int> blanks()
    {
        std::vector<int> result;
        for (int index = 0; index < mlt_playlist_count(playlist); ++index)
            result.push_back(mlt_playlist_is_blank(playlist, index));
        return result;
    }

    mlt_position length() { return mlt_producer_get_length(producer()); }

    mlt_playlist playlist = nullptr;
    std::vector<stamp::Producer *> sources;
};

TEST_F(Playlist, StartsEmpty)
{
    mlt_properties properties = mlt_playlist_properties(playlist);
    EXPECT_EQ(mlt_playlist_count(playlist), 0);
    EXPECT_EQ(mlt_properties_get_data(properties, "playlist", nullptr), playlist);
    EXPECT_EQ(mlt_service_identify(mlt_playlist_service(playlist)), mlt_service_playlist_type);
    EXPECT_EQ(mlt_properties_get_int(properties, "prev-clip"), -1);
    EXPECT_EQ(length(), 0);
    EXPECT_EQ(mlt_producer_get_out(producer()), -1);
    EXPECT_STREQ(mlt_properties_get(mlt_producer_properties(playlist->blank), "resource"), "blank");
    EXPECT_EQ(mlt_playlist_current(playlist), playlist->blank);
}

// A (id 1) for 100 positions, a blank of 50, then positions 10 to 59 of B (id 2).
class ClipsAndBlank : public Playlist
{
protected:
    void SetUp() override
    {
        Playlist::SetUp();
        ASSERT_EQ(mlt_playlist_append(playlist, source(1, 100)), 0);
        ASSERT_EQ(mlt_playlist_blank(playlist, 49), 0);
        ASSERT_EQ(mlt_playlist_append_io(playlist, source(2, 1000), 10, 59), 0);
    }
};

TEST_F(ClipsAndBlank, LaysClipsOutOneAfterAnother)
{
    EXPECT_EQ(mlt_playlist_count(playlist), 3);
    EXPECT_EQ(lengths(), (std::vector<mlt_position>{100, 50, 50}));
    EXPECT_EQ(blanks(), (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(length(), 200);
    EXPECT_EQ(mlt_producer_get_out(producer()), 199);
    // Cuts in a playlist never run on by themselves.
    mlt_properties cut = mlt_producer_properties(mlt_playlist_get_clip(playlist, 0));
    EXPECT_EQ(mlt_properties_get_int(cut, "eof"), 0);
    EXPECT_EQ(mlt_properties_get_double(cut, "_speed"), 0.0);

    struct Case
    {
        mlt_position position;
        int index;
        int picture; // 0: blank
        int64_t source;
    };
    const Case cases[] = {
        {0, 0, 1, 0},     {99, 0, 1, 99},   {100, 1, 0, -1},  {149, 1, 0, -1},
        {150, 2, 2, 10},  {199, 2, 2, 59},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.position);
        EXPECT_EQ(mlt_playlist_get_clip_index_at(playlist, c.position), c.index);
        EXPECT_EQ(mlt_playlist_is_blank_at(playlist, c.position), c.picture == 0);
        const stamp::Picture picture = pictureAt(c.position);
        EXPECT_EQ(picture.id, c.picture);
        EXPECT_EQ(picture.position, c.source);
    }
    EXPECT_EQ(mlt_playlist_get_clip_index_at(playlist, 200), 3);
    EXPECT_EQ(mlt_playlist_get_clip_at(playlist, 200), nullptr);
    EXPECT_EQ(mlt_playlist_is_blank(playlist, 7), 1);
}

TEST_F(ClipsAndBlank, ReportsClipStartsAndInformation)
{
    struct Case
    {
        int whence;
        int index;
        mlt_position expected;
    };
    mlt_producer_seek(producer(), 120);
    const Case cases[] = {{0, 0, 0}, {0, 2, 150}, {0, 9, 200}, {1, 0, 100}, {1, 1, 150},
                          {1, -1, 0}, {2, 1, 150}, {2, 3, 0},  {2, 0, 200}};
    for (const Case &c : cases)
        EXPECT_EQ(mlt_playlist_clip(playlist, static_cast<mlt_whence>(c.whence), c.index), c.expected)
            << c.whence << "/" << c.index;
    EXPECT_EQ(mlt_playlist_current_clip(playlist), 1);
    EXPECT_EQ(mlt_playlist_current(playlist), mlt_playlist_get_clip(playlist, 1));
    EXPECT_EQ(mlt_playlist_clip_start(playlist, 9), 200);
    EXPECT_EQ(mlt_playlist_clip_length(playlist, 9), 0);

    mlt_playlist_clip_info info;
    ASSERT_EQ(mlt_playlist_get_clip_info(playlist, &info, 2), 0);
    EXPECT_EQ(info.clip, 2);
    EXPECT_EQ(info.producer, stamp::producer(sources[1]));
    EXPECT_EQ(info.cut, mlt_playlist_get_clip(playlist, 2));
    EXPECT_EQ(info.start, 150);
    EXPECT_STREQ(info.resource, "<producer>");
    EXPECT_EQ(info.frame_in, 10);
    EXPECT_EQ(info.frame_out, 59);
    EXPECT_EQ(info.frame_count, 50);
    EXPECT_EQ(info.length, 1000);
    EXPECT_EQ(info.repeat, 1);
    EXPECT_EQ(mlt_playlist_get_clip_info(playlist, &info, 3), 1);
    EXPECT_EQ(info.cut, nullptr);
    EXPECT_EQ(info.frame_count, 0);
}

TEST_F(Playlist, EndOfPlaylistFollowsEof)
{
    mlt_playlist_append(playlist, source(1, 100));
    mlt_playlist_append(playlist, source(2, 50));
    struct Case
    {
        int eof;
        int picture;
        int64_t source;
    };
    const Case cases[] = {{0, 2, 49}, {1, 1, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.eof);
        mlt_properties_set_int(mlt_playlist_properties(playlist), "eof", c.eof);
        mlt_producer_set_speed(producer(), 1000);
        for (int repeat = 0; repeat < 2; ++repeat) {
            const stamp::Picture picture = pictureAt(150);
            EXPECT_EQ(picture.id, c.picture);
            EXPECT_EQ(picture.position, c.source);
        }
    }
}

TEST_F(Playlist, RepeatedClipsPlayTheirPeriodAgain)
{
    mlt_playlist_append(playlist, source(1, 100));
    mlt_playlist_append(playlist, source(2, 100));
    ASSERT_EQ(mlt_playlist_repeat_clip(playlist, 0, 3), 0);
    EXPECT_EQ(lengths(), (std::vector<mlt_position>{300, 100}));
    EXPECT_EQ(length(), 400);
    EXPECT_EQ(pictureAt(250).position, 50);
    EXPECT_EQ(pictureAt(299).position, 99);
    EXPECT_EQ(pictureAt(300).id, 2);

    // A count below 1 is refused: it would leave a clip that divides by zero.
    for (int count : {0, -1})
        EXPECT_EQ(mlt_playlist_repeat_clip(playlist, 0, count), 1) << count;
    EXPECT_EQ(mlt_playlist_repeat_clip(playlist, 2, 2), 1);
    EXPECT_EQ(lengths(), (std::vector<mlt_position>{300, 100}));
}

void recordEvent(mlt_properties owner, std::vector<std::string> *log)
{
    log->push_back(mlt_properties_get(owner, "test.name"));
}

// Sources that announce when the play head leaves them or is about to reach them.
class ClipEvents : public Playlist
{
protected:
    void add(int count)
    {
        for (int id = 1; id <= count; ++id) {
            mlt_producer clip = source(id, 100);
            mlt_properties properties = mlt_producer_properties(clip);
            mlt_properties_set(properties, "test.name", std::to_string(id).c_str());
            mlt_events_register(properties, "producer-next", nullptr);
            mlt_events_register(properties, "producer-prepare", nullptr);
            mlt_events_listen(properties, &next, "producer-next", reinterpret_cast<mlt_listener>(recordEvent));
            mlt_events_listen(properties, &prepare, "producer-prepare", reinterpret_cast<mlt_listener>(recordEvent));
            mlt_playlist_append(playlist, clip);
        }
    }

    std::vector<std::string> next;
    std::vector<std::string> prepare;
};

TEST_F(ClipEvents, ReachingAClipPreparesTheFollowingOne)
{
    add(3);
    pictureAt(0);
    EXPECT_EQ(next, (std::vector<std::string>{}));
    EXPECT_EQ(prepare, (std::vector<std::string>{"2"}));
    pictureAt(50); // same clip: nothing
    pictureAt(100);
    EXPECT_EQ(next, (std::vector<std::string>{"1"}));
    EXPECT_EQ(prepare, (std::vector<std::string>{"2", "3"}));
    EXPECT_EQ(mlt_properties_get_int(mlt_playlist_properties(playlist), "prev-clip"), 1);
    EXPECT_EQ(mlt_properties_get_int(mlt_playlist_properties(playlist), "next-clip"), 2);
}

TEST_F(ClipEvents, TwoClipsPrepareEachOther)
{
    add(2);
    pictureAt(0);
    pictureAt(100);
    EXPECT_EQ(next, (std::vector<std::string>{"1"}));
    EXPECT_EQ(prepare, (std::vector<std::string>{"2", "1"}));
}

TEST_F(Playlist, AnnouncesTheNextPlaylistTwoPositionsBeforeTheEnd)
{
    mlt_playlist_append(playlist, source(1, 100));
    mlt_playlist_append(playlist, source(2, 100));
    int index = -1;
    mlt_events_listen(mlt_playlist_properties(playlist), &index, "playlist-next",
                      reinterpret_cast<mlt_listener>(+[](mlt_properties, int *seen, void *clip) {
                          *seen = *static_cast<int *>(clip);
                      }));
    pictureAt(197);
    EXPECT_EQ(index, -1);
    pictureAt(198);
    EXPECT_EQ(index, 1);
}

TEST_F(Playlist, SplitCutsAClipInTwo)
{
    struct Case
    {
        mlt_position offset;
        int result;
        std::vector<mlt_position> parts;
    };
    const Case cases[] = {
        {99, 1, {100}}, {-1, 0, {99, 1}}, {49, 0, {50, 50}}, {0, 0, {1, 99}}, {-100, 1, {100}}, {150, 1, {100}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.offset);
        mlt_playlist_clear(playlist);
        mlt_producer clip = source(1, 100);
        mlt_properties_set(mlt_producer_properties(clip), "meta.title", "parent");
        mlt_playlist_append(playlist, clip);
        mlt_properties_set(mlt_producer_properties(mlt_playlist_get_clip(playlist, 0)), "meta.label", "first");
        EXPECT_EQ(mlt_playlist_split(playlist, 0, c.offset), c.result);
        EXPECT_EQ(lengths(), c.parts);
        if (c.parts.size() == 2) {
            mlt_properties second = mlt_producer_properties(mlt_playlist_get_clip(playlist, 1));
            EXPECT_STREQ(mlt_properties_get(second, "meta.label"), "first");
            EXPECT_EQ(pictureAt(c.parts[0]).position, c.parts[0]);
            EXPECT_EQ(pictureAt(c.parts[0] - 1).position, c.parts[0] - 1);
        }
    }
    EXPECT_EQ(mlt_playlist_split(playlist, 5, 0), 1);
}

TEST_F(Playlist, SplitAtAPosition)
{
    mlt_playlist_append(playlist, source(1, 100));
    mlt_playlist_append(playlist, source(2, 100));
    EXPECT_EQ(mlt_playlist_split_at(playlist, 130, 1), 130);
    EXPECT_EQ(lengths(), (std::vector<mlt_position>{100, 30, 70}));
    EXPECT_EQ(mlt_playlist_split_at(playlist, 130, 1), 130); // a clip start: nothing more
    EXPECT_EQ(mlt_playlist_split_at(playlist, 40, 0), 40);
    EXPECT_EQ(lengths(), (std::vector<mlt_position>{41, 59, 30, 70}));
    EXPECT_EQ(mlt_playlist_split_at(playlist, -5, 1), 0);
    EXPECT_EQ(mlt_playlist_split_at(playlist, 500, 1), 200);
    EXPECT_EQ(mlt_playlist_count(playlist), 4);
}

// The first 100 positions of A (id 1) and of B (id 2), crossfaded over 20 by a blend of A
// over B.
class Mixed : public Playlist
{
protected:
    void SetUp() override
    {
        Playlist::SetUp();
        mlt_playlist_append_io(playlist, source(1, 1000), 0, 99);
        mlt_playlist_append_io(playlist, source(2, 1000), 0, 99);
        blend = stamp::makeBlend();
        ASSERT_EQ(mlt_playlist_mix(playlist, 0, 20, stamp::transition(blend)), 0);
    }

    void TearDown() override
    {
        mlt_transition_close(stamp::transition(blend));
        Playlist::TearDown();
    }

    stamp::Blend *blend = nullptr;
};

TEST_F(Mixed, MixClipHoldsTheOverlapOfBothNeighbours)
{
    EXPECT_EQ(lengths(), (std::vector<mlt_position>{80, 20, 80}));
    EXPECT_EQ(length(), 180);
    EXPECT_EQ(mlt_playlist_clip_is_mix(playlist, 1), 1);
    EXPECT_EQ(mlt_playlist_clip_is_mix(playlist, 0), 0);
    EXPECT_EQ(mlt_playlist_clip_is_part_clip_mix(playlist, 1), 1);
    EXPECT_EQ(mlt_playlist_get_mixed_transition(playlist, 1), stamp::transition(blend));
    EXPECT_EQ(mlt_playlist_get_mixed_transition(playlist, 0), nullptr);

    struct Case
    {
        mlt_position position;
        int picture;
        int64_t source;
    };
    const Case cases[] = {{0, 1, 0}, {79, 1, 79}, {80, 12, 80}, {99, 12, 99}, {100, 2, 20}, {179, 2, 99}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.position);
        const stamp::Picture picture = pictureAt(c.position);
        EXPECT_EQ(picture.id, c.picture);
        EXPECT_EQ(picture.position, c.source);
    }
}

TEST_F(Mixed, RemovingTheMixGivesItsPartsBack)
{
    mlt_producer first = mlt_playlist_get_clip(playlist, 0);
    ASSERT_EQ(mlt_playlist_remove(playlist, 1), 0);
    EXPECT_EQ(lengths(), (std::vector<mlt_position>{100, 100}));
    EXPECT_EQ(mlt_properties_get_data(mlt_producer_properties(first), "mix_out", nullptr), nullptr);
    EXPECT_EQ(pictureAt(99).position, 99);
    EXPECT_EQ(pictureAt(100).id, 2);
    EXPECT_EQ(pictureAt(100).position, 0);
}

TEST_F(Mixed, RemovingANeighbourUnlinksTheMix)
{
    ASSERT_EQ(mlt_playlist_remove(playlist, 2), 0);
    EXPECT_EQ(mlt_playlist_clip_is_part_clip_mix(playlist, 1), 0);
    EXPECT_EQ(mlt_playlist_clip_is_mix(playlist, 1), 1);
    // Removing the mix now brings its head of B back as a clip of its own.
    ASSERT_EQ(mlt_playlist_remove(playlist, 1), 0);
    EXPECT_EQ(lengths(), (std::vector<mlt_position>{100, 20}));
    EXPECT_EQ(pictureAt(100).position, 0);
    EXPECT_EQ(pictureAt(119).position, 19);
}

TEST_F(Mixed, ResizingTheMixMovesBothNeighbours)
{
    ASSERT_EQ(mlt_playlist_resize_clip(playlist, 1, 5, 29), 0);
    // The mix starts 5 later and ends 10 later: A keeps 5 more, B starts 10 later.
    EXPECT_EQ(lengths(), (std::vector<mlt_position>{85, 25, 70}));
    EXPECT_EQ(pictureAt(84).position, 84);
    EXPECT_EQ(pictureAt(85).id, 12);
    EXPECT_EQ(pictureAt(85).position, 85);
    EXPECT_EQ(pictureAt(109).id, 12);
    EXPECT_EQ(pictureAt(109).position, 109);
    EXPECT_EQ(pictureAt(110).position, 30);
    // The transition covers the whole mix again.
    EXPECT_EQ(mlt_transition_get_out(stamp::transition(blend)), 24);
    // A mix without a neighbour on a side cannot move on that side.
    mlt_playlist_remove(playlist, 2);
    ASSERT_EQ(mlt_playlist_resize_clip(playlist, 1, 5, 40), 0);
    EXPECT_EQ(lengths(), (std::vector<mlt_position>{90, 20}));
}

TEST_F(Playlist, MixLengthIsBoundByTheShorterClip)
{
    mlt_playlist_append(playlist, source(1, 20));
    mlt_playlist_append(playlist, source(2, 100));
    ASSERT_EQ(mlt_playlist_mix(playlist, 0, 50, nullptr), 0);
    // The whole of A went into the mix.
    EXPECT_EQ(lengths(), (std::vector<mlt_position>{20, 80}));
    EXPECT_EQ(mlt_playlist_clip_is_mix(playlist, 0), 1);
    EXPECT_EQ(mlt_playlist_get_mixed_transition(playlist, 0), nullptr);
    // Without a transition the upper track (B) shows.
    EXPECT_EQ(pictureAt(0).id, 2);
    EXPECT_EQ(mlt_playlist_mix(playlist, 1, 10, nullptr), 1);
    EXPECT_EQ(mlt_playlist_mix(playlist, 0, 0, nullptr), 1);
    EXPECT_EQ(mlt_playlist_mix_add(playlist, 1, nullptr), 1);

    stamp::Blend *blend = stamp::makeBlend();
    EXPECT_EQ(mlt_playlist_mix_add(playlist, 1, stamp::transition(blend)), 1);
    ASSERT_EQ(mlt_playlist_mix_add(playlist, 0, stamp::transition(blend)), 0);
    EXPECT_EQ(mlt_playlist_get_mixed_transition(playlist, 0), stamp::transition(blend));
    EXPECT_EQ(pictureAt(10).id, 12);
    mlt_transition_close(stamp::transition(blend));
}

TEST_F(Playlist, JoinNestsClipsInAPlaylist)
{
    mlt_playlist_append(playlist, source(1, 100));
    mlt_playlist_append(playlist, source(2, 50));
    mlt_playlist_append(playlist, source(3, 30));
    mlt_playlist_repeat_clip(playlist, 1, 2);
    ASSERT_EQ(mlt_playlist_join(playlist, 0, 1), 0);
    EXPECT_EQ(lengths(), (std::vector<mlt_position>{200, 30}));
    mlt_producer nested = mlt_producer_cut_parent(mlt_playlist_get_clip(playlist, 0));
    EXPECT_EQ(mlt_service_identify(mlt_producer_service(nested)), mlt_service_playlist_type);
    EXPECT_EQ(pictureAt(99).id, 1);
    EXPECT_EQ(pictureAt(180).id, 2);
    EXPECT_EQ(pictureAt(180).position, 30);
    EXPECT_EQ(pictureAt(200).id, 3);
    EXPECT_EQ(mlt_playlist_join(playlist, 5, 1), 1);
    EXPECT_EQ(mlt_playlist_join(playlist, 0, -1), 1);
}

TEST_F(Playlist, InsertAtPlacesClipsByPosition)
{
    struct Case
    {
        mlt_position position;
        int mode;
        int index;
        std::vector<mlt_position> lengths;
        std::vector<int> blanks;
    };
    // Start: A 100, blank 50, B 100 (250 in all); the inserted clip is 10 long.
    const Case cases[] = {
        {20, 0, 0, {10, 100, 50, 100}, {0, 0, 1, 0}},            // before A: early in it
        {60, 0, 1, {100, 10, 50, 100}, {0, 0, 1, 0}},            // after A: past its middle
        {120, 0, 2, {100, 20, 10, 30, 100}, {0, 1, 0, 1, 0}},    // into the blank
        {120, 1, 2, {100, 20, 10, 20, 100}, {0, 1, 0, 1, 0}},    // over the blank
        {100, 1, 1, {100, 10, 40, 100}, {0, 0, 1, 0}},           // over the blank's start
        {260, 1, 4, {100, 50, 100, 10, 10}, {0, 1, 0, 1, 0}},    // past the end, padded
        {260, 0, 3, {100, 50, 100, 10}, {0, 1, 0, 0}},           // past the end
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.position << " mode " << c.mode);
        mlt_playlist_clear(playlist);
        mlt_playlist_append(playlist, source(1, 100));
        mlt_playlist_blank(playlist, 49);
        mlt_playlist_append(playlist, source(2, 100));
        EXPECT_EQ(mlt_playlist_insert_at(playlist, c.position, source(3, 10), c.mode), c.index);
        EXPECT_EQ(lengths(), c.lengths);
        EXPECT_EQ(blanks(), c.blanks);
    }
    EXPECT_EQ(mlt_playlist_insert_at(playlist, -1, source(3, 10), 0), -1);
    EXPECT_EQ(mlt_playlist_insert_at(playlist, 0, nullptr, 0), -1);
}

TEST_F(Playlist, MovingAClipKeepsThePlayHeadOnItsContent)
{
    mlt_playlist_append(playlist, source(1, 100));
    mlt_playlist_append(playlist, source(2, 50));
    mlt_playlist_append(playlist, source(3, 30));
    mlt_producer_seek(producer(), 120); // B at 20
    ASSERT_EQ(mlt_playlist_move(playlist, 1, 9), 0); // clamped to the last place
    EXPECT_EQ(lengths(), (std::vector<mlt_position>{100, 30, 50}));
    EXPECT_EQ(mlt_producer_position(producer()), 150);
    EXPECT_EQ(next().position, 20);
    EXPECT_EQ(mlt_playlist_move(playlist, 1, 1), 0);
    EXPECT_EQ(mlt_playlist_insert(playlist, source(4, 10), 0, -1, -1), 0);
    EXPECT_EQ(lengths(), (std::vector<mlt_position>{10, 100, 30, 50}));
    EXPECT_EQ(mlt_playlist_insert_blank(playlist, 1, 4), 0);
    EXPECT_EQ(blanks(), (std::vector<int>{0, 1, 0, 0, 0}));
    EXPECT_EQ(mlt_playlist_insert_blank(playlist, 1, -1), 1);
}

TEST_F(Playlist, RemovingKeepsThePlayHeadOrMovesItToTheGap)
{
    struct Case
    {
        mlt_position head;
        int remove;
        mlt_position expected;
    };
    const Case cases[] = {{120, 0, 20}, {120, 1, 100}, {50, 1, 50}, {160, 1, 110}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.head << " remove " << c.remove);
        mlt_playlist_clear(playlist);
        mlt_playlist_append(playlist, source(1, 100));
        mlt_playlist_append(playlist, source(2, 50));
        mlt_playlist_append(playlist, source(3, 30));
        mlt_producer_seek(producer(), c.head);
        ASSERT_EQ(mlt_playlist_remove(playlist, c.remove), 0);
        EXPECT_EQ(mlt_producer_position(producer()), c.expected);
    }
    EXPECT_EQ(mlt_playlist_remove(playlist, 2), 1);
    EXPECT_EQ(mlt_playlist_remove(playlist, -1), 1);
}

TEST_F(Playlist, BlanksAreMergedPaddedAndCounted)
{
    mlt_playlist_append(playlist, source(1, 100));
    mlt_playlist_blank(playlist, 9);
    mlt_playlist_blank(playlist, 19);
    mlt_playlist_append(playlist, source(2, 100));
    mlt_playlist_blank(playlist, 4);
    mlt_playlist_append(playlist, source(3, 100));
    mlt_playlist_blank(playlist, 29);

    EXPECT_EQ(mlt_playlist_blanks_from(playlist, 1, 0), 65);
    EXPECT_EQ(mlt_playlist_blanks_from(playlist, 1, 1), 35);
    EXPECT_EQ(mlt_playlist_blanks_from(playlist, 0, 1), 30);

    mlt_playlist_consolidate_blanks(playlist, 1);
    EXPECT_EQ(lengths(), (std::vector<mlt_position>{100, 30, 100, 5, 100, 30}));
    mlt_playlist_consolidate_blanks(playlist, 0);
    EXPECT_EQ(lengths(), (std::vector<mlt_position>{100, 30, 100, 5, 100}));

    mlt_playlist_pad_blanks(playlist, 110, 10, 0);
    EXPECT_EQ(lengths(), (std::vector<mlt_position>{100, 40, 100, 5, 100}));
    mlt_playlist_pad_blanks(playlist, 240, -5, 0);
    EXPECT_EQ(lengths(), (std::vector<mlt_position>{100, 40, 100, 100}));
    mlt_playlist_pad_blanks(playlist, 20, 15, 0); // no blank there and no search: nothing
    EXPECT_EQ(mlt_playlist_count(playlist), 4);
    mlt_playlist_pad_blanks(playlist, 20, 15, 1);
    EXPECT_EQ(lengths(), (std::vector<mlt_position>{15, 100, 40, 100, 100}));
    EXPECT_EQ(blanks(), (std::vector<int>{1, 0, 1, 0, 0}));
}

TEST_F(Playlist, ReplacingWithBlankHandsTheCutBack)
{
    mlt_playlist_append(playlist, source(1, 100));
    mlt_playlist_append(playlist, source(2, 50));
    mlt_producer cut = mlt_playlist_replace_with_blank(playlist, 0);
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(mlt_producer_cut_parent(cut), stamp::producer(sources[0]));
    EXPECT_EQ(lengths(), (std::vector<mlt_position>{100, 50}));
    EXPECT_EQ(blanks(), (std::vector<int>{1, 0}));
    EXPECT_EQ(mlt_playlist_replace_with_blank(playlist, 0), nullptr);
    mlt_producer_close(cut);
}

TEST_F(Playlist, RemovingARegionSplitsAtBothEnds)
{
    mlt_playlist_append(playlist, source(1, 100));
    mlt_playlist_blank(playlist, 49);
    mlt_playlist_append(playlist, source(2, 100));
    EXPECT_EQ(mlt_playlist_remove_region(playlist, 80, 100), 1);
    EXPECT_EQ(lengths(), (std::vector<mlt_position>{80, 70}));
    EXPECT_EQ(pictureAt(80).position, 30);
    EXPECT_EQ(mlt_playlist_move_region(playlist, 0, 10, 20), 0);
}

TEST_F(Playlist, BlankTimeReadsATimeText)
{
    EXPECT_EQ(mlt_playlist_blank_time(playlist, "250"), 0);
    EXPECT_EQ(length(), 250);
    EXPECT_EQ(mlt_playlist_blank_time(playlist, "0"), 1);
    EXPECT_EQ(mlt_playlist_blank(playlist, -1), 1);
    EXPECT_EQ(length(), 250);
}

TEST_F(Playlist, ResizeClampsClipsAndGrowsBlanks)
{
    mlt_playlist_append(playlist, source(1, 100));
    mlt_playlist_blank(playlist, 9);
    ASSERT_EQ(mlt_playlist_resize_clip(playlist, 0, 10, 500), 0);
    EXPECT_EQ(lengths(), (std::vector<mlt_position>{90, 10}));
    ASSERT_EQ(mlt_playlist_resize_clip(playlist, 1, 0, 199), 0);
    EXPECT_EQ(lengths(), (std::vector<mlt_position>{90, 200}));
    EXPECT_EQ(mlt_playlist_resize_clip(playlist, 2, 0, 9), 1);
}

TEST_F(Playlist, SpeedChangeRescalesTheClipWindow)
{
    mlt_producer clip = source(1, 1000);
    mlt_playlist_append_io(playlist, clip, 100, 299);
    mlt_properties parent = mlt_producer_properties(clip);
    mlt_properties_set_double(parent, "speed", 2.0);
    ASSERT_EQ(mlt_playlist_update_inout_for_speed(playlist, 0), 0);
    EXPECT_EQ(mlt_producer_get_in(mlt_playlist_get_clip(playlist, 0)), 50);
    EXPECT_EQ(mlt_producer_get_out(mlt_playlist_get_clip(playlist, 0)), 149);
    EXPECT_DOUBLE_EQ(mlt_properties_get_double(parent, "last_speed_for_in_out"), 2.0);
    // Within 0.1 of the last speed: nothing.
    mlt_properties_set_double(parent, "speed", 2.05);
    mlt_playlist_update_inout_for_speed(playlist, 0);
    EXPECT_EQ(lengths(), (std::vector<mlt_position>{100}));
    // Back to normal speed.
    mlt_properties_set_double(parent, "speed", 1.0);
    mlt_playlist_update_inout_for_speed(playlist, 0);
    EXPECT_EQ(mlt_producer_get_in(mlt_playlist_get_clip(playlist, 0)), 100);
    EXPECT_EQ(lengths(), (std::vector<mlt_position>{200}));
}

TEST_F(Playlist, ResizeWithMixMovesTheSourceWindow)
{
    mlt_producer clip = source(1, 1000);
    mlt_producer_set_in_and_out(clip, 0, 499);
    mlt_playlist_append_io(playlist, clip, 100, 199);
    ASSERT_EQ(mlt_playlist_resize_clip_with_mix(playlist, 0, 50, 5000), 0);
    // The source window is now 50..999; the cut widened by the same change.
    EXPECT_EQ(mlt_producer_get_in(clip), 50);
    EXPECT_EQ(mlt_producer_get_out(clip), 999);
    EXPECT_EQ(mlt_producer_get_in(mlt_playlist_get_clip(playlist, 0)), 150);
    EXPECT_EQ(mlt_producer_get_out(mlt_playlist_get_clip(playlist, 0)), 699);
}

mlt_frame markEffect(mlt_filter, mlt_frame frame)
{
    mlt_properties_set_int(mlt_frame_properties(frame), "effect.applied", 1);
    return frame;
}

TEST_F(Playlist, EffectCutsGiveFramesOfFiltersAlone)
{
    mlt_producer clip = source(1, 100);
    mlt_filter filter = mlt_filter_new();
    filter->process = markEffect;
    mlt_producer_attach(clip, filter);
    mlt_filter_close(filter);
    mlt_playlist_append(playlist, clip);
    mlt_properties_set_int(mlt_producer_properties(mlt_playlist_get_clip(playlist, 0)), "meta.fx_cut", 1);
    mlt_producer_seek(producer(), 10);
    mlt_frame frame = nullptr;
    mlt_service_get_frame(mlt_playlist_service(playlist), &frame, 0);
    mlt_properties properties = mlt_frame_properties(frame);
    EXPECT_EQ(mlt_properties_get_int(properties, "fx_cut"), 1);
    EXPECT_EQ(mlt_properties_get_int(properties, "effect.applied"), 1);
    EXPECT_EQ(mlt_properties_get(properties, "stamp.id"), nullptr);
    EXPECT_EQ(mlt_frame_get_position(frame), 10);
    mlt_frame_close(frame);
}

TEST_F(Playlist, SinglePositionClipsAreMarkedStill)
{
    mlt_playlist_append_io(playlist, source(1, 100), 5, 5);
    mlt_frame frame = nullptr;
    mlt_service_get_frame(mlt_playlist_service(playlist), &frame, 0);
    EXPECT_EQ(mlt_properties_get_int(mlt_frame_properties(frame), "consumer_deinterlace"), 1);
    EXPECT_EQ(mlt_properties_get_int(mlt_frame_properties(frame), "test_audio"), 1);
    mlt_frame_close(frame);
}

TEST_F(Playlist, AutocloseLetsGoOfClipsBehindThePlayHead)
{
    mlt_playlist_append(playlist, source(1, 100));
    mlt_playlist_append(playlist, source(2, 100));
    mlt_properties_set_int(mlt_playlist_properties(playlist), "autoclose", 1);
    EXPECT_EQ(pictureAt(50).id, 1);
    EXPECT_NE(mlt_playlist_get_clip(playlist, 0), nullptr);
    EXPECT_EQ(pictureAt(100).id, 2);
    EXPECT_EQ(mlt_playlist_get_clip(playlist, 0), nullptr);
    EXPECT_EQ(mlt_properties_ref_count(mlt_producer_properties(stamp::producer(sources[0]))), 1);
    // The closed clip keeps its place: the play head finds blank space there.
    EXPECT_EQ(length(), 200);
    EXPECT_EQ(pictureAt(10).id, 0);
}

} // namespace
