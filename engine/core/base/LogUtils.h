#ifndef TARVO_BASE_LOG_UTILS_H
#define TARVO_BASE_LOG_UTILS_H

#include "tarvo_log.h"

#include <atomic>
#include <cstdarg>

namespace tarvo::base {

// Process-wide state behind tarvo_log_c and tarvo_crash_c. Lines are filtered and
// dispatched without a lock, so the state is atomic; the setters are meant for start-up.
class LogUtils
{
public:
    using LogCallback = tarvo_log_callback;
    using CrashCallback = tarvo_crash_callback;

    static void SetCallback(LogCallback callback);
    static void SetLogLevel(int level);
    static void SetCrashCallback(CrashCallback callback);

    // The leading flag is accepted for callers that pass it and has no effect.
    static void MltLog(bool, int level, const char* tag, const char* format, ...) TARVO_PRINTF_FORMAT(4, 5);
    static void MltLogV(bool, int level, const char* tag, const char* format, va_list args);
    static void MltCrash(int code, const char* format, ...) TARVO_PRINTF_FORMAT(2, 3);
    static void MltCrashV(int code, const char* format, va_list args);

private:
    static std::atomic<LogCallback> callback_;
    static std::atomic<int> log_level_;
    static std::atomic<CrashCallback> crash_callback_;
};

} // namespace tarvo::base

#endif
