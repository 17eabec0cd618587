// The multitrack: track slots (connect, insert, disconnect), the frame of each track and the
// frame past the last one, length tracking, purging tracks the play head has left, chain
// notifications and edit points.
#include "mlt_factory.h"
#include "mlt_multitrack.h"
#include "mlt_playlist.h"
#include "stamp_producer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class Multitrack : public ::testing::Test
{
protected:
    void SetUp() override { multitrack = mlt_multitrack_init(); }

    void TearDown() override
    {
        mlt_multitrack_close(multitrack);
        for (stamp::Producer *source : sources)
            mlt_producer_close(stamp::producer(source));
    }

    mlt_producer source(int id, mlt_position length)
    {
        sources.push_back(stamp::make(id, length));
        return stamp::producer(sources.back());
    }

    std::vector<int> trackIds()
    {
        std::vector<int> ids;
        for (int index = 0; index < mlt_multitrack_count(multitrack); ++index) {
            mlt_producer track = mlt_multitrack_track(multitrack, index);
            ids.push_back(track ? static_cast<stamp::Producer *>(track->child)->id : 0);
        }
        return ids;
    }

    mlt_position length() { return mlt_producer_get_length(mlt_multitrack_producer(multitrack)); }

    mlt_multitrack multitrack = nullptr;
    std::vector<stamp::Producer *> sources;
};

TEST_F(Multitrack, StartsEmptyAndIdentifiesItself)
{
    mlt_properties properties = mlt_multitrack_properties(multitrack);
    EXPECT_EQ(mlt_multitrack_count(multitrack), 0);
    EXPECT_EQ(mlt_properties_get_data(properties, "multitrack", nullptr), multitrack);
    EXPECT_STREQ(mlt_properties_get(properties, "log_id"), "multitrack");
    EXPECT_EQ(mlt_service_identify(mlt_multitrack_service(multitrack)), mlt_service_multitrack_type);
    EXPECT_EQ(mlt_producer_get_out(mlt_multitrack_producer(multitrack)), -1);
    EXPECT_EQ(length(), 0);
    EXPECT_EQ(mlt_multitrack_count(nullptr), 0);
}

TEST_F(Multitrack, TracksAreConnectedInsertedAndDisconnected)
{
    ASSERT_EQ(mlt_multitrack_connect(multitrack, source(1, 3000), 0), 0);
    EXPECT_EQ(mlt_properties_get_int(mlt_producer_properties(mlt_multitrack_track(multitrack, 0)), "eof"), 0);
    ASSERT_EQ(mlt_multitrack_connect(multitrack, source(3, 7000), 2), 0);
    EXPECT_EQ(trackIds(), (std::vector<int>{1, 0, 3}));
    EXPECT_EQ(length(), 7000);
    EXPECT_EQ(mlt_producer_get_out(mlt_multitrack_producer(multitrack)), 6999);
    // With several tracks each one runs on with blank frames past its end.
    EXPECT_EQ(mlt_properties_get_int(mlt_producer_properties(mlt_multitrack_track(multitrack, 0)), "eof"), 2);

    ASSERT_EQ(mlt_multitrack_insert(multitrack, source(2, 9000), 1), 0);
    EXPECT_EQ(trackIds(), (std::vector<int>{1, 2, 0, 3}));
    EXPECT_EQ(length(), 9000);
    ASSERT_EQ(mlt_multitrack_insert(multitrack, source(4, 1000), 6), 0);
    EXPECT_EQ(trackIds(), (std::vector<int>{1, 2, 0, 3, 0, 0, 4}));

    // Replacing a track lets go of the previous producer.
    ASSERT_EQ(mlt_multitrack_connect(multitrack, source(5, 500), 6), 0);
    EXPECT_EQ(trackIds(), (std::vector<int>{1, 2, 0, 3, 0, 0, 5}));
    EXPECT_EQ(mlt_properties_ref_count(mlt_producer_properties(stamp::producer(sources[3]))), 1);

    ASSERT_EQ(mlt_multitrack_disconnect(multitrack, 1), 0);
    EXPECT_EQ(trackIds(), (std::vector<int>{1, 0, 3, 0, 0, 5}));
    EXPECT_EQ(length(), 7000);
    EXPECT_EQ(mlt_service_get_producer(mlt_multitrack_service(multitrack)),
              mlt_producer_service(mlt_multitrack_track(multitrack, 0)));
}

