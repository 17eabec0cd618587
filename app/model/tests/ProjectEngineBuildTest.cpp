// Building the engine drama from tractors and tracks: which clips are placed where, the track
// volume and visibility (preview rules), the watermark of the cover tractor, and what a clip
// pushes onto its engine source. File producers are stand-ins: every existing file opens as a
// producer of 300 positions whose kind follows the file's suffix.
#include "AudioFadeInFilterModel.h"
#include "AudioSourceModel.h"
#include "OverlayTextSourceModel.h"
#include "StandInFilterServices.h"
#include "TractorModel.h"
#include "VideoSourceModel.h"
#include "ZKDramaSource.h"

#include "MessageCapture.h"

#include "mlt_core_register.h"
#include "mlt_drama.h"
#include "mlt_factory.h"
#include "mlt_filter.h"
#include "mlt_producer.h"
#include "mlt_properties.h"
#include "mlt_repository.h"
#include "mlt_service.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

constexpr int kClipLength = 300;
constexpr int kStillLength = 1000000;

void *standInFileProducer(mlt_profile profile, mlt_service_type, const char *, const void *argument)
{
    const auto path = static_cast<const char *>(argument);
    if (!path || !QFileInfo::exists(QString::fromUtf8(path)))
        return nullptr;
    mlt_producer producer = mlt_producer_new(profile);
    mlt_properties properties = mlt_producer_properties(producer);
    mlt_properties_set(properties, "resource", path);
    // A still (the watermark) lasts as long as it is asked to.
    const int length = QString::fromUtf8(path).endsWith(".wm") ? kStillLength : kClipLength;
    mlt_properties_set_int(properties, "length", length);
    mlt_properties_set_int64(properties, "_length", length);
    mlt_producer_set_in_and_out(producer, 0, length - 1);
    const bool audio = QString::fromUtf8(path).endsWith(".m4a");
    mlt_properties_set_int(properties, "producer_subtype", audio ? mlt_producer_audio_normal : mlt_producer_video_normal);
    return producer;
}

class ProjectEngineBuildTest : public testing::Test
{
protected:
    ProjectEngineBuildTest()
    {
        mlt_repository repository = mlt_factory_init(nullptr);
        mlt_core_register(repository);
        for (const char *id : {"photos", "audiofile"})
            mlt_repository_register(repository, mlt_service_producer_type, id, standInFileProducer);
        for (const char *name : {"a.mp4", "b.mp4", "song.m4a", "logo.wm"}) {
            QFile file(folder.filePath(name));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        }
    }

    template <typename Clip>
    std::shared_ptr<Clip> clip(const char *name, qint64 trackFrameIn = 0)
    {
        auto fragment = std::make_shared<Clip>();
        fragment->setPath(TrackingFileInfo(folder.filePath(name), 0, 0, 0, QString()), false);
        fragment->setTrackFrameIn(trackFrameIn);
        return fragment;
    }

    mlt_drama engine() const { return drama->drama()->get_drama(); }
    int count(ZKDramaTractorType type, int track) const
    {
        // A track that was never made holds nothing.
        return std::max(0, mlt_drama_track_producer_count(engine(), static_cast<mlt_drama_tractor_type>(type), track));
    }
    mlt_producer producerAt(ZKDramaTractorType type, int track, int clip) const
    {
        return mlt_drama_track_producer_at_clip(engine(), static_cast<mlt_drama_tractor_type>(type), track, clip);
    }
    qint64 blankBefore(ZKDramaTractorType type, int track, int clip) const
    {
        mlt_position before = -1, after = -1;
        mlt_drama_track_producer_blank_at_clip(engine(), static_cast<mlt_drama_tractor_type>(type), track, clip, &before,
                                               &after);
        return before;
    }
    qint64 startOf(ZKDramaTractorType type, int track, int clip) const
    {
        mlt_parallel_entry entry =
            mlt_drama_track_producer_info(engine(), static_cast<mlt_drama_tractor_type>(type), track, clip);
        const qint64 start = entry ? entry->frame_in : -1;
        mlt_parallel_entry_close(entry);
        return start;
    }
    int clipAt(ZKDramaTractorType type, int track, qint64 position) const
    {
        return mlt_drama_track_producer_clip_at_position(engine(), static_cast<mlt_drama_tractor_type>(type), track,
                                                         position);
    }

    StandInFilterServices services{{"audiofadeinout", "plain"}};
    testing_support::MessageCapture capture;
    QTemporaryDir folder;
    std::shared_ptr<ZKProfile> profile = std::make_shared<ZKProfile>();
    std::shared_ptr<ZKDramaSource> drama = std::make_shared<ZKDramaSource>(profile);
};

