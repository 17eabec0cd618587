// The engine log: one process-wide callback and level. Without a host callback, lines go to
// "mtlog.txt" in the "ZKMediaEditor" folder of the user's documents folder.

#include "mlt_log.h"
#include "base/PlatformUtils.h"

#include "mlt_properties.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>

namespace {

constexpr int64_t kLogFileMaxAgeSeconds = 604800;

void fileCallback(void *object, int level, const char *format, va_list arguments);

std::atomic<int> g_level{MLT_LOG_DEBUG};
std::atomic<mlt_log_callback> g_callback{fileCallback};

std::string formatText(const char *format, va_list arguments)
{
    if (!format)
        return {};
    va_list copy;
    va_copy(copy, arguments);
    int size = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (size <= 0)
        return {};
    std::string text(static_cast<size_t>(size), '\0');
    std::vsnprintf(text.data(), text.size() + 1, format, arguments);
    return text;
}

__attribute__((format(printf, 1, 2))) std::string printText(const char *format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    std::string text = formatText(format, arguments);
    va_end(arguments);
    return text;
}

const char *orNull(const char *text)
{
    return text ? text : "(null)";
}

// The object's resource on a line of its own, then its type and service (or address).
std::string objectPrefix(void *object)
{
    if (!object)
        return {};
    auto properties = static_cast<mlt_properties>(object);
    std::string prefix;
    if (const char *resource = mlt_properties_get(properties, "resource"))
        prefix = printText("%s\n", resource);
    const char *type = mlt_properties_get(properties, "mlt_type");
    if (const char *service = mlt_properties_get(properties, "mlt_service"))
        prefix += printText("[%s %s] ", orNull(type), service);
    else
        prefix += printText("[%s %p] ", orNull(type), object);
    return prefix;
}

// "yyyy-MM-dd HH:mm:ss.SSSZ" in local time, the zone as +hhmm.
std::string dateText()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    char date[32];
    char zone[16];
    std::strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S", &local);
    std::strftime(zone, sizeof zone, "%z", &local);
    return printText("%s.%03ld%s", date, now.tv_nsec / 1000000, zone);
}

// The creation date when the file system records one, else the last modification.
bool fileCreationTime(const std::filesystem::path &path, int64_t *seconds)
{
    struct statx info{};
    if (statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME | STATX_MTIME, &info) != 0)
        return false;
    *seconds = (info.stx_mask & STATX_BTIME) ? info.stx_btime.tv_sec : info.stx_mtime.tv_sec;
    return true;
}

void removeIfOld(const std::filesystem::path &path)
{
    int64_t created = 0;
    if (fileCreationTime(path, &created) && std::time(nullptr) - created >= kLogFileMaxAgeSeconds)
        std::remove(path.c_str());
}

FILE *openLogFile()
{
    std::filesystem::path folder = std::filesystem::path(tarvo::DocumentsFolder()) / "ZKMediaEditor";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    std::filesystem::path path = folder / "mtlog.txt";
    removeIfOld(path);
    FILE *file = std::fopen(path.c_str(), "a");
    if (!file)
        file = stderr;
    std::fputs("\n******************MTLog Start*************\n\n\n", file);
    std::fflush(file);
    return file;
}

FILE *logFile()
{
    static std::once_flag once;
    static FILE *file = nullptr;
    std::call_once(once, [] { file = openLogFile(); });
    return file;
}

bool levelWritten(int level)
{
    return level <= g_level.load();
}

void fileCallback(void *object, int level, const char *format, va_list arguments)
{
    if (!levelWritten(level))
        return;
    FILE *file = logFile();
    std::string prefix = printText("%s mtlog[%ld:%llu]", dateText().c_str(), static_cast<long>(getpid()),
                                   static_cast<unsigned long long>(gettid()));
    prefix += objectPrefix(object);
    std::string message = formatText(format, arguments);
    std::fprintf(file, "%s%s\n", prefix.c_str(), message.c_str());
    std::fflush(file);
}

int syslogPriority(int level)
{
    if (level <= MLT_LOG_FATAL)
        return LOG_CRIT;
    if (level <= MLT_LOG_ERROR)
        return LOG_ERR;
    if (level <= MLT_LOG_WARNING)
        return LOG_WARNING;
    if (level <= MLT_LOG_INFO)
        return LOG_INFO;
    return LOG_DEBUG;
}

void syslogCallback(void *object, int level, const char *format, va_list arguments)
{
    if (!levelWritten(level))
        return;
    std::string prefix = objectPrefix(object);
    std::string message = formatText(format, arguments);
    syslog(syslogPriority(level), "%s%s", prefix.c_str(), message.c_str());
}

int64_t microsecondsNow()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

} // namespace

extern "C" {

void mlt_log(void *object, int level, const char *format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    mlt_vlog(object, level, format, arguments);
    va_end(arguments);
}

void mlt_vlog(void *object, int level, const char *format, va_list arguments)
{
    if (mlt_log_callback callback = g_callback.load())
        callback(object, level, format, arguments);
}

int mlt_log_get_level(void)
{
    return g_level.load();
}

void mlt_log_set_level(int level)
{
    g_level.store(level);
}

void mlt_log_set_callback(mlt_log_callback callback)
{
    g_callback.store(callback);
}

void mlt_log_set_output(int kind)
{
    g_callback.store(kind == 0 ? syslogCallback : fileCallback);
}

int64_t mlt_log_timings_now(void)
{
    return microsecondsNow();
}

int64_t mlt_log_timings_difference(int64_t *start)
{
    int64_t now = microsecondsNow();
    if (!start)
        return 0;
    int64_t difference = now - *start;
    *start = now;
    return difference;
}

} // extern "C"