TEST_F(Multitrack, BadArgumentsChangeNothing)
{
    mlt_producer first = source(1, 3000);
    ASSERT_EQ(mlt_multitrack_connect(multitrack, first, 0), 0);
    struct Case
    {
        const char *what;
        int result;
        int expected;
    };
    const Case cases[] = {
        {"connect at -1", mlt_multitrack_connect(multitrack, source(2, 100), -1), -1},
        {"connect null", mlt_multitrack_connect(multitrack, nullptr, 1), -1},
        {"connect the same producer twice", mlt_multitrack_connect(multitrack, first, 1), 3},
        {"insert the same producer twice", mlt_multitrack_insert(multitrack, first, 0), 3},
        {"disconnect past the end", mlt_multitrack_disconnect(multitrack, 1), -1},
        {"disconnect at -1", mlt_multitrack_disconnect(multitrack, -1), -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.result, c.expected) << c.what;
    EXPECT_EQ(trackIds(), (std::vector<int>{1}));
    EXPECT_EQ(mlt_multitrack_track(multitrack, 5), nullptr);
}

TEST_F(Multitrack, FramesFollowTheMultitrackPosition)
{
    mlt_producer first = source(1, 5000);
    mlt_multitrack_connect(multitrack, first, 0);
    mlt_multitrack_connect(multitrack, source(2, 5000), 2);
    mlt_properties_set_int(mlt_producer_properties(first), "hide", 3);
    mlt_producer producer = mlt_multitrack_producer(multitrack);
    mlt_producer_seek(producer, 2000);

    struct Case
    {
        int index;
        int id;
        int hide;
        bool last;
    };
    const Case cases[] = {{0, 1, 3, false}, {1, 0, 0, false}, {2, 2, 0, false}, {3, 0, 0, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.index);
        mlt_frame frame = nullptr;
        mlt_service_get_frame(mlt_multitrack_service(multitrack), &frame, c.index);
        mlt_properties properties = mlt_frame_properties(frame);
        EXPECT_EQ(mlt_frame_get_position(frame), 2000);
        EXPECT_EQ(mlt_properties_get_int(properties, "stamp.id"), c.id);
        EXPECT_EQ(mlt_properties_get_int(properties, "hide"), c.hide);
        EXPECT_EQ(mlt_properties_get_int(properties, "last_track"), c.last);
        mlt_frame_close(frame);
    }
    // Only the frame past the last track moves the multitrack on.
    EXPECT_EQ(mlt_producer_position(producer), 3000);
}

TEST_F(Multitrack, LengthFollowsChangesOfItsTracks)
{
    mlt_producer track = source(1, 5000);
    mlt_multitrack_connect(multitrack, track, 0);
    mlt_producer_set_in_and_out(track, 0, 1999);
    EXPECT_EQ(length(), 2000);
    EXPECT_EQ(mlt_producer_get_out(mlt_multitrack_producer(multitrack)), 1999);
}

TEST_F(Multitrack, DecoderCacheKeepsRoomForEveryTrack)
{
    // The named caches live in the factory's global properties.
    ASSERT_NE(mlt_factory_init(nullptr), nullptr);
    mlt_service service = mlt_multitrack_service(multitrack);
    mlt_multitrack_connect(multitrack, source(1, 100), 20);
    EXPECT_GE(mlt_service_cache_get_size(service, "producer_avformat"), 22);
    mlt_service_cache_set_size(service, "producer_avformat", 4);
    mlt_multitrack_insert(multitrack, source(2, 100), 0);
    EXPECT_GE(mlt_service_cache_get_size(service, "producer_avformat"), 23);
    mlt_factory_close();
}

TEST_F(Multitrack, PurgesATrackOnceThePlayHeadHasPassedIt)
{
    mlt_multitrack_connect(multitrack, source(1, 5000), 0);
    mlt_multitrack_connect(multitrack, source(2, 10000), 1);
    stamp::Producer *shortTrack = sources[0];
    stamp::Producer *longTrack = sources[1];
    struct Step
    {
        mlt_position position;
        int shortPurges;
        int longPurges;
    };
    const Step steps[] = {
        {6000, 0, 0},  // never active yet: nothing to release
        {1000, 0, 0},  // both become active
        {4999, 0, 0},  // the short track's last position
        {5000, 1, 0},  // passed: purged once
        {7000, 1, 0},  // still passed: nothing more
        {2000, 1, 0},  // back inside: active again
        {12000, 2, 1}, // both passed
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.position);
        mlt_multitrack_surpass_purge(multitrack, step.position);
        EXPECT_EQ(shortTrack->purges, step.shortPurges);
        EXPECT_EQ(longTrack->purges, step.longPurges);
    }
    EXPECT_EQ(shortTrack->lastPurge, 3);
}

