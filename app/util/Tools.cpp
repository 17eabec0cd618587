#include "Tools.h"

#include "StreamLogger.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include <pthread.h>

namespace {
// The kernel's thread name buffer is 16 bytes including the terminating zero.
constexpr int kMaxThreadNameBytes = 15;

constexpr qint64 kSampleBytes = 1024;
constexpr qint64 kMiddleSampleAbove = 2048;
constexpr qint64 kEndSampleAbove = 3072;

bool isUtf8Continuation(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}
} // namespace

Tools *Tools::getInstance()
{
    static Tools *instance = new Tools();
    return instance;
}

QByteArray Tools::threadNameBytes(const QString &name)
{
    QByteArray bytes = name.toUtf8();
    if (bytes.size() <= kMaxThreadNameBytes) {
        return bytes;
    }
    int cut = kMaxThreadNameBytes;
    while (cut > 0 && isUtf8Continuation(bytes.at(cut))) {
        --cut;
    }
    bytes.truncate(cut);
    return bytes;
}

void Tools::setThreadName(const QString &name)
{
    const QByteArray bytes = threadNameBytes(name);
    pthread_setname_np(pthread_self(), bytes.constData());
}

QString Tools::calFileMD5Segmental(const QString &path)
{
    if (!QFileInfo::exists(path)) {
        return QString();
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        pc_editor::WarnLogger() << "Cannot open file:" << path;
        return QString();
    }
    const qint64 size = file.size();
    QCryptographicHash hash(QCryptographicHash::Md5);
    hash.addData(file.read(kSampleBytes));
    if (size > kMiddleSampleAbove) {
        file.seek(size / 2 - 1);
        hash.addData(file.read(kSampleBytes));
    }
    if (size > kEndSampleAbove) {
        file.seek(size - kSampleBytes - 1);
        hash.addData(file.read(kSampleBytes));
    }
    return QString::fromLatin1(hash.result().toHex());
}
