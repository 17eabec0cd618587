#include "NativeUtils.h"

#include <gtest/gtest.h>

#include <QDateTime>

namespace {

// Fields 3 to 21 of a stat line, then the start time (field 22) of 250 ticks, then more fields.
QByteArray statLine(const QByteArray &command)
{
    return "4242 (" + command + ") S 1 4242 4242 0 -1 4194560 100 0 0 0 5 3 0 0 20 0 1 0 250 1000 200 18446744073709551615";
}

struct StatCase {
    const char *name;
    QByteArray stat;
    qint64 expected;
};

TEST(NativeUtilsTest, StartTimeIsReadAfterTheCommandName)
{
    const qint64 boot = 1700000000;
    const StatCase cases[] = {
        {"plain name", statLine("qelt-studio"), boot * 1000 + 2500},
        {"name with blanks and parentheses", statLine("a) b (c"), boot * 1000 + 2500},
        {"no name", QByteArray("4242 S 1"), -1},
        {"too few fields", QByteArray("4242 (x) S 1 2 3"), -1},
        {"not a number", QByteArray("4242 (x) S 1 4242 4242 0 -1 4194560 100 0 0 0 5 3 0 0 20 0 1 0 soon"), -1},
    };
    for (const StatCase &c : cases) {
        EXPECT_EQ(NativeUtils::startTimeFromStat(c.stat, boot, 100), c.expected) << c.name;
    }
}

TEST(NativeUtilsTest, ThisProcessStartedRecently)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const qint64 start = NativeUtils::getAppStartTime();
    EXPECT_LE(start, now);
    EXPECT_GT(start, now - 3600000);
}

} // namespace
