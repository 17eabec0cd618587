#include "base/LogUtils.h"
#include "base/tarvo_log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Line
{
    int level;
    std::string tag;
    std::string text;
};

std::vector<Line> g_lines;
std::vector<Line> g_crashes;

std::string Format(const char* format, va_list args)
{
    char buffer[512];
    std::vsnprintf(buffer, sizeof buffer, format, args);
    return buffer;
}

void CaptureLine(int level, const char* tag, const char* format, va_list args)
{
    g_lines.push_back(Line{level, tag, Format(format, args)});
}

void CaptureCrash(int code, const char* format, va_list args)
{
    g_crashes.push_back(Line{code, "", Format(format, args)});
}

// The log state is process-wide: every test starts from a capturing host callback and
// leaves the initial state behind.
class TarvoLog : public testing::Test
{
protected:
    void SetUp() override
    {
        g_lines.clear();
        g_crashes.clear();
        tarvo_log_set_callback(&CaptureLine);
        tarvo_log_set_loglevel(TARVO_LOG_LEVEL_DEFAULT);
    }

    void TearDown() override
    {
        tarvo_log_set_callback(&tarvo_log_default_callback);
        tarvo_log_set_loglevel(TARVO_LOG_LEVEL_DEFAULT);
        tarvo_crash_set_callback(nullptr);
    }
};

TEST_F(TarvoLog, MinimumLevelFiltersLines)
{
    tarvo_log_set_loglevel(TARVO_LOG_LEVEL_INFO);
    tarvo_log_c(TARVO_LOG_LEVEL_DEBUG, "tag", "dropped %d", 1);
    tarvo::base::LogUtils::MltLog(true, TARVO_LOG_LEVEL_DEBUG, "tag", "dropped %d", 2);
    EXPECT_TRUE(g_lines.empty());

    tarvo_log_c(TARVO_LOG_LEVEL_INFO, "tag", "kept %d", 3);
    tarvo::base::LogUtils::MltLog(false, TARVO_LOG_LEVEL_FATAL, "other", "kept %s", "four");
    ASSERT_EQ(2u, g_lines.size());
    EXPECT_EQ(TARVO_LOG_LEVEL_INFO, g_lines[0].level);
    EXPECT_EQ("tag", g_lines[0].tag);
    EXPECT_EQ("kept 3", g_lines[0].text);
    EXPECT_EQ(TARVO_LOG_LEVEL_FATAL, g_lines[1].level);
    EXPECT_EQ("kept four", g_lines[1].text);
}

TEST_F(TarvoLog, MacroWritesTheLinePrefix)
{
    const int line = __LINE__ + 1;
    TARVO_LOGW(TARVO_LOG_MODULE_DECODER, "[Error] open %s failed: %d", "clip.mp4", -2);
    TARVO_LOGI(TARVO_LOG_MODULE_GENERAL, "no arguments");

    ASSERT_EQ(2u, g_lines.size());
    const std::string instance = std::to_string(tarvo_log_get_instance());
    EXPECT_EQ(TARVO_LOG_LEVEL_WARN, g_lines[0].level);
    EXPECT_EQ("tarvo_native", g_lines[0].tag);
    EXPECT_EQ("[Tarvo][" + instance + "][Decoder][TarvoLogTest.cpp:" + std::to_string(line) +
                  "] [Error] open clip.mp4 failed: -2",
              g_lines[0].text);
    EXPECT_EQ(TARVO_LOG_LEVEL_INFO, g_lines[1].level);
    EXPECT_EQ("[Tarvo][" + instance + "][General][TarvoLogTest.cpp:" + std::to_string(line + 1) +
                  "] no arguments",
              g_lines[1].text);
}

TEST_F(TarvoLog, NullCallbacksDropEverything)
{
    tarvo_log_set_callback(nullptr);
    tarvo_log_c(TARVO_LOG_LEVEL_FATAL, "tag", "nobody hears %d", 1);
    tarvo_crash_c(3, "nobody hears %d", 2);
    tarvo::base::LogUtils::SetCallback(&CaptureLine);
    tarvo_log_c(TARVO_LOG_LEVEL_FATAL, "tag", "heard");
    ASSERT_EQ(1u, g_lines.size());
    EXPECT_EQ("heard", g_lines[0].text);
}

