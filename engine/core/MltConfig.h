/*
 * MltConfig.h -- the engine's configuration as its subsystems read it: the cloud settings
 * file "editor_cloud_config.plist" in the temporary folder, read once, and typed lookups into
 * the run-time settings table (AVFRuntimeConfig) with their defaults.
 *
 * The lookups read the table at every call, so they follow settings the host loads later;
 * the values from the settings file are fixed once the instance exists.
 */
#ifndef MLT_CONFIG_H
#define MLT_CONFIG_H

#include "mlt_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The run-time setting "ios26_remote_avasset_new" (default 1); independent of the settings
 * file. */
extern int mlt_config_is_ios26_remote_avasset_new(void);
/* MltConfig::ParallelPipelineAppliedScenes(). */
extern int mlt_config_parallel_pipeline_applied_scenes(void);

#ifdef __cplusplus
}

#include <string>

class MltConfig
{
public:
    // The data key that the engine's resources and templates are encrypted with, used when
    // the run-time settings name none. Changing it makes the files already shipped unreadable.
    static constexpr const char kDefaultDataKey[] = "5d3f9a17c08e64b2";

    // The process-wide instance, reading the settings file of the temporary folder on first use.
    static MltConfig *GetInstance();
    // An instance reading the settings file at cloudConfigPath.
    explicit MltConfig(const std::string &cloudConfigPath);

    // 0 without a profile, 1 for a preview profile, 2 for any other rendering: the bits of
    // the applied-scenes mask.
    static int ProfileScens(mlt_profile profile);

    // The settings file's "ios26_remote_avasset_new" (default true).
    bool IsIOS26RemoteAvassetNew() const;

    // "enable_parallel_stitch" is exactly the text "1" (default "0").
    static bool IsParallelStitchingEnabled();
    // Low 8 bits of "parallel_stitch_mask" (default 255).
    static int ParallelStitchingMask();
    // Low 8 bits of "parallel_pipeline_applied_scenes" (default 0).
    static int ParallelPipelineAppliedScenes();
    // "rect_nowait_enabled" is non-zero (default 1).
    static bool IsRectNoWaitEnabled();
    // Low 8 bits of "stitcher_backend_type" (default 0).
    static int StitcherBackendType();

    // The 16-character data key for the engine's encrypted resources: the run-time setting
    // AVFRuntimeConfig::kDataKeySetting when it is a non-empty text, else kDefaultDataKey.
    // A secret: never log it.
    static std::string DataKey();

private:
    bool ios26_remote_avasset_new_ = true;
};
#endif

#endif
