// The drama wrapper over the engine drama: the checks, log lines and results of its operations,
// the track objects it makes, transitions and moves. The clips are producers the engine makes
// without media; the transitions come from a transition service the test registers, since the
// engine has none of its own yet.
#include "QTractorType.h"
#include "SafeNestedLockGuard.h"
#include "ZKDramaSource.h"
#include "ZKNormalTrack.h"
#include "ZKSingleSource.h"
#include "ZKVideoTrack.h"

#include "MessageCapture.h"

#include "mlt_drama.h"
#include "mlt_producer.h"
#include "mlt_register_all.h"
#include "mlt_repository.h"
#include "mlt_transition.h"

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QVariant>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>

namespace {

constexpr const char *kTransitionService = "bridge.test.transition";

void *makeTransition(mlt_profile, mlt_service_type, const char *, const void *)
{
    return mlt_transition_new();
}

// The application object, made once: the pointer types and the QML singleton are registered
// when it starts, as in the program. Never destroyed, so that no test outlives it.
void ensureCoreApplication()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "app_bridge_tests";
    static char *argv[] = {name, nullptr};
    new QCoreApplication(argc, argv);
}

class ZKDramaSourceTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        mlt_repository_register(mlt_global_repository(), mlt_service_transition_type, kTransitionService,
                                makeTransition);
    }

    // A clip of the given length that holds no media.
    std::shared_ptr<ZKSource> clip(std::int64_t length = 30000)
    {
        mlt_producer raw = mlt_producer_new(profile->get_profile());
        mlt_properties_set_int64(mlt_producer_properties(raw), "length", length);
        mlt_producer_set_in_and_out(raw, 0, length - 1);
        auto source = std::make_shared<ZKSingleSource>(profile, raw);
        mlt_producer_close(raw);
        return source;
    }

    std::shared_ptr<ZKTransition> transition(std::int64_t length)
    {
        auto made = std::make_shared<ZKTransition>(profile, kTransitionService, nullptr);
        if (length > 0)
            made->setLength(length);
        return made;
    }

    int count(ZKDramaTractorType type, int track)
    {
        return drama->drama()->track_producer_count(type, track);
    }

    static std::shared_ptr<ZKProfile> thirtyFramesASecond()
    {
        auto profile = std::make_shared<ZKProfile>();
        profile->set_frame_rate(30.0);
        return profile;
    }

    std::shared_ptr<ZKProfile> profile = thirtyFramesASecond();
    std::shared_ptr<ZKDramaSource> drama = std::make_shared<ZKDramaSource>(profile);
};

// One call of the wrapper, its result and the lines it logs.
struct OperationCase
{
    const char *name;
    std::function<int(ZKDramaSource &, const std::shared_ptr<ZKSource> &)> call;
    int result;
    int invalidArgs; // "Invalid args" lines
    int trackIsNull; // "track is null." lines
};

