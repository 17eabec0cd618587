// Video tracks over generated clips with a second (and third) audio stream: where their extra
// producers land on the hidden audio tracks after each edit, in and out change and speed change,
// with two video tracks; and edits made while another thread pulls frames of the drama.
#include "AppTestMedia.h"
#include "SafeNestedLockGuard.h"
#include "ZKDramaSource.h"
#include "ZKSourceFactory.h"
#include "ZKVideoTrack.h"

#include "MessageCapture.h"

#include "mlt_frame.h"
#include "mlt_service.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <thread>

namespace {

constexpr auto kAudio = ZKDramaTractorAudio;
constexpr auto kVideo = ZKDramaTractorVideo;

class ZKVideoTrackTest : public testing::Test
{
protected:
    static std::shared_ptr<ZKProfile> thirtyFramesASecond()
    {
        auto profile = std::make_shared<ZKProfile>();
        profile->set_frame_rate(30.0);
        profile->set_width(64);
        profile->set_height(64);
        return profile;
    }

    std::shared_ptr<ZKSource> open(const char *streams)
    {
        const std::string path = AppTestMedia::movie(std::string(streams) + ".mp4", AppTestMedia::streams(streams));
        return ZKSourceFactory::create(profile, path.c_str(), -1);
    }

    // The extra producer j of the source stands on hidden track `hidden` at the start of the
    // source's clip on its video track, with the main producer's in and out.
    ::testing::AssertionResult placed(const std::shared_ptr<ZKSource> &source, std::size_t j, int hidden, int track = 0)
    {
        const auto engine = drama->drama();
        const auto producers = source->getAllProducer();
        const int count = engine->track_producer_count(kAudio, hidden);
        for (int clip = 0; clip < count; ++clip) {
            if (engine->track_producer_at_clip(kAudio, hidden, clip) != producers[j]->get_producer())
                continue;
            const std::int64_t start = startOf(kVideo, track, clipOf(source, track));
            const std::int64_t at = startOf(kAudio, hidden, clip);
            if (at != start)
                return ::testing::AssertionFailure() << "at " << at << ", its clip starts at " << start;
            if (producers[j]->get_in() != producers[0]->get_in() || producers[j]->get_out() != producers[0]->get_out())
                return ::testing::AssertionFailure() << "in/out " << producers[j]->get_in() << "/"
                                                     << producers[j]->get_out() << " against "
                                                     << producers[0]->get_in() << "/" << producers[0]->get_out();
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "not on hidden track " << hidden;
    }

    // Where the clip starts: after the one before it and the gap between them.
    std::int64_t startOf(ZKDramaTractorType type, int track, int clip)
    {
        const auto engine = drama->drama();
        mlt_position gap = -1, after = -1;
        engine->track_producer_blank_at_clip(type, track, clip, &gap, &after);
        return engine->track_producer_position(type, track, clip, 0) + gap;
    }

    int clipOf(const std::shared_ptr<ZKSource> &source, int track)
    {
        for (int clip = 0; clip < drama->drama()->track_producer_count(kVideo, track); ++clip) {
            if (drama->drama()->track_producer_at_clip(kVideo, track, clip) == source->get_producer())
                return clip;
        }
        return -1;
    }

    int hiddenCount(int hidden) { return std::max(0, drama->drama()->track_producer_count(kAudio, hidden)); }

    std::shared_ptr<ZKProfile> profile = thirtyFramesASecond();
    std::shared_ptr<ZKDramaSource> drama = std::make_shared<ZKDramaSource>(profile);
};

TEST_F(ZKVideoTrackTest, ExtraProducersFollowTheirClipsThroughEveryEdit)
{
    const auto a = open("vaa");
    const auto b = open("vaa");
    const auto plain = open("va");
    ASSERT_EQ(a->getAllProducer().size(), 2u);

    ASSERT_EQ(drama->addSource_tractor_track(a, kVideo, 0), 0);
    EXPECT_EQ(hiddenCount(100), 1);
    EXPECT_TRUE(placed(a, 1, 100));
    ASSERT_EQ(drama->addSource_tractor_track(b, kVideo, 0), 0);
    EXPECT_EQ(hiddenCount(100), 2);
    EXPECT_TRUE(placed(b, 1, 100));

    // Trimming the first clip through its source moves the later clip's extra producer along.
    a->set_in_and_out(3000, 17999);
    EXPECT_EQ(drama->sourcePositionAtTractor(kVideo, 0, 1, false), 15000);
    EXPECT_TRUE(placed(a, 1, 100));
    EXPECT_TRUE(placed(b, 1, 100));

    // So does a speed change.
    const std::int64_t before = drama->sourcePositionAtTractor(kVideo, 0, 1, false);
    a->setSpeed(2.0);
    EXPECT_NE(drama->sourcePositionAtTractor(kVideo, 0, 1, false), before);
    EXPECT_TRUE(placed(b, 1, 100));

    // A clip without extra streams in front shifts the others; nothing of it is hidden.
    ASSERT_EQ(drama->insertSource_tractor_track_clip(plain, kVideo, 0, 0), 0);
    EXPECT_EQ(hiddenCount(100), 2);
    EXPECT_TRUE(placed(a, 1, 100));
    EXPECT_TRUE(placed(b, 1, 100));
    ASSERT_EQ(drama->insertSource_tractor_track_position(open("vaa"), kVideo, 0, 0), 0);
    EXPECT_EQ(hiddenCount(100), 3);
    EXPECT_TRUE(placed(b, 1, 100));

    // Removing and replacing rebuild the hidden track from the clips that remain.
    ASSERT_TRUE(drama->removeSourceAtTractor(kVideo, 0, clipOf(a, 0)));
    EXPECT_EQ(hiddenCount(100), 2);
    EXPECT_TRUE(placed(b, 1, 100));
    const auto c = open("vaa");
    ASSERT_EQ(drama->trackReplaceProducer(c, kVideo, 0, clipOf(b, 0)), 0);
    EXPECT_EQ(hiddenCount(100), 2);
    EXPECT_TRUE(placed(c, 1, 100));
    EXPECT_FALSE(placed(b, 1, 100));

    // A position other than the start is refused on a video track.
    testing_support::MessageCapture capture;
    EXPECT_EQ(drama->insertSource_tractor_track_position(open("vaa"), kVideo, 0, 1000), -1);
    EXPECT_EQ(capture.count("Logic Error! Call in unsupported function."), 1);
}

TEST_F(ZKVideoTrackTest, OneHiddenTrackPerVideoTrack)
{
    const auto main = open("vaa");
    const auto second = open("vaa");
    drama->addSource_tractor_track(main, kVideo, 0);
    drama->addSource_tractor_track(second, kVideo, 1);
    const auto track1 = std::dynamic_pointer_cast<ZKVideoTrack>(drama->getTrack(kVideo, 1));
    ASSERT_NE(track1, nullptr);
    EXPECT_EQ(track1->hiddenAudioTrackIndices(), std::vector<int>{101});
    EXPECT_TRUE(placed(main, 1, 100));
    EXPECT_TRUE(placed(second, 1, 101, 1));

    // Rebuilding the second track leaves the first one's extra producers in place.
    second->set_in_and_out(0, 14999);
    EXPECT_TRUE(placed(main, 1, 100));
    EXPECT_TRUE(placed(second, 1, 101, 1));
    EXPECT_EQ(hiddenCount(100), 1);
    EXPECT_EQ(hiddenCount(101), 1);
}

// Whether the drama's frame at the position shows a decoded picture rather than the blank test
// card of a position where nothing plays.
bool showsAPicture(Mlt::Drama &engine, std::int64_t position)
{
    engine.seek(position);
    mlt_frame frame = nullptr;
    if (mlt_service_get_frame(engine.get_service(), &frame, 0) != 0 || !frame)
        return false;
    // Asked before the image is fetched, which empties the frame's image stack.
    const bool card = mlt_frame_is_test_card(frame);
    uint8_t *image = nullptr;
    mlt_image_format format = mlt_image_none;
    int width = 0;
    int height = 0;
    const bool shown = !card && mlt_frame_get_image(frame, &image, &format, &width, &height, 0) == 0 && image;
    mlt_frame_close(frame);
    return shown;
}

TEST_F(ZKVideoTrackTest, AFurtherVideoTrackPlacesEachClipAtItsOwnPosition)
{
    constexpr std::int64_t start = 60000; // two seconds in
    const auto placedClip = open("vaa");
    const auto early = open("vaa");
    testing_support::MessageCapture capture;
    EXPECT_EQ(drama->insertSource_tractor_track_position(placedClip, kVideo, 1, start), 0);
    EXPECT_EQ(drama->insertSource_tractor_track_position(early, kVideo, 1, 0), 0);
    EXPECT_EQ(capture.count("Logic Error! Call in unsupported function."), 0);
    ASSERT_EQ(drama->sourceCountAtTractor_track(kVideo, 1), 2);
    EXPECT_EQ(drama->source_tractor_track_clip(kVideo, 1, 1), placedClip);
    EXPECT_EQ(drama->getTrackProducerClipAt(kVideo, 1, start + 100), 1);
    EXPECT_EQ(startOf(kVideo, 1, 1), start);

    // The clip plays from its position on, and nothing plays in the gap before it.
    Mlt::Drama &engine = *drama->drama();
    EXPECT_TRUE(showsAPicture(engine, start + 1000));
    EXPECT_FALSE(showsAPicture(engine, start - 15000));
    EXPECT_TRUE(showsAPicture(engine, 1000));

    // The second audio streams stand on the track's own hidden track, each at its clip's start.
    EXPECT_EQ(hiddenCount(101), 2);
    EXPECT_TRUE(placed(placedClip, 1, 101, 1));
    EXPECT_TRUE(placed(early, 1, 101, 1));
    EXPECT_EQ(hiddenCount(100), 0);

    // A replacement takes the clip's place, and its extra producer follows.
    const auto replacement = open("vaa");
    EXPECT_EQ(drama->trackReplaceProducer(replacement, kVideo, 1, 1), 0);
    EXPECT_EQ(startOf(kVideo, 1, 1), start);
    EXPECT_TRUE(placed(replacement, 1, 101, 1));
    EXPECT_FALSE(placed(placedClip, 1, 101, 1));
    EXPECT_EQ(hiddenCount(101), 2);

    // A move to another position, on the track or onto a third one, takes the extra producer
    // along; the main track, a sequence, takes no clip at a position.
    EXPECT_GE(drama->track_move_producer_to_position(kVideo, 1, 1, 1, 90000), 0);
    EXPECT_EQ(startOf(kVideo, 1, 1), 90000);
    EXPECT_TRUE(placed(replacement, 1, 101, 1));
    drama->addSource_tractor_track(open("va"), kVideo, 2);
    EXPECT_GE(drama->track_move_producer_to_position(kVideo, 1, 1, 2, 30000), 0);
    EXPECT_EQ(drama->source_tractor_track_clip(kVideo, 2, 1), replacement);
    EXPECT_TRUE(placed(replacement, 1, 102, 2));
    EXPECT_EQ(hiddenCount(101), 1);
    EXPECT_TRUE(placed(early, 1, 101, 1));
    drama->addSource_tractor_track(open("va"), kVideo, 0);
    testing_support::MessageCapture refusal;
    EXPECT_EQ(drama->track_move_producer_to_position(kVideo, 1, 0, 0, 0), -1);
    EXPECT_EQ(refusal.count("Logic Error! Call in unsupported function."), 1);
    EXPECT_EQ(drama->sourceCountAtTractor_track(kVideo, 1), 1);
}

TEST_F(ZKVideoTrackTest, HidingTheVideoTrackHidesItsHiddenTracks)
{
    const auto source = open("vaa");
    drama->addSource_tractor_track(source, kVideo, 0);
    EXPECT_TRUE(drama->setTrackVisibleAtTractorWithTrack(kVideo, 0, AllInvisible));
    EXPECT_EQ(drama->drama()->track_invisibility(kAudio, 100), AllInvisible);
    // A rebuild copies the video track's state.
    drama->drama()->track_set_invisibility(kAudio, 100, AllVisible);
    source->set_in_and_out(0, 20000);
    EXPECT_EQ(drama->drama()->track_invisibility(kAudio, 100), AllInvisible);
    EXPECT_EQ(drama->trackVisibleAtTractorWithTrack(kVideo, 0), AllInvisible);
}

TEST_F(ZKVideoTrackTest, ExtraProducersBeyondTheHiddenTracksAreAlignedButNotPlaced)
{
    const auto source = open("vaaa");
    ASSERT_EQ(source->getAllProducer().size(), 3u);
    source->set_in_and_out(1000, 20999);
    testing_support::MessageCapture capture;
    drama->addSource_tractor_track(source, kVideo, 0);
    EXPECT_EQ(capture.count("Hidden audio tracks count exceed the predefined maximum count."), 1);
    EXPECT_TRUE(placed(source, 1, 100));
    EXPECT_EQ(hiddenCount(100), 1);
    const auto third = source->getAllProducer()[2];
    EXPECT_EQ(third->get_in(), 1000);
    EXPECT_EQ(third->get_out(), 20999);
}

TEST_F(ZKVideoTrackTest, AVideoTrackObjectOfAnotherKindHasNoHiddenTracks)
{
    testing_support::MessageCapture capture;
    ZKVideoTrack track(drama.get(), mlt_drama_tractor_overlay, 0);
    EXPECT_EQ(capture.count("Logic Error! Call in unsupported type."), 1);
    EXPECT_TRUE(track.hiddenAudioTrackIndices().empty());
    EXPECT_EQ(track.getAllTrackInfo().size(), 1u);
    EXPECT_EQ(ZKVideoTrack(drama.get(), mlt_drama_tractor_cover, 2).hiddenAudioTrackIndices(), std::vector<int>{112});
}

// Whether change, run while another thread holds the drama's lock as a frame in progress does,
// waits until that thread lets go.
::testing::AssertionResult waitsForAFrameInProgress(Mlt::Drama &engine, const std::function<void()> &change)
{
    std::promise<void> release;
    std::promise<void> held;
    std::thread frame([&] {
        mlt_service_lock(engine.get_service());
        held.set_value();
        release.get_future().wait();
        mlt_service_unlock(engine.get_service());
    });
    held.get_future().wait();
    auto edit = std::async(std::launch::async, change);
    const bool waited = edit.wait_for(std::chrono::milliseconds(200)) == std::future_status::timeout;
    release.set_value();
    frame.join();
    const bool finished = edit.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    if (waited && finished)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << (waited ? "never finished" : "did not wait");
}

TEST_F(ZKVideoTrackTest, ARebuildStartedByASourceWaitsForTheFrameInProgress)
{
    const auto plain = open("va");
    drama->addSource_tractor_track(plain, kVideo, 0);
    EXPECT_TRUE(waitsForAFrameInProgress(*drama->drama(), [&] { plain->set_in_and_out(0, 9999); }));
}

TEST_F(ZKVideoTrackTest, EditsWaitForTheFrameInProgressWhileFramesArePulled)
{
    const auto first = open("vaa");
    drama->addSource_tractor_track(first, kVideo, 0);
    Mlt::Drama &engine = *drama->drama();

    // A frame in progress holds the drama's lock: an edit waits for it.
    const auto plain = open("va");
    EXPECT_TRUE(waitsForAFrameInProgress(engine, [&] { drama->addSource_tractor_track(plain, kVideo, 0); }));
    EXPECT_EQ(drama->sourceCountAtTractor_track(kVideo, 0), 2);

    // Frames pulled on another thread while this one edits.
    std::atomic<bool> stop{false};
    std::atomic<int> pulled{0};
    std::thread consumer([&] {
        std::int64_t position = 0;
        while (!stop.load()) {
            engine.seek(position);
            mlt_frame pulledFrame = nullptr;
            if (mlt_service_get_frame(engine.get_service(), &pulledFrame, 0) == 0 && pulledFrame) {
                std::int16_t *samples = nullptr;
                mlt_audio_format format = mlt_audio_s16;
                int frequency = 48000, channels = 2, count = 1600;
                mlt_frame_get_audio(pulledFrame, reinterpret_cast<void **>(&samples), &format, &frequency,
                                    &channels, &count);
                mlt_frame_close(pulledFrame);
                ++pulled;
            }
            position = (position + 1000) % 60000;
        }
    });
    for (int round = 0; round < 4; ++round) {
        const auto added = open("vaa");
        drama->addSource_tractor_track(added, kVideo, 0);
        added->set_in_and_out(0, 14999);
        added->setSpeed(round % 2 ? 2.0 : 1.0);
        drama->removeSourceAtTractor(kVideo, 0, 0);
        drama->setTrackVisibleAtTractorWithTrack(kVideo, 0, round % 2 ? AllVisible : AudioInvisible);
    }
    stop = true;
    consumer.join();
    EXPECT_GT(pulled.load(), 0);
    EXPECT_EQ(drama->sourceCountAtTractor_track(kVideo, 0), 2);
}

} // namespace
