// The guarded file functions and the preset-name guard.
#include "internal/PresetFolders.h"
#include "mlt_factory.h"
#include "mlt_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

TEST(FileFunctions, NullArgumentsAreRefused)
{
    struct stat info;
    EXPECT_EQ(mlt_fopen(nullptr, "r"), nullptr);
    EXPECT_EQ(mlt_fopen("/dev/null", nullptr), nullptr);
    EXPECT_EQ(tarvo_fopen(nullptr, "r"), nullptr);
    EXPECT_EQ(tarvo_fopen("/dev/null", nullptr), nullptr);
    EXPECT_EQ(mlt_stat(nullptr, &info), -1);
    EXPECT_EQ(mlt_stat("/", nullptr), -1);
    EXPECT_EQ(tarvo_stat(nullptr, &info), -1);
    EXPECT_EQ(tarvo_stat("/", nullptr), -1);
    EXPECT_EQ(mlt_access(nullptr, F_OK), -1);
    EXPECT_EQ(tarvo_remove(nullptr), -1);
}

TEST(FileFunctions, OtherwiseTheyAreTheSystemCalls)
{
    const std::string path =
        (std::filesystem::temp_directory_path() / ("qelt-file-" + std::to_string(getpid()))).string();
    FILE *file = mlt_fopen(path.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs("abc", file);
    std::fclose(file);
    struct stat info;
    EXPECT_EQ(mlt_stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_size, 3);
    EXPECT_EQ(tarvo_stat(path.c_str(), &info), 0);
    EXPECT_EQ(mlt_access(path.c_str(), F_OK), 0);
    file = tarvo_fopen(path.c_str(), "r");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    EXPECT_EQ(tarvo_remove(path.c_str()), 0);
    EXPECT_EQ(mlt_access(path.c_str(), F_OK), -1);
    EXPECT_EQ(mlt_fopen(path.c_str(), "r"), nullptr);
}

TEST(PresetNames, OnlyNamesInsideThePresetFoldersPass)
{
    const struct
    {
        const char *name;
        bool allowed;
    } cases[] = {
        {"dv_pal", true},
        {"consumer/avformat/youtube", true},
        {"high-quality.preset", true},
        {"/etc/passwd", false},
        {"/share/mlt/presets/x", false},
        {"..", false},
        {"../secret", false},
        {"a/../../b", false},
        {"a/..", false},
        {"", false},
        {nullptr, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(mlt::internal::isPresetName(c.name), c.allowed) << (c.name ? c.name : "(null)");
}

TEST(PresetNames, FolderComesFromThePresetsPathThenTheEngineData)
{
    const char *saved = getenv("MLT_PRESETS_PATH");
    const std::string savedValue = saved ? saved : "";
    setenv("MLT_PRESETS_PATH", "/custom/presets", 1);
    EXPECT_EQ(mlt::internal::presetsFolder(), "/custom/presets");
    unsetenv("MLT_PRESETS_PATH");
    mlt_factory_close();
    EXPECT_EQ(mlt::internal::presetsFolder(), "") << "no engine data before initialisation";
    mlt_factory_init(nullptr);
    mlt_environment_set("MLT_DATA", "/data");
    EXPECT_EQ(mlt::internal::presetsFolder(), "/data/presets");
    mlt_factory_close();
    if (saved)
        setenv("MLT_PRESETS_PATH", savedValue.c_str(), 1);
}

} // namespace