TEST_F(ZKDramaSourceTest, ChecksAndLogLinesOfEveryOperation)
{
    const auto bad = static_cast<ZKDramaTractorType>(4);
    const auto V = ZKDramaTractorVideo;
    const auto O = ZKDramaTractorOverlay;
    // Overlay track 0 has a track object; overlay track 7 and video track 0 have none.
    ASSERT_EQ(drama->addSource_tractor_track(clip(), O, 0), 0);
    const auto filter = std::make_shared<ZKFilter>(profile, "resample", nullptr);
    const auto noFilter = std::make_shared<ZKFilter>(profile, "no.such.filter", nullptr);
    std::int64_t in = -5, out = -5;
    const OperationCase cases[] = {
        {"volume, bad type", [&](auto &d, auto &) { return int(d.setTrackAudioVolume_tractor_track_volume(bad, 0, 1)); }, 0, 1, 0},
        {"volume, negative track", [&](auto &d, auto &) { return int(d.setTrackAudioVolume_tractor_track_volume(O, -1, 1)); }, 0, 1, 0},
        {"volume, no track", [&](auto &d, auto &) { return int(d.setTrackAudioVolume_tractor_track_volume(O, 7, 1)); }, 0, 0, 1},
        {"volume", [&](auto &d, auto &) { return int(d.setTrackAudioVolume_tractor_track_volume(O, 0, 0.5)); }, 1, 0, 0},
        {"visible, bad type", [&](auto &d, auto &) { return int(d.setTrackVisibleAtTractorWithTrack(bad, 0, AllInvisible)); }, 0, 1, 0},
        {"visible, no track", [&](auto &d, auto &) { return int(d.setTrackVisibleAtTractorWithTrack(O, 7, AllInvisible)); }, 0, 0, 0},
        {"visible", [&](auto &d, auto &) { return int(d.setTrackVisibleAtTractorWithTrack(O, 0, AudioInvisible)); }, 1, 0, 0},
        {"visibility, bad type", [&](auto &d, auto &) { return int(d.trackVisibleAtTractorWithTrack(bad, 0)); }, 0, 1, 0},
        {"visibility, no track", [&](auto &d, auto &) { return int(d.trackVisibleAtTractorWithTrack(O, 7)); }, 0, 0, 0},
        {"visibility", [&](auto &d, auto &) { return int(d.trackVisibleAtTractorWithTrack(O, 0)); }, AudioInvisible, 0, 0},
        {"clear all, bad type", [&](auto &d, auto &) { d.clearAllTrackAtTractor(bad); return 0; }, 0, 1, 0},
        {"clear, no track", [&](auto &d, auto &) { return int(d.clearTrackAtTractor(O, 7)); }, 0, 0, 0},
        {"clear, negative track", [&](auto &d, auto &) { return int(d.clearTrackAtTractor(O, -1)); }, 0, 1, 0},
        {"remove, negative clip", [&](auto &d, auto &) { return int(d.removeSourceAtTractor(O, 0, -1)); }, 0, 1, 0},
        {"remove, no track", [&](auto &d, auto &) { return int(d.removeSourceAtTractor(O, 7, 0)); }, 0, 0, 1},
        {"remove, no clip", [&](auto &d, auto &) { return int(d.removeSourceAtTractor(O, 0, 5)); }, 0, 0, 0},
        {"add, empty source", [&](auto &d, auto &) { return d.addSource_tractor_track(nullptr, O, 0); }, -1, 0, 0},
        {"add, source without producer",
         [&](auto &d, auto &) {
             return d.addSource_tractor_track(std::make_shared<ZKSingleSource>(profile, static_cast<mlt_producer>(nullptr)), O, 0);
         },
         -1, 0, 0},
        {"add, bad type", [&](auto &d, auto &s) { return d.addSource_tractor_track(s, bad, 0); }, -1, 0, 0},
        {"add, negative track", [&](auto &d, auto &s) { return d.addSource_tractor_track(s, O, -1); }, -1, 0, 0},
        {"insert, negative position", [&](auto &d, auto &s) { return d.insertSource_tractor_track_position(s, O, 0, -1); }, -1, 0, 0},
        {"insert, negative clip", [&](auto &d, auto &s) { return d.insertSource_tractor_track_clip(s, O, 0, -1); }, -1, 0, 0},
        {"replace, no track", [&](auto &d, auto &s) { return d.trackReplaceProducer(s, O, 7, 0); }, -1, 0, 1},
        {"replace, negative clip", [&](auto &d, auto &s) { return d.trackReplaceProducer(s, O, 0, -1); }, -1, 0, 0},
        {"blank, negative clip", [&](auto &d, auto &) { return d.blankSource_tractor_track_clip_blankIn_blankOut(O, 0, -1, 0, 0); }, -1, 0, 0},
        {"blank, no track", [&](auto &d, auto &) { return d.blankSource_tractor_track_clip_blankIn_blankOut(O, 7, 0, 0, 0); }, -1, 0, 1},
        {"move, bad type", [&](auto &d, auto &) { return d.track_move_producer_to_position(bad, 0, 0, 0, 0); }, -1, 0, 0},
        {"move, no target track", [&](auto &d, auto &) { return d.track_move_producer_to_position(O, 0, 0, 7, 0); }, -1, 0, 1},
        {"count, no track", [&](auto &d, auto &) { return d.sourceCountAtTractor_track(O, 7); }, -1, 0, 0},
        {"count", [&](auto &d, auto &) { return d.sourceCountAtTractor_track(O, 0); }, 1, 0, 0},
        {"position, negative clip", [&](auto &d, auto &) { return int(d.sourcePositionAtTractor(O, 0, -1, false)); }, -1, 0, 0},
        {"position, no track", [&](auto &d, auto &) { return int(d.sourcePositionAtTractor(V, 0, 0, false)); }, -1, 0, 1},
        {"position", [&](auto &d, auto &) { return int(d.sourcePositionAtTractor(O, 0, 0, false)); }, 0, 0, 0},
        {"clip at, negative position", [&](auto &d, auto &) { return d.getTrackProducerClipAt(O, 0, -1); }, -1, 0, 0},
        {"clip at, no track", [&](auto &d, auto &) { return d.getTrackProducerClipAt(O, 7, 0); }, -1, 0, 0},
        {"clip at", [&](auto &d, auto &) { return d.getTrackProducerClipAt(O, 0, 100); }, 0, 0, 0},
        {"source at, no track", [&](auto &d, auto &) { return int(d.source_tractor_track_clip(O, 7, 0) != nullptr); }, 0, 0, 0},
        {"source at", [&](auto &d, auto &) { return int(d.source_tractor_track_clip(O, 0, 0) != nullptr); }, 1, 0, 0},
        {"attach, filter without engine filter", [&](auto &d, auto &) { d.attachFilter_tractor_track(noFilter, O, 0); return 0; }, 0, 0, 0},
        {"attach, no track", [&](auto &d, auto &) { d.attachFilter_tractor_track(filter, O, 7); return 0; }, 0, 0, 1},
        {"detach, no track", [&](auto &d, auto &) { d.detachFilter_tractor_track(filter, O, 7); return 0; }, 0, 0, 1},
        {"transition position, null out", [&](auto &d, auto &) { d.trackTransitionPosition(O, 0, 0, &in, nullptr); return 0; }, 0, 0, 0},
        {"transition position, no track", [&](auto &d, auto &) { d.trackTransitionPosition(O, 7, 0, &in, &out); return 0; }, 0, 0, 1},
    };
    for (const OperationCase &c : cases) {
        SCOPED_TRACE(c.name);
        const auto source = clip();
        testing_support::MessageCapture capture;
        EXPECT_EQ(c.call(*drama, source), c.result);
        EXPECT_EQ(capture.count("Invalid args"), c.invalidArgs);
        EXPECT_EQ(capture.count("track is null."), c.trackIsNull);
    }
    EXPECT_EQ(in, -5);
    // Refusals made no track objects: only overlay track 0 has one.
    EXPECT_EQ(drama->tractorTrackCountAtTractor(O), 1);
    EXPECT_EQ(drama->tractorTrackCountAtTractor(V), 0);
    EXPECT_DOUBLE_EQ(drama->drama()->track_audio_volume(O, 0), 0.5);
    EXPECT_EQ(drama->drama()->track_invisibility(O, 0), AudioInvisible);
}

