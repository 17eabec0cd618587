#pragma once

#include <QMutex>
#include <QObject>
#include <QSettings>
#include <QVariant>

#include <memory>

// The user's lasting settings: one INI file, "setting.ini", in the writable data folder, with
// typed and defaulted reads by key. Every save reaches the disk before save() returns.
// Called from the main thread and from workers; one lock serialises every access, because
// the settings object itself is not safe to share between threads.
class NimboSetting : public QObject
{
    Q_OBJECT

public:
    static NimboSetting *getInstance();

    Q_INVOKABLE void save(const QString &key, const QVariant &val);
    Q_INVOKABLE QVariant get(const QString &key, const QVariant &def);
    Q_INVOKABLE QVariant get(const QString &key);
    Q_INVOKABLE int getInt(const QString &key, int defaultValue = 0);
    Q_INVOKABLE qlonglong getLongLong(const QString &key, qlonglong defaultValue = 0);
    Q_INVOKABLE double getDouble(const QString &key, double defaultValue = 0);
    Q_INVOKABLE float getFloat(const QString &key, float defaultValue = 0);
    Q_INVOKABLE qreal getReal(const QString &key, qreal defaultValue = 0);
    Q_INVOKABLE bool getBool(const QString &key, bool defaultValue = false);
    Q_INVOKABLE QString getString(const QString &key, const QString &defaultValue = QString());
    Q_INVOKABLE bool contains(const QString &key);
    Q_INVOKABLE void sync();

    QString fileName() const;

private:
    NimboSetting();

    // The stored value when one exists (an invalid variant otherwise), read under the lock.
    QVariant storedValue(const QString &key);

    QMutex m_mutex;
    std::unique_ptr<QSettings> m_settings;
};
