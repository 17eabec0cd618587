#include "SuperSlowFilterModel.h"

namespace {

const QString kIsEnabledKey = QStringLiteral("isEnabled");

} // namespace

SuperSlowFilterModel::SuperSlowFilterModel()
{
    setIdentity();
}

SuperSlowFilterModel::SuperSlowFilterModel(const QJsonObject &json)
    : FilterModel(json)
{
    setIdentity();
    setIsEnable(json.value(kIsEnabledKey).toBool(false));
    setSpeed(json.value(m_speedName).toDouble(0.0));
    setRange(json.value(m_rangeName).toInt(0));
}

SuperSlowFilterModel::SuperSlowFilterModel(const SuperSlowFilterModel &other)
    : FilterModel(other)
{
    setIdentity();
    setIsEnable(other.isEnable());
    setSpeed(other.speed());
}

void SuperSlowFilterModel::setIdentity()
{
    setFilterId(QStringLiteral("lumo.vfi"));
    setFilterType(FilterType::SuperSlow);
}

FilterModel *SuperSlowFilterModel::clone() const
{
    return new SuperSlowFilterModel(*this);
}

std::shared_ptr<QJsonObject> SuperSlowFilterModel::toJsonObject() const
{
    auto json = FilterModel::toJsonObject();
    json->insert(kIsEnabledKey, isEnable());
    json->insert(m_speedName, speed());
    json->insert(m_rangeName, static_cast<int>(range()));
    return json;
}

void SuperSlowFilterModel::setSpeed(double speed)
{
    set(m_speedName, speed);
}

double SuperSlowFilterModel::speed() const
{
    return getDouble(m_speedName, 0.0);
}

void SuperSlowFilterModel::setRange(qint64 range)
{
    set(m_rangeName, range);
}

qint64 SuperSlowFilterModel::range() const
{
    return getInt64(m_rangeName, 0);
}