TEST_F(ZKDramaSourceTest, TrackObjectsAreMadeOnTheFirstAddAndReused)
{
    // A series of placed clips answers the index of the new clip.
    EXPECT_EQ(drama->addSource_tractor_track(clip(), ZKDramaTractorVideo, 0), 0);
    EXPECT_EQ(drama->insertSource_tractor_track_position(clip(), ZKDramaTractorOverlay, 3, 0), 0);
    EXPECT_EQ(drama->insertSource_tractor_track_position(clip(), ZKDramaTractorOverlay, 3, 60000), 1);
    EXPECT_EQ(drama->addSource_tractor_track(clip(), ZKDramaTractorVideo, 0), 0);

    const auto video = drama->getTrack(ZKDramaTractorVideo, 0);
    const auto overlay = drama->getTrack(ZKDramaTractorOverlay, 3);
    ASSERT_NE(dynamic_cast<ZKVideoTrack *>(video.get()), nullptr);
    ASSERT_NE(dynamic_cast<ZKNormalTrack *>(overlay.get()), nullptr);
    EXPECT_EQ(overlay->getTrackType(), mlt_drama_tractor_overlay);
    EXPECT_EQ(overlay->getTrackIndex(), 3);
    EXPECT_EQ(drama->tractorTrackCountAtTractor(ZKDramaTractorOverlay), 1);
    EXPECT_EQ(drama->getTrack(ZKDramaTractorOverlay).size(), 1);
    EXPECT_EQ(count(ZKDramaTractorOverlay, 3), 2);
    EXPECT_EQ(count(ZKDramaTractorVideo, 0), 2);
    EXPECT_EQ(drama->sourcePositionAtTractor(ZKDramaTractorVideo, 0, 1, false), 30000);
    EXPECT_EQ(drama->getTrackProducerClipAt(ZKDramaTractorOverlay, 3, 70000), 1);
    // The source list follows the engine's clip order.
    for (const int index : {0, 1}) {
        EXPECT_EQ(drama->source_tractor_track_clip(ZKDramaTractorOverlay, 3, index)->get_producer(),
                  drama->drama()->track_producer_at_clip(ZKDramaTractorOverlay, 3, index));
        EXPECT_EQ(drama->source_tractor_track_clip(ZKDramaTractorVideo, 0, index)->get_producer(),
                  drama->drama()->track_producer_at_clip(ZKDramaTractorVideo, 0, index));
    }
    EXPECT_EQ(drama->getPlaytime(), 90000);
    EXPECT_DOUBLE_EQ(drama->getPlaytimeInSecond(), 3.0);
    EXPECT_EQ(drama->sourceCountAtTractor_track(ZKDramaTractorOverlay, 3), 2);

    // Clearing keeps the track objects.
    drama->clearAllTrackAtTractor(ZKDramaTractorOverlay);
    EXPECT_EQ(count(ZKDramaTractorOverlay, 3), 0);
    EXPECT_EQ(drama->tractorTrackCountAtTractor(ZKDramaTractorOverlay), 1);
    EXPECT_TRUE(drama->clearTrackAtTractor(ZKDramaTractorVideo, 0));
    EXPECT_EQ(count(ZKDramaTractorVideo, 0), 0);
    drama->clearAllTrackAtTractor(ZKDramaTractorAudio);
}

