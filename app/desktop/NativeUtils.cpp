#include "NativeUtils.h"

#include <QDateTime>
#include <QFile>
#include <QList>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {
// The start time is field 22 of the stat line; counting from the state (field 3), which
// follows the parenthesised command name, it is the twentieth.
constexpr int kStartTimeIndexAfterName = 19;

QByteArray readProcFile(const char *path)
{
    QFile file(QString::fromLatin1(path));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.readAll();
}

qint64 bootTimeSeconds()
{
    const QList<QByteArray> lines = readProcFile("/proc/stat").split('\n');
    for (const QByteArray &line : lines) {
        if (line.startsWith("btime ")) {
            bool ok = false;
            const qint64 value = line.mid(6).trimmed().toLongLong(&ok);
            return ok ? value : -1;
        }
    }
    return -1;
}
} // namespace

qint64 NativeUtils::startTimeFromStat(const QByteArray &stat, qint64 bootTime, long ticksPerSecond)
{
    // The command name may itself hold blanks and parentheses; the fields start after the last ')'.
    const int nameEnd = stat.lastIndexOf(')');
    if (nameEnd < 0 || bootTime < 0 || ticksPerSecond <= 0) {
        return -1;
    }
    const QList<QByteArray> fields = stat.mid(nameEnd + 1).simplified().split(' ');
    if (fields.size() <= kStartTimeIndexAfterName) {
        return -1;
    }
    bool ok = false;
    const qint64 ticks = fields.at(kStartTimeIndexAfterName).toLongLong(&ok);
    if (!ok) {
        return -1;
    }
    return bootTime * 1000 + ticks * 1000 / ticksPerSecond;
}

qint64 NativeUtils::getAppStartTime()
{
    const qint64 start = startTimeFromStat(readProcFile("/proc/self/stat"), bootTimeSeconds(), sysconf(_SC_CLK_TCK));
    return start < 0 ? QDateTime::currentMSecsSinceEpoch() : start;
}

void NativeUtils::killApp()
{
    ::kill(::getpid(), SIGKILL);
    for (;;) {
        ::pause();
    }
}

QString NativeUtils::zkLogStr(const char *format, va_list args)
{
    if (format == nullptr) {
        return {};
    }
    va_list measure;
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length <= 0) {
        return {};
    }
    QByteArray buffer(length + 1, Qt::Uninitialized);
    va_list copy;
    va_copy(copy, args);
    std::vsnprintf(buffer.data(), buffer.size(), format, copy);
    va_end(copy);
    buffer.truncate(length);
    return QString::fromUtf8(buffer);
}
