#pragma once

#include <QString>
#include <QtGlobal>

#include <atomic>
#include <cstdarg>

// The crash reporter's state and the owner of the program's log files: its Qt message handler
// receives every log message of the program, and it is the engine's log callback.
class CrashTrack
{
public:
    enum Status { NotInitialised = 0, Initialising = 1, Initialised = 2 };

    CrashTrack() = delete;

    // Sets crash reporting up once; later calls only give or revoke the user's consent.
    static void setupSentry(bool enable, bool quickLook);

    // Installs handler as Qt's message handler; the handler installed before is kept but no
    // longer called.
    static void customQInstallMessageHandler(QtMessageHandler handler);
    static void qtlog(QtMsgType type, const QMessageLogContext &context, const QString &message);
    // Keeps the engine's error messages and the more severe ones (level 16 and below).
    static void mltFileLogHandler(void *service, int level, const char *format, va_list args);

    // Values every crash report carries.
    static void markApp(const QString &status);
    static void setTag(const QString &key, const QString &value);

    static int status();
    static bool hasConsent();

    // The run's log files; both carry the time stamp of the first time one of them was named.
    static QString logFileName();
    static QString appLogFilePath();
    static QString zkLogFilePath();

    // One line of the application log, without the file logger's own time stamp.
    static QString formatAppLine(QtMsgType type, const QString &message);

private:
    static void initSentrySDK(bool enable);
    static QString currentThreadId();

    static std::atomic<int> s_status;
    static std::atomic<bool> s_consent;
    static QtMessageHandler s_oldHandler;
};
