#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariant>

#include <memory>

// One named, typed value of a filter; its name is also the engine property it is sent as.
class FilterProperty
{
public:
    enum Type : std::int32_t {
        Int64 = 1,
        Double = 2,
        String = 4,
    };

    FilterProperty(const QString &name, Type type, QVariant value);
    // Missing keys give type 0, an empty name and no value; the value is not checked against
    // the type.
    explicit FilterProperty(const QJsonObject &json);
    FilterProperty(const FilterProperty &other) = default;
    FilterProperty &operator=(const FilterProperty &) = delete;

    Type type() const { return m_type; }
    QString name() const { return m_name; }
    QVariant value() const { return m_value; }
    bool hasValue() const { return m_value.isValid(); }
    void setValue(QVariant value) { m_value = std::move(value); }

    // Plain conversions of the stored value, whatever the type.
    qint64 int64Value() const;
    bool boolValue() const;
    double doubleValue() const;
    QString stringValue() const;

    // Each changes the value only when the property is of the type it names.
    void setInt64(qint64 value);
    void setBool(bool value);
    void setDouble(double value);
    void setString(const QString &value);

    // An empty object when there is no value.
    std::shared_ptr<QJsonObject> toJsonObject() const;

private:
    Type m_type;
    QString m_name;
    QVariant m_value;
};
