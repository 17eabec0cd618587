#include "FilterExtraModel.h"

#include "StreamLogger.h"
#include "ZKFilter.h"
#include "ZKSource.h"

#include <QJsonArray>

namespace {

const QString kFiltersKey = QStringLiteral("filters");

} // namespace

FilterExtraModel::FilterExtraModel(QObject *parent)
    : PropertiesExtraModel(parent)
{
}

FilterExtraModel::FilterExtraModel(const FilterExtraModel &other)
    : PropertiesExtraModel(other)
{
    for (const auto &filter : other.m_filters) {
        if (filter)
            addFilter(std::shared_ptr<FilterModel>(filter->clone()));
    }
}

FilterExtraModel::~FilterExtraModel() = default;

int FilterExtraModel::indexOfType(FilterType type) const
{
    for (int i = 0; i < m_filters.size(); ++i) {
        if (m_filters.at(i) && m_filters.at(i)->filterType() == type)
            return i;
    }
    return -1;
}

void FilterExtraModel::addFilter(std::shared_ptr<FilterModel> filter)
{
    if (!filter)
        return;
    const int existing = indexOfType(filter->filterType());
    if (existing >= 0)
        m_filters.removeAt(existing);
    m_filters.append(std::move(filter));
}

void FilterExtraModel::insertFilter(int index, std::shared_ptr<FilterModel> filter)
{
    if (!filter || index < 0)
        return;
    m_filters.insert(qMin<qsizetype>(index, m_filters.size()), std::move(filter));
}

void FilterExtraModel::replaceFilter(int index, std::shared_ptr<FilterModel> filter)
{
    if (!filter || index < 0)
        return;
    if (index < m_filters.size())
        m_filters[index] = std::move(filter);
    else
        m_filters.append(std::move(filter));
}

void FilterExtraModel::removeAllFliter()
{
    m_filters.clear();
}

void FilterExtraModel::removeFliter(const FilterType &type)
{
    removeFilterByIndex(indexOfType(type));
}

void FilterExtraModel::removeFilterByFilter(std::shared_ptr<FilterModel> filter)
{
    if (filter)
        m_filters.removeAll(filter);
}

void FilterExtraModel::removeFilterByIndex(int index)
{
    if (index >= 0 && index < m_filters.size())
        m_filters.removeAt(index);
}

int FilterExtraModel::indexInFiltersByFilter(std::shared_ptr<FilterModel> filter)
{
    return m_filters.indexOf(filter);
}

std::shared_ptr<FilterModel> FilterExtraModel::getFilter(const FilterType &type) const
{
    const int index = indexOfType(type);
    return index < 0 ? nullptr : m_filters.at(index);
}

std::shared_ptr<FilterModel> FilterExtraModel::getStyleFilter() const
{
    return getFilter(FilterType::Style);
}

void FilterExtraModel::attachFiltersToSource(std::shared_ptr<ZKSource> source, std::shared_ptr<ZKProfile> profile,
                                             bool canCreate)
{
    if (!source)
        return;
    // The size is read on every step: filling a filter may reach back into this node.
    for (int i = 0; i < m_filters.size(); ++i) {
        const std::shared_ptr<FilterModel> entry = m_filters.at(i);
        if (!entry || !entry->isEnable())
            continue;
        const std::shared_ptr<ZKFilter> filter = entry->createZKFilter(profile, canCreate, false);
        if (!filter)
            continue;
        if (entry->filterType() == FilterType::Panorama)
            filter->set("jvo_source_from_type", source->get_int("jvo_source_from_type"));
        // Super-slow motion is applied as the clip's speed curve, never as an attached filter.
        if (entry->filterType() == FilterType::SuperSlow)
            continue;
        entry->syncData(filter, profile);
        source->lock();
        source->attach(*filter);
        source->unlock();
    }
}

void FilterExtraModel::fillJsonObject(QJsonObject *json) const
{
    if (!json)
        return;
    PropertiesExtraModel::fillJsonObject(json);
    QJsonArray array;
    for (const auto &filter : m_filters) {
        if (!filter)
            continue;
        if (const std::shared_ptr<QJsonObject> object = filter->toJsonObject())
            array.append(*object);
    }
    json->insert(kFiltersKey, array);
}

void FilterExtraModel::loadFromJsonObject(std::shared_ptr<FilterExtraModel> model, const QJsonObject &json)
{
    PropertiesExtraModel::loadFromJsonObject(model, json);
    if (!model || !json.value(kFiltersKey).isArray())
        return;
    model->m_filters = FilterModel::loadFilters(json.value(kFiltersKey).toArray());
}

void FilterExtraModel::printInfo() const
{
    PropertiesExtraModel::printInfo();
    if (m_filters.isEmpty())
        return;
    pc_editor::InfoLogger() << "[Model]   filters.count:" << m_filters.size();
    for (int i = 0; i < m_filters.size(); ++i) {
        const auto &filter = m_filters.at(i);
        if (!filter)
            continue;
        pc_editor::InfoLogger() << "[Model]     filter[" << i << "] id:" << filter->filterId()
                                << ", type:" << filterTypeToString(filter->filterType())
                                << ", enabled:" << filter->isEnable();
    }
}
