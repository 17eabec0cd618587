// The audio clip: fades kept as a fade filter that comes and goes with the switches, their JSON
// form inside "filters", the path used when the file is lost, and copies.
#include "AudioFadeInFilterModel.h"
#include "AudioSourceModel.h"
#include "AppStatusInfo.h"
#include "MediaLostResource.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

namespace {

struct Fades
{
    bool hasFilter;
    qint64 in, out;
};

Fades fadesOf(const AudioSourceModel &clip)
{
    const auto fade = clip.getFilterModel<AudioFadeInFilterModel>();
    if (!fade)
        return {false, -1, -1};
    return {true, fade->getInt64("fade_in", -1), fade->getInt64("fade_out", -1)};
}

class AudioSourceModelTest : public testing::Test
{
protected:
    AudioSourceModelTest()
    {
        QObject::connect(&clip, &AudioSourceModel::fadeInChanged, [this] { ++fadeInSignals; });
        QObject::connect(&clip, &AudioSourceModel::fadeOutChanged, [this] { ++fadeOutSignals; });
    }

    AudioSourceModel clip;
    int fadeInSignals = 0;
    int fadeOutSignals = 0;
};

TEST_F(AudioSourceModelTest, NewClipIsAnAudioClipWithoutFades)
{
    EXPECT_FALSE(clip.fadeIn());
    EXPECT_FALSE(clip.fadeOut());
    EXPECT_TRUE(clip.filters().isEmpty());
    EXPECT_EQ(clip.sourceType(), ZKSourceTypeAudioNormal);
    EXPECT_EQ(clip.tractorType(), ZKDramaTractorAudio);
    EXPECT_DOUBLE_EQ(clip.fadeInDuration(), 60000.0);
    EXPECT_DOUBLE_EQ(clip.fadeOutDuration(), 60000.0);
}

TEST_F(AudioSourceModelTest, FadeFilterComesWithTheFirstSwitchAndGoesWithTheLast)
{
    clip.addFilter(std::make_shared<FilterModel>());
    clip.setFadeIn(true, false);
    ASSERT_EQ(clip.filters().size(), 2);
    const auto fade = clip.filters().last();
    EXPECT_EQ(fade->filterType(), FilterType::FadeInOut);
    EXPECT_EQ(fade->filterId(), "audiofadeinout");
    EXPECT_EQ(fadesOf(clip).in, 1);
    EXPECT_EQ(fadesOf(clip).out, 0);
    EXPECT_EQ(fadeInSignals, 1);

    clip.setFadeOut(true, false);
    EXPECT_EQ(clip.filters().last(), fade) << "the same filter takes the second switch";
    EXPECT_EQ(fadesOf(clip).out, 1);
    EXPECT_TRUE(clip.fadeIn() && clip.fadeOut());

    clip.setFadeIn(false, false);
    EXPECT_TRUE(fadesOf(clip).hasFilter);
    EXPECT_EQ(fadesOf(clip).in, 0);
    clip.setFadeOut(false, false);
    EXPECT_FALSE(fadesOf(clip).hasFilter);
    EXPECT_EQ(clip.filters().size(), 1) << "other filters stay";
    EXPECT_EQ(fadeInSignals, 2);
    EXPECT_EQ(fadeOutSignals, 2);
}

TEST_F(AudioSourceModelTest, EverySetNotifiesAndUndoEntriesChangeTheSwitchesToo)
{
    clip.setFadeIn(true, true);
    clip.setFadeIn(true, true);
    EXPECT_EQ(fadeInSignals, 2);
    clip.onUndoSetFadeOut(true);
    EXPECT_TRUE(clip.fadeOut());
    EXPECT_EQ(fadeOutSignals, 1);
    clip.onUndoSetFadeIn(false);
    clip.onUndoSetFadeOut(false);
    EXPECT_FALSE(fadesOf(clip).hasFilter);
    clip.commitAudioFadeInAndFadeOut(true, true);
    EXPECT_TRUE(clip.fadeIn() && clip.fadeOut());
    EXPECT_EQ(fadeInSignals, 3);
    EXPECT_EQ(fadeOutSignals, 2);
}

TEST_F(AudioSourceModelTest, FadesTravelInsideFiltersOnly)
{
    clip.setFadeIn(true, false);
    QJsonObject json;
    clip.fillJsonObject(&json);
    EXPECT_FALSE(json.contains("fadeIn") || json.contains("fade_in") || json.contains("fadeOut"));
    const QJsonArray filters = json.value("filters").toArray();
    ASSERT_EQ(filters.size(), 1);

    const auto read = AudioSourceModel::loadFromJsonObject(json);
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(read->fadeIn());
    EXPECT_FALSE(read->fadeOut());
    EXPECT_EQ(read->sourceType(), ZKSourceTypeAudioNormal);
}

TEST_F(AudioSourceModelTest, StoredFadeValuesAreFlagsAboveZero)
{
    struct Case
    {
        qint64 stored;
        bool on;
    };
    for (const Case &test : {Case{2, true}, Case{1, true}, Case{0, false}, Case{-1, false}}) {
        auto fade = std::make_shared<AudioFadeInFilterModel>();
        fade->set("fade_out", test.stored);
        AudioSourceModel read;
        read.addFilter(fade);
        EXPECT_EQ(read.fadeOut(), test.on) << test.stored;
        EXPECT_FALSE(read.fadeIn()) << "a missing switch reads as off";
    }
}

TEST_F(AudioSourceModelTest, LostFileIsPlayedFromTheSilentPlaceholder)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("song.m4a");
    clip.setPath(TrackingFileInfo(path, 0, 0, 0x100, QString()), false);
    const auto lost = clip.getCreateSourcePath(-1, false);
    EXPECT_EQ(lost.second, SourcePathFromLostResource);
    // The bundled placeholder, copied out to a file the engine can open.
    EXPECT_EQ(QFileInfo(lost.first).fileName(), QStringLiteral("silent_audio.m4a"));
    EXPECT_TRUE(QFileInfo(lost.first).isFile());
    EXPECT_EQ(lost.first, MediaLostResource::getFragmentLostTipFile(MediaLostResource::SilentAudio));
    EXPECT_FALSE(clip.mediaSourceExists());

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_TRUE(clip.mediaSourceExists()) << "existence alone counts, even for an empty file";
    EXPECT_EQ(clip.getCreateSourcePath(-1, false), std::make_pair(path, SourcePathFromClip));
}

