#include "LutRevertModel.h"

#include "ZKFilter.h"

namespace {

const QString kSlugKey = QStringLiteral("slug");
const QString kNameKey = QStringLiteral("name");
const QString kIsEnableKey = QStringLiteral("isEnable");
const QString kStrengthKey = QStringLiteral("strength");

double factorOf(int strength)
{
    return strength / 100.0;
}

} // namespace

LutRevertModel::LutRevertModel(const QString &slug, const QString &name, bool enable)
    : m_slug(slug)
    , m_name(name)
    , m_enable(enable)
{
    setIdentity();
}

LutRevertModel::LutRevertModel(const QJsonObject &json)
    : FilterModel(json)
    , m_slug(json.value(kSlugKey).toString())
    , m_name(json.value(kNameKey).toString())
    , m_enable(json.value(kIsEnableKey).toBool(false))
    , m_strength(json.value(kStrengthKey).toInt(0))
{
}

LutRevertModel::LutRevertModel(const LutRevertModel &other)
    : FilterModel(other)
    , m_slug(other.m_slug)
    , m_name(other.m_name)
    , m_enable(other.m_enable)
{
    setIdentity();
    setStrength(other.m_strength);
    FilterModel::setIsEnable(other.m_enable);
}

void LutRevertModel::setIdentity()
{
    setFilterId(QStringLiteral("lumo.json"));
    setFilterType(FilterType::LUT);
}

FilterModel *LutRevertModel::clone() const
{
    return new LutRevertModel(*this);
}

QString LutRevertModel::path() const
{
    return QStringLiteral("filter/LUT/") + m_slug + QStringLiteral("/config.json");
}

std::shared_ptr<ZKFilter> LutRevertModel::createZKFilter(std::shared_ptr<ZKProfile> profile, bool canCreate,
                                                         bool sync) const
{
    auto filter = FilterModel::createZKFilter(profile, canCreate, sync);
    filter->set("style_factor", factorOf(m_strength));
    return filter;
}

std::shared_ptr<QJsonObject> LutRevertModel::toJsonObject() const
{
    auto json = FilterModel::toJsonObject();
    json->insert(kSlugKey, m_slug);
    json->insert(kNameKey, m_name);
    json->insert(kIsEnableKey, m_enable);
    json->insert(kStrengthKey, m_strength);
    return json;
}

void LutRevertModel::setStrength(int strength)
{
    m_strength = strength;
    set(QStringLiteral("style_factor"), factorOf(strength));
}

void LutRevertModel::setEnable(bool enable)
{
    m_enable = enable;
    FilterModel::setIsEnable(enable);
}
