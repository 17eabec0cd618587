#include "FrameCropFilterModel.h"

namespace {

const QString kAspect = QStringLiteral("aspect");
const QString kTranslate = QStringLiteral("translate");
const QString kScale = QStringLiteral("scale");

} // namespace

FrameCropFilterModel::FrameCropFilterModel()
    : FrameCropFilterModel(FrameCropParameter())
{
}

FrameCropFilterModel::FrameCropFilterModel(FrameCropParameter parameter)
    : m_parameter(parameter)
{
    setFilterId(QStringLiteral("lumo.cropping"));
    setFilterType(FilterType::Cropping);
    set(kAspect, m_parameter.aspect);
    set(kTranslate, QString::fromStdString(m_parameter.translateToString()));
    set(kScale, m_parameter.scale);
}

FrameCropFilterModel::FrameCropFilterModel(const QJsonObject &json)
    : FilterModel(json)
{
    m_parameter.fromTranslateString(json.value(kTranslate).toString());
    m_parameter.aspect = json.value(kAspect).toDouble(0.0);
    m_parameter.scale = json.value(kScale).toDouble(0.0);
}

FrameCropFilterModel::FrameCropFilterModel(const FrameCropFilterModel &other) = default;

FilterModel *FrameCropFilterModel::clone() const
{
    return new FrameCropFilterModel(*this);
}

std::shared_ptr<QJsonObject> FrameCropFilterModel::toJsonObject() const
{
    auto json = FilterModel::toJsonObject();
    json->insert(kTranslate, QString::fromStdString(m_parameter.translateToString()));
    json->insert(kAspect, m_parameter.aspect);
    json->insert(kScale, m_parameter.scale);
    return json;
}

void FrameCropFilterModel::setAspect(double aspect)
{
    m_parameter.aspect = aspect;
    // QString::number ignores the user's locale: the engine reads the text with a point.
    set(kAspect, QString::number(aspect, 'f', 2));
}

void FrameCropFilterModel::setScale(double scale)
{
    m_parameter.scale = scale;
    set(kScale, scale);
}

void FrameCropFilterModel::setTranslate(const std::pair<double, double> &translate)
{
    m_parameter.translate = translate;
    set(kTranslate, QString::fromStdString(m_parameter.translateToString()));
}