TEST_F(AudioSourceModelTest, CopyHasItsOwnFadeFilter)
{
    clip.setFadeIn(true, false);
    clip.setFadeOut(true, false);
    std::unique_ptr<FragmentModel> copy(clip.clone());
    auto *audio = dynamic_cast<AudioSourceModel *>(copy.get());
    ASSERT_NE(audio, nullptr);
    EXPECT_TRUE(audio->fadeIn() && audio->fadeOut());
    EXPECT_EQ(audio->filters().size(), 1);
    EXPECT_NE(audio->filters().first(), clip.filters().first());
    EXPECT_EQ(audio->getAudioResourceModelPtr(), clip.getAudioResourceModelPtr());
    audio->setFadeIn(false, false);
    EXPECT_TRUE(clip.fadeIn()) << "switching the copy leaves the original";
}

// Clips are read on a worker while a project opens; their signals must reach the main thread.
// Preparing to exit cannot be undone; nothing else in this program depends on it.
TEST(AudioSourceModelThreadTest, ClipsReadOnAWorkerBelongToTheMainThreadUnlessExiting)
{
    int argc = 1;
    char name[] = "app_model_tests";
    char *argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    auto readOnWorker = [] {
        std::shared_ptr<AudioSourceModel> clip;
        std::thread worker([&clip] { clip = AudioSourceModel::loadFromJsonObject(QJsonObject{}); });
        worker.join();
        return clip;
    };
    EXPECT_EQ(readOnWorker()->thread(), app.thread());
    AppStatusInfo::getInstance()->setPreparingExit();
    EXPECT_NE(readOnWorker()->thread(), app.thread());
}

} // namespace
