#include "UnderWaterFilterModel.h"

namespace {

const QString kServiceId = QStringLiteral("lumo.json");
const QString kIsEnableKey = QStringLiteral("isEnable");

} // namespace

UnderWaterFilterModel::UnderWaterFilterModel()
{
    setFilterId(kServiceId);
    setFilterType(FilterType::Underwater);
    setIsEnable(false);
}

UnderWaterFilterModel::UnderWaterFilterModel(const QJsonObject &json)
    : FilterModel(json)
{
    setIsEnable(json.value(kIsEnableKey).toBool(false));
}

UnderWaterFilterModel::UnderWaterFilterModel(const UnderWaterFilterModel &other)
    : FilterModel(other)
{
    setFilterId(kServiceId);
    setFilterType(FilterType::Underwater);
    setIsEnable(other.isEnable());
}

FilterModel *UnderWaterFilterModel::clone() const
{
    return new UnderWaterFilterModel(*this);
}

QString UnderWaterFilterModel::path() const
{
    return QStringLiteral("filter/") + QStringLiteral("FT_UnderWaterEnhancement") + QStringLiteral("/config.json");
}

std::shared_ptr<QJsonObject> UnderWaterFilterModel::toJsonObject() const
{
    auto json = FilterModel::toJsonObject();
    json->insert(kIsEnableKey, isEnable());
    return json;
}
