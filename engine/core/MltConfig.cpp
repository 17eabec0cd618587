#include "MltConfig.h"

#include "AVFRuntimeConfig.h"
#include "base/tarvo_log.h"
#include "internal/PropertyList.h"
#include "mlt_profile.h"

#include <filesystem>
#include <system_error>

namespace {

constexpr const char kCloudConfigFile[] = "editor_cloud_config.plist";
constexpr const char kIOS26RemoteAvassetNew[] = "ios26_remote_avasset_new";

std::string cloudConfigPath()
{
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    return ((error ? std::filesystem::path("/tmp") : folder) / kCloudConfigFile).string();
}

int lowByte(int value)
{
    return value & 0xff;
}

int setting(const char *key, int defaultValue)
{
    return AVFRuntimeConfig::instance()->getABConfig<int>(key, defaultValue);
}

} // namespace

MltConfig *MltConfig::GetInstance()
{
    static MltConfig *const config = new MltConfig(cloudConfigPath());
    return config;
}

MltConfig::MltConfig(const std::string &path)
{
    PropertyList settings;
    if (!settings.load(path)) {
        TARVO_LOG(TARVO_LOG_LEVEL_ERROR, TARVO_LOG_MODULE_GENERAL, "MltConfig get cloud config failed");
        return;
    }
    TARVO_LOG(TARVO_LOG_LEVEL_ERROR, TARVO_LOG_MODULE_GENERAL, "MltConfig get cloud config success: %s",
              settings.description().c_str());
    ios26_remote_avasset_new_ = settings.boolValue(kIOS26RemoteAvassetNew, ios26_remote_avasset_new_);
}

int MltConfig::ProfileScens(mlt_profile profile)
{
    if (!profile)
        return 0;
    return profile->is_preview ? 1 : 2;
}

bool MltConfig::IsIOS26RemoteAvassetNew() const
{
    return ios26_remote_avasset_new_;
}

bool MltConfig::IsParallelStitchingEnabled()
{
    return AVFRuntimeConfig::instance()->getABConfig<std::string>("enable_parallel_stitch", "0") == "1";
}

int MltConfig::ParallelStitchingMask()
{
    return lowByte(setting("parallel_stitch_mask", 255));
}

int MltConfig::ParallelPipelineAppliedScenes()
{
    return lowByte(setting("parallel_pipeline_applied_scenes", 0));
}

bool MltConfig::IsRectNoWaitEnabled()
{
    return setting("rect_nowait_enabled", 1) != 0;
}

int MltConfig::StitcherBackendType()
{
    return lowByte(setting("stitcher_backend_type", 0));
}

std::string MltConfig::DataKey()
{
    const std::string key =
        AVFRuntimeConfig::instance()->getABConfig<std::string>(AVFRuntimeConfig::kDataKeySetting, kDefaultDataKey);
    return key.empty() ? std::string(kDefaultDataKey) : key;
}

int mlt_config_is_ios26_remote_avasset_new(void)
{
    return setting(kIOS26RemoteAvassetNew, 1);
}

int mlt_config_parallel_pipeline_applied_scenes(void)
{
    return MltConfig::ParallelPipelineAppliedScenes();
}
