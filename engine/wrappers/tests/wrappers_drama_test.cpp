// Mlt::Drama: the references it holds, and its operations reaching the engine drama with the
// host's int types range-checked on the way.
#include "wrappers_test_support.h"

#include "stamp_producer.h"
#include "wrappers/MltDrama.h"
#include "wrappers/MltFilter.h"
#include "wrappers/MltProducer.h"
#include "wrappers/MltProfile.h"
#include "wrappers/MltTransition.h"

#include "mlt_drama.h"
#include "mlt_factory.h"
#include "mlt_filter.h"
#include "mlt_repository.h"

#include <memory>

namespace {

using wrappers_test::WrapperTest;

constexpr int kAudio = mlt_drama_tractor_audio;
constexpr int kVideo = mlt_drama_tractor_video;
constexpr int kOverlay = mlt_drama_tractor_overlay;
constexpr int kCover = mlt_drama_tractor_cover;

void *makeFade(mlt_profile, mlt_service_type, const char *, const void *)
{
    return mlt_filter_new();
}

class WrapperDramaTest : public WrapperTest
{
protected:
    void SetUp() override
    {
        WrapperTest::SetUp();
        // The factory is already up: this hands back its repository.
        mlt_repository_register(mlt_factory_init(nullptr), mlt_service_filter_type, "audiofadeinout", makeFade);
        profile_ = std::make_unique<Mlt::Profile>();
        drama_.reset(Mlt::Drama::newDrama(*profile_));
    }

    void TearDown() override
    {
        drama_.reset();
        profile_.reset();
        WrapperTest::TearDown();
    }

    // A clip playing positions 0 to length - 1; the wrapper holds its only reference.
    static std::unique_ptr<Mlt::Producer> clip(int id, mlt_position length)
    {
        mlt_producer made = stamp::producer(stamp::make(id, length));
        auto wrapper = std::make_unique<Mlt::Producer>(made);
        mlt_producer_close(made);
        return wrapper;
    }

