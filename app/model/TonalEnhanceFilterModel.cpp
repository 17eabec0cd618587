#include "TonalEnhanceFilterModel.h"

namespace {

const QString kIsEnabledKey = QStringLiteral("isEnabled");

} // namespace

TonalEnhanceFilterModel::TonalEnhanceFilterModel()
{
    setIdentity();
}

TonalEnhanceFilterModel::TonalEnhanceFilterModel(const QJsonObject &json)
    : FilterModel(json)
{
    setIdentity();
    setIsEnable(json.value(kIsEnabledKey).toBool(false));
}

TonalEnhanceFilterModel::TonalEnhanceFilterModel(const TonalEnhanceFilterModel &other)
    : FilterModel(other)
{
    setIdentity();
    setIsEnable(other.isEnable());
}

void TonalEnhanceFilterModel::setIdentity()
{
    setFilterId(QStringLiteral("lumo.json"));
    setFilterType(FilterType::TonalEnhance);
}

FilterModel *TonalEnhanceFilterModel::clone() const
{
    return new TonalEnhanceFilterModel(*this);
}

QString TonalEnhanceFilterModel::path() const
{
    return QStringLiteral("filter/LUT/FT_TonalEnhance/config.json");
}

std::shared_ptr<QJsonObject> TonalEnhanceFilterModel::toJsonObject() const
{
    auto json = FilterModel::toJsonObject();
    json->insert(kIsEnabledKey, isEnable());
    return json;
}
