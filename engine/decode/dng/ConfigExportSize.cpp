#include "ConfigExportSize.h"

namespace dng {

namespace {

// Widths and heights share one table: the panorama sides are 2:1 of the same steps.
const std::map<int, int>& dualFisheyeSizes()
{
    static const std::map<int, int> sizes = {{7680, 7760}, {15360, 15520}};
    return sizes;
}

const std::map<int, int>& noSizes()
{
    static const std::map<int, int> none;
    return none;
}

} // namespace

const std::map<int, int>& ConfigExportSize::map_width_size(DeviceType device)
{
    return device == DeviceType::DualFisheyeCamera ? dualFisheyeSizes() : noSizes();
}

const std::map<int, int>& ConfigExportSize::map_height_size(DeviceType device)
{
    return device == DeviceType::DualFisheyeCamera ? dualFisheyeSizes() : noSizes();
}

std::optional<int> ConfigExportSize::lookup(const std::map<int, int>& table, int size)
{
    const auto entry = table.find(size);
    if (entry == table.end())
        return std::nullopt;
    return entry->second;
}

} // namespace dng
