#include "FileLogger.h"

#include <QDateTime>
#include <QMutexLocker>

FileLogger::FileLogger(const QString &path)
    : m_path(path)
    , m_file(path)
{
}

QString FileLogger::path() const
{
    return m_path;
}

void FileLogger::log(const QString &line)
{
    const QByteArray text = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz ")).toUtf8()
        + line.toUtf8() + '\n';
    QMutexLocker locker(&m_mutex);
    if (!m_file.isOpen() && !m_file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        return;
    }
    m_file.write(text);
    m_file.flush();
}
