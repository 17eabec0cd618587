// Run-time settings (AVFRuntimeConfig), the engine configuration (MltConfig) and its cloud
// settings file.

#include "ABConfig.h"
#include "AVFRuntimeConfig.h"
#include "MltConfig.h"
#include "mlt_profile.h"
#include "../base/tests/tarvo_log_capture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

AVFRuntimeConfig &config()
{
    return *AVFRuntimeConfig::instance();
}

TEST(RuntimeConfig, StitchingSettingsComeFromTheHostObject)
{
    ABConfig::setABConfig(R"({"parallel_stitch_mask": 3, "enable_parallel_stitch": "1"})");
    EXPECT_EQ(MltConfig::ParallelStitchingMask(), 3);
    EXPECT_TRUE(MltConfig::IsParallelStitchingEnabled());

    // A number is not the text "1"; the mask set before is kept.
    ABConfig::setABConfig(R"({"enable_parallel_stitch": 1})");
    EXPECT_FALSE(MltConfig::IsParallelStitchingEnabled());
    EXPECT_EQ(MltConfig::ParallelStitchingMask(), 3);

    ABConfig::setABConfig(R"({"parallel_stitch_mask": 511, "stitcher_backend_type": 258,
                              "parallel_pipeline_applied_scenes": 3, "rect_nowait_enabled": 0})");
    EXPECT_EQ(MltConfig::ParallelStitchingMask(), 255);
    EXPECT_EQ(MltConfig::StitcherBackendType(), 2);
    EXPECT_EQ(MltConfig::ParallelPipelineAppliedScenes(), 3);
    EXPECT_EQ(mlt_config_parallel_pipeline_applied_scenes(), 3);
    EXPECT_FALSE(MltConfig::IsRectNoWaitEnabled());

    ABConfig::setABConfig(R"({"parallel_stitch_mask": 255, "enable_parallel_stitch": "0", "stitcher_backend_type": 0,
                              "parallel_pipeline_applied_scenes": 0, "rect_nowait_enabled": 1})");
}

TEST(RuntimeConfig, MembersAreTypedByTheirJsonKind)
{
    config().setABConfig(R"({"cfg_test.real": 2.5, "cfg_test.whole": 3.0, "cfg_test.big": 4294967296,
                             "cfg_test.text": "7", "cfg_test.flag": true, "cfg_test.null": null,
                             "cfg_test.list": [1], "cfg_test.object": {"a": 1}})");
    struct Case
    {
        const char *key;
        bool present;
        int integer;
        const char *text;
    };
    const Case cases[] = {
        {"cfg_test.real", true, 0, ""},   // a real read as an integer is 0
        {"cfg_test.whole", true, 3, ""},  // 3.0 is an integer
        {"cfg_test.big", true, 0, ""},    // beyond 32 bits: a real
        {"cfg_test.text", true, 0, "7"},  // texts are not converted
        {"cfg_test.flag", true, 0, ""},   // a boolean is neither
        {"cfg_test.null", false, -1, "d"},
        {"cfg_test.list", false, -1, "d"},
        {"cfg_test.object", false, -1, "d"},
    };
    for (const Case &entry : cases) {
        SCOPED_TRACE(entry.key);
        int out = 99;
        EXPECT_EQ(config().get(entry.key, &out), entry.present);
        EXPECT_EQ(out, entry.present ? entry.integer : 99);
        EXPECT_EQ(config().getABConfig<int>(entry.key, -1), entry.integer);
        EXPECT_EQ(config().getABConfig<std::string>(entry.key, "d"), entry.text);
    }
}

TEST(RuntimeConfig, TextThatIsNotAnObjectChangesNothing)
{
    config().setABConfig(R"({"cfg_test.kept": 5})");
    for (const char *text : {"", "not json", "[1, 2]", "{\"cfg_test.kept\": 6", "42"})
        config().setABConfig(text);
    ABConfig::setABConfig(nullptr);
    EXPECT_EQ(config().get_default("cfg_test.kept", 0), 5);
}

TEST(RuntimeConfig, MissingKeysFallBackToTheDefaultWithALogLine)
{
    TarvoLogCapture log;
    EXPECT_EQ(config().getABConfig<int>("cfg_test.never_set", 17), 17);
    EXPECT_EQ(config().getABConfig<std::string>("cfg_test.never_set", "x"), "x");
    EXPECT_TRUE(log.contains("ab config no key:cfg_test.never_set，use default value")) << log.all();
    EXPECT_EQ(log.taken().front().level, TARVO_LOG_LEVEL_DEBUG);
}

TEST(RuntimeConfig, SetChangesOnlyKeysThatExist)
{
    config().set("cfg_test.absent", 4);
    EXPECT_FALSE(config().get("cfg_test.absent", nullptr));

    config().setABConfig(R"({"cfg_test.settable": "text"})");
    config().set("cfg_test.settable", 4);
    EXPECT_EQ(config().getABConfig<int>("cfg_test.settable", 0), 4);
    EXPECT_EQ(config().getABConfig<std::string>("cfg_test.settable", "d"), "");

    // The 4K 1:1 switches exist from the start.
    EXPECT_FALSE(config().is4K1x1HwBroken());
    config().set("force_4k_1:1_sw_decoder_static", 1);
    EXPECT_TRUE(config().is4K1x1HwBroken());
    config().set("force_4k_1:1_sw_decoder_static", 0);
    config().set("force_4k_1:1_sw_decoder", 2);
    EXPECT_TRUE(config().is4K1x1HwBroken());
    config().set("force_4k_1:1_sw_decoder", 0);
    EXPECT_FALSE(config().is4K1x1HwBroken());
}

