#include <gtest/gtest.h>

#include "mlt_log.h"
#include "mlt_properties.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct Received
{
    void *object;
    int level;
    std::string text;
};

std::vector<Received> &received()
{
    static std::vector<Received> messages;
    return messages;
}

void hostCallback(void *object, int level, const char *format, va_list arguments)
{
    char text[256];
    std::vsnprintf(text, sizeof text, format, arguments);
    received().push_back({object, level, text});
}

// Puts the process-wide log back as it starts: file output, level 48.
class Log : public ::testing::Test
{
protected:
    void SetUp() override { received().clear(); }
    void TearDown() override
    {
        mlt_log_set_level(MLT_LOG_DEBUG);
        mlt_log_set_output(1);
    }
};

TEST_F(Log, HostCallbackGetsEveryLevelAndTheFormattedArguments)
{
    mlt_log_set_callback(hostCallback);
    mlt_log_set_level(MLT_LOG_ERROR);
    EXPECT_EQ(mlt_log_get_level(), MLT_LOG_ERROR);
    int object = 0;
    mlt_log(&object, MLT_LOG_INFO, "value %d of %s", 3, "three");
    mlt_log(nullptr, MLT_LOG_DEBUG, "debug");
    ASSERT_EQ(received().size(), 2u);
    EXPECT_EQ(received()[0].object, &object);
    EXPECT_EQ(received()[0].level, MLT_LOG_INFO);
    EXPECT_EQ(received()[0].text, "value 3 of three");
    EXPECT_EQ(received()[1].level, MLT_LOG_DEBUG);
}

TEST_F(Log, WithoutCallbackNothingIsWritten)
{
    mlt_log_set_callback(nullptr);
    mlt_log(nullptr, MLT_LOG_FATAL, "%s", "goes nowhere");
    mlt_log_set_callback(hostCallback);
    mlt_log(nullptr, MLT_LOG_FATAL, "%s", "arrives");
    ASSERT_EQ(received().size(), 1u);
    EXPECT_EQ(received()[0].text, "arrives");
}

TEST_F(Log, TimingsDifferenceMovesTheStartToNow)
{
    const int64_t second = 1000000;
    int64_t start = mlt_log_timings_now() - second;
    const int64_t before = start;
    int64_t elapsed = mlt_log_timings_difference(&start);
    EXPECT_GE(elapsed, second);
    EXPECT_EQ(start, before + elapsed);
}

std::string readFile(const std::string &path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// "yyyy-MM-dd HH:mm:ss.SSS+hhmm mtlog[<this process>:<thread>]" at a place in the text.
bool stampedAt(const std::string &text, size_t at, size_t *length)
{
    int year, month, day, hour, minute, second, millisecond, zone, pid, consumed = 0;
    char sign = 0;
    unsigned long long thread = 0;
    int fields = std::sscanf(text.c_str() + at, "%4d-%2d-%2d %2d:%2d:%2d.%3d%c%4d mtlog[%d:%llu]%n", &year, &month,
                             &day, &hour, &minute, &second, &millisecond, &sign, &zone, &pid, &thread, &consumed);
    *length = static_cast<size_t>(consumed);
    return fields == 11 && consumed > 0 && (sign == '+' || sign == '-') && pid == getpid() && thread > 0;
}

// Runs in a fresh process (the log file is opened once per process): writes through the file
// callback into a documents folder of its own and checks what arrived. 0 when all is as expected.
int writeAndCheckLogFile()
{
    char folder[] = "/tmp/mtlog_test_XXXXXX";
    if (!mkdtemp(folder))
        return 2;
    setenv("XDG_DOCUMENTS_DIR", (std::string(folder) + "/nested/Documents").c_str(), 1);
    mlt_log_set_output(1);
    mlt_log_set_level(MLT_LOG_ERROR);

    mlt_properties producer = mlt_properties_new();
    mlt_properties_set(producer, "mlt_type", "producer");
    mlt_properties_set(producer, "mlt_service", "avformat");
    mlt_properties_set(producer, "resource", "/media/clip.mp4");
    mlt_properties filter = mlt_properties_new();
    mlt_properties_set(filter, "mlt_type", "filter");

    mlt_log(producer, MLT_LOG_ERROR, "kept %d", 1);
    mlt_log(producer, MLT_LOG_INFO, "dropped %d", 2);
    mlt_log(filter, MLT_LOG_FATAL, "no service");
    mlt_log(nullptr, MLT_LOG_ERROR, "bare");
    mlt_properties_close(producer);
    mlt_properties_close(filter);

    const std::string text = readFile(std::string(folder) + "/nested/Documents/ZKMediaEditor/mtlog.txt");
    const std::string banner = "\n******************MTLog Start*************\n\n\n";
    const std::vector<std::string> messages = {"/media/clip.mp4\n[producer avformat] kept 1", "[filter 0x",
                                               "bare"};
    bool good = text.compare(0, banner.size(), banner) == 0;
    size_t at = banner.size();
    for (const std::string &message : messages) {
        size_t stampLength = 0;
        good = good && stampedAt(text, at, &stampLength) && text.compare(at + stampLength, message.size(), message) == 0;
        at = text.find('\n', at + stampLength + message.size());
        good = good && at != std::string::npos;
        at += 1;
    }
    good = good && at == text.size() && text.find("dropped") == std::string::npos
           && text.find("] no service\n") != std::string::npos;
    if (!good) {
        std::fprintf(stderr, "unexpected log file:\n%s", text.c_str());
        return 1;
    }
    std::string command = std::string("rm -rf ") + folder;
    return std::system(command.c_str()) == 0 ? 0 : 3;
}

TEST(LogFile, FileCallbackWritesFilteredLinesWithDateProcessAndObject)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(writeAndCheckLogFile()), ::testing::ExitedWithCode(0), "");
}

} // namespace
