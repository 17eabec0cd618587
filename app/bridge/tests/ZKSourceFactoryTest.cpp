// The factory's choice between a single and a multi source, what each producer of a multi source
// is told, and a file that cannot be opened. The engine's file producers are stand-ins registered
// for the test: they open a file that exists and publish the audio stream count of a table.
#include "ZKMultiSource.h"
#include "ZKSingleSource.h"
#include "ZKSourceFactory.h"

#include "MessageCapture.h"

#include "mlt_core_register.h"
#include "mlt_factory.h"
#include "mlt_producer.h"
#include "mlt_properties.h"
#include "mlt_repository.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>

namespace {

std::map<std::string, int> g_audioCounts; // file name -> audio streams
int g_opened = 0;                          // producers the stand-in made or refused

void *standInFileProducer(mlt_profile profile, mlt_service_type, const char *, const void *argument)
{
    ++g_opened;
    const auto path = static_cast<const char *>(argument);
    if (!path || !QFileInfo::exists(QString::fromUtf8(path)))
        return nullptr;
    mlt_producer producer = mlt_producer_new(profile);
    mlt_properties properties = mlt_producer_properties(producer);
    mlt_properties_set(properties, "resource", path);
    const auto count = g_audioCounts.find(QFileInfo(QString::fromUtf8(path)).fileName().toStdString());
    mlt_properties_set_int(properties, "meta.media.audio_count", count == g_audioCounts.end() ? 1 : count->second);
    return producer;
}

// A PCM WAV file: the container layer reads its duration from the header whatever the name.
void writeWave(const QString &path, double seconds)
{
    constexpr int kRate = 8000;
    const auto dataSize = static_cast<std::uint32_t>(seconds * kRate) * 2;
    QByteArray bytes;
    auto put32 = [&](std::uint32_t v) { for (int i = 0; i < 4; ++i) bytes.append(char((v >> (8 * i)) & 0xff)); };
    auto put16 = [&](std::uint16_t v) { for (int i = 0; i < 2; ++i) bytes.append(char((v >> (8 * i)) & 0xff)); };
    bytes.append("RIFF");
    put32(36 + dataSize);
    bytes.append("WAVEfmt ");
    put32(16);
    put16(1);         // PCM
    put16(1);         // mono
    put32(kRate);
    put32(kRate * 2); // bytes per second
    put16(2);
    put16(16);
    bytes.append("data");
    put32(dataSize);
    bytes.append(QByteArray(int(dataSize), '\0'));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

class ZKSourceFactoryTest : public testing::Test
{
protected:
    void SetUp() override
    {
        mlt_repository repository = mlt_factory_init(nullptr);
        mlt_core_register(repository);
        for (const char *id : {"photos", "audiofile"})
            mlt_repository_register(repository, mlt_service_producer_type, id, standInFileProducer);
        g_audioCounts = {{"one.mp4", 1}, {"two.mp4", 2}, {"three.mp4", 3}, {"clip.mp4", 1}};
        for (const auto &entry : g_audioCounts)
            writeWave(QString::fromStdString(path(entry.first)), 2.0);
        g_opened = 0;
    }
    void TearDown() override { mlt_factory_close(); }

    std::string path(const std::string &name) const { return QDir(folder.path()).filePath(QString::fromStdString(name)).toStdString(); }

    QTemporaryDir folder;
    std::shared_ptr<ZKProfile> profile = std::make_shared<ZKProfile>();
};

struct ChoiceCase
{
    const char *file;
    int extraAudioCount;
    bool multi;
    size_t producers;
    int opened; // stand-in calls: the probe, the main producer, the extra producers
};

TEST_F(ZKSourceFactoryTest, ChoosesSingleOrMultiFromTheCountOrTheFile)
{
    const ChoiceCase cases[] = {
        {"one.mp4", -1, false, 1, 2},
        {"two.mp4", -1, true, 2, 4},
        {"three.mp4", -1, true, 3, 5},
        // A known count is trusted: no probe, even when the file holds more streams.
        {"two.mp4", 0, false, 1, 1},
        // The multi source reads the extra streams itself; a file with none leaves it the main one.
        {"one.mp4", 2, true, 1, 2},
    };
    for (const ChoiceCase &c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.extraAudioCount));
        g_opened = 0;
        testing_support::MessageCapture capture;
        const auto source = ZKSourceFactory::create(profile, path(c.file).c_str(), c.extraAudioCount);
        ASSERT_NE(source, nullptr);
        EXPECT_EQ(dynamic_cast<ZKMultiSource *>(source.get()) != nullptr, c.multi);
        EXPECT_EQ(source->getAllProducer().size(), c.producers);
        EXPECT_EQ(source->getAllProducer().front(), source->getMainProducer());
        EXPECT_NE(source->get_producer(), nullptr);
        EXPECT_EQ(g_opened, c.opened);
        EXPECT_EQ(capture.count("Don't have extra audio info."), c.multi && c.producers == 1 ? 1 : 0);
    }
}

