// The tractor: which track's picture and sound reach the output frame (transitions in the field,
// "hide" bits, pictures drawn over the one beneath), positions of cut tractors, length
// tracking, data queues, purging ended tracks at render time, chain notifications and the bare
// and embedded forms.
#include "mlt_deque.h"
#include "mlt_events.h"
#include "mlt_field.h"
#include "mlt_filter.h"
#include "mlt_frame.h"
#include "mlt_log.h"
#include "mlt_playlist.h"
#include "mlt_tractor.h"
#include "stamp_producer.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <string>
#include <vector>

namespace {

mlt_frame frameAt(mlt_tractor tractor, mlt_position position)
{
    mlt_producer_seek(mlt_tractor_producer(tractor), position);
    mlt_frame frame = nullptr;
    mlt_service_get_frame(mlt_tractor_service(tractor), &frame, 0);
    return frame;
}

// Track 0 plays A (id 1) over 0..9999; track 1 plays B (id 2) over 4000..7999 through a
// playlist; a blend of A over B is planted for 5000..6999.
class TractorWithTransition : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tractor = mlt_tractor_new();
        a = stamp::make(1, 10000);
        b = stamp::make(2, 4000);
        playlist = mlt_playlist_init();
        mlt_playlist_blank(playlist, 3999);
        mlt_playlist_append(playlist, stamp::producer(b));
        ASSERT_EQ(mlt_tractor_set_track(tractor, stamp::producer(a), 0), 0);
        ASSERT_EQ(mlt_tractor_set_track(tractor, mlt_playlist_producer(playlist), 1), 0);
        blend = stamp::makeBlend();
        ASSERT_EQ(mlt_field_plant_transition(mlt_tractor_field(tractor), stamp::transition(blend), 0, 1), 0);
        mlt_transition_set_in_and_out(stamp::transition(blend), 5000, 6999);
    }

    void TearDown() override
    {
        mlt_transition_close(stamp::transition(blend));
        mlt_playlist_close(playlist);
        mlt_producer_close(stamp::producer(b));
        mlt_producer_close(stamp::producer(a));
        mlt_tractor_close(tractor);
    }

    mlt_tractor tractor = nullptr;
    stamp::Producer *a = nullptr;
    stamp::Producer *b = nullptr;
    mlt_playlist playlist = nullptr;
    stamp::Blend *blend = nullptr;
};

TEST_F(TractorWithTransition, LengthFollowsTheLongestTrack)
{
    EXPECT_EQ(mlt_producer_get_length(mlt_tractor_producer(tractor)), 10000);
    EXPECT_EQ(mlt_producer_get_out(mlt_tractor_producer(tractor)), 9999);
    EXPECT_EQ(mlt_properties_get_int(mlt_playlist_properties(playlist), "eof"), 2);
}

TEST_F(TractorWithTransition, PicturesAndSoundComeFromTheRightTrackAtEveryBoundary)
{
    struct Case
    {
        mlt_position position;
        int picture;       // 1: A, 2: B, 12: A blended over B
        int64_t source;    // the position stamped into the picture
        int sound;
    };
    const Case cases[] = {
        {0, 1, 0, 1},           {3999, 1, 3999, 1},     {4000, 2, 0, 2},    {4999, 2, 999, 2},
        {5000, 12, 5000, 2},    {6999, 12, 6999, 2},    {7000, 2, 3000, 2}, {7999, 2, 3999, 2},
        {8000, 1, 8000, 1},     {9999, 1, 9999, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.position);
        mlt_frame frame = frameAt(tractor, c.position);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(mlt_frame_get_position(frame), c.position);
        const stamp::Picture picture = stamp::render(frame);
        EXPECT_EQ(picture.id, c.picture);
        EXPECT_EQ(picture.position, c.source);
        EXPECT_EQ(stamp::sound(frame), c.sound);
        mlt_frame_close(frame);
    }
    EXPECT_EQ(blend->calls, 2);
}