    std::unique_ptr<Mlt::Profile> profile_;
    std::unique_ptr<Mlt::Drama> drama_;
};

TEST_F(WrapperDramaTest, WrappersHoldOneReferenceEachAndTheLastReleaseFreesTheDrama)
{
    mlt_drama raw = drama_->get_drama();
    ASSERT_NE(raw, nullptr);
    EXPECT_TRUE(drama_->is_valid());
    EXPECT_EQ(refs(raw), 1);
    EXPECT_EQ(drama_->get_tractor(), mlt_drama_tractor(raw));
    EXPECT_EQ(drama_->get_producer(), mlt_drama_producer(raw));
    EXPECT_EQ(drama_->get_service(), mlt_drama_service(raw));

    {
        Mlt::Drama second(raw);
        EXPECT_EQ(refs(raw), 2);
        EXPECT_EQ(second.get_drama(), raw);
    }
    EXPECT_EQ(refs(raw), 1);

    // A clip on the timeline outlives the drama only through its own holder.
    auto held = clip(1, 100);
    ASSERT_EQ(drama_->track_append_producer(*held, kVideo, 0, 0, 0), 0);
    const int withDrama = held->ref_count();
    EXPECT_GT(withDrama, 1);
    drama_.reset();
    EXPECT_EQ(held->ref_count(), 1);
}

TEST_F(WrapperDramaTest, TrackEditsReachTheSeries)
{
    EXPECT_EQ(drama_->tractor_count(), 4);
    EXPECT_EQ(drama_->track_producer_count(kAudio, 0), -1); // never used

    auto first = clip(1, 10000);
    auto second = clip(2, 20000);
    auto third = clip(3, 5000);
    ASSERT_EQ(drama_->track_append_producer(*first, kVideo, 0, 0, 0), 0);
    ASSERT_EQ(drama_->track_append_producer(*second, kVideo, 0, 0, 0), 0);
    ASSERT_EQ(drama_->track_append_producer(*third, kVideo, 0, 0, 0), 0);
    EXPECT_EQ(drama_->track_producer_count(kVideo, 0), 3);
    EXPECT_EQ(drama_->track_playtime(kVideo, 0), 35000);
    EXPECT_GE(drama_->tractor_playtime(kVideo), 35000);
    EXPECT_EQ(drama_->track_producer_at_clip(kVideo, 0, 1), second->get_producer());
    EXPECT_EQ(drama_->track_producer_clip_at_position(kVideo, 0, 15000), 1);

    // Clip starts: the second clip ends at 29999.
    for (int mode : {0, 1})
        EXPECT_EQ(drama_->track_producer_position(kVideo, 0, 0, mode), 0);
    EXPECT_EQ(drama_->track_producer_position(kVideo, 0, 2, 0), 30000);
    EXPECT_EQ(drama_->track_producer_position(kVideo, 0, 7, 0), 0);
    EXPECT_EQ(drama_->track_producer_position(kVideo, 0, -1, 0), -1);

    mlt_position in = -5, length = -5, before = -5, after = -5;
    int overlap = -5;
    ASSERT_TRUE(drama_->track_producer_info(kVideo, 0, 1, in, length, overlap, before, after, true));
    EXPECT_EQ(in, 10000);
    EXPECT_EQ(length, 20000);
    EXPECT_EQ(overlap, 0);
    EXPECT_EQ(before, 0);
    EXPECT_EQ(after, 0);
    EXPECT_FALSE(drama_->track_producer_info(kVideo, 0, 3, in, length, overlap, before, after, false));
    EXPECT_EQ(in, 10000); // untouched

    auto inserted = clip(4, 1000);
    ASSERT_EQ(drama_->track_insert_producer_at_clip(*inserted, kVideo, 0, 0), 0);
    EXPECT_EQ(drama_->track_producer_count(kVideo, 0), 4);
    EXPECT_EQ(drama_->track_producer_at_clip(kVideo, 0, 0), inserted->get_producer());
    EXPECT_EQ(drama_->track_playtime(kVideo, 0), 36000);
    ASSERT_EQ(drama_->track_remove_producer_at_clip(kVideo, 0, 0), 0);
    EXPECT_EQ(drama_->track_producer_count(kVideo, 0), 3);
    EXPECT_EQ(inserted->ref_count(), 1);

    // The index is not used: the series is laid out all the same.
    EXPECT_EQ(drama_->track_refresh_producer(kVideo, 0, 99), 0);
    EXPECT_EQ(drama_->track_playtime(kVideo, 0), 35000);

    ASSERT_EQ(drama_->track_clear(kVideo, 0), 0);
    EXPECT_EQ(drama_->track_producer_count(kVideo, 0), 0);
}

TEST_F(WrapperDramaTest, PositionedClipsAndTransitionsOnAnOverlayTrack)
{
    auto placed = clip(5, 300);
    ASSERT_EQ(drama_->track_insert_producer_at_position(*placed, kOverlay, 1, 1000), 0);
    EXPECT_EQ(drama_->track_producer_clip_at_position(kOverlay, 1, 1100), 0);
    EXPECT_EQ(drama_->track_producer_count(kOverlay, 1), 1);

    // Both wrappers may be absent.
    EXPECT_EQ(drama_->track_transition(kOverlay, 1, 0), nullptr);
    drama_->track_plant_transition_filter(kOverlay, 1, 0, nullptr, nullptr);
    EXPECT_EQ(drama_->track_transition(kOverlay, 1, 0), nullptr);
}

TEST_F(WrapperDramaTest, MovingAClipToAnotherTrackKeepsItAlive)
{
    auto moved = clip(6, 200);
    ASSERT_EQ(drama_->track_append_producer(*moved, kOverlay, 0, 0, 0), 0);
    const mlt_producer raw = moved->get_producer();
    moved.reset(); // the series holds the only reference now

    ASSERT_EQ(drama_->track_move_producer_to_position(kOverlay, 0, 0, 2, 500), 0);
    EXPECT_EQ(drama_->track_producer_count(kOverlay, 0), 0);
    EXPECT_EQ(drama_->track_producer_at_clip(kOverlay, 2, 0), raw);
    EXPECT_EQ(drama_->track_producer_clip_at_position(kOverlay, 2, 600), 0);
    EXPECT_EQ(drama_->track_move_producer_to_position(kOverlay, 0, 0, 2, 500), -1);

    EXPECT_EQ(drama_->track_blank_producer(kOverlay, 2, 0, 700, 0), 0);
    EXPECT_EQ(drama_->track_blank_producer(kOverlay, 2, 3, 700, 0), -1);
    EXPECT_EQ(drama_->track_blank_producer(kOverlay, 5, 0, 700, 0), -1);
}

TEST_F(WrapperDramaTest, WatermarkLivesOnCoverTrackZero)
{
    auto mark = clip(7, 600);
    ASSERT_EQ(drama_->set_watermark(*mark), 0);
    EXPECT_EQ(drama_->track_producer_count(kCover, 0), 1);
    EXPECT_EQ(drama_->watermark_playtime(), 600);

    const int before = mark->ref_count();
    std::unique_ptr<Mlt::Producer> found(drama_->watermark_producer_at(0));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->get_producer(), mark->get_producer());
    EXPECT_EQ(mark->ref_count(), before + 1);
    found.reset();
    EXPECT_EQ(mark->ref_count(), before);
    EXPECT_EQ(drama_->watermark_producer_at(1), nullptr);

    EXPECT_EQ(drama_->set_watermark_visibility(1), 0);
    EXPECT_EQ(drama_->watermark_visibility(), 1);

    ASSERT_EQ(drama_->clear_watermark(), 0);
    EXPECT_EQ(drama_->watermark_producer_at(0), nullptr);
    EXPECT_EQ(mark->ref_count(), 1);
}

