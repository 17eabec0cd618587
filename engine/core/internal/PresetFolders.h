/*
 * PresetFolders.h -- where presets live and which preset names may be looked up there.
 */
#ifndef MLT_INTERNAL_PRESET_FOLDERS_H
#define MLT_INTERNAL_PRESET_FOLDERS_H

#include <string>

namespace mlt::internal {

// The root of the preset folders: the process environment's "MLT_PRESETS_PATH", else the
// engine environment's "MLT_DATA" followed by "/presets"; empty when neither is known.
std::string presetsFolder();

// Whether name may name a preset. Preset names come from property values, which come from
// project files and templates; a name must not reach outside the preset folders, so absolute
// paths and names containing ".." are refused, as are null and empty names.
bool isPresetName(const char *name);

} // namespace mlt::internal

#endif
