#include "ZKDramaSource.h"
#include "ZKSingleSource.h"

#include "MessageCapture.h"

#include "mlt_drama.h"
#include "mlt_factory.h"
#include "mlt_producer.h"

#include <gtest/gtest.h>

namespace {

class ZKDramaSourceTest : public testing::Test
{
protected:

    std::shared_ptr<ZKSource> clip(int length)
    {
        mlt_producer raw = mlt_producer_new(profile->get_profile());
        auto producer = std::make_shared<Mlt::Producer>(raw);
        mlt_producer_close(raw);
        producer->set("length", length);
        producer->set_in_and_out(0, length - 1);
        return std::make_shared<ZKSingleSource>(profile, producer->get_producer());
    }

    int count(ZKDramaTractorType type, int track)
    {
        return mlt_drama_track_producer_count(drama->get_drama(), static_cast<mlt_drama_tractor_type>(type), track);
    }

    std::shared_ptr<ZKProfile> profile = std::make_shared<ZKProfile>();
    std::unique_ptr<ZKDramaSource> drama = std::make_unique<ZKDramaSource>(profile);
};

TEST_F(ZKDramaSourceTest, SourcesGoOnTracksMadeOnDemand)
{
    ASSERT_NE(drama->get_drama(), nullptr);
    EXPECT_GE(drama->addSource_tractor_track(clip(25), ZKDramaTractorOverlay, 1), 0);
    EXPECT_EQ(count(ZKDramaTractorOverlay, 1), 1);
    EXPECT_GE(drama->insertSource_tractor_track_position(clip(10), ZKDramaTractorOverlay, 1, 100), 0);
    EXPECT_EQ(count(ZKDramaTractorOverlay, 1), 2);
    EXPECT_TRUE(drama->setTrackAudioVolume_tractor_track_volume(ZKDramaTractorOverlay, 1, 0.5));
    EXPECT_DOUBLE_EQ(mlt_drama_track_audio_volume(drama->get_drama(), mlt_drama_tractor_overlay, 1), 0.5);
    EXPECT_TRUE(drama->setTrackVisibleAtTractorWithTrack(ZKDramaTractorOverlay, 1, AudioInvisible));
    EXPECT_EQ(mlt_drama_track_invisibility(drama->get_drama(), mlt_drama_tractor_overlay, 1), AudioInvisible);
    drama->setTractorWithVolume(ZKDramaTractorAudio, 0.25);
    EXPECT_DOUBLE_EQ(mlt_drama_tractor_audio_volume(drama->get_drama(), mlt_drama_tractor_audio), 0.25);
}

TEST_F(ZKDramaSourceTest, InvalidArgumentsAndMissingTracksChangeNothing)
{
    const auto bad = static_cast<ZKDramaTractorType>(4);
    const auto empty = std::make_shared<ZKSingleSource>(profile, static_cast<mlt_producer>(nullptr));
    EXPECT_EQ(drama->addSource_tractor_track(nullptr, ZKDramaTractorVideo, 0), -1);
    EXPECT_EQ(drama->addSource_tractor_track(empty, ZKDramaTractorVideo, 0), -1);
    EXPECT_EQ(drama->addSource_tractor_track(clip(5), bad, 0), -1);
    EXPECT_EQ(drama->addSource_tractor_track(clip(5), ZKDramaTractorVideo, -1), -1);
    EXPECT_EQ(drama->insertSource_tractor_track_position(clip(5), ZKDramaTractorVideo, 0, -1), -1);
    EXPECT_LE(count(ZKDramaTractorVideo, 0), 0);

    testing_support::MessageCapture capture;
    EXPECT_EQ(drama->blankSource_tractor_track_clip_blankIn_blankOut(ZKDramaTractorOverlay, 7, 0, 1, 1), -1);
    EXPECT_FALSE(drama->setTrackAudioVolume_tractor_track_volume(ZKDramaTractorOverlay, 7, 0.5));
    EXPECT_EQ(capture.count("track is null."), 2);
    EXPECT_FALSE(drama->setTrackAudioVolume_tractor_track_volume(bad, 0, 0.5));
    EXPECT_FALSE(drama->setTrackVisibleAtTractorWithTrack(ZKDramaTractorVideo, -1, AllVisible));
    EXPECT_EQ(capture.count("Invalid args"), 2);
    EXPECT_FALSE(drama->setTrackVisibleAtTractorWithTrack(ZKDramaTractorOverlay, 7, AllVisible));
}

} // namespace
