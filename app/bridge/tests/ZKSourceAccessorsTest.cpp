// The clip property accessors over sources of generated files: what they read of the engine's
// file producers (checked against FFmpeg's own reading of the file), what they write, their
// defaults when the file does not open, the per-stream volume and mute, and the dumps.
#include "AppTestMedia.h"
#include "ZKSingleSource.h"
#include "ZKSourceFactory.h"

#include "MessageCapture.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <string>
#include <vector>

namespace {

class ZKSourceAccessorsTest : public testing::Test
{
protected:
    std::shared_ptr<ZKSource> open(const std::string &path, int extraAudioCount = -1)
    {
        return ZKSourceFactory::create(profile, path.c_str(), extraAudioCount);
    }
    static std::string video() { return AppTestMedia::movie("clip.mp4", AppTestMedia::streams("va")); }
    static std::string threeStreams() { return AppTestMedia::movie("three.mp4", AppTestMedia::streams("vaaa")); }

    std::shared_ptr<ZKProfile> profile = std::make_shared<ZKProfile>();
};

TEST_F(ZKSourceAccessorsTest, MediaFactsAreThoseOfTheFile)
{
    const std::string path = video();
    const AppTestMedia::Probe probe = AppTestMedia::probe(path);
    ASSERT_EQ(probe.videoCodec, "h264");
    const auto source = open(path);
    ASSERT_NE(source->get_producer(), nullptr);
    EXPECT_EQ(source->path().toStdString(), path);
    EXPECT_TRUE(source->isVideo());
    EXPECT_TRUE(source->isHasAudioPresent());
    EXPECT_FALSE(source->isPhoto() || source->isAudio() || source->isText());
    EXPECT_DOUBLE_EQ(source->width(), probe.width);
    EXPECT_DOUBLE_EQ(source->height(), probe.height);
    EXPECT_EQ(source->getSize(), QSize(probe.width, probe.height));
    EXPECT_EQ(source->metaRotation(), 0);
    EXPECT_EQ(source->videoTrackCount(), probe.videoStreams);
    EXPECT_FALSE(source->is10bit());
    EXPECT_EQ(source->colorMode(), 0);
    EXPECT_EQ(source->video_codec(), "H.264");
    // The media's own length in ticks of 1/30000 s, within a frame of the container's duration.
    EXPECT_NEAR(double(source->totalLength()), probe.seconds * 30000, 1200);

    const auto sound = open(AppTestMedia::movie("sound.aac", AppTestMedia::streams("a")));
    ASSERT_NE(sound->get_producer(), nullptr);
    EXPECT_TRUE(sound->isAudio());
    EXPECT_FALSE(sound->isVideo() || sound->isHasAudioPresent());
    EXPECT_EQ(sound->video_codec(), "");
    EXPECT_DOUBLE_EQ(sound->frameRate(), 0.0);

    const auto photo = open(AppTestMedia::photo("still.png"));
    ASSERT_NE(photo->get_producer(), nullptr);
    EXPECT_TRUE(photo->isPhoto());
    EXPECT_EQ(photo->getSize(), QSize(32, 16));
    // A photo has no frame rate, whatever its producer carries.
    photo->set("meta.media.frame_rate_num", 25.0);
    photo->setFrameRate(30.0);
    EXPECT_DOUBLE_EQ(photo->frameRate(), 0.0);
    EXPECT_DOUBLE_EQ(photo->get_double("meta.media.frame_rate_num"), 25.0);
}

TEST_F(ZKSourceAccessorsTest, SettersAndGettersPairOnTheMainProducer)
{
    const auto source = open(threeStreams());
    const auto producers = source->getAllProducer();
    ASSERT_EQ(producers.size(), 3u);
    const auto main = producers[0];
    const char *const mainOnly[] = {"eof", "content_mode", "curtain_type", "rotate", "keep_size", "scale", "originalPath"};
    std::vector<std::string> extraBefore;
    for (const char *name : mainOnly)
        extraBefore.push_back(producers[1]->get(name) ? producers[1]->get(name) : "(absent)");

    source->setLoop(true);
    EXPECT_TRUE(source->loop());
    EXPECT_EQ(main->get_int("eof"), 1);
    source->setLoop(false);
    EXPECT_FALSE(source->loop());
    source->setWidth(1920.5);
    source->setHeight(1080.25);
    EXPECT_DOUBLE_EQ(source->width(), 1920.5);
    EXPECT_DOUBLE_EQ(source->height(), 1080.25);
    source->setFrameRate(29.97);
    EXPECT_DOUBLE_EQ(source->frameRate(), 29.97);
    source->setOriginalSourcePath(QStringLiteral("/média/clip.mp4"));
    EXPECT_EQ(source->originalSourcePath(), QStringLiteral("/média/clip.mp4"));
    source->setContentMode(ZKSourceContentModeScaleToFill);
    EXPECT_EQ(source->contentMode(), ZKSourceContentModeScaleToFill);
    source->setCurtainType(ZKDramaCurtainTail);
    EXPECT_EQ(source->curtainType(), ZKDramaCurtainTail);
    source->setVideoOff(true);
    EXPECT_TRUE(source->videoOff());
    source->setRotate(-90.5);
    EXPECT_DOUBLE_EQ(source->rotate(), -90.5);
    source->setKeepSize(true);
    EXPECT_TRUE(source->keepSize());
    EXPECT_EQ(main->get_int("keep_size"), 1);
    source->setVideoIndex(1);
    EXPECT_EQ(main->get_int("meta.media.video_index"), 1);
    source->set("meta.media.color_depth", 10);
    EXPECT_TRUE(source->is10bit());

    // Scale and translation travel as "x,y" text.
    source->setScale({2.0, 0.5});
    source->setTranslate({-0.25, 1.0});
    EXPECT_STREQ(main->get("scale"), "2,0.5");
    EXPECT_STREQ(main->get("translate"), "-0.25,1");
    EXPECT_DOUBLE_EQ(source->scale().y, 0.5);
    EXPECT_DOUBLE_EQ(source->translate().x, -0.25);
    // A text with one number keeps the default for the other.
    main->set("scale", "4");
    EXPECT_DOUBLE_EQ(source->scale().x, 4.0);
    EXPECT_DOUBLE_EQ(source->scale().y, 1.0);

    // The accessors write the main producer alone.
    for (size_t i = 0; i < std::size(mainOnly); ++i) {
        const char *now = producers[1]->get(mainOnly[i]);
        EXPECT_EQ(now ? now : "(absent)", extraBefore[i]) << mainOnly[i];
    }
}

TEST_F(ZKSourceAccessorsTest, VolumeAndMuteReachTheProducerOfTheirStream)
{
    const auto source = open(threeStreams());
    const auto producers = source->getAllProducer();
    ASSERT_EQ(producers.size(), 3u);
    source->setVolume(2, 0.25, QString());
    source->setVolume(1, 1.0, QStringLiteral("0=1;30000=0"));
    source->setVolume(0, 0.75, QString());
    source->setAudioOff(2, true);
    EXPECT_EQ(producers[2]->get_int("meta.media.audio_index"), 2);
    EXPECT_DOUBLE_EQ(producers[2]->get_double("volume"), 0.25);
    EXPECT_STREQ(producers[1]->get("volume"), "0=1;30000=0");
    EXPECT_DOUBLE_EQ(source->volume(), 0.75);
    EXPECT_EQ(producers[2]->get_int("audio_off"), 1);
    EXPECT_FALSE(source->audioOff());

    testing_support::MessageCapture capture;
    source->setVolume(3, 0.5, QString());
    source->setAudioOff(3, true);
    EXPECT_EQ(capture.count("audioIndex out of range"), 2);
    EXPECT_EQ(capture.count("setVolume("), 1);
    EXPECT_EQ(capture.count("setAudioOff("), 1);
    EXPECT_DOUBLE_EQ(producers[2]->get_double("volume"), 0.25);

    source->setAllAudioOff(true);
    for (const auto &producer : producers)
        EXPECT_EQ(producer->get_int("audio_off"), 1);
    EXPECT_TRUE(source->audioOff());

    // A single source has audio index 0 only.
    const auto single = open(video(), 0);
    single->setVolume(0, 0.75, QString());
    single->setVolume(1, 0.5, QString());
    EXPECT_EQ(capture.count("audioIndex out of range"), 3);
    EXPECT_DOUBLE_EQ(single->volume(), 0.75);
}

TEST_F(ZKSourceAccessorsTest, SizeSwapsAtQuarterTurns)
{
    const auto source = open(video(), 0);
    source->setWidth(1920);
    source->setHeight(1080);
    const struct
    {
        int rotate;
        QSize size;
    } cases[] = {{0, {1920, 1080}}, {90, {1080, 1920}}, {-90, {1080, 1920}}, {180, {1920, 1080}},
                 {270, {1080, 1920}}, {-180, {1920, 1080}}, {45, {1920, 1080}}};
    for (const auto &c : cases) {
        source->set("meta.media.rotate", c.rotate);
        EXPECT_EQ(source->metaRotation(), c.rotate);
        EXPECT_EQ(source->getSize(), c.size) << c.rotate;
    }
}

TEST_F(ZKSourceAccessorsTest, CodecNamesAreShownForTagsAndFFmpegNames)
{
    const auto source = open(video(), 0);
    const struct
    {
        const char *published;
        const char *shown;
    } cases[] = {{"avc1", "H.264"}, {"h264", "H.264"}, {"hvc1", "H.265"}, {"hevc", "H.265"},
                 {"h263", "H.263"}, {"vp09", "vp09"},  {"", ""}};
    for (const auto &c : cases) {
        source->set("meta.media.video_codec", c.published);
        EXPECT_EQ(source->video_codec(), c.shown) << c.published;
    }
}

TEST_F(ZKSourceAccessorsTest, SourceOfAMissingFileAnswersDefaultsAndChangesNothing)
{
    for (const int count : {0, 2}) {
        SCOPED_TRACE(count);
        const auto source = open(AppTestMedia::scratch("gone.mp4"), count);
        ASSERT_EQ(source->get_producer(), nullptr);
        testing_support::MessageCapture capture;
        source->setLoop(true);
        source->setWidth(10);
        source->setHeight(10);
        source->setFrameRate(30);
        source->setOriginalSourcePath("/a");
        source->setContentMode(ZKSourceContentModeScaleToFill);
        source->setCurtainType(ZKDramaCurtainHead);
        source->setVolume(0, 0.5, QString());
        source->setAudioOff(0, true);
        source->setAllAudioOff(true);
        source->setVideoOff(true);
        source->setRotate(90);
        source->setScale({2, 2});
        source->setTranslate({1, 1});
        source->setKeepSize(true);
        source->setVideoIndex(1);
        EXPECT_FALSE(source->loop());
        EXPECT_EQ(source->colorMode(), 0);
        EXPECT_EQ(source->getSize(), QSize(0, 0));
        EXPECT_DOUBLE_EQ(source->width(), 0.0);
        EXPECT_DOUBLE_EQ(source->height(), 0.0);
        EXPECT_EQ(source->metaRotation(), 0);
        EXPECT_DOUBLE_EQ(source->frameRate(), 0.0);
        EXPECT_EQ(source->video_codec(), "");
        EXPECT_EQ(source->originalSourcePath(), QString());
        EXPECT_EQ(source->contentMode(), ZKSourceContentModeScaleAspectFit);
        EXPECT_EQ(source->curtainType(), ZKDramaCurtainBody);
        EXPECT_DOUBLE_EQ(source->volume(), 0.0);
        EXPECT_FALSE(source->audioOff());
        EXPECT_FALSE(source->videoOff());
        EXPECT_DOUBLE_EQ(source->rotate(), 0.0);
        EXPECT_DOUBLE_EQ(source->scale().x, 1.0);
        EXPECT_DOUBLE_EQ(source->translate().y, 0.0);
        EXPECT_FALSE(source->keepSize());
        EXPECT_FALSE(source->is10bit());
        EXPECT_EQ(source->videoTrackCount(), 0);
        EXPECT_EQ(source->path(), QString());
        EXPECT_EQ(source->totalLength(), 0);
        EXPECT_EQ(source->get_in(), 0);
        EXPECT_EQ(source->get_length(), 0);
        EXPECT_EQ(source->get_service(), nullptr);
        EXPECT_EQ(source->get_string("resource"), "");
        EXPECT_FALSE(source->isVideo() || source->isPhoto() || source->isAudio() || source->isText());
        // The producer wrapper is there but empty: nothing to report as missing.
        EXPECT_EQ(capture.count("getMainProducer() returned nullptr"), 0);
    }
}

TEST_F(ZKSourceAccessorsTest, DumpListsTheMainProducerThenEachExtraTrack)
{
    const auto source = open(threeStreams());
    testing_support::MessageCapture capture;
    source->printInfo();
    const QStringList lines = capture.messages();
    const QStringList labels = {"[MLT] --- MLT Layer State (Main Producer) ---",
                                "[MLT]   resource:",
                                "[MLT]   get_in:",
                                "[MLT]   duration:",
                                "[MLT]   _length:",
                                "[MLT]   speed:",
                                "[MLT]   meta.media.audio_index:",
                                "[MLT]   meta.media.video_codec:",
                                "[MLT]   scale:",
                                "[MLT]   text.title:",
                                "[MLT]   originalPath:",
                                "[MLT] --- Extra Audio Tracks:  2  ---",
                                "[MLT]   Track[ 1 ]:",
                                "[MLT]   resource:",
                                "[MLT]   originalPath:",
                                "[MLT]   Track[ 2 ]:",
                                "[MLT]   originalPath:"};
    qsizetype from = 0;
    for (const QString &label : labels) {
        const auto at = std::find_if(lines.begin() + from, lines.end(), [&](const QString &line) {
            return line.contains(label);
        });
        ASSERT_NE(at, lines.end()) << label.toStdString();
        from = at - lines.begin() + 1;
    }
    // 45 lines per producer, the head of the dump and of the extra tracks, a line per track.
    EXPECT_EQ(lines.size(), 3 * 45 + 2 + 2);
    // Every line names the operation that wrote it: the heads of the dump and of each track
    // come from printInfo, the producers' lines from printProducerInfo.
    const QRegularExpression dumpHead(QStringLiteral("^printInfo\\(\\d+\\): \\[MLT\\] (---|  Track\\[)"));
    const QRegularExpression producerLine(QStringLiteral("^printProducerInfo\\(\\d+\\): \\[MLT\\]   [A-Za-z_.]+:"));
    for (const QString &line : lines)
        EXPECT_TRUE(dumpHead.match(line).hasMatch() || producerLine.match(line).hasMatch()) << line.toStdString();
    EXPECT_EQ(lines.filter(dumpHead).size(), 4);
}

TEST_F(ZKSourceAccessorsTest, DumpOfASingleOrInvalidSourceHasNoExtraTracks)
{
    {
        testing_support::MessageCapture capture;
        open(video(), 2)->printInfo();
        EXPECT_EQ(capture.count("[MLT]   resource:"), 1);
        EXPECT_EQ(capture.count("Extra Audio Tracks"), 0);
    }
    testing_support::MessageCapture capture;
    open(AppTestMedia::scratch("gone.mp4"), 0)->printInfo();
    EXPECT_EQ(capture.count("[MLT] printInfo: No valid main producer"), 1);
    EXPECT_EQ(capture.messages().size(), 1);
}

TEST(ZKSourceEnumTest, ContentModesAndCurtainTypesHavePrintedNames)
{
    const struct
    {
        int value;
        const char *mode;
        const char *curtain;
    } cases[] = {{0, "ScaleAspectFill", "Body"}, {1, "ScaleAspectFit", "Head"}, {2, "ScaleToFill", "Tail"},
                 {3, "Unknown(3)", "Unknown(3)"}, {-1, "Unknown(-1)", "Unknown(-1)"}};
    for (const auto &c : cases) {
        EXPECT_EQ(contentModeToString(static_cast<ZKSourceContentMode>(c.value)), c.mode);
        EXPECT_EQ(curtainTypeToString(static_cast<ZKDramaCurtainType>(c.value)), c.curtain);
    }
}

} // namespace