TEST_F(ZKSourceFactoryTest, ExtraStreamsPlayStreamOneWithoutVideo)
{
    const auto source = ZKSourceFactory::create(profile, path("three.mp4").c_str(), -1);
    const auto producers = source->getAllProducer();
    ASSERT_EQ(producers.size(), 3u);
    EXPECT_EQ(producers[0]->get_int("meta.media.audio_index"), 0);
    EXPECT_EQ(producers[0]->get_int("video_off"), 0);
    for (size_t index = 1; index < producers.size(); ++index) {
        EXPECT_STREQ(producers[index]->get("resource"), path("three.mp4").c_str());
        EXPECT_EQ(producers[index]->get_int("meta.media.audio_index"), 1);
        EXPECT_EQ(producers[index]->get_int("video_off"), 1);
    }

    // Clearing "video_off" must not give the extra producers a picture; other keys reach all.
    EXPECT_EQ(source->set("video_off", 0), 0);
    EXPECT_EQ(source->set("audio_off", 1), 0);
    EXPECT_EQ(producers[0]->get_int("video_off"), 0);
    for (const auto &producer : producers) {
        EXPECT_EQ(producer->get_int("audio_off"), 1);
        if (producer != producers[0]) {
            EXPECT_EQ(producer->get_int("video_off"), 1);
        }
    }
}

TEST_F(ZKSourceFactoryTest, SeparateAudioFileOfTheSameRecordingBecomesAnExtraProducer)
{
    struct Case
    {
        double audioSeconds;
        bool joined;
    };
    for (const Case c : {Case{2.3, true}, Case{2.5, false}, Case{1.2, false}}) {
        SCOPED_TRACE(c.audioSeconds);
        const std::string audio = path("clip.aac");
        writeWave(QString::fromStdString(audio), c.audioSeconds);
        const auto source = ZKSourceFactory::create(profile, path("clip.mp4").c_str(), -1);
        const auto producers = source->getAllProducer();
        ASSERT_EQ(producers.size(), c.joined ? 2u : 1u);
        if (c.joined) {
            EXPECT_STREQ(producers[1]->get("resource"), audio.c_str());
            EXPECT_EQ(producers[1]->get("video_off"), nullptr);
            EXPECT_EQ(producers[1]->get("meta.media.audio_index"), nullptr);
        }
    }
}

TEST_F(ZKSourceFactoryTest, MissingFileYieldsASourceWithoutProducer)
{
    testing_support::MessageCapture capture;
    for (const int count : {-1, 0, 1}) {
        const auto source = ZKSourceFactory::create(profile, path("gone.mp4").c_str(), count);
        ASSERT_NE(source, nullptr);
        EXPECT_EQ(source->get_producer(), nullptr);
        EXPECT_EQ(source->totalLength(), 0);
        EXPECT_FALSE(source->isVideo());
        EXPECT_EQ(source->get_string("resource"), "");
        // Writes and locks have no engine producer to reach and must not fail loudly or crash.
        EXPECT_EQ(source->set("volume", 0.5), 0);
        source->lock();
        source->unlock();
        source->set_in_and_out(0, 10);
    }
    EXPECT_EQ(ZKSourceFactory::create(nullptr, path("one.mp4").c_str(), 0)->get_producer(), nullptr);
    EXPECT_EQ(ZKSourceFactory::create(profile, static_cast<const char *>(nullptr), -1)->get_producer(), nullptr);
}

TEST_F(ZKSourceFactoryTest, ExistingProducerIsSharedNotTaken)
{
    mlt_producer raw = mlt_producer_new(profile->get_profile());
    {
        const auto source = ZKSourceFactory::create(profile, raw);
        EXPECT_EQ(source->get_producer(), raw);
        EXPECT_EQ(source->getAllProducer().size(), 1u);
    }
    // The caller's reference survives the source.
    EXPECT_EQ(mlt_properties_ref_count(mlt_producer_properties(raw)), 1);
    mlt_producer_close(raw);
}

TEST_F(ZKSourceFactoryTest, MultiSourceDumpListsOnlyRealExtraTracks)
{
    testing_support::MessageCapture capture;
    ZKSourceFactory::create(profile, path("one.mp4").c_str(), 1)->printInfo();
    EXPECT_EQ(capture.count("Extra Audio Tracks"), 0);
    ZKSourceFactory::create(profile, path("three.mp4").c_str(), -1)->printInfo();
    EXPECT_EQ(capture.count("Extra Audio Tracks"), 1);
    EXPECT_EQ(capture.count("Track["), 2);
}

} // namespace
