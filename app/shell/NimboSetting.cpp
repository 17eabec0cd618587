#include "NimboSetting.h"

#include "StreamLogger.h"

#include <QMutexLocker>
#include <QStandardPaths>

#include <mutex>

NimboSetting::NimboSetting()
    : m_settings(std::make_unique<QSettings>(
          QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/setting.ini"),
          QSettings::IniFormat))
{
    pc_editor::DebugLogger() << " filename = " << m_settings->fileName();
}

NimboSetting *NimboSetting::getInstance()
{
    static std::once_flag once;
    static NimboSetting *instance = nullptr;
    std::call_once(once, [] { instance = new NimboSetting(); });
    return instance;
}

QString NimboSetting::fileName() const
{
    return m_settings->fileName();
}

void NimboSetting::save(const QString &key, const QVariant &val)
{
    QMutexLocker locker(&m_mutex);
    m_settings->setValue(key, val);
    m_settings->sync();
}

QVariant NimboSetting::storedValue(const QString &key)
{
    QMutexLocker locker(&m_mutex);
    return m_settings->value(key);
}

QVariant NimboSetting::get(const QString &key, const QVariant &def)
{
    const QVariant value = storedValue(key);
    return value.isValid() && !value.isNull() ? value : def;
}

QVariant NimboSetting::get(const QString &key)
{
    return get(key, QVariant());
}

int NimboSetting::getInt(const QString &key, int defaultValue)
{
    const QVariant value = storedValue(key);
    return value.isValid() ? value.toInt() : defaultValue;
}

qlonglong NimboSetting::getLongLong(const QString &key, qlonglong defaultValue)
{
    const QVariant value = storedValue(key);
    return value.isValid() ? value.toLongLong() : defaultValue;
}

double NimboSetting::getDouble(const QString &key, double defaultValue)
{
    const QVariant value = storedValue(key);
    return value.isValid() ? value.toDouble() : defaultValue;
}

float NimboSetting::getFloat(const QString &key, float defaultValue)
{
    const QVariant value = storedValue(key);
    return value.isValid() ? value.toFloat() : defaultValue;
}

qreal NimboSetting::getReal(const QString &key, qreal defaultValue)
{
    const QVariant value = storedValue(key);
    return value.isValid() ? value.toReal() : defaultValue;
}

bool NimboSetting::getBool(const QString &key, bool defaultValue)
{
    const QVariant value = storedValue(key);
    return value.isValid() ? value.toBool() : defaultValue;
}

QString NimboSetting::getString(const QString &key, const QString &defaultValue)
{
    const QVariant value = storedValue(key);
    return value.isValid() ? value.toString() : defaultValue;
}

bool NimboSetting::contains(const QString &key)
{
    QMutexLocker locker(&m_mutex);
    return m_settings->contains(key);
}

void NimboSetting::sync()
{
    QMutexLocker locker(&m_mutex);
    m_settings->sync();
}
