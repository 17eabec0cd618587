#include "tarvo_log.h"

#include "LogUtils.h"

#include <atomic>
#include <cstdint>
#include <cstdio>

using tarvo::base::LogUtils;

namespace {

std::atomic<int32_t> s_instance_id{0};

constexpr size_t kMessageCapacity = 1024;
constexpr const char* kYellow = "\033[33m";
constexpr const char* kRed = "\033[31m";
constexpr const char* kReset = "\033[0m";

const char* level_name(int level)
{
    static const char* const kNames[] = {"DEFAULT", "VERBOSE", "DEBUG", "INFO", "WARN", "ERROR", "FATAL"};
    if (level < TARVO_LOG_LEVEL_DEFAULT || level > TARVO_LOG_LEVEL_FATAL)
        return "UNKNOWN";
    return kNames[level - TARVO_LOG_LEVEL_DEFAULT];
}

const char* colour_prefix(int level)
{
    if (level == TARVO_LOG_LEVEL_WARN)
        return kYellow;
    if (level == TARVO_LOG_LEVEL_ERROR || level == TARVO_LOG_LEVEL_FATAL)
        return kRed;
    return "";
}

const char* colour_suffix(int level)
{
    return *colour_prefix(level) != '\0' ? kReset : "";
}

} // namespace

extern "C" {

void tarvo_log_c(int level, const char* tag, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    LogUtils::MltLogV(false, level, tag, format, args);
    va_end(args);
}

void tarvo_log_set_callback(tarvo_log_callback callback)
{
    LogUtils::SetCallback(callback);
}

void tarvo_log_set_loglevel(int level)
{
    LogUtils::SetLogLevel(level);
}

int tarvo_log_new_instance(void)
{
    return s_instance_id.fetch_add(1) + 1;
}

int tarvo_log_get_instance(void)
{
    return s_instance_id.load();
}

const char* tarvo_log_module_name(int module)
{
    static const char* const kNames[] = {"General", "Producer", "Consumer", "Filter", "Tractor",
                                         "Decoder", "Encoder",  "Mux",      "Demux",  "Render"};
    if (module < TARVO_LOG_MODULE_GENERAL || module > TARVO_LOG_MODULE_RENDER)
        return "Unknown";
    return kNames[module];
}

void tarvo_log_default_callback(int level, const char* tag, const char* format, va_list args)
{
    // vsnprintf cuts an overlong message to the buffer, keeping the terminator.
    char message[kMessageCapacity] = "";
    if (format != nullptr && std::vsnprintf(message, sizeof message, format, args) < 0)
        message[0] = '\0';
    std::printf("%s[%s]%s%s\n", colour_prefix(level), level_name(level), message, colour_suffix(level));
}

void tarvo_crash_set_callback(tarvo_crash_callback callback)
{
    LogUtils::SetCrashCallback(callback);
}

void tarvo_crash_c(int code, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    LogUtils::MltCrashV(code, format, args);
    va_end(args);
}

} // extern "C"