TEST_F(ProjectEngineBuildTest, MainVideoTrackIsASequenceAndOtherTracksPlaceClipsAtTheirPositions)
{
    TractorModel tractor;
    auto main = std::make_shared<TrackModel>();
    main->addSourceModel(clip<VideoSourceModel>("a.mp4", 5000));
    main->addSourceModel(clip<VideoSourceModel>("b.mp4", 0));
    auto overlay = std::make_shared<TrackModel>();
    overlay->addSourceModel(clip<VideoSourceModel>("a.mp4", 1000));
    overlay->addSourceModel(clip<VideoSourceModel>("b.mp4", 0));
    overlay->setVisibility(VideoInvisible);
    tractor.addTrack(main);
    tractor.addTrack(std::make_shared<TrackModel>());
    tractor.addTrack(overlay);

    tractor.createAtTractorWith(drama, ZKDramaTractorVideo, -1);

    ASSERT_EQ(count(ZKDramaTractorVideo, 0), 2);
    EXPECT_EQ(clipAt(ZKDramaTractorVideo, 0, 0), 0) << "list order, whatever the track positions say";
    EXPECT_EQ(clipAt(ZKDramaTractorVideo, 0, kClipLength), 1);
    EXPECT_EQ(blankBefore(ZKDramaTractorVideo, 0, 0), 0);
    // The engine keeps a placed track's clips in the order of their positions.
    ASSERT_EQ(count(ZKDramaTractorVideo, 2), 2);
    EXPECT_EQ(startOf(ZKDramaTractorVideo, 2, 0), 0);
    EXPECT_EQ(startOf(ZKDramaTractorVideo, 2, 1), 1000);
    EXPECT_STREQ(mlt_properties_get(mlt_producer_properties(producerAt(ZKDramaTractorVideo, 2, 1)), "originalPath"),
                 folder.filePath("a.mp4").toUtf8().constData());
    EXPECT_EQ(capture.count("Logic Error! Call in unsupported function."), 0);
    EXPECT_EQ(mlt_drama_track_invisibility(engine(), mlt_drama_tractor_video, 2), VideoInvisible);
    EXPECT_EQ(mlt_drama_track_invisibility(engine(), mlt_drama_tractor_video, 0), AllVisible);

    mlt_properties first = mlt_producer_properties(producerAt(ZKDramaTractorVideo, 0, 0));
    EXPECT_EQ(mlt_properties_get_int(first, "jvo_source_from_type"), SourcePathFromClip);
    EXPECT_STREQ(mlt_properties_get(first, "originalPath"), folder.filePath("a.mp4").toUtf8().constData());
    EXPECT_EQ(mlt_properties_get_int(first, "video_off"), 0);
    EXPECT_EQ(capture.count("FragmentModel createZKSource cost"), 4);
}

TEST_F(ProjectEngineBuildTest, EachTractorTakesItsOwnKindButTrackValuesApplyForEveryClip)
{
    TractorModel tractor;
    auto track = std::make_shared<TrackModel>();
    auto song = clip<AudioSourceModel>("song.m4a", 600);
    song->setFadeIn(true, false);
    track->addSourceModel(song);
    track->addSourceModel(clip<VideoSourceModel>("a.mp4"));
    track->addSourceModel(std::make_shared<OverlayTextSourceModel>());
    track->setVolume(0.25);
    tractor.addTrack(track);

    tractor.createAtTractorWith(drama, ZKDramaTractorAudio, -1);

    ASSERT_EQ(count(ZKDramaTractorAudio, 0), 1);
    EXPECT_EQ(blankBefore(ZKDramaTractorAudio, 0, 0), 600);
    EXPECT_DOUBLE_EQ(mlt_drama_track_audio_volume(engine(), mlt_drama_tractor_audio, 0), 0.25);
    EXPECT_DOUBLE_EQ(mlt_drama_tractor_audio_volume(engine(), mlt_drama_tractor_audio), 1.0);

    // The audio clip had no range: it takes the file's, and its fade filter rides on the source.
    EXPECT_EQ(song->frameOut(), kClipLength - 1);
    mlt_producer placed = producerAt(ZKDramaTractorAudio, 0, 0);
    EXPECT_EQ(mlt_producer_get_out(placed), kClipLength - 1);
    mlt_filter fade = mlt_service_filter(mlt_producer_service(placed), 0);
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(mlt_properties_get_int(mlt_filter_properties(fade), "fade_in"), 1);
    EXPECT_EQ(mlt_properties_get_int(mlt_filter_properties(fade), "fade_out"), 0);
}

TEST_F(ProjectEngineBuildTest, AudioClipMeasuresItsFileThroughTheEngine)
{
    EXPECT_EQ(clip<AudioSourceModel>("song.m4a")->getTotalLength(nullptr), kClipLength);
    EXPECT_EQ(clip<AudioSourceModel>("gone.m4a")->getTotalLength(profile), 0);
    EXPECT_EQ(std::make_shared<AudioSourceModel>()->getTotalLength(profile), 0);
}