TEST_F(WrapperDramaTest, CurtainsSitAtTheEndsOfTheMainTrack)
{
    auto body = clip(1, 900);
    auto ending = clip(9, 100);
    ASSERT_EQ(drama_->track_append_producer(*body, kVideo, 0, 0, 0), 0);
    ASSERT_EQ(drama_->set_curtain(*ending, mlt_curtain_ending), 0);
    ASSERT_EQ(drama_->track_producer_count(kVideo, 0), 2);

    std::unique_ptr<Mlt::Producer> curtain(drama_->curtain_producer_at(1));
    ASSERT_NE(curtain, nullptr);
    EXPECT_EQ(curtain->get_producer(), ending->get_producer());
    EXPECT_EQ(curtain->get_int("curtain_type"), mlt_curtain_ending);
    EXPECT_EQ(drama_->curtain_producer_at(0), nullptr); // no curtain

    mlt_position in = -1, length = -1;
    int overlap = -1;
    ASSERT_TRUE(drama_->curtain_info(1, in, length, overlap, false));
    EXPECT_EQ(in, 900);
    EXPECT_EQ(length, 100);
    EXPECT_FALSE(drama_->curtain_info(0, in, length, overlap, false));

    // A plain clip has no accessory tracks.
    EXPECT_EQ(drama_->set_curtain_accessory_visibility(1, 1), -1);
    EXPECT_EQ(drama_->curtain_accessory_visibility(1), 0);

    curtain.reset();
    ASSERT_EQ(drama_->clear_curtain(), 0);
    EXPECT_EQ(drama_->track_producer_count(kVideo, 0), 1);
    EXPECT_EQ(ending->ref_count(), 1);
}

TEST_F(WrapperDramaTest, AudioFadeFilterIsMadeOnFirstUse)
{
    EXPECT_EQ(drama_->audio_fadein(), 0);
    EXPECT_EQ(drama_->set_audio_fadein(0), 0);
    EXPECT_NE(drama_->get_drama()->fade, nullptr);
    EXPECT_EQ(drama_->audio_fadein(), 0);
    EXPECT_EQ(drama_->set_audio_fadeout(3), 0);
    EXPECT_EQ(drama_->audio_fadeout(), 1);
}

TEST_F(WrapperDramaTest, TractorAndTrackFiltersReachTheirServices)
{
    Mlt::Filter onTractor(*profile_, "wrap_filter");
    Mlt::Filter onTrack(*profile_, "wrap_filter");
    ASSERT_EQ(drama_->tractor_attach_filter(kOverlay, onTractor), 0);
    EXPECT_EQ(drama_->tractor_filter_count(kOverlay), 1);
    EXPECT_EQ(drama_->tractor_filter(kOverlay, 0), onTractor.get_filter());

    auto body = clip(1, 100);
    ASSERT_EQ(drama_->track_append_producer(*body, kAudio, 0, 0, 0), 0);
    ASSERT_EQ(drama_->track_attach_filter(kAudio, 0, onTrack), 0);
    EXPECT_EQ(drama_->track_filter(kAudio, 0, 0), onTrack.get_filter());
    ASSERT_EQ(drama_->track_detach_filter(kAudio, 0, onTrack), 0);
    EXPECT_EQ(drama_->track_filter_count(kAudio, 0), 0);
}

// Values outside 0..3 name no sub-tractor: nothing reaches the engine.
class WrapperDramaTypeTest : public WrapperDramaTest, public testing::WithParamInterface<int>
{
};

TEST_P(WrapperDramaTypeTest, OutOfRangeTypesAreRefused)
{
    const int type = GetParam();
    auto body = clip(1, 100);
    const int refsBefore = body->ref_count();

    EXPECT_EQ(drama_->track_append_producer(*body, type, 0, 0, 0), -1);
    EXPECT_EQ(drama_->track_insert_producer_at_position(*body, type, 0, 10), -1);
    EXPECT_EQ(body->ref_count(), refsBefore);
    EXPECT_EQ(drama_->tractor_track_count(type), -1);
    EXPECT_EQ(drama_->tractor_producer(type), nullptr);
    EXPECT_EQ(drama_->tractor_playtime(type), 0);
    EXPECT_EQ(drama_->tractor_set_invisibility(type, 1), -1);
    EXPECT_EQ(drama_->track_producer_count(type, 0), -1);
    EXPECT_EQ(drama_->track_producer_position(type, 0, 1, 0), -1);
    EXPECT_EQ(drama_->track_playtime(type, 0), 0);
    EXPECT_EQ(drama_->track_audio_volume(type, 0), 0.0);
    EXPECT_EQ(drama_->track_transition(type, 0, 0), nullptr);

    mlt_position in = 42, length = 42, before = 42, after = 42;
    int overlap = 42;
    EXPECT_FALSE(drama_->track_producer_info(type, 0, 0, in, length, overlap, before, after, true));
    EXPECT_EQ(in, 42);

    // The in-range sub-tractors are still untouched.
    for (int kind = kAudio; kind <= kCover; ++kind)
        EXPECT_LE(drama_->track_producer_count(kind, 0), 0);
}

INSTANTIATE_TEST_SUITE_P(HostValues, WrapperDramaTypeTest, testing::Values(-1, 4, 100));

} // namespace
