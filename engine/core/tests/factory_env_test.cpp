// The engine environment kept by the factory: before initialisation, after it, across repeated
// initialisations and after close.
#include "mlt_factory.h"
#include "mlt_log.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

const char *const kProcessVariables[] = {"MLT_NORMALISATION", "MLT_PRODUCER", "MLT_CONSUMER", "MLT_TEST_CARD",
                                         "MLT_PROFILE",       "MLT_DATA",     "MLT_REPOSITORY"};

struct LogLine
{
    int level;
    std::string text;
};

std::vector<LogLine> g_log;

void CaptureLog(void *, int level, const char *format, va_list arguments)
{
    char buffer[1024];
    vsnprintf(buffer, sizeof buffer, format, arguments);
    g_log.push_back({level, buffer});
}

// Each test starts uninitialised over a process environment without the engine's variables;
// the engine log is captured instead of written to the log file.
class FactoryEnvironmentTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        for (const char *name : kProcessVariables) {
            const char *value = getenv(name);
            saved_[name] = value ? std::optional<std::string>(value) : std::nullopt;
            unsetenv(name);
        }
        mlt_factory_close();
        g_log.clear();
        mlt_log_set_callback(CaptureLog);
    }

    void TearDown() override
    {
        mlt_factory_close();
        mlt_log_set_output(1);
        for (const auto &[name, value] : saved_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }

    static std::string Environment(const char *name)
    {
        const char *value = mlt_environment(name);
        return value ? value : "(null)";
    }

  private:
    std::map<std::string, std::optional<std::string>> saved_;
};

TEST_F(FactoryEnvironmentTest, NothingExistsBeforeInitialisation)
{
    EXPECT_EQ(mlt_global_properties(), nullptr);
    EXPECT_EQ(mlt_factory_directory(), nullptr);
    EXPECT_EQ(mlt_environment("MLT_PROFILE"), nullptr);
    EXPECT_EQ(mlt_environment_set("MLT_PROFILE", "dv_ntsc"), -1);
    mlt_factory_close(); // does nothing
    EXPECT_EQ(mlt_environment("MLT_PROFILE"), nullptr);
}

TEST_F(FactoryEnvironmentTest, InitialisationWritesTheDefaults)
{
    mlt_factory_init(nullptr);
    ASSERT_NE(mlt_global_properties(), nullptr);
    const struct
    {
        const char *name;
        const char *value;
    } defaults[] = {
        {"MLT_NORMALISATION", "PAL"}, {"MLT_PRODUCER", "loader"}, {"MLT_CONSUMER", "sdl"},
        {"MLT_TEST_CARD", "(null)"},  {"MLT_PROFILE", "dv_pal"},  {"MLT_DATA", "/share/mlt"},
    };
    for (const auto &entry : defaults)
        EXPECT_EQ(Environment(entry.name), entry.value) << entry.name;
}

TEST_F(FactoryEnvironmentTest, ProcessEnvironmentOverridesTheDefaults)
{
    const std::map<std::string, std::string> values = {
        {"MLT_NORMALISATION", "NTSC"}, {"MLT_PRODUCER", "color"},      {"MLT_CONSUMER", "null"},
        {"MLT_TEST_CARD", "black"},    {"MLT_PROFILE", "hd_1080p_25"}, {"MLT_DATA", "/opt/data"},
    };
    for (const auto &[name, value] : values)
        setenv(name.c_str(), value.c_str(), 1);
    mlt_factory_init(nullptr);
    for (const auto &[name, value] : values)
        EXPECT_EQ(Environment(name.c_str()), value) << name;
}

TEST_F(FactoryEnvironmentTest, EveryInitialisationRefreshesTheEnvironment)
{
    setenv("MLT_TEST_CARD", "black", 1);
    mlt_factory_init("/first/modules");
    mlt_environment_set("MLT_PROFILE", "set_by_a_profile");
    EXPECT_EQ(Environment("MLT_TEST_CARD"), "black");

    unsetenv("MLT_TEST_CARD");
    setenv("MLT_PRODUCER", "avformat", 1);
    mlt_factory_init("/second/modules");
    EXPECT_EQ(Environment("MLT_TEST_CARD"), "(null)");
    EXPECT_EQ(Environment("MLT_PRODUCER"), "avformat");
    EXPECT_EQ(Environment("MLT_PROFILE"), "dv_pal");
    EXPECT_STREQ(mlt_factory_directory(), "/first/modules") << "the modules folder is chosen once";
}

TEST_F(FactoryEnvironmentTest, SetAndGetAfterInitialisationAndNotAfterClose)
{
    mlt_factory_init(nullptr);
    EXPECT_EQ(mlt_environment_set("MLT_SANDBOXDIR", "/sandbox"), 0);
    EXPECT_EQ(Environment("MLT_SANDBOXDIR"), "/sandbox");
    EXPECT_EQ(mlt_environment(nullptr), nullptr);

    mlt_factory_close();
    EXPECT_EQ(mlt_global_properties(), nullptr);
    EXPECT_EQ(mlt_factory_directory(), nullptr);
    EXPECT_EQ(mlt_environment("MLT_SANDBOXDIR"), nullptr);
    EXPECT_EQ(mlt_environment_set("MLT_SANDBOXDIR", "/sandbox"), -1);

    // A closed factory initialises again from scratch.
    mlt_factory_init(nullptr);
    EXPECT_EQ(Environment("MLT_SANDBOXDIR"), "(null)");
    EXPECT_EQ(Environment("MLT_PRODUCER"), "loader");
}

TEST_F(FactoryEnvironmentTest, ModulesFolderComesFromTheArgumentThenTheEnvironment)
{
    const struct
    {
        const char *argument;
        const char *repository_variable;
        const char *expected; // null: the built-in folder
    } cases[] = {
        {"/given", "/from/env", "/given"},
        {"", "/from/env", "/from/env"},
        {nullptr, "/from/env", "/from/env"},
        {nullptr, "", nullptr},
        {nullptr, nullptr, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.argument ? c.argument : "(null)");
        c.repository_variable ? setenv("MLT_REPOSITORY", c.repository_variable, 1) : unsetenv("MLT_REPOSITORY");
        g_log.clear();
        mlt_factory_init(c.argument);
        const char *folder = mlt_factory_directory();
        ASSERT_NE(folder, nullptr);
        if (c.expected)
            EXPECT_STREQ(folder, c.expected);
        else
            EXPECT_TRUE(*folder != '\0' && std::string(folder) != "/from/env") << folder;
        // A configured folder that does not exist adds its own error line; the folder is
        // announced once at information level.
        ASSERT_FALSE(g_log.empty());
        EXPECT_EQ(g_log[0].level, MLT_LOG_INFO);
        EXPECT_EQ(g_log[0].text, std::string("REPOSITORY dir: ") + folder);
        for (size_t index = 1; index < g_log.size(); ++index)
            EXPECT_NE(g_log[index].level, MLT_LOG_INFO) << g_log[index].text;
        mlt_factory_close();
    }
}

} // namespace