TEST_F(ProjectEngineBuildTest, AnEmptyEntryStopsTheTrackButTheTrackStillGetsItsVisibility)
{
    TractorModel tractor;
    auto broken = std::make_shared<TrackModel>();
    broken->setFragmentList({clip<AudioSourceModel>("song.m4a"), nullptr, clip<AudioSourceModel>("song.m4a", 900)});
    broken->setVisibility(AudioInvisible);
    tractor.addTrack(broken);
    tractor.addTrack(std::make_shared<TrackModel>());

    tractor.createAtTractorWith(drama, ZKDramaTractorAudio, -1);
    tractor.createAtTractorWith(nullptr, ZKDramaTractorAudio, -1);

    EXPECT_EQ(count(ZKDramaTractorAudio, 0), 1);
    EXPECT_EQ(mlt_drama_track_invisibility(engine(), mlt_drama_tractor_audio, 0), AudioInvisible);
}

TEST_F(ProjectEngineBuildTest, WhilePreviewingOnlyThePreviewTrackPlays)
{
    struct Case
    {
        bool previewing;
        ZKInvisibility preview, other;
    };
    for (const Case &test : {Case{true, AllVisible, AllInvisible}, Case{false, AllInvisible, VideoInvisible}}) {
        auto fresh = std::make_shared<ZKDramaSource>(profile);
        TractorModel tractor;
        auto other = std::make_shared<TrackModel>();
        other->addSourceModel(clip<VideoSourceModel>("a.mp4"));
        other->setVisibility(VideoInvisible);
        auto preview = std::make_shared<TrackModel>();
        preview->addSourceModel(clip<VideoSourceModel>("b.mp4"));
        preview->setPreviewTrack(true);
        tractor.addTrack(other);
        tractor.addTrack(preview);
        tractor.setPreviewing(test.previewing);

        tractor.createAtTractorWith(fresh, ZKDramaTractorVideo, -1);

        mlt_drama built = fresh->drama()->get_drama();
        EXPECT_EQ(mlt_drama_track_invisibility(built, mlt_drama_tractor_video, 0), test.other) << test.previewing;
        EXPECT_EQ(mlt_drama_track_invisibility(built, mlt_drama_tractor_video, 1), test.preview) << test.previewing;
    }
}

TEST_F(ProjectEngineBuildTest, WatermarkGoesOnCoverTrackOneAndSpansTheDramaBuiltSoFar)
{
    struct Case
    {
        const char *name;
        int waterMark;
        bool videoFirst;
        bool added;
    };
    const Case cases[] = {
        {"marked track after the video", 1, true, true},
        {"other mark value", 2, true, false},
        {"nothing to span yet", 1, false, false},
    };
    for (const Case &test : cases) {
        drama = std::make_shared<ZKDramaSource>(profile);
        if (test.videoFirst) {
            TractorModel video;
            auto track = std::make_shared<TrackModel>();
            track->addSourceModel(clip<VideoSourceModel>("a.mp4"));
            track->addSourceModel(clip<VideoSourceModel>("b.mp4"));
            video.addTrack(track);
            video.createAtTractorWith(drama, ZKDramaTractorVideo, -1);
        }
        TractorModel cover;
        auto marked = std::make_shared<TrackModel>();
        marked->setIntValue("water_mark", test.waterMark);
        marked->setStringValue("originalPath", folder.filePath("logo.wm"));
        marked->setDoubleValue("translateX", 0.25);
        marked->setDoubleValue("translateY", -0.5);
        marked->setDoubleValue("scaleX", 2.0);
        marked->setDoubleValue("scaleY", 3.0);
        cover.addTrack(std::make_shared<TrackModel>());
        cover.addTrack(std::make_shared<TrackModel>());
        cover.addTrack(marked);

        const qint64 playtime = drama->getPlaytime();
        cover.createAtTractorWith(drama, ZKDramaTractorCover, -1);

        ASSERT_EQ(count(ZKDramaTractorCover, 1), test.added ? 1 : 0) << test.name;
        EXPECT_EQ(count(ZKDramaTractorCover, 2), 0) << test.name;
        if (!test.added)
            continue;
        mlt_producer watermark = producerAt(ZKDramaTractorCover, 1, 0);
        EXPECT_EQ(mlt_producer_get_in(watermark), 0);
        EXPECT_EQ(mlt_producer_get_out(watermark), playtime - 1);
        EXPECT_EQ(playtime, 2 * kClipLength);
        mlt_properties properties = mlt_producer_properties(watermark);
        EXPECT_STREQ(mlt_properties_get(properties, "translate"), "0.25,-0.5");
        EXPECT_STREQ(mlt_properties_get(properties, "scale"), "2,3");
    }
}

} // namespace
