#include "TestEngine.h"

#include "GLFactory.h"
#include "GLProviderApple.h"
#include "MltContext.h"
#include "base/tarvo_log.h"
#include "effects/GlslManager.h"
#include "mlt_factory.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <utility>
#include <vector>

namespace {

// Never destroyed: worker threads of the engine may still log while the program exits.
struct LogCapture
{
    std::mutex mutex;
    std::vector<std::pair<int, std::string>> lines; // level, text
};

LogCapture &logCapture()
{
    static LogCapture *capture = new LogCapture;
    return *capture;
}

void captureLog(int level, const char *, const char *format, va_list arguments)
{
    char text[4096];
    std::vsnprintf(text, sizeof text, format, arguments);
    LogCapture &capture = logCapture();
    std::lock_guard<std::mutex> lock(capture.mutex);
    capture.lines.emplace_back(level, text);
}

} // namespace

// libx265, which writes the HEVC clips of the decode tests, keeps per-encoder buffers it never
// frees. Every decode test program starts its engine here, so the list is linked into each.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libx265.so\n";
}

void startTestEngine(int logLevel)
{
    tarvo_log_set_callback(captureLog);
    if (logLevel > 0)
        tarvo_log_set_loglevel(logLevel);
    mlt_factory_init(nullptr);
    IGLContextProvider **slot = GLFactory::get_instance();
    if (!*slot)
        *slot = new GLProviderApple(); // never replaced or freed, as at start-up
    new GlslManager();                 // owned by the global properties
}

void stopTestEngine()
{
    if (GlslManager *manager = GlslManager::get_instance()) {
        MltContext::sharedMltContext()->useAsCurrentContext();
        manager->onPurge();
        MltContext::clearCurrentContext();
    }
    mlt_factory_close();
}

void clearTarvoLog()
{
    LogCapture &capture = logCapture();
    std::lock_guard<std::mutex> lock(capture.mutex);
    capture.lines.clear();
}

int countTarvoLog(const std::string &fragment, int minimumLevel)
{
    LogCapture &capture = logCapture();
    std::lock_guard<std::mutex> lock(capture.mutex);
    int count = 0;
    for (const auto &[level, line] : capture.lines)
        count += level >= minimumLevel && line.find(fragment) != std::string::npos;
    return count;
}

GLCurrent::GLCurrent()
{
    current_ = MltContext::sharedMltContext()->useAsCurrentContext();
}

GLCurrent::~GLCurrent()
{
    MltContext::clearCurrentContext();
}