TEST_F(Multitrack, ChainNotificationsReachEveryTrackOnce)
{
    mlt_multitrack_connect(multitrack, source(1, 100), 0);
    mlt_multitrack_connect(multitrack, source(2, 100), 1);
    mlt_multitrack_connect(multitrack, source(3, 100), 3);
    int value = 7;
    mlt_service_chain_notify(mlt_multitrack_service(multitrack), mlt_service_purge_event, &value, nullptr);
    for (stamp::Producer *track : sources) {
        EXPECT_EQ(track->purges, 1);
        EXPECT_EQ(track->lastPurge, 7);
    }
}

// Track 0: a playlist of clips at 0, 3000 (a blank) and 5000, ending at 10000; track 1 ends
// at 8000. Edit points: 0, 3000, 5000, 8000, 10000.
class EditPoints : public Multitrack
{
protected:
    void SetUp() override
    {
        Multitrack::SetUp();
        playlist = mlt_playlist_init();
        mlt_playlist_append(playlist, source(1, 3000));
        mlt_playlist_blank(playlist, 1999);
        mlt_playlist_append(playlist, source(2, 5000));
        mlt_multitrack_connect(multitrack, mlt_playlist_producer(playlist), 0);
        mlt_multitrack_connect(multitrack, source(3, 8000), 1);
    }

    void TearDown() override
    {
        mlt_playlist_close(playlist);
        Multitrack::TearDown();
    }

    mlt_playlist playlist = nullptr;
};

TEST_F(EditPoints, AreCountedFromTheStartTheEndOrThePlayHead)
{
    struct Case
    {
        int whence;
        int index;
        mlt_position playHead;
        mlt_position expected;
    };
    const Case cases[] = {
        {0, 0, 0, 0},        {0, 2, 0, 5000},     {0, 4, 0, 10000},   {0, 99, 0, 10000},  {0, -3, 0, 0},
        {2, 0, 0, 10000},    {2, 1, 0, 8000},     {2, 99, 0, 0},      {1, 0, 4000, 3000}, {1, 1, 4000, 5000},
        {1, -1, 4000, 0},    {1, -5, 4000, 0},    {1, 0, 3000, 3000}, {1, 0, 9000, 8000}, {1, 1, 9000, 10000},
        {1, 9, 9000, 10000}, {7, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.whence << "/" << c.index << " at " << c.playHead);
        mlt_producer_seek(mlt_multitrack_producer(multitrack), c.playHead);
        EXPECT_EQ(mlt_multitrack_clip(multitrack, static_cast<mlt_whence>(c.whence), c.index), c.expected);
    }
}

TEST_F(Multitrack, EditPointsAreNotBoundedAndCompareAs64BitPositions)
{
    mlt_playlist playlist = mlt_playlist_init();
    mlt_producer clipSource = source(1, 2000);
    // More than 1000 distinct points: one per clip start, plus the ends.
    for (int clip = 0; clip < 1010; ++clip)
        mlt_playlist_append_io(playlist, clipSource, 0, 0);
    mlt_multitrack_connect(multitrack, mlt_playlist_producer(playlist), 0);
    // A track ending more than 2^32 ticks in, so differences overflow 32 bits.
    mlt_multitrack_connect(multitrack, source(2, 5000000000LL), 1);

    EXPECT_EQ(mlt_multitrack_clip(multitrack, mlt_whence_relative_start, 1005), 1005);
    EXPECT_EQ(mlt_multitrack_clip(multitrack, mlt_whence_relative_start, 1010), 1010);
    EXPECT_EQ(mlt_multitrack_clip(multitrack, mlt_whence_relative_end, 0), 5000000000LL);
    EXPECT_EQ(mlt_multitrack_clip(multitrack, mlt_whence_relative_end, 1), 1010);
    EXPECT_EQ(mlt_multitrack_clip(multitrack, mlt_whence_relative_start, 1011), 5000000000LL);
    mlt_playlist_close(playlist);
}

TEST(MultitrackEmpty, HasNoEditPoints)
{
    mlt_multitrack multitrack = mlt_multitrack_init();
    EXPECT_EQ(mlt_multitrack_clip(multitrack, mlt_whence_relative_end, 0), 0);
    EXPECT_EQ(mlt_multitrack_clip(nullptr, mlt_whence_relative_start, 0), 0);
    mlt_multitrack_close(multitrack);
}

} // namespace