TEST(RuntimeConfig, DeviceAndSocModels)
{
    config().setDeviceModel("desktop");
    config().setSocModel("x86_64");
    EXPECT_EQ(config().getDeviceModel(), "desktop");
    EXPECT_EQ(config().getSocModel(), "x86_64");
}

TEST(RuntimeConfig, DataKeyIsASettingThatNeverReachesTheLog)
{
    EXPECT_EQ(MltConfig::DataKey(), MltConfig::kDefaultDataKey);
    {
        TarvoLogCapture log;
        config().setABConfig(R"({"data_key": "fedcba9876543210", "cfg_test.visible": 1})");
        EXPECT_EQ(MltConfig::DataKey(), "fedcba9876543210");
        config().setABConfig(R"({"data_key": "fedcba98765)");
        config().setABConfig(R"({"cfg_test.visible": 2})");
        const std::string lines = log.all();
        EXPECT_EQ(lines.find("fedcba98765"), std::string::npos) << lines;
        EXPECT_NE(lines.find("setABConfig:"), std::string::npos) << lines;
        EXPECT_NE(lines.find("cfg_test.visible"), std::string::npos) << lines;
        EXPECT_NE(lines.find("setABConfig:{\"cfg_test.visible\": 2}"), std::string::npos) << lines;
    }
    // An empty key would mean an all-zero key: the default stays in force.
    config().setABConfig(R"({"data_key": ""})");
    EXPECT_EQ(MltConfig::DataKey(), MltConfig::kDefaultDataKey);
    config().setABConfig(std::string("{\"data_key\": \"") + MltConfig::kDefaultDataKey + "\"}");
}

TEST(MltConfigTest, ProfileScenes)
{
    EXPECT_EQ(MltConfig::ProfileScens(nullptr), 0);
    mlt_profile profile = mlt_profile_new();
    ASSERT_NE(profile, nullptr);
    profile->is_preview = 1;
    EXPECT_EQ(MltConfig::ProfileScens(profile), 1);
    profile->is_preview = 0;
    EXPECT_EQ(MltConfig::ProfileScens(profile), 2);
    mlt_profile_close(profile);
}

TEST(MltConfigTest, Ios26SwitchOfTheTableDefaultsToOne)
{
    EXPECT_EQ(mlt_config_is_ios26_remote_avasset_new(), 1);
    config().setABConfig(R"({"ios26_remote_avasset_new": 0})");
    EXPECT_EQ(mlt_config_is_ios26_remote_avasset_new(), 0);
    config().setABConfig(R"({"ios26_remote_avasset_new": 1})");
}

class CloudSettingsFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/config_test_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::string write(const std::string &contents) const
    {
        const std::string path = (folder_ / "editor_cloud_config.plist").string();
        std::ofstream(path) << contents;
        return path;
    }

    static std::string plist(const std::string &body)
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
               "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
               "<plist version=\"1.0\">\n<dict>\n" +
               body + "</dict>\n</plist>\n";
    }

    std::filesystem::path folder_;
};

TEST_F(CloudSettingsFile, ReadsTheSwitchFromTheDictionary)
{
    struct Case
    {
        std::string contents;
        bool expected;
        bool loads;
    };
    const Case cases[] = {
        {plist("  <key>ios26_remote_avasset_new</key>\n  <false/>\n"), false, true},
        {plist("  <key>ios26_remote_avasset_new</key>\n  <true/>\n"), true, true},
        {plist("  <key>ios26_remote_avasset_new</key>\n  <integer>0</integer>\n"), false, true},
        {plist("  <key>nested</key>\n  <dict><key>ios26_remote_avasset_new</key><false/></dict>\n"
               "  <key>other</key>\n  <string>x</string>\n"),
         true, true},
        {plist(""), true, true},
        {"<plist><dict><key>ios26_remote_avasset_new</key><false/>", true, false},
        {"<plist><array><false/></array></plist>", true, false},
    };
    for (const Case &entry : cases) {
        SCOPED_TRACE(entry.contents);
        TarvoLogCapture log;
        const MltConfig config(write(entry.contents));
        EXPECT_EQ(config.IsIOS26RemoteAvassetNew(), entry.expected);
        EXPECT_EQ(log.contains("MltConfig get cloud config success: "), entry.loads) << log.all();
        EXPECT_EQ(log.contains("MltConfig get cloud config failed"), !entry.loads) << log.all();
    }
}

TEST_F(CloudSettingsFile, MissingFileKeepsTheDefault)
{
    const MltConfig config((folder_ / "absent.plist").string());
    EXPECT_TRUE(config.IsIOS26RemoteAvassetNew());
}

TEST_F(CloudSettingsFile, SuccessLineDescribesTheDictionary)
{
    TarvoLogCapture log;
    const MltConfig config(write(plist("<key>ios26_remote_avasset_new</key><false/><key>limit</key><real>1.5</real>")));
    EXPECT_TRUE(log.contains("ios26_remote_avasset_new = 0;")) << log.all();
    EXPECT_TRUE(log.contains("limit = 1.5")) << log.all();
    EXPECT_EQ(log.taken().front().level, TARVO_LOG_LEVEL_ERROR);
}

} // namespace
