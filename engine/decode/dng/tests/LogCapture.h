// Collects the engine log while it lives, so tests can check the messages a failure logs.
#ifndef ENGINE_DECODE_DNG_TESTS_LOG_CAPTURE_H
#define ENGINE_DECODE_DNG_TESTS_LOG_CAPTURE_H

#include <string>
#include <vector>

class LogCapture
{
public:
    struct Line
    {
        int level;
        std::string text;
    };

    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<Line>& lines() const;
    // Whether a line at that level has exactly this text.
    bool has(int level, const std::string& text) const;
    // Whether any error line starts with this prefix.
    bool hasErrorStartingWith(const std::string& prefix) const;
    int errorCount() const;
    void clear();
};

#endif
