#include "CrashTrack.h"

#include "FileLogger.h"
#include "Finder.h"
#include "NativeUtils.h"
#include "StreamLogger.h"

#include <QDateTime>
#include <QMap>
#include <QMutex>
#include <QMutexLocker>

#include <cstdio>
#include <locale>
#include <mutex>
#include <sstream>
#include <thread>

std::atomic<int> CrashTrack::s_status{CrashTrack::NotInitialised};
std::atomic<bool> CrashTrack::s_consent{false};
QtMessageHandler CrashTrack::s_oldHandler = nullptr;

namespace {
constexpr int kEngineErrorLevel = 16;

QMutex &tagMutex()
{
    static QMutex mutex;
    return mutex;
}

QMap<QString, QString> &tags()
{
    static QMap<QString, QString> values;
    return values;
}

FileLogger *appLogger()
{
    static std::once_flag once;
    static FileLogger *logger = nullptr;
    std::call_once(once, [] { logger = new FileLogger(CrashTrack::appLogFilePath()); });
    return logger;
}

FileLogger *engineLogger()
{
    static std::once_flag once;
    static FileLogger *logger = nullptr;
    std::call_once(once, [] { logger = new FileLogger(CrashTrack::zkLogFilePath()); });
    return logger;
}

// Set while this thread is inside the message handler. Naming the first log file reads the
// settings, which may log themselves; such a nested message must not wait for the logger it is
// helping to create.
thread_local bool t_inHandler = false;
} // namespace

void CrashTrack::setupSentry(bool enable, bool quickLook)
{
    int expected = NotInitialised;
    if (s_status.compare_exchange_strong(expected, Initialising)) {
        if (!quickLook) {
            initSentrySDK(enable);
        }
        return;
    }
    const int current = s_status.load(std::memory_order_acquire);
    if (current == Initialised) {
        pc_editor::DebugLogger() << "[CrashTrack] Sentry already initialized";
        s_consent.store(enable);
        return;
    }
    pc_editor::InfoLogger() << "[CrashTrack] Sentry in unexpected state: " << current;
}

void CrashTrack::initSentrySDK(bool enable)
{
    // The report database lives in the crash folder; the reporter that writes into it on a
    // fatal signal belongs to the crash-reporting subsystem and is not built yet.
    Finder::path(Finder::Crash, true);
    s_consent.store(enable);
    pc_editor::DebugLogger() << "[CrashTrack]::setupSentry() enable = " << enable;
    s_status.store(Initialised, std::memory_order_release);
}

int CrashTrack::status()
{
    return s_status.load(std::memory_order_acquire);
}

bool CrashTrack::hasConsent()
{
    return s_consent.load();
}

void CrashTrack::customQInstallMessageHandler(QtMessageHandler handler)
{
    s_oldHandler = qInstallMessageHandler(handler);
}

QString CrashTrack::currentThreadId()
{
    std::ostringstream stream;
    stream.imbue(std::locale::classic());
    stream << std::this_thread::get_id();
    return QString::fromStdString(stream.str());
}

QString CrashTrack::formatAppLine(QtMsgType type, const QString &message)
{
    return QStringLiteral("[%1][%2]:").arg(static_cast<int>(type)).arg(currentThreadId()) + message;
}

void CrashTrack::qtlog(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    const QString line = formatAppLine(type, message);
    if (t_inHandler) {
        std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
        return;
    }
    t_inHandler = true;
    appLogger()->log(line);
    t_inHandler = false;
}

void CrashTrack::mltFileLogHandler(void *, int level, const char *format, va_list args)
{
    if (format == nullptr || level > kEngineErrorLevel) {
        return;
    }
    const QString line = QStringLiteral("[%1][%2]").arg(level).arg(currentThreadId()) + NativeUtils::zkLogStr(format, args);
    engineLogger()->log(line);
}

void CrashTrack::markApp(const QString &status)
{
    setTag(QStringLiteral("app_status"), status);
}

void CrashTrack::setTag(const QString &key, const QString &value)
{
    QMutexLocker locker(&tagMutex());
    tags().insert(key, value);
}

QString CrashTrack::logFileName()
{
    static std::once_flag once;
    static QString stamp;
    std::call_once(once, [] { stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy_MM_dd_hh_mm_ss")); });
    return stamp;
}

QString CrashTrack::appLogFilePath()
{
    return Finder::path(Finder::Log, true) + QLatin1Char('/') + logFileName() + QStringLiteral(".log");
}

QString CrashTrack::zkLogFilePath()
{
    return Finder::path(Finder::ZkLog, true) + QStringLiteral("/zk_") + logFileName() + QStringLiteral(".log");
}
