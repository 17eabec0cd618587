// The clip base: construction defaults, the rules that keep in, out and length consistent,
// the switches kept in named values, the kind tests, the JSON form and copies.
#include "FragmentModel.h"

#include "MessageCapture.h"
#include "Tools.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <vector>

namespace {

class PlainFragment : public FragmentModel
{
public:
    PlainFragment() = default;
    PlainFragment(const PlainFragment &other) = default;
    ZKDramaTractorType tractorType() const override { return ZKDramaTractorVideo; }
    FragmentModel *clone() const override { return new PlainFragment(*this); }
};

int countEmits(QObject *sender, void (FragmentModel::*signal)(), const std::function<void()> &action)
{
    int count = 0;
    const auto connection = QObject::connect(static_cast<FragmentModel *>(sender), signal, [&count] { ++count; });
    action();
    QObject::disconnect(connection);
    return count;
}

TEST(FragmentModelTest, NewClipStartsWithItsSwitchesAsNamedValuesInOrder)
{
    PlainFragment clip;
    QStringList names;
    for (const QVariant &item : clip.para())
        names.append(item.toMap().value("name").toString());
    EXPECT_EQ(names, (QStringList{"eof", "video_off", "audio_off", "volume", "curve_volume"}));
    EXPECT_DOUBLE_EQ(clip.volume(), 1.0);
    EXPECT_EQ(clip.curveVolume(), QString());
    EXPECT_DOUBLE_EQ(clip.speed(), 1.0);
    EXPECT_DOUBLE_EQ(clip.scaleRatio(), 1.0);
    EXPECT_EQ(clip.sourceType(), ZKSourceTypeNone);
    EXPECT_EQ(clip.visibility(), AllVisible);
    EXPECT_FALSE(clip.existAtKey("visibilityKey"));
    EXPECT_FALSE(clip.loop() || clip.audioOff() || clip.videoOff() || clip.selected());
}

struct RangeStep
{
    enum Setter { In, Out, Length } setter;
    qint64 value;
};

struct RangeCase
{
    const char *name;
    std::vector<RangeStep> steps;
    qint64 in, out, length;
};

TEST(FragmentModelTest, RangeSettersKeepInOutAndLengthTogether)
{
    using S = RangeStep;
    const RangeCase cases[] = {
        {"negative in shifts the range", {{S::Out, 100}, {S::In, -10}}, 0, 110, 111},
        {"out before in gives no length", {{S::In, 10}, {S::Out, 5}}, 10, 5, 0},
        {"a longer length keeps out", {{S::In, 10}, {S::Out, 99}, {S::Length, 200}}, 10, 99, 200},
        {"a shorter length moves out", {{S::In, 10}, {S::Out, 99}, {S::Length, 200}, {S::Length, 50}}, 10, 59, 50},
        {"length without out sets out", {{S::In, 10}, {S::Length, 30}}, 10, 39, 30},
        {"a length of 0 leaves out", {{S::Out, 40}, {S::Length, 0}}, 0, 40, 0},
        {"positions beyond 32 bits", {{S::In, 1}, {S::Out, 3000000000LL}}, 1, 3000000000LL, 3000000000LL},
        {"far ends saturate", {{S::Out, std::numeric_limits<qint64>::max()}, {S::In, std::numeric_limits<qint64>::min()}},
         0, std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::max()},
    };
    testing_support::MessageCapture capture;
    for (const RangeCase &test : cases) {
        PlainFragment clip;
        for (const RangeStep &step : test.steps) {
            switch (step.setter) {
            case S::In: clip.setFrameIn(step.value); break;
            case S::Out: clip.setFrameOut(step.value); break;
            case S::Length: clip.setLength(step.value); break;
            }
        }
        EXPECT_EQ(clip.frameIn(), test.in) << test.name;
        EXPECT_EQ(clip.frameOut(), test.out) << test.name;
        EXPECT_EQ(clip.length(), test.length) << test.name;
    }
    EXPECT_GE(capture.count("检查设置的in、out的准确"), 1);
    EXPECT_GE(capture.count("检查设置的length的准确"), 1);
}

TEST(FragmentModelTest, SignalsFollowTheirSettersOnly)
{
    PlainFragment clip;
    EXPECT_EQ(countEmits(&clip, &FragmentModel::loopChanged, [&] { clip.setLoop(true); clip.setLoop(true); }), 2);
    EXPECT_EQ(countEmits(&clip, &FragmentModel::lengthChanged, [&] { clip.setFrameOut(50); }), 0)
        << "the range setters do not announce what they change on the side";
    EXPECT_EQ(countEmits(&clip, &FragmentModel::speedChanged, [&] { clip.setSpeed(1.0); }), 0);
    EXPECT_EQ(countEmits(&clip, &FragmentModel::visibilityChanged, [&] { clip.setVisibility(AllVisible); }), 0);
    EXPECT_FALSE(clip.existAtKey("visibilityKey"));
    EXPECT_EQ(countEmits(&clip, &FragmentModel::audioVisibilityChanged, [&] { clip.setVisibility(AudioInvisible); }), 1);
    EXPECT_EQ(clip.getInt("visibilityKey"), 2);
    EXPECT_FALSE(clip.audioVisibility());
    EXPECT_EQ(countEmits(&clip, &FragmentModel::pathChanged, [&] { clip.setPath(TrackingFileInfo(), false); }), 0);
}

struct KindCase
{
    unsigned bits;
    bool image, video, audio, text;
    const char *text_;
};

TEST(FragmentModelTest, KindTestsAndNamesOfTheBits)
{
    const KindCase cases[] = {
        {0x0, false, false, false, false, "None"},
        {0x1, true, false, false, false, "Photo_Normal"},
        {0x40, true, false, false, false, "Photo_DepthEffect"},
        {0x100, false, false, true, false, "Audio_Normal"},
        {0x10100, false, true, false, false, "Audio_Normal | Video_Normal"},
        {0x50000, false, true, false, false, "Video_Normal | Video_Timelapse"},
        {0x101, true, false, true, false, "Photo_Normal | Audio_Normal"},
        {0x1010000, false, true, false, true, "Video_Normal | Text_Normal"},
        {0x800, false, false, false, false, "Unknown(2048)"},
        {0x80000000u, false, false, false, false, "Unknown(2147483648)"},
    };
    for (const KindCase &test : cases) {
        const auto type = static_cast<ZKSourceType>(test.bits);
        EXPECT_EQ(FragmentModel::isImage(type), test.image) << test.bits;
        EXPECT_EQ(FragmentModel::isVideo(type), test.video) << test.bits;
        EXPECT_EQ(FragmentModel::isAudio(type), test.audio) << test.bits;
        EXPECT_EQ(FragmentModel::isText(type), test.text) << test.bits;
        EXPECT_EQ(zkSourceTypeToString(type), QString::fromLatin1(test.text_)) << test.bits;
    }
}

class FragmentJsonTest : public testing::Test
{
protected:
    void SetUp() override
    {
        clip.setSourceType(ZKSourceTypeVideoNormal);
        clip.setPath(TrackingFileInfo("/media/clip.mp4", 5000000000LL, 4000000000LL, 0x10000, "abc"), false);
        clip.setFrameIn(1000);
        clip.setFrameOut(3000000000LL);
        clip.setTrackFrameIn(4000000000LL);
        clip.setBlankIn(2);
        clip.setBlankOut(3);
        clip.setSpeed(0.5);
        clip.setSeekPosition(5000000000LL);
        clip.setScrollDistance(6);
        clip.setScaleRatio(2.5);
        clip.setOriginLength(77);
        clip.setSelected(true);
        clip.setLoop(true);
        clip.setVisibility(VideoInvisible);
        clip.fillJsonObject(&json);
    }

