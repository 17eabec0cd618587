// The sizes the demosaic step renders to for an output size of a DNG export: the camera's
// sensor rows are wider than the exported panorama, so each known output width and height
// has its own destination size.
#ifndef ENGINE_DECODE_DNG_CONFIG_EXPORT_SIZE_H
#define ENGINE_DECODE_DNG_CONFIG_EXPORT_SIZE_H

#include "DNGTypes.h"

#include <map>
#include <optional>

namespace dng {

class ConfigExportSize
{
public:
    // Output size to destination size, per device type; empty for a device without tables.
    static const std::map<int, int>& map_width_size(DeviceType device);
    static const std::map<int, int>& map_height_size(DeviceType device);

    // The table entry for a size, when there is one.
    static std::optional<int> lookup(const std::map<int, int>& table, int size);
};

} // namespace dng

#endif
