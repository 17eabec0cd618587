#include "CrashTrack.h"
#include "MessageCapture.h"
#include "TestDataHome.h"

#include <gtest/gtest.h>

#include <QFile>

#include <cstdarg>

namespace {

QString fileText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void engineLog(int level, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    CrashTrack::mltFileLogHandler(nullptr, level, format, args);
    va_end(args);
}

TEST(CrashTrackTest, LogFilesShareOneTimeStampUnderTheirFolders)
{
    const QString stamp = CrashTrack::logFileName();
    EXPECT_EQ(stamp.size(), QStringLiteral("yyyy_MM_dd_hh_mm_ss").size());
    EXPECT_EQ(CrashTrack::appLogFilePath(), testing_support::dataFolder() + QStringLiteral("/log/") + stamp + QStringLiteral(".log"));
    EXPECT_EQ(CrashTrack::zkLogFilePath(), testing_support::dataFolder() + QStringLiteral("/zk_log/zk_") + stamp + QStringLiteral(".log"));
}

TEST(CrashTrackTest, MessageHandlerWritesTypedThreadTaggedLines)
{
    CrashTrack::qtlog(QtCriticalMsg, QMessageLogContext(), QStringLiteral("[Startup] registerEncRcc failed"));
    CrashTrack::qtlog(QtInfoMsg, QMessageLogContext(), QStringLiteral("second line"));

    const QString text = fileText(CrashTrack::appLogFilePath());
    EXPECT_TRUE(text.contains(CrashTrack::formatAppLine(QtCriticalMsg, QStringLiteral("[Startup] registerEncRcc failed"))));
    EXPECT_TRUE(text.contains(QStringLiteral("]:second line")));
    EXPECT_TRUE(CrashTrack::formatAppLine(QtInfoMsg, QStringLiteral("m")).startsWith(QStringLiteral("[4][")));
    EXPECT_LT(text.indexOf(QStringLiteral("registerEncRcc failed")), text.indexOf(QStringLiteral("second line")));
}

TEST(CrashTrackTest, EngineLogKeepsErrorsAndWorseOnly)
{
    engineLog(8, "fatal %d", 1);
    engineLog(16, "error %s", "two");
    engineLog(24, "warning %d", 3);
    engineLog(48, "debug %d", 4);

    const QString text = fileText(CrashTrack::zkLogFilePath());
    EXPECT_TRUE(text.contains(QStringLiteral("[8][")) && text.contains(QStringLiteral("]fatal 1")));
    EXPECT_TRUE(text.contains(QStringLiteral("]error two")));
    EXPECT_FALSE(text.contains(QStringLiteral("warning 3")));
    EXPECT_FALSE(text.contains(QStringLiteral("debug 4")));
}

TEST(CrashTrackTest, SetUpHappensOnceAndLaterCallsOnlySwitchConsent)
{
    testing_support::MessageCapture capture;
    EXPECT_EQ(CrashTrack::status(), CrashTrack::NotInitialised);

    CrashTrack::setupSentry(false, false);
    EXPECT_EQ(CrashTrack::status(), CrashTrack::Initialised);
    EXPECT_FALSE(CrashTrack::hasConsent());
    ASSERT_EQ(capture.count(QStringLiteral("[CrashTrack]::setupSentry() enable =")), 1);
    EXPECT_TRUE(capture.messages().last().endsWith(QStringLiteral("false")));

    CrashTrack::setupSentry(true, false);
    EXPECT_TRUE(CrashTrack::hasConsent());
    EXPECT_EQ(capture.count(QStringLiteral("[CrashTrack] Sentry already initialized")), 1);
    EXPECT_EQ(capture.count(QStringLiteral("[CrashTrack]::setupSentry()")), 1);
}

} // namespace