TEST_F(TractorWithTransition, ConsecutiveFramesAdvanceThroughTheTracks)
{
    mlt_producer_seek(mlt_tractor_producer(tractor), 4998 - 1000);
    std::vector<int> pictures;
    for (int step = 0; step < 4; ++step) {
        mlt_frame frame = nullptr;
        mlt_service_get_frame(mlt_tractor_service(tractor), &frame, 0);
        pictures.push_back(stamp::render(frame).id);
        mlt_frame_close(frame);
    }
    // 3998, 4998, 5998, 6998: A alone, B on top, then the blend twice.
    EXPECT_EQ(pictures, (std::vector<int>{1, 2, 12, 12}));
    EXPECT_EQ(mlt_producer_position(mlt_tractor_producer(tractor)), 7998);
}

TEST_F(TractorWithTransition, ChainNotificationsGoDownTheField)
{
    int value = 3;
    mlt_service_chain_notify(mlt_tractor_service(tractor), mlt_service_purge_event, &value, nullptr);
    EXPECT_EQ(a->purges, 1);
    EXPECT_EQ(a->lastPurge, 3);
}

// Two plain tracks (ids 1 and 2) under a range of "hide" values.
TEST(Tractor, HideBitsKeepPicturesAndSoundOut)
{
    struct Case
    {
        int hide0, hide1;
        int picture, sound, images;
    };
    const Case cases[] = {
        {0, 0, 2, 2, 2}, {0, 1, 1, 2, 1}, {0, 2, 2, 1, 2}, {0, 3, 1, 1, 1},
        {1, 2, 2, 1, 1}, {3, 0, 2, 2, 1}, {3, 3, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.hide0 << "," << c.hide1);
        mlt_tractor tractor = mlt_tractor_new();
        stamp::Producer *first = stamp::make(1, 5000);
        stamp::Producer *second = stamp::make(2, 5000);
        mlt_properties_set_int(mlt_producer_properties(stamp::producer(first)), "hide", c.hide0);
        mlt_properties_set_int(mlt_producer_properties(stamp::producer(second)), "hide", c.hide1);
        mlt_properties_set(mlt_producer_properties(stamp::producer(second)), "meta.clip", "second");
        mlt_tractor_set_track(tractor, stamp::producer(first), 0);
        mlt_tractor_set_track(tractor, stamp::producer(second), 1);

        mlt_frame frame = frameAt(tractor, 1000);
        mlt_properties properties = mlt_frame_properties(frame);
        EXPECT_EQ(mlt_properties_get_int(properties, "test_image"), c.picture == 0);
        EXPECT_EQ(mlt_properties_get_int(properties, "test_audio"), c.sound == 0);
        EXPECT_EQ(mlt_properties_get_int(properties, "image_count"), c.images);
        EXPECT_STREQ(mlt_properties_get(properties, "meta.clip"), "second");
        EXPECT_EQ(stamp::render(frame).id, c.picture);
        EXPECT_EQ(stamp::sound(frame), c.sound);
        mlt_frame_close(frame);
        mlt_producer_close(stamp::producer(first));
        mlt_producer_close(stamp::producer(second));
        mlt_tractor_close(tractor);
    }
}

TEST(Tractor, EmptyTracksBelowTheFirstConnectedOneAreBlank)
{
    mlt_tractor tractor = mlt_tractor_new();
    stamp::Producer *top = stamp::make(3, 5000);
    mlt_tractor_set_track(tractor, stamp::producer(top), 2);
    EXPECT_EQ(mlt_multitrack_count(mlt_tractor_multitrack(tractor)), 3);
    EXPECT_EQ(mlt_tractor_get_track(tractor, 0), nullptr);
    mlt_frame frame = frameAt(tractor, 2000);
    EXPECT_EQ(stamp::render(frame).id, 3);
    EXPECT_EQ(stamp::sound(frame), 3);
    mlt_frame_close(frame);
    mlt_producer_close(stamp::producer(top));
    mlt_tractor_close(tractor);
}

