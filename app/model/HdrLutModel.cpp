#include "HdrLutModel.h"

namespace {

const QString kSlugKey = QStringLiteral("slug");
const QString kNameKey = QStringLiteral("name");
const QString kIsEnableKey = QStringLiteral("isEnable");

} // namespace

const QString HdrLutModel::FT_StyleKE3logm2HLG = QStringLiteral("FT_StyleKE3Zetam2HLG");
const QString HdrLutModel::FT_StyleGeneralSDR2HLG = QStringLiteral("FT_StyleGeneralSDR2HLG");
const QString HdrLutModel::FT_StyleGenerallogm2HLG = QStringLiteral("FT_StyleGeneralZetam2HLG");

HdrLutModel::HdrLutModel(const QString &slug, const QString &name, bool enable)
    : m_slug(slug)
    , m_name(name)
{
    setIdentity();
    setIsEnable(enable);
}

HdrLutModel::HdrLutModel(const QJsonObject &json)
    : FilterModel(json)
    , m_slug(json.value(kSlugKey).toString())
    , m_name(json.value(kNameKey).toString())
{
    setIsEnable(json.value(kIsEnableKey).toBool(false));
}

HdrLutModel::HdrLutModel(const HdrLutModel &other)
    : FilterModel(other)
    , m_slug(other.m_slug)
{
    setIdentity();
    setIsEnable(other.isEnable());
}

void HdrLutModel::setIdentity()
{
    setFilterId(QStringLiteral("lumo.json"));
    setFilterType(FilterType::HdrLut);
}

FilterModel *HdrLutModel::clone() const
{
    return new HdrLutModel(*this);
}

QString HdrLutModel::path() const
{
    return QStringLiteral("filter/LUT/") + m_slug + QStringLiteral("/config.json");
}

std::shared_ptr<QJsonObject> HdrLutModel::toJsonObject() const
{
    auto json = FilterModel::toJsonObject();
    json->insert(kSlugKey, m_slug);
    json->insert(kNameKey, m_name);
    json->insert(kIsEnableKey, isEnable());
    return json;
}