TEST_F(ZKDramaSourceTest, ReplaceAndRemoveFollowTheEngineTrack)
{
    const auto first = clip();
    const auto second = clip();
    drama->insertSource_tractor_track_position(first, ZKDramaTractorAudio, 0, 0);
    drama->insertSource_tractor_track_position(second, ZKDramaTractorAudio, 0, 30000);
    const auto replacement = clip(15000);
    testing_support::MessageCapture capture;
    // Replacing makes no track object: the video track has none.
    EXPECT_EQ(drama->trackReplaceProducer(replacement, ZKDramaTractorVideo, 0, 0), -1);
    EXPECT_EQ(drama->tractorTrackCountAtTractor(ZKDramaTractorVideo), 0);
    EXPECT_EQ(drama->trackReplaceProducer(replacement, ZKDramaTractorAudio, 0, 1), 0);
    EXPECT_EQ(drama->source_tractor_track_clip(ZKDramaTractorAudio, 0, 1), replacement);
    EXPECT_TRUE(drama->removeSourceAtTractor(ZKDramaTractorAudio, 0, 0));
    EXPECT_EQ(drama->source_tractor_track_clip(ZKDramaTractorAudio, 0, 0), replacement);
    EXPECT_FALSE(drama->removeSourceAtTractor(ZKDramaTractorAudio, 0, 3));
    EXPECT_EQ(capture.count("track_remove_producer_at_clip failed:"), 1);
    EXPECT_EQ(capture.count("track_producer_count error."), 0);
}