TEST_F(TarvoLog, CrashChannelIgnoresTheLevel)
{
    tarvo_log_set_loglevel(1000);
    tarvo_crash_set_callback(&CaptureCrash);
    tarvo_crash_c(11, "signal %d in %s", 11, "decoder");
    tarvo::base::LogUtils::MltCrash(6, "abort");
    ASSERT_EQ(2u, g_crashes.size());
    EXPECT_EQ(11, g_crashes[0].level);
    EXPECT_EQ("signal 11 in decoder", g_crashes[0].text);
    EXPECT_EQ(6, g_crashes[1].level);
    EXPECT_TRUE(g_lines.empty());
}

TEST_F(TarvoLog, ModuleNames)
{
    const char* const names[] = {"General", "Producer", "Consumer", "Filter", "Tractor",
                                 "Decoder", "Encoder",  "Mux",      "Demux",  "Render"};
    for (int module = 0; module < 10; ++module)
        EXPECT_STREQ(names[module], tarvo_log_module_name(module));
    EXPECT_STREQ("Unknown", tarvo_log_module_name(10));
    EXPECT_STREQ("Unknown", tarvo_log_module_name(-1));
}

TEST_F(TarvoLog, InstanceCounterCountsUp)
{
    const int before = tarvo_log_get_instance();
    EXPECT_EQ(before + 1, tarvo_log_new_instance());
    EXPECT_EQ(before + 2, tarvo_log_new_instance());
    EXPECT_EQ(before + 2, tarvo_log_get_instance());
}

void PrintDefault(int level, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    tarvo_log_default_callback(level, "tarvo_native", format, args);
    va_end(args);
}

std::string CaptureDefault(int level, const char* format, const char* argument)
{
    testing::internal::CaptureStdout();
    PrintDefault(level, format, argument);
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

TEST_F(TarvoLog, DefaultCallbackColoursByLevel)
{
    const struct
    {
        int level;
        std::string expected;
    } cases[] = {
        {TARVO_LOG_LEVEL_DEFAULT, "[DEFAULT]disk full\n"},
        {TARVO_LOG_LEVEL_VERBOSE, "[VERBOSE]disk full\n"},
        {TARVO_LOG_LEVEL_DEBUG, "[DEBUG]disk full\n"},
        {TARVO_LOG_LEVEL_INFO, "[INFO]disk full\n"},
        {TARVO_LOG_LEVEL_WARN, "\x1b[33m[WARN]disk full\x1b[0m\n"},
        {TARVO_LOG_LEVEL_ERROR, "\x1b[31m[ERROR]disk full\x1b[0m\n"},
        {TARVO_LOG_LEVEL_FATAL, "\x1b[31m[FATAL]disk full\x1b[0m\n"},
        {0, "[UNKNOWN]disk full\n"},
        {8, "[UNKNOWN]disk full\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        EXPECT_EQ(c.expected, CaptureDefault(c.level, "disk %s", "full"));
    }
}

TEST_F(TarvoLog, DefaultCallbackCutsLongMessages)
{
    const std::string long_text(3000, 'x');
    const std::string printed = CaptureDefault(TARVO_LOG_LEVEL_INFO, "%s", long_text.c_str());
    EXPECT_EQ("[INFO]" + std::string(1023, 'x') + "\n", printed);
}

TEST_F(TarvoLog, DefaultCallbackIsInstalledThroughTheFrontEnd)
{
    tarvo_log_set_callback(&tarvo_log_default_callback);
    testing::internal::CaptureStdout();
    tarvo_log_c(TARVO_LOG_LEVEL_ERROR, "tarvo_native", "code %d", -89);
    std::fflush(stdout);
    EXPECT_EQ("\x1b[31m[ERROR]code -89\x1b[0m\n", testing::internal::GetCapturedStdout());
}

} // namespace
