#pragma once

#include <QObject>
#include <QString>

// General helpers shared by the whole program; one process-wide object that QML reaches too.
class Tools : public QObject
{
    Q_OBJECT

public:
    static Tools *getInstance();

    // Names the calling thread. The kernel keeps at most 15 bytes of a thread name, so longer
    // names are cut there, never inside a UTF-8 character.
    static void setThreadName(const QString &name);

    // The longest prefix of name's UTF-8 bytes that fits the kernel's limit.
    static QByteArray threadNameBytes(const QString &name);

private:
    Tools() = default;
};
