#include "MountTableWatcher.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

const QByteArray kRoot = "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n";
const QByteArray kCamera = "95 22 8:17 / /media/user/CAM\\040CARD rw,nosuid shared:50 - exfat /dev/sdb1 rw,uid=1000\n";
const QByteArray kStick = "96 22 8:33 / /run/media/user/STICK rw shared:51 - vfat /dev/sdc1 rw\n";

void writeTable(const QString &path, const QByteArray &text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

TEST(MountTableWatcherTest, ParsesMountPointsAndUndoesTheKernelsEscapes)
{
    const QSet<QString> points = MountTableWatcher::parseMountPoints(
        kRoot + kCamera + "97 22 0:50 / /mnt/tab\\011and\\134slash rw - tmpfs tmpfs rw\n" + "short line\n\n");
    EXPECT_EQ(points,
              (QSet<QString>{QStringLiteral("/"), QStringLiteral("/media/user/CAM CARD"),
                             QStringLiteral("/mnt/tab\tand\\slash")}));
    // A backslash that starts no escape stays as it is.
    EXPECT_EQ(MountTableWatcher::parseMountPoints("1 1 0:1 / /odd\\9x rw - tmpfs tmpfs rw\n"),
              QSet<QString>{QStringLiteral("/odd\\9x")});
}

TEST(MountTableWatcherTest, ReportsOnlyTheMountPointsThatWentAway)
{
    QTemporaryDir folder;
    const QString table = folder.filePath(QStringLiteral("mountinfo"));
    writeTable(table, kRoot + kCamera + kStick);
    MountTableWatcher watcher(table);
    QList<QStringList> reports;
    QObject::connect(&watcher, &MountTableWatcher::mountPointsRemoved,
                     [&](const QStringList &removed) { reports.append(removed); });

    writeTable(table, kRoot + kStick + "98 22 8:49 / /media/user/NEW rw - vfat /dev/sdd1 rw\n");
    watcher.rescan();
    watcher.rescan();
    writeTable(table, QByteArray());
    watcher.rescan();

    ASSERT_EQ(reports.size(), 2);
    EXPECT_EQ(reports[0], QStringList{QStringLiteral("/media/user/CAM CARD")});
    EXPECT_EQ(
        reports[1],
        (QStringList{QStringLiteral("/"), QStringLiteral("/media/user/NEW"), QStringLiteral("/run/media/user/STICK")}));
}

} // namespace
