#pragma once

#include "ZKProfile.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <cstdint>
#include <memory>

// The named values attached to a node of the project: an ordered list of items, each a map
// of name, value and type code. A name is unique per type code, not across codes.
class PropertiesExtraModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QList<QVariant> para READ para WRITE setPara NOTIFY paraChanged FINAL)
    Q_PROPERTY(double volume READ volume WRITE setVolume NOTIFY volumeChanged FINAL)

public:
    // The keys of one entry of the list of named values.
    static const QString PARA_ITEM_NAME_KEY;
    static const QString PARA_ITEM_VALUE_KEY;
    static const QString PARA_ITEM_VALUE_TYPE_KEY;

    // The type codes of the items.
    enum ValueType : int {
        IntValue = 1,
        DoubleValue = 2,
        StringValue = 4,
        Int64Value = 8,
    };

    explicit PropertiesExtraModel(QObject *parent = nullptr);
    // Takes the complete items of a known type through the typed setters; no parent.
    PropertiesExtraModel(const PropertiesExtraModel &other);
    PropertiesExtraModel &operator=(const PropertiesExtraModel &) = delete;
    ~PropertiesExtraModel() override;

    QList<QVariant> para() const;
    // Items are taken as they come, incomplete ones included.
    void setPara(QList<QVariant> para);

    void setIntValue(const QString &name, int value);
    void setDoubleValue(const QString &name, double value);
    void setStringValue(const QString &name, const QString &value);
    void setInt64Value(const QString &name, qint64 value);

    // 0, 0.0 or empty when there is no item of that name and code.
    int getInt(const QString &name) const;
    double getDouble(const QString &name) const;
    QString getString(const QString &name) const;
    qint64 getInt64(const QString &name) const;

    // Whatever the type code.
    void removeNamePara(const QString &name);
    bool existAtKey(const QString &name) const;

    void setVolume(double volume);
    double volume() const;
    void setCurveVolume(const QString &curve);
    QString curveVolume() const;

    // Sets every item as a property of the engine object; a non-empty "curve_volume" is set
    // last as its "volume".
    template <typename Target>
    void paraAttachToObject(Target &target) const;

    virtual void fillJsonObject(QJsonObject *json) const;
    static void loadFromJsonObject(std::shared_ptr<PropertiesExtraModel> model, const QJsonObject &json);

    virtual void printInfo() const;

    // A new engine profile of the default project settings; the caller owns it.
    static std::shared_ptr<ZKProfile> defalutProifle();

signals:
    void paraChanged();
    void volumeChanged();

private:
    // False when the item lacks one of its three keys.
    static bool isComplete(const QVariantMap &item);
    int indexOf(const QString &name, int typeCode) const;
    QVariant typedValue(const QString &name, int typeCode) const;
    void setTypedValue(const QString &name, int typeCode, const QVariant &value);
    // The complete items, in order, as maps.
    QList<QVariantMap> completeItems() const;

    QList<QVariant> m_para;
};

template <typename Target>
void PropertiesExtraModel::paraAttachToObject(Target &target) const
{
    QByteArray curve;
    for (const QVariantMap &item : completeItems()) {
        const QByteArray name = item.value(PARA_ITEM_NAME_KEY).toString().toUtf8();
        const QVariant value = item.value(PARA_ITEM_VALUE_KEY);
        switch (item.value(PARA_ITEM_VALUE_TYPE_KEY).toInt()) {
        case IntValue:
            target.set(name.constData(), value.toInt());
            break;
        case DoubleValue:
            target.set(name.constData(), value.toDouble());
            break;
        case Int64Value:
            target.set(name.constData(), static_cast<std::int64_t>(value.toLongLong()));
            break;
        case StringValue:
            if (name == "curve_volume")
                curve = value.toString().toUtf8();
            else
                target.set(name.constData(), value.toString().toUtf8().constData());
            break;
        default:
            break;
        }
    }
    if (!curve.isEmpty())
        target.set("volume", curve.constData());
}
