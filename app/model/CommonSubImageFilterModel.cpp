#include "CommonSubImageFilterModel.h"

#include "ZKFilter.h"

#include <cstdint>

namespace {

const QString kWidth = QStringLiteral("multi_angle_width");
const QString kHeight = QStringLiteral("multi_angle_height");
constexpr qint64 kDefaultWidth = 320;
constexpr qint64 kDefaultHeight = 180;

} // namespace

CommonSubImageFilterModel::CommonSubImageFilterModel()
{
    setFilterId(QStringLiteral("lumo.sub_image"));
    setFilterType(FilterType::SubImage);
}

CommonSubImageFilterModel::CommonSubImageFilterModel(const QJsonObject &json)
    : FilterModel(json)
{
}

// The copy is enabled, as the base copy leaves it.
CommonSubImageFilterModel::CommonSubImageFilterModel(const CommonSubImageFilterModel &other) = default;

FilterModel *CommonSubImageFilterModel::clone() const
{
    return new CommonSubImageFilterModel(*this);
}

void CommonSubImageFilterModel::syncData(std::shared_ptr<ZKFilter> filter, std::shared_ptr<ZKProfile> profile) const
{
    if (!filter)
        return;
    FilterModel::syncData(filter, profile);
    filter->set("multi_angle_width", static_cast<std::int64_t>(getInt64(kWidth, kDefaultWidth)));
    filter->set("multi_angle_height", static_cast<std::int64_t>(getInt64(kHeight, kDefaultHeight)));
    filter->set("multi_angle_fov", 67.0);
    filter->set("multi_angle_eyez", 0.5);
    filter->set("multi_angle_index", static_cast<std::int64_t>(0));
}

void CommonSubImageFilterModel::initResolution(int width, int height)
{
    qint64 subHeight = kDefaultHeight;
    if (width > 0 && height > 0)
        subHeight = static_cast<qint64>(static_cast<double>(kDefaultWidth) * height / width);
    if (subHeight <= 0)
        subHeight = kDefaultHeight;
    set(kWidth, kDefaultWidth);
    set(kHeight, subHeight);
}
