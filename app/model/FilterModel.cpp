#include "FilterModel.h"

#include "AudioFadeInFilterModel.h"
#include "CommonSubImageFilterModel.h"
#include "FrameCropFilterModel.h"
#include "HdrLutModel.h"
#include "ImageQualityFilterModel.h"
#include "LutRevertModel.h"
#include "NdFilterModel.h"
#include "StyleFilterModel.h"
#include "SuperSlowFilterModel.h"
#include "TonalEnhanceFilterModel.h"
#include "UnderWaterFilterModel.h"
#include "ZKFilter.h"

#include <cstdint>

namespace {

const QString kIdKey = QStringLiteral("id");
const QString kInKey = QStringLiteral("in");
const QString kOutKey = QStringLiteral("out");
const QString kIsEnableKey = QStringLiteral("isEnable");
const QString kFilterTypeKey = QStringLiteral("filter_type");
const QString kPriorityKey = QStringLiteral("priority");
const QString kParaKey = QStringLiteral("para");

// A whole JSON number as a 64-bit position; anything else gives 0. Positions of long projects
// pass 2^31, so they are not read as int.
qint64 readPosition(const QJsonValue &value)
{
    return value.toInteger(0);
}

FilterType readFilterType(const QJsonObject &json)
{
    return static_cast<FilterType>(json.value(kFilterTypeKey).toInt(0));
}

// The kinds read back from a project, and whether a disabled one is dropped.
std::shared_ptr<FilterModel> makeFilter(const QJsonObject &json)
{
    switch (readFilterType(json)) {
    case FilterType::Default: return std::make_shared<FilterModel>(json);
    case FilterType::Style: return std::make_shared<StyleFilterModel>(json);
    case FilterType::ImageQuality: return std::make_shared<ImageQualityFilterModel>(json);
    case FilterType::FadeInOut: return std::make_shared<AudioFadeInFilterModel>(json);
    // The panorama, shot-data and dashboard-texture kinds are read by their own subsystems;
    // until those exist they are kept as plain filters, which carry every key they store.
    case FilterType::Panorama:
    case FilterType::Dashboard:
    case FilterType::DashboardTex: return std::make_shared<FilterModel>(json);
    case FilterType::LUT: {
        auto filter = std::make_shared<LutRevertModel>(json);
        return filter->isEnable() ? filter : nullptr;
    }
    case FilterType::Cropping: return std::make_shared<FrameCropFilterModel>(json);
    case FilterType::Underwater: {
        auto filter = std::make_shared<UnderWaterFilterModel>(json);
        return filter->isEnable() ? filter : nullptr;
    }
    case FilterType::ND: return std::make_shared<NdFilterModel>(json);
    case FilterType::TonalEnhance: return std::make_shared<TonalEnhanceFilterModel>(json);
    case FilterType::SuperSlow: {
        auto filter = std::make_shared<SuperSlowFilterModel>(json);
        return filter->isEnable() ? filter : nullptr;
    }
    case FilterType::HdrLut: {
        auto filter = std::make_shared<HdrLutModel>(json);
        return filter->isEnable() ? filter : nullptr;
    }
    case FilterType::SubImage: return std::make_shared<CommonSubImageFilterModel>(json);
    // Made afresh for every export, never read back.
    case FilterType::Denoise:
    case FilterType::Deflicker: return nullptr;
    }
    return nullptr;
}

} // namespace

FilterModel::FilterModel() = default;

FilterModel::FilterModel(const QJsonObject &json)
    : m_filterType(readFilterType(json))
    , m_frameIn(readPosition(json.value(kInKey)))
    , m_frameOut(readPosition(json.value(kOutKey)))
    , m_filterId(json.value(kIdKey).toString())
    , m_priority(json.value(kPriorityKey).toInt(0))
{
    const QJsonArray para = json.value(kParaKey).toArray();
    for (const QJsonValue &element : para)
        set(std::make_shared<FilterProperty>(element.toObject()));
}

FilterModel::FilterModel(const FilterModel &other)
    : m_filterType(other.m_filterType)
    , m_frameIn(other.m_frameIn)
    , m_frameOut(other.m_frameOut)
    , m_filterId(other.m_filterId)
    , m_priority(other.m_priority)
{
    for (const auto &property : other.m_params)
        m_params.append(property ? std::make_shared<FilterProperty>(*property) : nullptr);
}

FilterModel *FilterModel::clone() const
{
    return new FilterModel(*this);
}

FilterModel::~FilterModel() = default;

