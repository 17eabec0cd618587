// A track's clip list with the data models of its text clips, its visibility for the engine,
// its JSON form (choosing the clip class from "sourceType") and copies.
#include "AudioSourceModel.h"
#include "OverlayTextSourceModel.h"
#include "PlaceholderModel.h"
#include "TrackModel.h"
#include "VideoSourceModel.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <typeinfo>

namespace {

FragmentModelPtr video()
{
    return std::make_shared<VideoSourceModel>();
}

FragmentModelPtr text()
{
    return std::make_shared<OverlayTextSourceModel>();
}

class TrackListTest : public testing::Test
{
protected:
    TrackListTest()
    {
        for (const FragmentModelPtr &fragment : {v0, t1, v2, t3})
            track.addSourceModel(fragment);
    }

    TrackModel track;
    FragmentModelPtr v0 = video(), t1 = text(), v2 = video(), t3 = text();
};

TEST_F(TrackListTest, OnlyTextClipsBringTheirDataModels)
{
    EXPECT_EQ(track.countOfSourceModel(), 4);
    EXPECT_EQ(track.fragmentDataList(),
              (QList<FragmentDataModelPtr>{t1->fragmentDataModel(), t3->fragmentDataModel()}));
    track.addSourceModel(nullptr);
    EXPECT_EQ(track.countOfSourceModel(), 4);
}

TEST_F(TrackListTest, RemovingAClipOfAMixedTrackTakesItsOwnDataModel)
{
    track.removeFirst();
    EXPECT_EQ(track.fragmentDataList().size(), 2) << "a video clip has no data model to take";
    track.removeAtIndex(1);
    EXPECT_EQ(track.fragmentList(), (QList<FragmentModelPtr>{t1, t3}));
    EXPECT_EQ(track.fragmentDataList(), (QList<FragmentDataModelPtr>{t1->fragmentDataModel(), t3->fragmentDataModel()}));
    track.removeLast();
    EXPECT_EQ(track.fragmentDataList(), QList<FragmentDataModelPtr>{t1->fragmentDataModel()});
    track.removeSourceModel(t1);
    EXPECT_TRUE(track.fragmentDataList().isEmpty());
    track.removeFirst();
    track.removeLast();
    EXPECT_EQ(track.countOfSourceModel(), 0) << "an empty track stays empty";
}

TEST_F(TrackListTest, InsertedTextClipsKeepTheOrderOfTheDataModels)
{
    const FragmentModelPtr t = text();
    track.insertSourceModelToIndex(3, t);
    EXPECT_EQ(track.fragmentDataList().indexOf(t->fragmentDataModel()), 1);
    const FragmentModelPtr front = text();
    track.insertSourceModelToIndex(-5, front);
    EXPECT_EQ(track.firstSourceModel(), front);
    EXPECT_EQ(track.fragmentDataList().indexOf(front->fragmentDataModel()), 0);
    const FragmentModelPtr back = video();
    track.insertSourceModelToIndex(100, back);
    EXPECT_EQ(track.lastSourceModel(), back);
}

TEST_F(TrackListTest, IndexAccessAndMovesIgnoreWhatIsNotThere)
{
    EXPECT_EQ(track.sourceModelAtIndex(-1), nullptr);
    EXPECT_EQ(track.sourceModelAtIndex(4), nullptr);
    track.removeAtIndex(4);
    track.moveSourceModelToFirst(video());
    track.moveSourceModelToFirst(nullptr);
    EXPECT_EQ(track.fragmentList(), (QList<FragmentModelPtr>{v0, t1, v2, t3}));
    track.moveSourceModelToFirst(v2);
    EXPECT_EQ(track.fragmentList(), (QList<FragmentModelPtr>{v2, v0, t1, t3}));
    track.moveSourceModelToLast(v2);
    EXPECT_EQ(track.fragmentList(), (QList<FragmentModelPtr>{v0, t1, t3, v2}));
    track.moveSourceModelToIndex(v0, 99);
    EXPECT_EQ(track.lastSourceModel(), v0);
    TrackModel empty;
    EXPECT_EQ(empty.firstSourceModel(), nullptr);
    EXPECT_EQ(empty.lastSourceModel(), nullptr);
}

TEST(TrackModelTest, EngineVisibilityFollowsTheTwoPreviewFlags)
{
    struct Case
    {
        bool previewing, previewTrack;
        ZKInvisibility own, expected;
    };
    const Case cases[] = {
        {false, false, AllVisible, AllVisible},
        {false, false, AudioInvisible, AudioInvisible},
        {false, true, AllVisible, AllInvisible},
        {true, true, AllInvisible, AllVisible},
        {true, false, AllVisible, AllInvisible},
    };
    for (const Case &test : cases) {
        TrackModel track;
        int emitted = 0;
        QObject::connect(&track, &TrackModel::visibilityChanged, [&emitted] { ++emitted; });
        track.setVisibility(test.own);
        track.setVisibility(test.own);
        EXPECT_EQ(emitted, test.own == AllVisible ? 0 : 1);
        track.setPreviewing(test.previewing);
        track.setPreviewTrack(test.previewTrack);
        EXPECT_EQ(track.calculateMltTrackVisibility(), test.expected)
            << test.previewing << test.previewTrack << test.own;
    }
}

QJsonObject fragmentJson(const QJsonValue &sourceType)
{
    QJsonObject object;
    if (!sourceType.isUndefined())
        object.insert("sourceType", sourceType);
    object.insert("in", 5);
    return object;
}

TEST(TrackModelTest, ReadingChoosesTheClipClassFromTheSourceType)
{
    struct Case
    {
        QJsonValue sourceType;
        const std::type_info *kind; // null: skipped
    };
    const Case cases[] = {
        {"65536", &typeid(VideoSourceModel)},
        {"262144", &typeid(VideoSourceModel)},
        {"1", &typeid(VideoSourceModel)},
        {"256", &typeid(AudioSourceModel)},
        {"16777216", &typeid(OverlayTextSourceModel)},
        {"16842752", &typeid(VideoSourceModel)}, // video and text bits: video wins
        {"65792", &typeid(VideoSourceModel)},    // video and audio bits
        {"4294967552", &typeid(AudioSourceModel)}, // only the low 32 bits count
        {QJsonValue(QJsonValue::Undefined), nullptr},
        {"0", nullptr},
        {"2048", nullptr},
        {"audio", nullptr},
        {"-256", nullptr},
        {QJsonValue(65536), nullptr},
        {QJsonValue(true), nullptr},
    };
    QJsonArray fragments;
    for (const Case &test : cases)
        fragments.append(fragmentJson(test.sourceType));
    fragments.append(QJsonValue("not an object"));
    const auto track = TrackModel::loadFromJsonObject(QJsonObject{{"fragments", fragments}});

    QList<const std::type_info *> expected;
    for (const Case &test : cases) {
        if (test.kind)
            expected.append(test.kind);
    }
    ASSERT_EQ(track->countOfSourceModel(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        const FragmentModel &fragment = *track->sourceModelAtIndex(i);
        EXPECT_EQ(typeid(fragment), *expected.at(i)) << i;
        EXPECT_EQ(fragment.frameIn(), 5) << "the clip's keys are read";
    }
    EXPECT_EQ(track->fragmentDataList().size(), 1);
    EXPECT_FALSE(track->isPreviewTrack());
    EXPECT_DOUBLE_EQ(track->volume(), 1.0);
}

TEST(TrackModelTest, PreviewTrackSavesNoClips)
{
    TrackModel track;
    track.addSourceModel(video());
    track.setPreviewTrack(true);
    QJsonObject json;
    track.fillJsonObject(&json);
    EXPECT_EQ(json.value("fragments"), QJsonValue(QJsonArray()));
    EXPECT_EQ(json.value("app_custom_preview_track"), QJsonValue(true));
    const auto read = TrackModel::loadFromJsonObject(json);
    EXPECT_TRUE(read->isPreviewTrack());
    EXPECT_EQ(read->countOfSourceModel(), 0);
}

TEST(TrackModelTest, CopyKeepsTheTrackValuesAndCopiesOnlyAudioVideoAndText)
{
    TrackModel track;
    const FragmentModelPtr audio = std::make_shared<AudioSourceModel>();
    const FragmentModelPtr textClip = text();
    track.addSourceModel(video());
    track.addSourceModel(std::make_shared<PlaceholderModel>(*audio));
    track.addSourceModel(audio);
    track.addSourceModel(textClip);
    track.setVolume(0.25);
    track.setVisibility(VideoInvisible);
    track.setPreviewTrack(true);
    track.setPreviewing(true);

    TrackModel copy(track);
    ASSERT_EQ(copy.fragmentList().size(), 3);
    EXPECT_NE(dynamic_cast<VideoSourceModel *>(copy.fragmentList().at(0).get()), nullptr);
    EXPECT_NE(dynamic_cast<AudioSourceModel *>(copy.fragmentList().at(1).get()), nullptr);
    EXPECT_NE(copy.fragmentList().at(1), audio);
    EXPECT_NE(dynamic_cast<OverlayTextSourceModel *>(copy.fragmentList().at(2).get()), nullptr);
    EXPECT_DOUBLE_EQ(copy.volume(), 0.25);
    EXPECT_EQ(copy.visibility(), VideoInvisible);
    EXPECT_TRUE(copy.isPreviewTrack());
    EXPECT_TRUE(copy.previewing());
    ASSERT_EQ(copy.fragmentDataList().size(), 1);
    EXPECT_NE(copy.fragmentDataList().first(), textClip->fragmentDataModel()) << "the copy's own data model";
}

} // namespace