TEST(Tractor, CutWindowShiftsTheOutputPosition)
{
    mlt_tractor tractor = mlt_tractor_new();
    stamp::Producer *track = stamp::make(1, 600000);
    mlt_tractor_set_track(tractor, stamp::producer(track), 0);
    mlt_producer_set_in_and_out(mlt_tractor_producer(tractor), 300000, 399999);
    mlt_frame frame = frameAt(tractor, 30000);
    EXPECT_EQ(mlt_frame_get_position(frame), 30000);
    EXPECT_EQ(stamp::render(frame).position, 330000);
    mlt_frame_close(frame);
    mlt_producer_close(stamp::producer(track));
    mlt_tractor_close(tractor);
}

// A source whose picture is drawn over the picture beneath it: id + 100.
int overlayImage(mlt_frame frame, uint8_t **buffer, mlt_image_format *format, int *width, int *height, int writable)
{
    if (mlt_frame_get_image(frame, buffer, format, width, height, writable) != 0 || !*buffer)
        return 1;
    uint8_t *drawn = stamp::makeImage((*buffer)[0] + 100, 0);
    mlt_frame_set_image(frame, drawn, stamp::kImageSize, std::free);
    *buffer = drawn;
    return 0;
}

int overlayFrame(mlt_producer producer, mlt_frame *frame, int)
{
    *frame = mlt_frame_init(mlt_producer_service(producer));
    mlt_frame_push_get_image(*frame, overlayImage);
    mlt_producer_prepare_next(producer);
    return 0;
}

TEST(Tractor, UpperPictureCanDrawOverThePictureBeneath)
{
    mlt_tractor tractor = mlt_tractor_new();
    stamp::Producer *bottom = stamp::make(7, 5000);
    mlt_producer overlay = mlt_producer_new(nullptr);
    overlay->get_frame = overlayFrame;
    mlt_tractor_set_track(tractor, stamp::producer(bottom), 0);
    mlt_tractor_set_track(tractor, overlay, 1);
    mlt_frame frame = frameAt(tractor, 0);
    EXPECT_EQ(stamp::render(frame).id, 107);
    // The overlay has no sound: the bottom track's stays.
    EXPECT_EQ(stamp::sound(frame), 7);
    mlt_frame_close(frame);
    mlt_producer_close(overlay);
    mlt_producer_close(stamp::producer(bottom));
    mlt_tractor_close(tractor);
}

TEST(Tractor, RenderingPurgesTracksThePlayHeadHasLeft)
{
    mlt_tractor tractor = mlt_tractor_new();
    stamp::Producer *shortTrack = stamp::make(1, 3000);
    stamp::Producer *longTrack = stamp::make(2, 9000);
    mlt_tractor_set_track(tractor, stamp::producer(shortTrack), 0);
    mlt_tractor_set_track(tractor, stamp::producer(longTrack), 1);
    for (mlt_position position : {1000, 5000, 6000}) {
        mlt_frame frame = frameAt(tractor, position);
        stamp::render(frame);
        mlt_frame_close(frame);
    }
    EXPECT_EQ(shortTrack->purges, 1);
    EXPECT_EQ(shortTrack->lastPurge, 3);
    EXPECT_EQ(longTrack->purges, 0);
    mlt_producer_close(stamp::producer(shortTrack));
    mlt_producer_close(stamp::producer(longTrack));
    mlt_tractor_close(tractor);
}

void countChanges(mlt_properties, int *changes)
{
    ++*changes;
}

TEST(Tractor, TrackChangesRefreshTheLengthAndAnnounceIt)
{
    mlt_tractor tractor = mlt_tractor_new();
    int changes = 0;
    mlt_events_listen(mlt_tractor_properties(tractor), &changes, "producer-changed",
                      reinterpret_cast<mlt_listener>(countChanges));
    stamp::Producer *track = stamp::make(1, 5000);
    mlt_tractor_set_track(tractor, stamp::producer(track), 0);
    EXPECT_EQ(mlt_producer_get_length(mlt_tractor_producer(tractor)), 5000);
    EXPECT_GE(changes, 1);

    changes = 0;
    mlt_producer_set_in_and_out(stamp::producer(track), 1000, 2999);
    EXPECT_EQ(mlt_producer_get_length(mlt_tractor_producer(tractor)), 2000);
    EXPECT_EQ(mlt_producer_get_in(mlt_tractor_producer(tractor)), 0);
    EXPECT_EQ(mlt_producer_get_out(mlt_tractor_producer(tractor)), 1999);
    EXPECT_GE(changes, 1);

    // Once the tractor is gone its listener no longer hears the track.
    mlt_properties_inc_ref(mlt_producer_properties(stamp::producer(track)));
    mlt_tractor_close(tractor);
    mlt_producer_set_in_and_out(stamp::producer(track), 0, 999);
    mlt_producer_close(stamp::producer(track));
    mlt_producer_close(stamp::producer(track));
}