QString FilterModel::path() const
{
    return QString();
}

std::shared_ptr<ZKFilter> FilterModel::createZKFilter(std::shared_ptr<ZKProfile> profile, bool canCreate,
                                                      bool sync) const
{
    Q_UNUSED(canCreate);
    const QByteArray id = m_filterId.toUtf8();
    const QByteArray arg = path().toUtf8();
    auto filter = std::make_shared<ZKFilter>(profile, id.constData(), arg.constData());
    if (sync)
        syncData(filter, profile);
    return filter;
}

void FilterModel::syncData(std::shared_ptr<ZKFilter> filter, std::shared_ptr<ZKProfile> profile) const
{
    Q_UNUSED(profile);
    if (!filter || !filter->get_filter())
        return;
    filter->set_in_and_out(m_frameIn, m_frameOut);
    filter->set("filter_type", static_cast<int>(m_filterType));
    if (m_priority > 0)
        filter->set("priority", m_priority);
    for (const auto &property : m_params) {
        if (!property)
            continue;
        const QByteArray name = property->name().toUtf8();
        switch (property->type()) {
        case FilterProperty::Int64:
            filter->set(name.constData(), static_cast<std::int64_t>(property->int64Value()));
            break;
        case FilterProperty::Double:
            filter->set(name.constData(), property->doubleValue());
            break;
        case FilterProperty::String:
            filter->set(name.constData(), property->stringValue().toUtf8().constData());
            break;
        }
    }
}

std::shared_ptr<QJsonObject> FilterModel::toJsonObject() const
{
    auto json = std::make_shared<QJsonObject>();
    json->insert(kIdKey, m_filterId);
    json->insert(kInKey, m_frameIn);
    json->insert(kOutKey, m_frameOut);
    json->insert(kIsEnableKey, m_isEnable);
    json->insert(kFilterTypeKey, static_cast<int>(m_filterType));
    json->insert(kPriorityKey, m_priority);
    if (!m_params.isEmpty()) {
        QJsonArray para;
        for (const auto &property : m_params)
            para.append(property ? *property->toJsonObject() : QJsonObject());
        json->insert(kParaKey, para);
    }
    return json;
}

void FilterModel::set(std::shared_ptr<FilterProperty> property)
{
    if (!property)
        return;
    for (auto &stored : m_params) {
        if (stored && stored->name() == property->name()) {
            stored = std::move(property);
            return;
        }
    }
    m_params.append(std::move(property));
}

void FilterModel::set(const QString &name, double value)
{
    set(name, QVariant::fromValue<double>(value), FilterProperty::Double);
}

void FilterModel::set(const QString &name, qint64 value)
{
    set(name, QVariant::fromValue<qint64>(value), FilterProperty::Int64);
}

void FilterModel::set(const QString &name, const QString &value)
{
    set(name, QVariant::fromValue<QString>(value), FilterProperty::String);
}

void FilterModel::set(const QString &name, QVariant value, FilterProperty::Type type)
{
    set(std::make_shared<FilterProperty>(name, type, std::move(value)));
}

std::shared_ptr<FilterProperty> FilterModel::lazyProperty(const QString &name, FilterProperty::Type type,
                                                          QVariant value)
{
    if (auto stored = getProperty(name))
        return stored;
    auto property = std::make_shared<FilterProperty>(name, type, std::move(value));
    set(property);
    return property;
}

std::shared_ptr<FilterProperty> FilterModel::getProperty(const QString &name) const
{
    for (const auto &property : m_params) {
        if (property && property->name() == name)
            return property;
    }
    return nullptr;
}

qint64 FilterModel::getInt64(const QString &name, qint64 defaultValue) const
{
    const auto property = getProperty(name);
    return property ? property->int64Value() : defaultValue;
}

double FilterModel::getDouble(const QString &name, double defaultValue) const
{
    const auto property = getProperty(name);
    return property ? property->doubleValue() : defaultValue;
}

QString FilterModel::getString(const QString &name) const
{
    const auto property = getProperty(name);
    return property ? property->stringValue() : QString();
}

void FilterModel::remove(std::shared_ptr<FilterProperty> property)
{
    if (property)
        m_params.removeAll(property);
}

QList<std::shared_ptr<FilterModel>> FilterModel::loadFilters(const QJsonArray &array)
{
    QList<std::shared_ptr<FilterModel>> filters;
    for (const QJsonValue &element : array) {
        if (auto filter = makeFilter(element.toObject()))
            filters.append(std::move(filter));
    }
    return filters;
}
