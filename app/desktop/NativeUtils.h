#pragma once

#include <QString>
#include <QtGlobal>

#include <cstdarg>

// Facts and actions of the operating system that the program needs directly.
class NativeUtils
{
public:
    // The process start time in milliseconds since the epoch, from the kernel's record of the
    // process; the current time when that cannot be read.
    static qint64 getAppStartTime();

    // Ends the process at once with SIGKILL; nothing runs after it.
    [[noreturn]] static void killApp();

    // printf-style formatting of a log message handed over by a C library.
    static QString zkLogStr(const char *format, va_list args);

    // The start time of a process from the text of its /proc/<pid>/stat, the boot time in
    // seconds since the epoch and the kernel's clock ticks per second; -1 when the text is
    // not a stat line.
    static qint64 startTimeFromStat(const QByteArray &stat, qint64 bootTimeSeconds, long ticksPerSecond);
};
