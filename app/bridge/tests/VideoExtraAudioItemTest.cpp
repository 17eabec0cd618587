#include "VideoExtraAudioItem.h"
#include "VideoInfoUtils.h"

#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

TEST(VideoExtraAudioItemTest, LoadNeedsTypePathAndVolumeAndTrimsThePath)
{
    VideoExtraAudioItem item;
    EXPECT_FALSE(item.load({{"type", 2}, {"path", "/a.aac"}}));
    EXPECT_EQ(item.getExtraAudioType(), 0);
    EXPECT_DOUBLE_EQ(item.getVolume(), 1.0);

    ASSERT_TRUE(item.load({{"type", 2}, {"path", "  /a b.aac \n"}, {"volume", 0.5}}));
    EXPECT_EQ(item.getExtraAudioType(), VideoExtraAudioItem::SeparateFile);
    EXPECT_EQ(item.getPath(), "/a b.aac");
    EXPECT_TRUE(item.getVolumeCurves().isEmpty());
    EXPECT_FALSE(item.getAudioOff());
}

TEST(VideoExtraAudioItemTest, SaveThenLoadGivesTheSameItem)
{
    VideoExtraAudioItem item(VideoExtraAudioItem::EmbeddedStream, QString());
    item.setVolume(0.25);
    item.setVolumeCurves("0=1;100=0");
    item.setAudioOff(true);
    QJsonObject json{{"other", 1}};
    item.save(json);
    EXPECT_EQ(json.value("other").toInt(), 1);
    VideoExtraAudioItem read;
    ASSERT_TRUE(read.load(json));
    EXPECT_EQ(read.getExtraAudioType(), 1);
    EXPECT_DOUBLE_EQ(read.getVolume(), 0.25);
    EXPECT_EQ(read.getVolumeCurves(), "0=1;100=0");
    EXPECT_TRUE(read.getAudioOff());
}

TEST(VideoInfoUtilsTest, UnreadableFilesHaveNoDurationAndNoExtraAudio)
{
    EXPECT_TRUE(VideoInfoUtils::getVideoExtraAudioInfo(QString()).empty());
    EXPECT_DOUBLE_EQ(VideoInfoUtils::getVideoDuration("/nonexistent/clip.mp4"), -1.0);
}

} // namespace
