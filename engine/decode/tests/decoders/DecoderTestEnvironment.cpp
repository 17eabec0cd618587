// The engine as start-up leaves it for the decoders: factory initialised, GL provider installed,
// texture pool made, and a log capture the tests can search.

#include "DecoderTestEnvironment.h"

#include "GLFactory.h"
#include "GLProviderApple.h"
#include "MltContext.h"
#include "base/tarvo_log.h"
#include "effects/GlslManager.h"
#include "mlt_factory.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace {

std::mutex g_logMutex;
std::vector<std::string> g_log;

void captureLog(int, const char *, const char *format, va_list arguments)
{
    char text[4096];
    std::vsnprintf(text, sizeof text, format, arguments);
    std::lock_guard<std::mutex> lock(g_logMutex);
    g_log.push_back(text);
}

class DecoderEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        tarvo_log_set_callback(captureLog);
        mlt_factory_init(nullptr);
        IGLContextProvider **slot = GLFactory::get_instance();
        if (!*slot)
            *slot = new GLProviderApple(); // never replaced or freed, as at start-up
        new GlslManager();                 // owned by the global properties
    }
    void TearDown() override
    {
        if (GlslManager *manager = GlslManager::get_instance()) {
            MltContext::sharedMltContext()->useAsCurrentContext();
            manager->onPurge();
            MltContext::clearCurrentContext();
        }
        mlt_factory_close();
    }
};

const auto *g_environment = ::testing::AddGlobalTestEnvironment(new DecoderEnvironment);

} // namespace

// libx265, which writes the HEVC clips, keeps per-encoder buffers it never frees.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libx265.so\n";
}

void clearDecoderLog()
{
    std::lock_guard<std::mutex> lock(g_logMutex);
    g_log.clear();
}

int countDecoderLog(const std::string &fragment)
{
    std::lock_guard<std::mutex> lock(g_logMutex);
    int count = 0;
    for (const std::string &line : g_log)
        count += line.find(fragment) != std::string::npos;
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
