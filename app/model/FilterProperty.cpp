#include "FilterProperty.h"

#include <QJsonValue>

namespace {

const QString kValueKey = QStringLiteral("value");
const QString kValueTypeKey = QStringLiteral("value_type");
const QString kNameKey = QStringLiteral("name");

// A JSON number that is a whole number in the int range, else 0.
FilterProperty::Type readType(const QJsonObject &json)
{
    const QJsonValue value = json.value(kValueTypeKey);
    if (!value.isDouble())
        return static_cast<FilterProperty::Type>(0);
    return static_cast<FilterProperty::Type>(value.toInt(0));
}

} // namespace

FilterProperty::FilterProperty(const QString &name, Type type, QVariant value)
    : m_type(type)
    , m_name(name)
    , m_value(std::move(value))
{
}

FilterProperty::FilterProperty(const QJsonObject &json)
    : m_type(readType(json))
    , m_name(json.value(kNameKey).toString())
    , m_value(json.contains(kValueKey) ? json.value(kValueKey).toVariant() : QVariant())
{
}

qint64 FilterProperty::int64Value() const
{
    // A text such as "7" converts; a double is truncated.
    return m_value.toLongLong();
}

bool FilterProperty::boolValue() const
{
    return int64Value() > 0;
}

double FilterProperty::doubleValue() const
{
    return m_value.toDouble();
}

QString FilterProperty::stringValue() const
{
    return m_value.toString();
}

void FilterProperty::setInt64(qint64 value)
{
    if (m_type == Int64)
        m_value = QVariant::fromValue<qint64>(value);
}

void FilterProperty::setBool(bool value)
{
    // Flags are whole numbers in project files, never JSON booleans.
    setInt64(value ? 1 : 0);
}

void FilterProperty::setDouble(double value)
{
    if (m_type == Double)
        m_value = QVariant::fromValue<double>(value);
}

void FilterProperty::setString(const QString &value)
{
    if (m_type == String)
        m_value = QVariant::fromValue<QString>(value);
}

std::shared_ptr<QJsonObject> FilterProperty::toJsonObject() const
{
    auto json = std::make_shared<QJsonObject>();
    if (!hasValue())
        return json;
    json->insert(kValueKey, QJsonValue::fromVariant(m_value));
    json->insert(kValueTypeKey, static_cast<int>(m_type));
    json->insert(kNameKey, m_name);
    return json;
}
