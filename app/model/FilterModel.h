#pragma once

#include "FilterProperty.h"
#include "FilterType.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariant>

#include <memory>

class ZKFilter;
class ZKProfile;

// The project's record of one engine filter on a node: the service to create and its argument,
// the frame range, the kind, a priority, an enable flag and the named values sent to the
// engine filter. Also the base of the filter kinds.
class FilterModel
{
public:
    FilterModel();
    // Missing or mistyped keys give the defaults; the enable flag stays true.
    explicit FilterModel(const QJsonObject &json);
    // A deep copy of the properties; the copy is enabled whatever the source is.
    FilterModel(const FilterModel &other);
    FilterModel &operator=(const FilterModel &) = delete;

    virtual FilterModel *clone() const;
    virtual ~FilterModel();
    // The argument the engine service is created with.
    virtual QString path() const;
    // Never null; the wrapper holds no engine filter when the service could not be made.
    virtual std::shared_ptr<ZKFilter> createZKFilter(std::shared_ptr<ZKProfile> profile, bool canCreate,
                                                     bool sync) const;
    // Pushes range, kind, priority and properties into the engine filter.
    virtual void syncData(std::shared_ptr<ZKFilter> filter, std::shared_ptr<ZKProfile> profile) const;
    virtual std::shared_ptr<QJsonObject> toJsonObject() const;

    void setFilterId(const QString &id) { m_filterId = id; }
    QString filterId() const { return m_filterId; }
    void setFrameIn(qint64 frameIn) { m_frameIn = frameIn; }
    qint64 frameIn() const { return m_frameIn; }
    void setFrameOut(qint64 frameOut) { m_frameOut = frameOut; }
    qint64 frameOut() const { return m_frameOut; }
    void setFilterType(FilterType type) { m_filterType = type; }
    FilterType filterType() const { return m_filterType; }
    void setPriority(int priority) { m_priority = priority; }
    int priority() const { return m_priority; }
    void setIsEnable(bool enable) { m_isEnable = enable; }
    bool isEnable() const { return m_isEnable; }
    QList<std::shared_ptr<FilterProperty>> &params() { return m_params; }
    const QList<std::shared_ptr<FilterProperty>> &params() const { return m_params; }

    // Replaces the property of the same name in place, else appends; null is ignored.
    void set(std::shared_ptr<FilterProperty> property);
    void set(const QString &name, double value);
    void set(const QString &name, qint64 value);
    void set(const QString &name, const QString &value);
    void set(const QString &name, QVariant value, FilterProperty::Type type);
    // The stored property of that name, made with the type and value given when missing.
    std::shared_ptr<FilterProperty> lazyProperty(const QString &name, FilterProperty::Type type, QVariant value);
    std::shared_ptr<FilterProperty> getProperty(const QString &name) const;
    qint64 getInt64(const QString &name, qint64 defaultValue) const;
    double getDouble(const QString &name, double defaultValue) const;
    QString getString(const QString &name) const;
    // Removes every entry that is this same object.
    void remove(std::shared_ptr<FilterProperty> property);

    // One filter per element whose kind is read back, in array order; kinds that keep an enable
    // flag are dropped when disabled.
    static QList<std::shared_ptr<FilterModel>> loadFilters(const QJsonArray &array);

private:
    FilterType m_filterType = FilterType::Default;
    qint64 m_frameIn = 0;
    qint64 m_frameOut = 0;
    QList<std::shared_ptr<FilterProperty>> m_params;
    QString m_filterId;
    int m_priority = 0;
    bool m_isEnable = true;
};
