// Collects the base library's log lines for the lifetime of the object, formatted, and puts the
// default output back afterwards.
#ifndef TESTS_TARVO_LOG_CAPTURE_H
#define TESTS_TARVO_LOG_CAPTURE_H

#include "base/tarvo_log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

class TarvoLogCapture
{
public:
    TarvoLogCapture()
    {
        std::lock_guard<std::mutex> guard(mutex());
        lines().clear();
        tarvo_log_set_callback(&TarvoLogCapture::collect);
    }
    ~TarvoLogCapture() { tarvo_log_set_callback(tarvo_log_default_callback); }
    TarvoLogCapture(const TarvoLogCapture &) = delete;
    TarvoLogCapture &operator=(const TarvoLogCapture &) = delete;

    struct Line
    {
        int level;
        std::string text;
    };

    std::vector<Line> taken() const
    {
        std::lock_guard<std::mutex> guard(mutex());
        return lines();
    }

    // Whether some line of that level or above contains the text.
    bool contains(const std::string &text, int minimumLevel = TARVO_LOG_LEVEL_DEFAULT) const
    {
        for (const Line &line : taken())
            if (line.level >= minimumLevel && line.text.find(text) != std::string::npos)
                return true;
        return false;
    }

    std::string all() const
    {
        std::string text;
        for (const Line &line : taken())
            text += line.text + "\n";
        return text;
    }

private:
    static std::mutex &mutex()
    {
        static std::mutex instance;
        return instance;
    }
    static std::vector<Line> &lines()
    {
        static std::vector<Line> instance;
        return instance;
    }
    static void collect(int level, const char *, const char *format, va_list args)
    {
        char buffer[4096];
        vsnprintf(buffer, sizeof buffer, format, args);
        std::lock_guard<std::mutex> guard(mutex());
        lines().push_back({level, buffer});
    }
};

#endif