// Queues of data items that tracks hand up to the tractor.
mlt_properties item(const char *name, int final)
{
    mlt_properties properties = mlt_properties_new();
    mlt_properties_set(properties, "name", name);
    mlt_properties_set_int(properties, "final", final);
    return properties;
}

void closeQueue(void *data)
{
    auto queue = static_cast<mlt_deque>(data);
    while (mlt_deque_count(queue) > 0)
        mlt_properties_close(static_cast<mlt_properties>(mlt_deque_pop_front(queue)));
    mlt_deque_close(queue);
}

mlt_frame queueProcess(mlt_filter filter, mlt_frame frame)
{
    const char *prefix = mlt_properties_get(mlt_filter_properties(filter), "prefix");
    mlt_deque data = mlt_deque_init();
    mlt_deque_push_back(data, item((std::string(prefix) + ".final").c_str(), 1));
    mlt_deque_push_back(data, item((std::string(prefix) + ".local").c_str(), 0));
    mlt_deque global = mlt_deque_init();
    mlt_deque_push_back(global, item((std::string(prefix) + ".global").c_str(), 0));
    mlt_properties_set_data(mlt_frame_properties(frame), "data_queue", data, 0, closeQueue, nullptr);
    mlt_properties_set_data(mlt_frame_properties(frame), "global_queue", global, 0, closeQueue, nullptr);
    return frame;
}

std::vector<std::string> names(mlt_deque queue)
{
    std::vector<std::string> result;
    for (int index = 0; index < mlt_deque_count(queue); ++index)
        result.emplace_back(mlt_properties_get(static_cast<mlt_properties>(mlt_deque_peek(queue, index)), "name"));
    return result;
}

TEST(Tractor, DataQueuesGatherOnTheFirstPicture)
{
    for (int feed : {0, 1}) {
        SCOPED_TRACE(feed);
        mlt_tractor tractor = mlt_tractor_new();
        mlt_properties_set_int(mlt_tractor_properties(tractor), "global_feed", feed);
        stamp::Producer *tracks[] = {stamp::make(1, 5000), stamp::make(2, 5000)};
        const char *prefixes[] = {"t0", "t1"};
        for (int index = 0; index < 2; ++index) {
            mlt_filter filter = mlt_filter_new();
            filter->process = queueProcess;
            mlt_properties_set(mlt_filter_properties(filter), "prefix", prefixes[index]);
            mlt_producer_attach(stamp::producer(tracks[index]), filter);
            mlt_filter_close(filter);
            mlt_tractor_set_track(tractor, stamp::producer(tracks[index]), index);
        }
        mlt_frame frame = frameAt(tractor, 0);
        mlt_properties properties = mlt_frame_properties(frame);
        auto first = static_cast<mlt_frame>(mlt_properties_get_data(properties, "__0", nullptr));
        ASSERT_NE(first, nullptr);
        auto gathered = static_cast<mlt_deque>(mlt_properties_get_data(mlt_frame_properties(first), "global_queue", nullptr));
        ASSERT_NE(gathered, nullptr);
        if (feed) {
            EXPECT_EQ(names(gathered), (std::vector<std::string>{"t0.final", "t0.global", "t1.final", "t1.global"}));
            EXPECT_EQ(mlt_properties_get_data(properties, "data_queue", nullptr), gathered);
        } else {
            EXPECT_EQ(names(gathered), (std::vector<std::string>{"t0.global", "t1.global"}));
            EXPECT_EQ(mlt_properties_get_data(properties, "data_queue", nullptr), nullptr);
        }
        mlt_frame_close(frame);
        for (stamp::Producer *track : tracks)
            mlt_producer_close(stamp::producer(track));
        mlt_tractor_close(tractor);
    }
}

