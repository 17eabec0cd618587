#include "Finder.h"
#include "NimboSetting.h"
#include "TestDataHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

QString dataFolder()
{
    return testing_support::dataFolder();
}

class FinderTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        Finder::setIsQuickLookProc(false);
        for (Finder::Type type : {Finder::Font, Finder::Log, Finder::Audio}) {
            Finder::setPath(type, QString());
        }
    }
};

struct KindName {
    int value;
    const char *name;
    bool perProcess;
};

const KindName kKinds[] = {
    {0, "audio", false},         {1, "filter", false},         {2, "resources", false},
    {3, "single_draft", false},  {4, "crash", true},           {5, "media_db", false},
    {6, "compose", false},       {7, "event_track", true},     {8, "tracking_log", true},
    {9, "log", true},            {10, "agency", false},        {11, "project", false},
    {12, "meta_data", false},    {13, "exportLog", false},     {14, "ml_stitcher_log", false},
    {15, "re_stitcher_data", false}, {16, "dashboard", false}, {17, "img_cache", false},
    {18, "zk_log", true},        {19, "meta_shot", false},     {20, "screen_shot_image", false},
    {21, "local_filter", false}, {22, "transition", false},    {23, "catch", false},
    {24, "camera_movement", false}, {26, "font", false},       {27, "quicklook", false},
    {28, "media_highlight", false}, {29, "install_log", false},
};

TEST_F(FinderTest, EveryKindHasItsFolderNameAndOnlyPerProcessKindsArePrefixed)
{
    for (bool quickLook : {false, true}) {
        Finder::setIsQuickLookProc(quickLook);
        for (const KindName &kind : kKinds) {
            const QString expected = (quickLook && kind.perProcess ? QStringLiteral("quicklook_") : QString())
                + QString::fromLatin1(kind.name);
            EXPECT_EQ(Finder::returnType(static_cast<Finder::Type>(kind.value)), expected) << kind.value;
        }
    }
}

TEST_F(FinderTest, ValuesThatNameNoKindGiveTheDataFolderItself)
{
    for (int value : {25, 30, -1}) {
        EXPECT_EQ(Finder::returnType(static_cast<Finder::Type>(value)), QString()) << value;
        EXPECT_EQ(Finder::path(static_cast<Finder::Type>(value), false), dataFolder() + QLatin1Char('/')) << value;
    }
    EXPECT_EQ(Finder::path(QString(), false), dataFolder() + QLatin1Char('/'));
}

TEST_F(FinderTest, PathCreatesTheFolderOnlyWhenAsked)
{
    const QString expected = dataFolder() + QStringLiteral("/exportLog");
    EXPECT_EQ(Finder::path(Finder::ExportLog, false), expected);
    EXPECT_FALSE(QFileInfo::exists(expected));

    EXPECT_EQ(Finder::path(Finder::Log, true), dataFolder() + QStringLiteral("/log"));
    EXPECT_TRUE(QFileInfo(dataFolder() + QStringLiteral("/log")).isDir());

    const QString sub = Finder::path(Finder::MediaDb, QStringLiteral("a/b"), true);
    EXPECT_EQ(sub, dataFolder() + QStringLiteral("/media_db/a/b"));
    EXPECT_TRUE(QFileInfo(sub).isDir());
}

TEST_F(FinderTest, QuickLookProcessUsesAndLooksUpPrefixedNames)
{
    QTemporaryDir base;
    NimboSetting::getInstance()->save(QStringLiteral("quicklook_log"), base.path());
    Finder::setIsQuickLookProc(true);

    EXPECT_EQ(Finder::path(Finder::Log, false), base.path() + QStringLiteral("/quicklook_log"));
    EXPECT_EQ(Finder::path(Finder::Audio, false), dataFolder() + QStringLiteral("/audio"));

    Finder::setIsQuickLookProc(false);
    EXPECT_EQ(Finder::path(Finder::Log, false), dataFolder() + QStringLiteral("/log"));
    NimboSetting::getInstance()->save(QStringLiteral("quicklook_log"), QString());
}

TEST_F(FinderTest, AbsoluteOverrideMovesOneKind)
{
    QTemporaryDir base;
    Finder::setPath(Finder::Font, base.path());

    EXPECT_EQ(Finder::getPath(Finder::Font), base.path());
    EXPECT_EQ(Finder::path(Finder::Font, true), base.path() + QStringLiteral("/font"));
    EXPECT_TRUE(QFileInfo(base.path() + QStringLiteral("/font")).isDir());
    EXPECT_EQ(Finder::path(Finder::Audio, false), dataFolder() + QStringLiteral("/audio"));
    EXPECT_EQ(Finder::getPath(Finder::Audio), QString());

    Finder::setPath(Finder::Font, QString());
    EXPECT_EQ(Finder::path(Finder::Font, false), dataFolder() + QStringLiteral("/font"));
}

TEST_F(FinderTest, RelativeOverridesAreRefusedAndIgnored)
{
    QTemporaryDir base;
    Finder::setPath(Finder::Font, base.path());
    Finder::setPath(Finder::Font, QStringLiteral("fonts/elsewhere"));
    EXPECT_EQ(Finder::getPath(Finder::Font), base.path());

    // A relative base written into the file by other means never resolves against the
    // working directory.
    NimboSetting::getInstance()->save(QStringLiteral("audio"), QStringLiteral("relative/base"));
    EXPECT_EQ(Finder::path(Finder::Audio, true), dataFolder() + QStringLiteral("/audio"));
    EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath(QStringLiteral("relative/base"))));
}

} // namespace
