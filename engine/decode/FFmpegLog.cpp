#include "FFmpegLog.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace ffmpeg {

namespace {

// Anything above AV_LOG_ERROR is too chatty for the engine log.
constexpr int kMostVerbosePassedLevel = 23;
constexpr size_t kErrorTextCapacity = 1024;
constexpr size_t kMessageCapacity = 2048;

const char* level_name(int level)
{
    static const char* const kNames[] = {"PANIC", "FATAL", "ERROR", "WARNING", "INFO", "VERBOSE", "DEBUG", "TRACE"};
    constexpr int kLast = static_cast<int>(sizeof kNames / sizeof kNames[0]) - 1;
    int index = level < 0 ? 0 : level / 8;
    return kNames[index > kLast ? kLast : index];
}

void forward_to_base_log(void*, int level, const char* format, va_list args)
{
    if (level > kMostVerbosePassedLevel)
        return;
    thread_local char message[kMessageCapacity];
    vsnprintf(message, sizeof message, format, args);
    std::string line = std::string("[FFmpegAVLog](") + level_name(level) + ")" + message;
    TARVO_LOGE(TARVO_LOG_MODULE_GENERAL, "%s", line.c_str());
}

[[maybe_unused]] const bool kInstalledAtLoad = (register_log_callback(), true);

} // namespace

void register_log_callback()
{
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_callback(forward_to_base_log); });
}

void print_log(const ErrorInfo& info)
{
    av_log(nullptr, info.level, "[%s:%d in %s()] %s\n", info.file, info.line, info.function, info.message.c_str());
}

void print_error_code(const ErrorInfo& info)
{
    thread_local char text[kErrorTextCapacity];
    av_strerror(info.code, text, sizeof text);
    av_log(nullptr, info.level, "[%s:%d in %s()] %s (%d: %s)\n", info.file, info.line, info.function,
           info.message.c_str(), info.code, text);
}

} // namespace ffmpeg