TEST_F(ZKDramaSourceTest, TransitionsGetTheirLengthOrNineTenthsOfASecond)
{
    drama->addSource_tractor_track(clip(90000), ZKDramaTractorVideo, 0);
    drama->addSource_tractor_track(clip(90000), ZKDramaTractorVideo, 0);
    drama->addSource_tractor_track(clip(90000), ZKDramaTractorVideo, 0);
    struct Case
    {
        std::int64_t own;
        int clip;
        std::int64_t planted;
    };
    for (const Case &c : {Case{0, 0, 27000}, Case{15000, 1, 15000}}) {
        SCOPED_TRACE(c.own);
        testing_support::MessageCapture capture;
        const auto planted = transition(c.own);
        ASSERT_NE(planted->get_transition(), nullptr);
        drama->plantTransitionRactorTrackClip(planted, ZKDramaTractorVideo, 0, c.clip);
        EXPECT_EQ(planted->get_in(), 0);
        EXPECT_EQ(planted->get_out(), c.planted - 1);
        EXPECT_EQ(capture.count("[TransitionState][ZKDramaSource::plantTransition] normalized length"), 1);
        EXPECT_EQ(capture.count("[TransitionState][ZKTrackBase::plantTransitionFilter]"), 1);
        EXPECT_EQ(capture.count("[TransitionState][ZKDramaSource::plantTransition] done"), 1);
        EXPECT_EQ(drama->drama()->track_transition(ZKDramaTractorVideo, 0, c.clip), planted->get_transition());
    }

    EXPECT_EQ(drama->trackTransitionSetLength(ZKDramaTractorVideo, 0, 1, 9000), 0);
    std::int64_t in = -1, out = -1;
    drama->trackTransitionPosition(ZKDramaTractorVideo, 0, 1, &in, &out);
    EXPECT_EQ(out - in + 1, 9000);
    drama->plantTransitionRemoveTrackClip(ZKDramaTractorVideo, 0, 1);
    EXPECT_EQ(drama->drama()->track_transition(ZKDramaTractorVideo, 0, 1), nullptr);

    testing_support::MessageCapture capture;
    drama->plantTransitionRactorTrackClip(nullptr, ZKDramaTractorVideo, 0, 0);
    drama->plantTransitionRactorTrackClip(std::make_shared<ZKTransition>(profile, "no.such", nullptr),
                                          ZKDramaTractorVideo, 0, 0);
    EXPECT_EQ(capture.count("[TransitionState][ZKDramaSource::plantTransition] invalid args"), 2);
    EXPECT_EQ(capture.count("transitionNull= true"), 1);
    EXPECT_EQ(capture.count("innerTransitionNull= true"), 1);
    EXPECT_EQ(drama->trackTransitionSetLength(ZKDramaTractorVideo, 0, 1, 0), -1);
    drama->plantTransitionRemoveTrackClip(ZKDramaTractorVideo, 0, -1);
    EXPECT_EQ(capture.count("[TransitionState][ZKDramaSource::setTransitionLength] invalid args"), 1);
    EXPECT_EQ(capture.count("[TransitionState][ZKDramaSource::removeTransition] invalid args"), 1);
    drama->plantTransitionRactorTrackClip(transition(0), ZKDramaTractorOverlay, 0, 0);
    EXPECT_EQ(capture.count("track is null."), 1);
}

TEST_F(ZKDramaSourceTest, ATransitionForClipMinusOneIsHandedToTheTrackUnchanged)
{
    drama->addSource_tractor_track(clip(90000), ZKDramaTractorVideo, 0);
    drama->addSource_tractor_track(clip(90000), ZKDramaTractorVideo, 0);
    testing_support::MessageCapture capture;
    drama->plantTransitionRactorTrackClip(transition(0), ZKDramaTractorVideo, 0, -1);
    EXPECT_EQ(capture.count("invalid args"), 0);
    EXPECT_EQ(capture.count("[TransitionState][ZKDramaSource::plantTransition] normalized length"), 1);
    const QStringList planted = capture.messages().filter("[TransitionState][ZKTrackBase::plantTransitionFilter]");
    ASSERT_EQ(planted.size(), 1);
    EXPECT_TRUE(planted.front().contains("clip= -1")) << planted.front().toStdString();
    // The engine has no clip -1: neither clip got a transition.
    EXPECT_EQ(drama->drama()->track_transition(ZKDramaTractorVideo, 0, 0), nullptr);
    EXPECT_EQ(drama->drama()->track_transition(ZKDramaTractorVideo, 0, 1), nullptr);
}

