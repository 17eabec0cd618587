// The track base's source list against the engine track it mirrors, and the listener
// registrations that follow the list. A track of the test counts what its sources tell it.
#include "ZKDramaSource.h"
#include "ZKNormalTrack.h"
#include "ZKSingleSource.h"
#include "ZKVideoTrack.h"

#include "MessageCapture.h"

#include "mlt_producer.h"

#include <gtest/gtest.h>

namespace {

class CountingTrack : public ZKNormalTrack
{
public:
    using ZKNormalTrack::ZKNormalTrack;
    void onInOutChanged(ZKSource &) override { ++heard; }
    int heard = 0;
};

// A source of two producers that hold no media, the second standing for an extra audio stream.
class TwoProducerSource : public ZKSourceBase
{
public:
    explicit TwoProducerSource(std::shared_ptr<ZKProfile> profile)
        : ZKSourceBase(profile)
    {
        for (int i = 0; i < 2; ++i) {
            mlt_producer raw = mlt_producer_new(profile->get_profile());
            mlt_properties_set_int64(mlt_producer_properties(raw), "length", 30000);
            mlt_producer_set_in_and_out(raw, 0, 29999);
            m_producers.push_back(std::make_shared<Mlt::Producer>(raw));
            mlt_producer_close(raw);
        }
    }
    ProducerPtr getMainProducer() const override { return m_producers.front(); }
    std::vector<ProducerPtr> getAllProducer() const override { return m_producers; }

private:
    std::vector<ProducerPtr> m_producers;
};

class ZKTrackBaseTest : public testing::Test
{
protected:
    std::shared_ptr<ZKSource> source() { return std::make_shared<TwoProducerSource>(profile); }

    // How many times the track heard the source since the last call.
    int heardFrom(const std::shared_ptr<ZKSource> &source)
    {
        const int before = track->heard;
        source->set_in_and_out(0, 1000);
        return track->heard - before;
    }

    std::shared_ptr<ZKProfile> profile = std::make_shared<ZKProfile>();
    ZKDramaSource drama{profile};
    std::shared_ptr<CountingTrack> track = std::make_shared<CountingTrack>(mlt_drama_tractor_overlay, 0);
};

TEST_F(ZKTrackBaseTest, ASourceIsRegisteredOnceWhileItIsInTheList)
{
    const auto first = source();
    const auto second = source();
    EXPECT_EQ(track->appendSource(drama, first), 0);
    track->appendSourceToList(first);
    EXPECT_EQ(track->getSourceCount(), 1u);
    EXPECT_EQ(heardFrom(first), 1);
    EXPECT_EQ(track->appendSource(drama, second), 1);

    // Removing drops the source and its registration.
    EXPECT_TRUE(track->removeSource(drama, 0));
    EXPECT_EQ(track->getSourceAtClip(0), second);
    EXPECT_EQ(heardFrom(first), 0);
    EXPECT_EQ(heardFrom(second), 1);

    // So does replacing.
    const auto replacement = source();
    EXPECT_EQ(track->replaceSource(drama, replacement, 0), 0);
    EXPECT_EQ(track->getSourceAtClip(0), replacement);
    EXPECT_EQ(heardFrom(second), 0);
    EXPECT_EQ(heardFrom(replacement), 1);
}

TEST_F(ZKTrackBaseTest, ASourceIsFoundThroughAnyOfItsProducers)
{
    const auto extraOnTrack = source();
    track->appendSourceToList(extraOnTrack);
    ASSERT_GE(drama.drama()->track_append_producer(*extraOnTrack->getAllProducer()[1], mlt_drama_tractor_overlay, 0, 0, 0),
              0);
    testing_support::MessageCapture capture;
    track->syncSourceList(drama);
    EXPECT_EQ(track->getSourceCount(), 1u);
    EXPECT_EQ(capture.count("not found in _sourceList"), 0);
    EXPECT_EQ(track->sourceCount(drama), 1);
    EXPECT_EQ(capture.count("track_producer_count error."), 0);
}

TEST_F(ZKTrackBaseTest, AnEmptyOrMissingEngineTrackEmptiesTheListAndUnregisters)
{
    const auto placed = source();
    track->appendSource(drama, placed);
    drama.drama()->track_clear(mlt_drama_tractor_overlay, 0);
    track->syncSourceList(drama);
    EXPECT_EQ(track->getSourceCount(), 0u);
    EXPECT_EQ(heardFrom(placed), 0);

    // A track the engine never made counts as empty.
    auto never = std::make_shared<CountingTrack>(mlt_drama_tractor_overlay, 9);
    const auto listed = source();
    never->appendSourceToList(listed);
    testing_support::MessageCapture capture;
    never->syncSourceList(drama);
    EXPECT_EQ(never->getSourceCount(), 0u);
    listed->set_in_and_out(0, 10);
    EXPECT_EQ(never->heard, 0);
    EXPECT_EQ(capture.count("size mismatch"), 0);
}

TEST_F(ZKTrackBaseTest, AFailedInsertLeavesTheListAsTheEngineTrackIs)
{
    track->appendSource(drama, source());
    const auto refused = source();
    // A series of placed clips takes no clip inserted by index.
    EXPECT_LT(track->insertSourceAtClip(drama, refused, 0), 0);
    EXPECT_EQ(track->getSourceCount(), 1u);
    EXPECT_EQ(heardFrom(refused), 0);

    testing_support::MessageCapture capture;
    EXPECT_EQ(track->insertSourceAtClip(drama, source(), -1), -1);
    EXPECT_EQ(track->getSource(-1), nullptr);
    EXPECT_EQ(track->getSource(1), nullptr);
    EXPECT_EQ(track->replaceSource(drama, source(), -2), -1);
    EXPECT_EQ(track->moveSourceToPosition(drama, 0, -1, 0), -1);
    EXPECT_EQ(capture.count("clip is invalid:"), 4);
    EXPECT_EQ(capture.count("invalid args:"), 1);
}

TEST_F(ZKTrackBaseTest, InvisibilityIsAcceptedOnlyWhenEveryEngineTrackTakesIt)
{
    track->appendSource(drama, source());
    EXPECT_EQ(track->setInvisibility(drama, VideoInvisible), 0);
    EXPECT_EQ(track->invisibility(drama), VideoInvisible);
    // A video track whose hidden track was never needed: its own track takes the value, the
    // hidden one does not exist.
    auto video = std::make_shared<ZKVideoTrack>(&drama, mlt_drama_tractor_video, 0);
    mlt_producer raw = mlt_producer_new(profile->get_profile());
    mlt_properties_set_int64(mlt_producer_properties(raw), "length", 30000);
    video->appendSource(drama, std::make_shared<ZKSingleSource>(profile, raw));
    mlt_producer_close(raw);
    EXPECT_NE(video->setInvisibility(drama, AllInvisible), 0);
    EXPECT_EQ(video->invisibility(drama), AllInvisible);
}

} // namespace
