#include "LogCapture.h"

#include "mlt_log.h"

#include <cstdarg>
#include <cstdio>

namespace {

std::vector<LogCapture::Line> g_lines;

void capture(void*, int level, const char* format, va_list arguments)
{
    char text[1024];
    std::vsnprintf(text, sizeof text, format, arguments);
    g_lines.push_back({level, text});
}

} // namespace

LogCapture::LogCapture()
{
    g_lines.clear();
    mlt_log_set_callback(capture);
}

LogCapture::~LogCapture()
{
    mlt_log_set_callback(nullptr);
    g_lines.clear();
}

const std::vector<LogCapture::Line>& LogCapture::lines() const
{
    return g_lines;
}

bool LogCapture::has(int level, const std::string& text) const
{
    for (const Line& line : g_lines)
    {
        if (line.level == level && line.text == text)
            return true;
    }
    return false;
}

bool LogCapture::hasErrorStartingWith(const std::string& prefix) const
{
    for (const Line& line : g_lines)
    {
        if (line.level == MLT_LOG_ERROR && line.text.rfind(prefix, 0) == 0)
            return true;
    }
    return false;
}

int LogCapture::errorCount() const
{
    int count = 0;
    for (const Line& line : g_lines)
        count += line.level == MLT_LOG_ERROR ? 1 : 0;
    return count;
}

void LogCapture::clear()
{
    g_lines.clear();
}
