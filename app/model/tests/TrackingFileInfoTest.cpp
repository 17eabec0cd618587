// The JSON text and content check of a media file's identity, as the clips store and use it.
#include "TrackingFileInfo.h"

#include "MessageCapture.h"
#include "Tools.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(TrackingFileInfoTest, TextRoundTripsAndBadTextGivesAnEmptyIdentity)
{
    const TrackingFileInfo info("/media/ä.mp4", 5000000000LL, 9000000000LL, 0x10000, "abc");
    const TrackingFileInfo read = TrackingFileInfo::loadFromJson(info.toJson());
    EXPECT_EQ(read.path(), info.path());
    EXPECT_EQ(read.fileSize(), 5000000000LL);
    EXPECT_EQ(read.duration(), 9000000000LL);
    EXPECT_EQ(read.fileType(), 0x10000);
    EXPECT_EQ(read.checksum(), "abc");

    const TrackingFileInfo mistyped =
        TrackingFileInfo::loadFromJson(R"({"path":7,"fileSize":"12","duration":3,"checksum":"x"})");
    EXPECT_EQ(mistyped.path(), QString());
    EXPECT_EQ(mistyped.fileSize(), 0);
    EXPECT_EQ(mistyped.duration(), 3);
    EXPECT_EQ(mistyped.checksum(), "x");

    testing_support::MessageCapture capture;
    for (const char *bad : {"", "{", "[1,2]"})
        EXPECT_TRUE(TrackingFileInfo::loadFromJson(bad).path().isEmpty()) << bad;
    EXPECT_EQ(capture.count("Failed to parse JSON:"), 2);
    EXPECT_EQ(capture.count("JSON is not an object"), 1);
}

TEST(TrackingFileInfoTest, SameContentNeedsATrackedSuffixTheSizeAndTheChecksum)
{
    QTemporaryDir folder;
    auto write = [&](const char *name) {
        QFile file(folder.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4000, 'q'));
        return folder.filePath(name);
    };
    const QString clip = write("clip.MP4");
    const QString song = write("song.m4a");
    const QString sum = Tools::calFileMD5Segmental(clip);
    const TrackingFileInfo info("/elsewhere/clip.mp4", 4000, 0, 0, sum);

    struct Case
    {
        const char *name;
        TrackingFileInfo identity;
        QString path, checksum;
        bool same;
    };
    const Case cases[] = {
        {"upper-case suffix, computed checksum", info, clip, QString(), true},
        {"given matching checksum", info, clip, sum, true},
        {"given other checksum", info, clip, "other", false},
        {"audio suffix is not tracked", info, song, QString(), false},
        {"missing file", info, folder.filePath("gone.mp4"), QString(), false},
        {"empty path", info, QString(), QString(), false},
        {"other size", TrackingFileInfo("/a.mp4", 3999, 0, 0, sum), clip, QString(), false},
        {"identity without size is not valid", TrackingFileInfo("/a.mp4", 0, 0, 0, sum), clip, sum, false},
    };
    for (const Case &test : cases)
        EXPECT_EQ(test.identity.isSameContentWith(test.path, test.checksum), test.same) << test.name;
}

} // namespace
