#include "PropertiesExtraModel.h"

#include "ProfileModel.h"

#include "StreamLogger.h"

#include <QJsonArray>


const QString PropertiesExtraModel::PARA_ITEM_NAME_KEY = QStringLiteral("name");
const QString PropertiesExtraModel::PARA_ITEM_VALUE_KEY = QStringLiteral("value");
const QString PropertiesExtraModel::PARA_ITEM_VALUE_TYPE_KEY = QStringLiteral("value_type");

namespace {

const QString kParaKey = QStringLiteral("para");
const QString kVolumeName = QStringLiteral("volume");
const QString kCurveVolumeName = QStringLiteral("curve_volume");

bool isKnownCode(int code)
{
    return code == PropertiesExtraModel::IntValue || code == PropertiesExtraModel::DoubleValue
        || code == PropertiesExtraModel::StringValue || code == PropertiesExtraModel::Int64Value;
}

// The value as the type its code names; the item keeps values of that type only.
QVariant asCodeType(int code, const QVariant &value)
{
    switch (code) {
    case PropertiesExtraModel::IntValue: return QVariant(value.toInt());
    case PropertiesExtraModel::DoubleValue: return QVariant(value.toDouble());
    case PropertiesExtraModel::StringValue: return QVariant(value.toString());
    case PropertiesExtraModel::Int64Value: return QVariant(static_cast<qlonglong>(value.toLongLong()));
    default: return QVariant();
    }
}

QJsonValue toJson(int code, const QVariant &value)
{
    switch (code) {
    case PropertiesExtraModel::IntValue: return value.toInt();
    case PropertiesExtraModel::DoubleValue: return value.toDouble();
    case PropertiesExtraModel::StringValue: return value.toString();
    case PropertiesExtraModel::Int64Value: return static_cast<qint64>(value.toLongLong());
    default: return QJsonValue();
    }
}

QString toLogText(int code, const QVariant &value)
{
    switch (code) {
    case PropertiesExtraModel::IntValue: return QString::number(value.toInt());
    case PropertiesExtraModel::DoubleValue: {
        // %g with precision 6, with a point whatever the user's locale.
        return QString::number(value.toDouble(), 'g', 6);
    }
    case PropertiesExtraModel::StringValue: return value.toString();
    case PropertiesExtraModel::Int64Value: return QString::number(value.toLongLong());
    default: return QString();
    }
}

} // namespace

PropertiesExtraModel::PropertiesExtraModel(QObject *parent)
    : QObject(parent)
{
}

PropertiesExtraModel::PropertiesExtraModel(const PropertiesExtraModel &other)
    : QObject(nullptr)
{
    for (const QVariantMap &item : other.completeItems()) {
        const int code = item.value(PARA_ITEM_VALUE_TYPE_KEY).toInt();
        if (isKnownCode(code))
            setTypedValue(item.value(PARA_ITEM_NAME_KEY).toString(), code, item.value(PARA_ITEM_VALUE_KEY));
    }
    setVolume(other.volume());
    setCurveVolume(other.curveVolume());
}

PropertiesExtraModel::~PropertiesExtraModel() = default;

QList<QVariant> PropertiesExtraModel::para() const
{
    return m_para;
}

void PropertiesExtraModel::setPara(QList<QVariant> para)
{
    if (para == m_para)
        return;
    m_para = std::move(para);
    emit paraChanged();
}

bool PropertiesExtraModel::isComplete(const QVariantMap &item)
{
    return item.contains(PARA_ITEM_NAME_KEY) && item.contains(PARA_ITEM_VALUE_KEY)
        && item.contains(PARA_ITEM_VALUE_TYPE_KEY);
}

QList<QVariantMap> PropertiesExtraModel::completeItems() const
{
    QList<QVariantMap> items;
    for (const QVariant &element : m_para) {
        const QVariantMap item = element.toMap();
        if (isComplete(item))
            items.append(item);
    }
    return items;
}

int PropertiesExtraModel::indexOf(const QString &name, int typeCode) const
{
    for (int i = 0; i < m_para.size(); ++i) {
        const QVariantMap item = m_para.at(i).toMap();
        if (isComplete(item) && item.value(PARA_ITEM_VALUE_TYPE_KEY).toInt() == typeCode
            && item.value(PARA_ITEM_NAME_KEY).toString() == name)
            return i;
    }
    return -1;
}

QVariant PropertiesExtraModel::typedValue(const QString &name, int typeCode) const
{
    const int index = indexOf(name, typeCode);
    const QVariant value = index < 0 ? QVariant() : m_para.at(index).toMap().value(PARA_ITEM_VALUE_KEY);
    return asCodeType(typeCode, value);
}

void PropertiesExtraModel::setTypedValue(const QString &name, int typeCode, const QVariant &value)
{
    const QVariant stored = asCodeType(typeCode, value);
    const int index = indexOf(name, typeCode);
    if (index >= 0) {
        QVariantMap item = m_para.at(index).toMap();
        item.insert(PARA_ITEM_VALUE_KEY, stored);
        m_para[index] = item;
        return;
    }
    QVariantMap item;
    item.insert(PARA_ITEM_NAME_KEY, name);
    item.insert(PARA_ITEM_VALUE_KEY, stored);
    item.insert(PARA_ITEM_VALUE_TYPE_KEY, typeCode);
    m_para.append(item);
}