TEST_F(ZKDramaSourceTest, PlayTimeIsReadByAThreadThatHoldsTheDramaLock)
{
    drama->addSource_tractor_track(clip(45000), ZKDramaTractorVideo, 0);
    auto answer = std::make_shared<std::promise<std::int64_t>>();
    std::future<std::int64_t> playtime = answer->get_future();
    // Detached, so that a deadlock fails the test instead of hanging it.
    std::thread([keep = drama, answer] {
        SafeNestedLockGuard<Mlt::Drama> guard(keep->drama().get());
        answer->set_value(keep->getPlaytime());
    }).detach();
    ASSERT_EQ(playtime.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(playtime.get(), 45000);
}

TEST_F(ZKDramaSourceTest, MovesBetweenTracksSynchroniseTheTarget)
{
    const auto O = ZKDramaTractorOverlay;
    const auto moving = clip();
    drama->insertSource_tractor_track_position(clip(), O, 0, 0);
    drama->insertSource_tractor_track_position(moving, O, 0, 60000);
    drama->insertSource_tractor_track_position(clip(), O, 1, 0);
    {
        testing_support::MessageCapture capture;
        // A move answers the clip's new index on its track.
        EXPECT_EQ(drama->track_move_producer_to_position(O, 0, 1, 0, 120000), 1);
        EXPECT_EQ(capture.count("move source in different track, Logic Error!"), 0);
        EXPECT_EQ(drama->getTrackProducerClipAt(O, 0, 130000), 1);
        EXPECT_EQ(drama->source_tractor_track_clip(O, 0, 1), moving);
    }
    testing_support::MessageCapture capture;
    EXPECT_EQ(drama->track_move_producer_to_position(O, 0, 1, 1, 45000), 1);
    EXPECT_EQ(capture.count("move source in different track, Logic Error!"), 1);
    EXPECT_EQ(count(O, 0), 1);
    EXPECT_EQ(count(O, 1), 2);
    // The target track's list holds the moved source, at the engine's index.
    EXPECT_EQ(drama->source_tractor_track_clip(O, 1, 1), moving);
    EXPECT_EQ(capture.count("not found in _sourceList"), 0);
    EXPECT_EQ(drama->sourceCountAtTractor_track(O, 1), 2);
    EXPECT_EQ(drama->sourceCountAtTractor_track(O, 0), 1);
    EXPECT_EQ(capture.count("track_producer_count error."), 0);

    // Clips of a video track do not move.
    drama->addSource_tractor_track(clip(), ZKDramaTractorVideo, 0);
    EXPECT_EQ(drama->track_move_producer_to_position(ZKDramaTractorVideo, 0, 0, 0, 0), -1);
    EXPECT_EQ(capture.count("Logic Error! Call in unsupported function."), 1);
}

TEST_F(ZKDramaSourceTest, SetTractorVolumeRefusesTypesTheEngineWouldIndexBlindly)
{
    drama->setTractorWithVolume(ZKDramaTractorAudio, 0.25);
    EXPECT_DOUBLE_EQ(drama->drama()->tractor_audio_volume(ZKDramaTractorAudio), 0.25);
    for (const int type : {-1, 4, 100})
        drama->setTractorWithVolume(static_cast<ZKDramaTractorType>(type), 0.5);
    EXPECT_DOUBLE_EQ(drama->drama()->tractor_audio_volume(ZKDramaTractorAudio), 0.25);
}

TEST_F(ZKDramaSourceTest, DumpListsEveryTrackObject)
{
    drama->addSource_tractor_track(clip(), ZKDramaTractorVideo, 0);
    drama->insertSource_tractor_track_position(clip(), ZKDramaTractorOverlay, 2, 0);
    testing_support::MessageCapture capture;
    drama->printInfo();
    EXPECT_EQ(capture.count("[MLT] ========== ZKDramaSource Info =========="), 1);
    EXPECT_EQ(capture.count("[MLT]   Total Tracks: 2"), 1);
    EXPECT_EQ(capture.count("[MLT] ----- Track Info -----"), 2);
    // The video track covers its hidden audio track as well.
    EXPECT_EQ(capture.count("[MLT]   track index:"), 3);
    EXPECT_EQ(capture.count("track type: \"Audio\" , mlt index: 100"), 1);
    EXPECT_EQ(capture.count("[MLT] ----- Source[ 0 ] -----"), 2);
    EXPECT_EQ(capture.count("[MLT] ========== End of ZKDramaSource Info =========="), 1);
    EXPECT_TRUE(capture.messages().front().startsWith("printInfo("));
}

TEST_F(ZKDramaSourceTest, DestructionIsLoggedWithItsHead)
{
    testing_support::MessageCapture capture;
    drama.reset();
    const QRegularExpression line(QStringLiteral("^~ZKDramaSource\\(\\d+\\): Preview ~ZKDramaSource$"));
    EXPECT_EQ(capture.messages().filter(line).size(), 1) << capture.messages().join('\n').toStdString();
}

TEST_F(ZKDramaSourceTest, TransitionWrapperAnswersLengthOverlapAndSlug)
{
    const auto made = transition(30000);
    EXPECT_EQ(made->get_in(), 0);
    EXPECT_EQ(made->get_out(), 29999);
    EXPECT_EQ(made->length(), 30000);
    EXPECT_TRUE(made->overlap());
    EXPECT_EQ(made->overlapLength(), 30000);
    EXPECT_EQ(made->slug(), "");
    made->set("slug", "fade.black");
    EXPECT_EQ(made->slug(), "fade.black");
    made->set("non_overlap", 1);
    EXPECT_FALSE(made->overlap());
    EXPECT_EQ(made->overlapLength(), 0);
    // An out of 0 counts as empty.
    made->setLength(1);
    EXPECT_EQ(made->get_out(), 0);
    EXPECT_EQ(made->length(), 0);

    ZKTransition unknown(profile, "no.such.transition", nullptr);
    EXPECT_EQ(unknown.get_transition(), nullptr);
    unknown.setLength(30000);
    EXPECT_EQ(unknown.length(), 0);
    EXPECT_FALSE(unknown.overlap());
    EXPECT_EQ(unknown.overlapLength(), 0);
    EXPECT_EQ(unknown.slug(), "");
    EXPECT_EQ(unknown.get_string("slug"), "");
}

TEST_F(ZKDramaSourceTest, TransitionKeepsItsProfileAlive)
{
    auto own = std::make_shared<ZKProfile>();
    std::weak_ptr<ZKProfile> weak = own;
    auto made = std::make_unique<ZKTransition>(own, kTransitionService, nullptr);
    own.reset();
    EXPECT_FALSE(weak.expired());
    made.reset();
    EXPECT_TRUE(weak.expired());
}

TEST_F(ZKDramaSourceTest, PointerTypesAreKnownByNameAndTheProfileIsAProperty)
{
    // The names are registered when the application starts.
    ensureCoreApplication();
    EXPECT_EQ(QMetaType::fromName("ZKDramaSourcePtr"), QMetaType::fromType<ZKDramaSourcePtr>());
    EXPECT_EQ(QMetaType::fromName("ZKProfilePtr"), QMetaType::fromType<ZKProfilePtr>());
    const QVariant held = drama->property("profile");
    ASSERT_EQ(held.metaType(), QMetaType::fromType<ZKProfilePtr>());
    EXPECT_EQ(held.value<ZKProfilePtr>(), profile);
}

TEST(TractorTypeTest, QmlReadsTheTypesFromTheSingleton)
{
    ensureCoreApplication();
    {
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import QtQml 2.0\n"
                          "import QTractorType 1.0\n"
                          "QtObject {\n"
                          "    property var types: [QTractorType.audio, QTractorType.video, QTractorType.overlay,\n"
                          "                         QTractorType.cover]\n"
                          "}\n",
                          QUrl());
        std::unique_ptr<QObject> object(component.create());
        ASSERT_NE(object, nullptr) << component.errorString().toStdString();
        EXPECT_EQ(object->property("types").toList(), (QVariantList{0, 1, 2, 3}));
        EXPECT_EQ(engine.singletonInstance<QTractorType *>(qmlTypeId("QTractorType", 1, 0, "QTractorType")),
                  QTractorType::getInstance());
    }
    // The engine that went did not take the one instance with it.
    EXPECT_EQ(QTractorType::getInstance()->video(), 1);
}

TEST(TractorTypeTest, NamesAndTheQmlSingleton)
{
    const struct
    {
        int value;
        const char *tractor;
        const char *invisibility;
    } cases[] = {{0, "Audio", "AllVisible"},
                 {1, "Video", "VideoInvisible"},
                 {2, "Overlay", "AudioInvisible"},
                 {3, "Cover", "AllInvisible"},
                 {5, "Unknown(5)", "Unknown(5)"},
                 {7, "Unknown(7)", "Unknown(7)"}};
    for (const auto &c : cases) {
        EXPECT_EQ(tractorTypeToString(c.value), c.tractor);
        EXPECT_EQ(invisibilityToString(c.value), c.invisibility);
    }
    QTractorType *types = QTractorType::getInstance();
    EXPECT_EQ(types, QTractorType::getInstance());
    EXPECT_EQ(types->property("audio").toInt(), 0);
    EXPECT_EQ(types->property("video").toInt(), 1);
    EXPECT_EQ(types->property("overlay").toInt(), 2);
    EXPECT_EQ(types->property("cover").toInt(), 3);
}

} // namespace
