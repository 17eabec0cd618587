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

    // A quick content key of a media file: the MD5, in lower-case hexadecimal, of up to three
    // 1024-byte samples (the start, from size/2 - 1 when the file is longer than 2048 bytes,
    // and from size - 1025 when it is longer than 3072). Empty when the file does not exist or
    // cannot be read.
    static QString calFileMD5Segmental(const QString &path);

private:
    Tools() = default;
};
