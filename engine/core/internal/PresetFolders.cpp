#include "PresetFolders.h"

#include "mlt_factory.h"

#include <cstdlib>
#include <string_view>

namespace mlt::internal {

std::string presetsFolder()
{
    if (const char *path = std::getenv("MLT_PRESETS_PATH"))
        return path;
    const char *data = mlt_environment("MLT_DATA");
    return data ? std::string(data) + "/presets" : std::string();
}

bool isPresetName(const char *name)
{
    if (!name || !*name)
        return false;
    std::string_view text(name);
    return text.front() != '/' && text.find("..") == std::string_view::npos;
}

} // namespace mlt::internal
