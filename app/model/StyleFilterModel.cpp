#include "StyleFilterModel.h"

namespace {

const QString kSlugKey = QStringLiteral("slug");
const QString kIsEnableKey = QStringLiteral("isEnable");

} // namespace

StyleFilterModel::StyleFilterModel()
{
    clearResource();
    // Finished the same way whether or not the user guide runs: a style without its service id
    // and kind would be written as a plain filter and create nothing in the engine.
    setFilterId(QStringLiteral("lumo.json"));
    setFilterType(FilterType::Style);
    factor();
}

StyleFilterModel::StyleFilterModel(const QJsonObject &json)
    : FilterModel(json)
    , m_slug(json.value(kSlugKey).toString())
{
    setIsEnable(json.value(kIsEnableKey).toBool(false));
}

StyleFilterModel::StyleFilterModel(const StyleFilterModel &other)
    : FilterModel(other)
{
    clearResource();
    setIsEnable(other.isEnable());
}

void StyleFilterModel::clearResource()
{
    m_slug.clear();
    set(QStringLiteral("_filterName"), QString());
}

FilterModel *StyleFilterModel::clone() const
{
    return new StyleFilterModel(*this);
}

QString StyleFilterModel::path() const
{
    return QString();
}

std::shared_ptr<QJsonObject> StyleFilterModel::toJsonObject() const
{
    auto json = FilterModel::toJsonObject();
    json->insert(kSlugKey, m_slug);
    return json;
}

std::shared_ptr<FilterProperty> StyleFilterModel::factor()
{
    return lazyProperty(QStringLiteral("style_factor"), FilterProperty::Double, 0.8);
}
