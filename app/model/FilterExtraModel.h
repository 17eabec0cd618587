#pragma once

#include "FilterModel.h"
#include "FilterType.h"
#include "PropertiesExtraModel.h"

#include <QJsonObject>
#include <QList>

#include <memory>
#include <utility>

class ZKProfile;
class ZKSource;

// The ordered filter list that every node of the project carries. Filters are shared with the
// editing code, which may keep and change a filter it looked up. Only addFilter (and
// setFilterModel, per class) keeps one filter per kind; every lookup answers with the first.
class FilterExtraModel : public PropertiesExtraModel
{
public:
    explicit FilterExtraModel(QObject *parent = nullptr);
    // The copy holds clones of the filters, added one by one through addFilter.
    FilterExtraModel(const FilterExtraModel &other);
    FilterExtraModel &operator=(const FilterExtraModel &) = delete;
    ~FilterExtraModel() override;

    // Replaces a filter of the same kind by moving the kind to the end of the list.
    void addFilter(std::shared_ptr<FilterModel> filter);
    // An index past the end appends; a negative one is ignored.
    void insertFilter(int index, std::shared_ptr<FilterModel> filter);
    void replaceFilter(int index, std::shared_ptr<FilterModel> filter);
    void removeAllFliter();
    // Only the first filter of that kind.
    void removeFliter(const FilterType &type);
    // Every entry that is this same object.
    void removeFilterByFilter(std::shared_ptr<FilterModel> filter);
    void removeFilterByIndex(int index);

    int indexInFiltersByFilter(std::shared_ptr<FilterModel> filter);
    std::shared_ptr<FilterModel> getFilter(const FilterType &type) const;
    std::shared_ptr<FilterModel> getStyleFilter() const;
    QList<std::shared_ptr<FilterModel>> &filters() { return m_filters; }
    const QList<std::shared_ptr<FilterModel>> &filters() const { return m_filters; }

    // The position and object of the first filter that is a T (or derives from it).
    template <typename T>
    std::pair<int, std::shared_ptr<T>> getFilterModelInfo() const;
    template <typename T>
    std::shared_ptr<T> getFilterModel() const;
    // Keeps the position of the filter it replaces; an empty pointer removes it.
    template <typename T>
    void setFilterModel(std::shared_ptr<T> filter);

    // Makes the engine filters of the enabled entries and attaches them to a clip's source,
    // holding the source's lock around each attach because the engine may be pulling frames.
    void attachFiltersToSource(std::shared_ptr<ZKSource> source, std::shared_ptr<ZKProfile> profile,
                               bool canCreate);

    void fillJsonObject(QJsonObject *json) const override;
    // A missing or mistyped "filters" leaves the list as it was.
    static void loadFromJsonObject(std::shared_ptr<FilterExtraModel> model, const QJsonObject &json);
    void printInfo() const override;

private:
    // The first non-empty entry of that kind, or -1.
    int indexOfType(FilterType type) const;

    QList<std::shared_ptr<FilterModel>> m_filters;
};

template <typename T>
std::pair<int, std::shared_ptr<T>> FilterExtraModel::getFilterModelInfo() const
{
    for (int i = 0; i < m_filters.size(); ++i) {
        if (auto found = std::dynamic_pointer_cast<T>(m_filters.at(i)))
            return {i, found};
    }
    return {-1, nullptr};
}

template <typename T>
std::shared_ptr<T> FilterExtraModel::getFilterModel() const
{
    return getFilterModelInfo<T>().second;
}

template <typename T>
void FilterExtraModel::setFilterModel(std::shared_ptr<T> filter)
{
    const auto [index, found] = getFilterModelInfo<T>();
    if (!found)
        addFilter(filter);
    else if (!filter)
        removeFilterByIndex(index);
    else
        replaceFilter(index, filter);
}
