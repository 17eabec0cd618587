#pragma once

#include <QObject>
#include <QString>

class FilterAdjust;

// One slider of an adjustment group: one value of the group's filter model, named by its
// engine key and shown on a scale of -100 to 100. Reading goes through the group's filter
// model, writing through the group. All fields are fixed at construction.
class FilterAdjustProperty : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    Q_PROPERTY(double value READ value NOTIFY valueChanged)
    Q_PROPERTY(QString mltName READ mltName CONSTANT)
    Q_PROPERTY(double defaultValue READ defaultValue CONSTANT)
    Q_PROPERTY(QString trackEventName READ trackEventName CONSTANT)
    Q_PROPERTY(int style READ style NOTIFY styleChanged)

public:
    // QML may create a row of its own; it then has no group and shows 0.
    explicit FilterAdjustProperty(QObject *parent = nullptr);
    // Appends itself to owner's rows; the owner deletes it.
    FilterAdjustProperty(FilterAdjust *owner, QString title, QString mltName, int style, double defaultValue,
                         QString trackEventName);

    QString title() const;
    // The stored value times 100, clamped to [-100, 100] and truncated toward zero.
    double value() const;
    QString mltName() const;
    double defaultValue() const;
    QString trackEventName() const;
    int style() const;

    // Hands newValue / 100, clamped to [-1, 1], to the group.
    Q_INVOKABLE void updateDouble(double newValue, int step);

signals:
    void valueChanged();
    void titleChanged();
    void styleChanged();

private:
    FilterAdjust *m_owner = nullptr;
    QString m_title;
    int m_style = 0;
    QString m_mltName;
    double m_defaultValue = 0;
    QString m_trackEventName;
};