void PropertiesExtraModel::setIntValue(const QString &name, int value)
{
    setTypedValue(name, IntValue, value);
}

void PropertiesExtraModel::setDoubleValue(const QString &name, double value)
{
    setTypedValue(name, DoubleValue, value);
}

void PropertiesExtraModel::setStringValue(const QString &name, const QString &value)
{
    setTypedValue(name, StringValue, value);
}

void PropertiesExtraModel::setInt64Value(const QString &name, qint64 value)
{
    setTypedValue(name, Int64Value, static_cast<qlonglong>(value));
}

int PropertiesExtraModel::getInt(const QString &name) const
{
    return typedValue(name, IntValue).toInt();
}

double PropertiesExtraModel::getDouble(const QString &name) const
{
    return typedValue(name, DoubleValue).toDouble();
}

QString PropertiesExtraModel::getString(const QString &name) const
{
    return typedValue(name, StringValue).toString();
}

qint64 PropertiesExtraModel::getInt64(const QString &name) const
{
    return typedValue(name, Int64Value).toLongLong();
}

void PropertiesExtraModel::removeNamePara(const QString &name)
{
    for (int i = 0; i < m_para.size(); ++i) {
        const QVariantMap item = m_para.at(i).toMap();
        if (isComplete(item) && item.value(PARA_ITEM_NAME_KEY).toString() == name) {
            m_para.removeAt(i);
            return;
        }
    }
}

bool PropertiesExtraModel::existAtKey(const QString &name) const
{
    for (const QVariantMap &item : completeItems()) {
        if (item.value(PARA_ITEM_NAME_KEY).toString() == name)
            return true;
    }
    return false;
}

void PropertiesExtraModel::setVolume(double volume)
{
    setDoubleValue(kVolumeName, volume);
    emit volumeChanged();
}

double PropertiesExtraModel::volume() const
{
    return getDouble(kVolumeName);
}

void PropertiesExtraModel::setCurveVolume(const QString &curve)
{
    setStringValue(kCurveVolumeName, curve);
}

QString PropertiesExtraModel::curveVolume() const
{
    return getString(kCurveVolumeName);
}

void PropertiesExtraModel::fillJsonObject(QJsonObject *json) const
{
    if (!json)
        return;
    QJsonArray array;
    for (const QVariantMap &item : completeItems()) {
        const int code = item.value(PARA_ITEM_VALUE_TYPE_KEY).toInt();
        if (!isKnownCode(code))
            continue;
        QJsonObject entry;
        entry.insert(PARA_ITEM_NAME_KEY, item.value(PARA_ITEM_NAME_KEY).toString());
        entry.insert(PARA_ITEM_VALUE_TYPE_KEY, code);
        entry.insert(PARA_ITEM_VALUE_KEY, toJson(code, item.value(PARA_ITEM_VALUE_KEY)));
        array.append(entry);
    }
    json->insert(kParaKey, array);
}

void PropertiesExtraModel::loadFromJsonObject(std::shared_ptr<PropertiesExtraModel> model, const QJsonObject &json)
{
    if (!model || !json.value(kParaKey).isArray())
        return;
    const QJsonArray array = json.value(kParaKey).toArray();
    for (const QJsonValue &element : array) {
        const QJsonObject entry = element.toObject();
        if (!entry.contains(PARA_ITEM_NAME_KEY) || !entry.contains(PARA_ITEM_VALUE_KEY)
            || !entry.contains(PARA_ITEM_VALUE_TYPE_KEY))
            continue;
        const QString name = entry.value(PARA_ITEM_NAME_KEY).toString();
        const QJsonValue value = entry.value(PARA_ITEM_VALUE_KEY);
        switch (entry.value(PARA_ITEM_VALUE_TYPE_KEY).toInt(0)) {
        case IntValue: model->setIntValue(name, value.toInt(0)); break;
        case DoubleValue: model->setDoubleValue(name, value.toDouble(0.0)); break;
        case StringValue: model->setStringValue(name, value.toString()); break;
        // Read as a whole 64-bit number: positions and sizes beyond 2^31 keep their value.
        case Int64Value: model->setInt64Value(name, value.toInteger(0)); break;
        default: break;
        }
    }
}

void PropertiesExtraModel::printInfo() const
{
    pc_editor::InfoLogger() << "[Model]   volume:" << volume();
    if (m_para.isEmpty())
        return;
    pc_editor::InfoLogger() << "[Model]   para.count:" << m_para.size();
    for (int i = 0; i < m_para.size(); ++i) {
        const QVariantMap item = m_para.at(i).toMap();
        if (!isComplete(item))
            continue;
        const QString text = toLogText(item.value(PARA_ITEM_VALUE_TYPE_KEY).toInt(), item.value(PARA_ITEM_VALUE_KEY));
        pc_editor::InfoLogger() << "[Model]     para[" << i << "]:" << item.value(PARA_ITEM_NAME_KEY).toString()
                                << "=" << text;
    }
}

std::shared_ptr<ZKProfile> PropertiesExtraModel::defalutProifle()
{
    return ProfileModel().createZKProfile();
}
