#pragma once

#include <QFile>
#include <QMutex>
#include <QString>

// Appends lines to one log file. Safe to call from any thread; each line is on disk when log()
// returns, so a crash loses nothing that was logged before it.
class FileLogger
{
public:
    explicit FileLogger(const QString &path);

    void log(const QString &line);
    QString path() const;

private:
    const QString m_path;
    QMutex m_mutex;
    QFile m_file;
};
