#include "LogUtils.h"

namespace tarvo::base {

std::atomic<LogUtils::LogCallback> LogUtils::callback_{&tarvo_log_default_callback};
std::atomic<int> LogUtils::log_level_{TARVO_LOG_LEVEL_DEFAULT};
std::atomic<LogUtils::CrashCallback> LogUtils::crash_callback_{nullptr};

void LogUtils::SetCallback(LogCallback callback)
{
    callback_.store(callback, std::memory_order_release);
}

void LogUtils::SetLogLevel(int level)
{
    log_level_.store(level, std::memory_order_relaxed);
}

void LogUtils::SetCrashCallback(CrashCallback callback)
{
    crash_callback_.store(callback, std::memory_order_release);
}

void LogUtils::MltLog(bool flag, int level, const char* tag, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    MltLogV(flag, level, tag, format, args);
    va_end(args);
}

void LogUtils::MltLogV(bool, int level, const char* tag, const char* format, va_list args)
{
    if (level < log_level_.load(std::memory_order_relaxed))
        return;
    if (const LogCallback callback = callback_.load(std::memory_order_acquire))
        callback(level, tag, format, args);
}

void LogUtils::MltCrash(int code, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    MltCrashV(code, format, args);
    va_end(args);
}

void LogUtils::MltCrashV(int code, const char* format, va_list args)
{
    if (const CrashCallback callback = crash_callback_.load(std::memory_order_acquire))
        callback(code, format, args);
}

} // namespace tarvo::base