    PlainFragment clip;
    QJsonObject json;
};

TEST_F(FragmentJsonTest, WrittenClipReadsBackWithEveryValueAndBigPositions)
{
    for (const char *key : {"para", "filters", "sourceType", "path", "tfInfo", "in", "out", "length", "speed",
                            "framein", "blankin", "blankout", "seekPosition", "scrollDistance", "scaleRatio"})
        EXPECT_TRUE(json.contains(key)) << key;
    EXPECT_EQ(json.size(), 15) << "no origin length, no selection";
    EXPECT_EQ(json.value("sourceType"), QJsonValue("65536"));

    auto read = std::make_shared<PlainFragment>();
    FragmentModel::loadFromJsonObject(read, json);
    EXPECT_EQ(read->sourceType(), ZKSourceTypeVideoNormal);
    EXPECT_EQ(read->path(), "/media/clip.mp4");
    EXPECT_EQ(read->getTrackingFileInfo().fileSize(), 5000000000LL);
    EXPECT_EQ(read->getTrackingFileInfo().duration(), 4000000000LL);
    EXPECT_EQ(read->frameIn(), 1000);
    EXPECT_EQ(read->frameOut(), 3000000000LL);
    EXPECT_EQ(read->length(), clip.length());
    EXPECT_EQ(read->trackFrameIn(), 4000000000LL);
    EXPECT_EQ(read->blankIn(), 2);
    EXPECT_EQ(read->blankOut(), 3);
    EXPECT_DOUBLE_EQ(read->speed(), 0.5);
    EXPECT_EQ(read->seekPosition(), 5000000000LL);
    EXPECT_EQ(read->scrollDistance(), 6);
    EXPECT_DOUBLE_EQ(read->scaleRatio(), 2.5);
    EXPECT_TRUE(read->loop());
    EXPECT_EQ(read->visibility(), VideoInvisible);
    EXPECT_EQ(read->originLength(), 0);
    EXPECT_FALSE(read->selected());
}

TEST_F(FragmentJsonTest, MissingOrMistypedKeysGiveDefaultsAndAClipWithoutSpeedStillPlays)
{
    for (const char *key : {"speed", "scaleRatio", "tfInfo", "sourceType"})
        json.remove(key);
    auto read = std::make_shared<PlainFragment>();
    FragmentModel::loadFromJsonObject(read, json);
    EXPECT_DOUBLE_EQ(read->speed(), 1.0);
    EXPECT_DOUBLE_EQ(read->scaleRatio(), 0.0);
    EXPECT_EQ(read->path(), QString());
    EXPECT_EQ(read->sourceType(), ZKSourceTypeNone);

    for (const QJsonValue &bad : {QJsonValue(65536), QJsonValue("video"), QJsonValue("-1")}) {
        json.insert("sourceType", bad);
        FragmentModel::loadFromJsonObject(read, json);
        EXPECT_EQ(read->sourceType(), ZKSourceTypeNone) << bad.toVariant().toString().toStdString();
    }
    FragmentModel::loadFromJsonObject(nullptr, json);
}

TEST_F(FragmentJsonTest, CopyKeepsValuesAndRangeButNotTheViewState)
{
    const PlainFragment copy(clip);
    EXPECT_EQ(copy.para(), clip.para());
    EXPECT_EQ(copy.path(), clip.path());
    EXPECT_EQ(copy.frameIn(), clip.frameIn());
    EXPECT_EQ(copy.frameOut(), clip.frameOut());
    EXPECT_EQ(copy.length(), clip.length());
    EXPECT_EQ(copy.trackFrameIn(), clip.trackFrameIn());
    EXPECT_DOUBLE_EQ(copy.speed(), 0.5);
    EXPECT_DOUBLE_EQ(copy.scaleRatio(), 1.0);
    EXPECT_EQ(copy.seekPosition(), 0);
    EXPECT_EQ(copy.originLength(), 0);
    EXPECT_FALSE(copy.selected());
    EXPECT_EQ(copy.parent(), nullptr);
}

TEST(FragmentModelTest, MediaExistsByRecordedContentOrElseByOpeningTheFile)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("clip.mp4");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(5000, 'x'));
    file.close();
    const QString checksum = Tools::calFileMD5Segmental(path);

    struct Case
    {
        const char *name;
        TrackingFileInfo info;
        bool exists;
    };
    const Case cases[] = {
        {"untracked file that opens", TrackingFileInfo(path, 0, 0, 0, QString()), true},
        {"untracked missing file", TrackingFileInfo(folder.filePath("gone.mp4"), 0, 0, 0, QString()), false},
        {"recorded content", TrackingFileInfo(path, 5000, 0, 0, checksum), true},
        {"other size", TrackingFileInfo(path, 4999, 0, 0, checksum), false},
        {"other checksum", TrackingFileInfo(path, 5000, 0, 0, "0123"), false},
    };
    for (const Case &test : cases) {
        PlainFragment clip;
        clip.setPath(test.info, false);
        EXPECT_EQ(clip.mediaSourceExists(), test.exists) << test.name;
        EXPECT_EQ(clip.canCreateZKFilter(), test.exists) << test.name;
    }
}

} // namespace
