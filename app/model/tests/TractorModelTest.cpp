// A tractor's track list, the previewing state it hands down, its counts, and the JSON form of a
// whole tractor down to its clips and filters.
#include "AudioSourceModel.h"
#include "OverlayTextSourceModel.h"
#include "TractorModel.h"
#include "VideoSourceModel.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <functional>

namespace {

TrackModelPtr trackWith(int clips)
{
    auto track = std::make_shared<TrackModel>();
    for (int i = 0; i < clips; ++i)
        track->addSourceModel(std::make_shared<VideoSourceModel>());
    return track;
}

TEST(TractorModelTest, CountsTracksAndClips)
{
    TractorModel tractor;
    EXPECT_EQ(tractor.countOfTrackModel(false), 0);
    EXPECT_EQ(tractor.countOfTrackModel(true), 0);
    EXPECT_EQ(tractor.countOfSourceModel(), 0);
    EXPECT_DOUBLE_EQ(tractor.volume(), 1.0);
    EXPECT_EQ(tractor.firstTrackModel(), nullptr);
    EXPECT_EQ(tractor.trackModelAtIndex(0), nullptr);
    tractor.removeFirst();
    tractor.removeLast();

    for (int clips : {2, 0, 3})
        tractor.addTrack(trackWith(clips));
    tractor.addTrack(nullptr);
    EXPECT_EQ(tractor.countOfTrackModel(false), 3);
    EXPECT_EQ(tractor.countOfTrackModel(true), 2);
    EXPECT_EQ(tractor.countOfSourceModel(), 5);
    EXPECT_EQ(tractor.trackModelAtIndex(3), nullptr);
}

TEST(TractorModelTest, InsertClampsTheIndexAndRemovalsIgnoreWhatIsNotThere)
{
    TractorModel tractor;
    const TrackModelPtr a = trackWith(0), b = trackWith(0), c = trackWith(0), d = trackWith(0);
    tractor.addTrack(a);
    tractor.insertTrackToIndex(-1, b);
    tractor.insertTrackToIndex(2, c);
    tractor.insertTrackToIndex(10, d);
    EXPECT_EQ(tractor.trackList(), (QList<TrackModelPtr>{b, a, c, d}));
    tractor.moveTrackModelToIndex(d, -3);
    tractor.moveTrackModelToLast(b);
    EXPECT_EQ(tractor.trackList(), (QList<TrackModelPtr>{d, a, c, b}));
    tractor.removeAtIndex(4);
    tractor.removeTrack(trackWith(0));
    tractor.removeTrack(a);
    tractor.removeFirst();
    EXPECT_EQ(tractor.trackList(), (QList<TrackModelPtr>{c, b}));
}

TEST(TractorModelTest, PreviewingReachesEveryTrackButNotACopy)
{
    TractorModel tractor;
    tractor.addTrack(trackWith(1));
    tractor.setPreviewing(true);
    const TrackModelPtr added = trackWith(0);
    const TrackModelPtr inserted = trackWith(0);
    tractor.addTrack(added);
    tractor.insertTrackToIndex(0, inserted);
    for (const TrackModelPtr &track : tractor.trackList())
        EXPECT_TRUE(track->previewing());

    const TractorModel copy(tractor);
    EXPECT_FALSE(copy.previewing());
    ASSERT_EQ(copy.trackList().size(), 3);
    for (const TrackModelPtr &track : copy.trackList()) {
        EXPECT_FALSE(track->previewing());
        EXPECT_FALSE(tractor.trackList().contains(track)) << "tracks are copied, not shared";
    }

    tractor.setPreviewing(false);
    for (const TrackModelPtr &track : tractor.trackList())
        EXPECT_FALSE(track->previewing());
}

TEST(TractorModelTest, WithoutATrackArrayTheTractorHasNoTracks)
{
    const QJsonObject cases[] = {
        QJsonObject{},
        QJsonObject{{"tractor", "tracks"}},
        QJsonObject{{"tractor", QJsonObject{}}},
    };
    for (const QJsonObject &json : cases)
        EXPECT_EQ(TractorModel::loadFromJsonObject(json)->countOfTrackModel(false), 0);
    const auto tractor = TractorModel::loadFromJsonObject(QJsonObject{{"tractor", QJsonArray{42}}});
    ASSERT_EQ(tractor->countOfTrackModel(false), 1);
    EXPECT_EQ(tractor->firstTrackModel()->countOfSourceModel(), 0);
}

// Every object of a written tree with the keys it holds, in reading order.
QStringList keysOfTree(const QJsonObject &tractor)
{
    QStringList lines;
    std::function<void(const QString &, const QJsonObject &)> visit = [&](const QString &at, const QJsonObject &object) {
        lines.append(at + ": " + object.keys().join(','));
        for (const char *child : {"tractor", "fragments", "filters"}) {
            const QJsonArray array = object.value(child).toArray();
            for (int i = 0; i < array.size(); ++i)
                visit(at + '/' + child + '[' + QString::number(i) + ']', array.at(i).toObject());
        }
    };
    visit("tractor", tractor);
    return lines;
}

TEST(TractorModelTest, WrittenTractorReadsBackNodeForNodeWithBigPositions)
{
    TractorModel tractor;
    tractor.setVolume(0.5);
    tractor.setIntValue("water_mark", 1);

    auto videoTrack = std::make_shared<TrackModel>();
    videoTrack->setVisibility(AudioInvisible);
    videoTrack->setStringValue("originalPath", "/marks/logo.png");
    auto clip = std::make_shared<VideoSourceModel>();
    clip->setSourceType(static_cast<ZKSourceType>(0x50000));
    clip->setPath(TrackingFileInfo("/media/a.mp4", 6000000000LL, 9000000000LL, 0x10000, "sum"), false);
    clip->setFrameOut(9000000000LL);
    clip->setTrackFrameIn(8000000000LL);
    clip->setInt64Value("big", 7000000000LL);
    videoTrack->addSourceModel(clip);
    auto textClip = std::make_shared<OverlayTextSourceModel>();
    textClip->setBlankOut(3000000000LL);
    videoTrack->addSourceModel(textClip);

    auto audioTrack = std::make_shared<TrackModel>();
    auto audio = std::make_shared<AudioSourceModel>();
    audio->setFadeOut(true, false);
    audio->setLength(4000000000LL);
    audioTrack->addSourceModel(audio);

    tractor.addTrack(videoTrack);
    tractor.addTrack(audioTrack);
    tractor.addTrack(std::make_shared<TrackModel>());

    QJsonObject json;
    tractor.fillJsonObject(&json);
    const auto read = TractorModel::loadFromJsonObject(json);
    QJsonObject again;
    read->fillJsonObject(&again);
    EXPECT_EQ(again, json) << "a second write gives the same tree";
    EXPECT_EQ(keysOfTree(again), keysOfTree(json));

    const QStringList expectedLines = {
        "tractor: filters,para,tractor",
        "tractor/tractor[0]: app_custom_preview_track,filters,fragments,para",
        "tractor/tractor[0]/fragments[0]: blankin,blankout,filters,framein,in,length,out,para,path,"
        "scaleRatio,scrollDistance,seekPosition,sourceType,speed,tfInfo",
    };
    for (const QString &line : expectedLines)
        EXPECT_TRUE(keysOfTree(json).contains(line)) << line.toStdString();

    ASSERT_EQ(read->countOfTrackModel(false), 3);
    EXPECT_DOUBLE_EQ(read->volume(), 0.5);
    EXPECT_EQ(read->getInt("water_mark"), 1);
    const TrackModelPtr readVideo = read->trackModelAtIndex(0);
    EXPECT_EQ(readVideo->visibility(), AudioInvisible);
    EXPECT_EQ(readVideo->getString("originalPath"), "/marks/logo.png");
    ASSERT_EQ(readVideo->countOfSourceModel(), 2);
    const FragmentModelPtr readClip = readVideo->firstSourceModel();
    EXPECT_EQ(readClip->frameOut(), 9000000000LL);
    EXPECT_EQ(readClip->length(), 9000000001LL);
    EXPECT_EQ(readClip->trackFrameIn(), 8000000000LL);
    EXPECT_EQ(readClip->getInt64("big"), 7000000000LL);
    EXPECT_EQ(readClip->getTrackingFileInfo().fileSize(), 6000000000LL);
    EXPECT_EQ(int(readClip->sourceType()), 0x50000);
    EXPECT_EQ(readVideo->lastSourceModel()->blankOut(), 3000000000LL);
    EXPECT_EQ(readVideo->fragmentDataList().size(), 1);
    const auto readAudio = std::dynamic_pointer_cast<AudioSourceModel>(read->trackModelAtIndex(1)->firstSourceModel());
    ASSERT_NE(readAudio, nullptr);
    EXPECT_TRUE(readAudio->fadeOut());
    EXPECT_FALSE(readAudio->fadeIn());
    EXPECT_EQ(readAudio->length(), 4000000000LL);
}

} // namespace
