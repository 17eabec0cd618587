#include "SharedConstants.h"
#include "ShortcutAction.h"
#include "VideoConfig.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {

TEST(SharedConstantsTest, SupportedSuffixesAreVideoThenImageThenJson)
{
    ASSERT_EQ(SUPPORTED_SUFFIXES.size(), 23);
    EXPECT_EQ(SUPPORTED_SUFFIXES.first(), QStringLiteral("mp4"));
    EXPECT_EQ(SUPPORTED_SUFFIXES.last(), QStringLiteral("json"));
    EXPECT_EQ(SUPPORTED_SUFFIXES.at(8), QStringLiteral("qrf"));
    EXPECT_EQ(SUPPORTED_SUFFIXES.at(9), QStringLiteral("webp"));
    EXPECT_EQ(QSet<QString>(SUPPORTED_SUFFIXES.begin(), SUPPORTED_SUFFIXES.end()).size(), 23);
    EXPECT_TRUE(VIDEO_SUFFIXES.contains(QStringLiteral("qrf")));
    EXPECT_FALSE(IMAGE_SUFFIXES.contains(QStringLiteral("qrf")));
    for (const QString &suffix : SUPPORTED_SUFFIXES) {
        EXPECT_EQ(suffix, suffix.toLower());
    }
    EXPECT_FALSE(SUPPORTED_SUFFIXES.contains(QStringLiteral("MP4")));
}

TEST(SharedConstantsTest, CanvasRatiosOfferSixInOrder)
{
    using pc_editor::VideoConfig;
    const QList<VideoConfig::CanvasRatioType> expected = {
        VideoConfig::CANVASRATIOTYPE_1_1,  VideoConfig::CANVASRATIOTYPE_3_4,  VideoConfig::CANVASRATIOTYPE_4_3,
        VideoConfig::CANVASRATIOTYPE_9_16, VideoConfig::CANVASRATIOTYPE_16_9, VideoConfig::CANVASRATIOTYPE_16_9_SETTING,
    };
    EXPECT_EQ(VideoConfig::supportedCanvasRatios, expected);
    for (auto refused : {VideoConfig::CANVASRATIOTYPE_21_9, VideoConfig::CANVASRATIOTYPE_2_1,
                         VideoConfig::CANVASRATIOTYPE_UNDEFINED}) {
        EXPECT_FALSE(VideoConfig::supportedCanvasRatios.contains(refused));
    }
}

TEST(SharedConstantsTest, ShortcutNamesCoverTheNamedActionsOnly)
{
    const QMap<ShortcutAction::Action, QString> values = ShortcutAction::values();
    EXPECT_EQ(values.size(), 47);
    for (auto unnamed : {ShortcutAction::ENTER, ShortcutAction::UNKNOWN, ShortcutAction::ADD_PANORAMA_KEYFRAME_OLD,
                         ShortcutAction::REMOVE_PANORAMA_KEYFRAME_OLD}) {
        EXPECT_FALSE(values.contains(unnamed));
    }
    EXPECT_EQ(values.firstKey(), ShortcutAction::DELETE);
    EXPECT_EQ(values.lastKey(), ShortcutAction::QUIT);
    EXPECT_EQ(values.value(ShortcutAction::PREVIEW_AXIS), QStringLiteral("PreviwAxis"));
    EXPECT_EQ(values.value(ShortcutAction::AUDIO_HIGHLIGHT), QStringLiteral("Soundmark"));
    EXPECT_EQ(QSet<QString>(values.begin(), values.end()).size(), 47);
}

} // namespace