std::vector<std::string> g_errors;

void collectErrors(void *, int level, const char *format, va_list arguments)
{
    if (level > MLT_LOG_ERROR)
        return;
    char line[256];
    std::vsnprintf(line, sizeof(line), format, arguments);
    g_errors.emplace_back(line);
}

TEST(Tractor, BareTractorPassesItsInputThrough)
{
    mlt_tractor tractor = mlt_tractor_init();
    EXPECT_EQ(mlt_tractor_multitrack(tractor), nullptr);
    EXPECT_EQ(mlt_tractor_field(tractor), nullptr);
    EXPECT_STREQ(mlt_properties_get(mlt_tractor_properties(tractor), "resource"), "<tractor>");
    EXPECT_EQ(mlt_service_identify(mlt_tractor_service(tractor)), mlt_service_tractor_type);

    // Without an input: a blank frame, and the tractor still advances.
    mlt_frame frame = frameAt(tractor, 0);
    EXPECT_EQ(stamp::render(frame).id, 0);
    mlt_frame_close(frame);

    stamp::Producer *source = stamp::make(5, 9000);
    ASSERT_EQ(mlt_tractor_connect(tractor, mlt_producer_service(stamp::producer(source))), 0);
    g_errors.clear();
    mlt_log_set_callback(collectErrors);
    frame = frameAt(tractor, 0);
    mlt_log_set_output(1);
    EXPECT_EQ(g_errors, (std::vector<std::string>{"tractor without a multitrack!!\n"}));
    EXPECT_EQ(stamp::render(frame).id, 5);
    mlt_frame_close(frame);

    // With a "producer" the tractor positions it first.
    mlt_properties_set_data(mlt_tractor_properties(tractor), "producer", stamp::producer(source), 0, nullptr, nullptr);
    mlt_properties_set_position(mlt_tractor_properties(tractor), "length", 9000);
    mlt_producer_set_in_and_out(mlt_tractor_producer(tractor), 0, 8999);
    frame = frameAt(tractor, 4000);
    EXPECT_EQ(stamp::render(frame).position, 4000);
    mlt_frame_close(frame);
    mlt_producer_close(stamp::producer(source));
    mlt_tractor_close(tractor);
}

TEST(Tractor, OtherIndexesGiveBlankFrames)
{
    mlt_tractor tractor = mlt_tractor_new();
    stamp::Producer *track = stamp::make(1, 5000);
    mlt_tractor_set_track(tractor, stamp::producer(track), 0);
    mlt_frame frame = nullptr;
    mlt_service_get_frame(mlt_tractor_service(tractor), &frame, 1);
    EXPECT_EQ(stamp::render(frame).id, 0);
    mlt_frame_close(frame);
    mlt_producer_close(stamp::producer(track));
    mlt_tractor_close(tractor);
}

struct Embedding
{
    struct mlt_tractor_s tractor;
    int marker;
};

TEST(Tractor, EmbeddedTractorRecordsItsChild)
{
    auto *embedding = static_cast<Embedding *>(mlt_zero_alloc(sizeof(Embedding)));
    embedding->marker = 42;
    ASSERT_EQ(mlt_tractor_child_init(&embedding->tractor, embedding), 0);
    EXPECT_EQ(embedding->tractor.child, embedding);
    EXPECT_EQ(embedding->marker, 42);
    ASSERT_NE(mlt_tractor_multitrack(&embedding->tractor), nullptr);
    stamp::Producer *track = stamp::make(4, 5000);
    mlt_tractor_set_track(&embedding->tractor, stamp::producer(track), 0);
    mlt_frame frame = frameAt(&embedding->tractor, 0);
    EXPECT_EQ(stamp::render(frame).id, 4);
    mlt_frame_close(frame);
    mlt_producer_close(stamp::producer(track));
    mlt_tractor_close(&embedding->tractor);
}

} // namespace
