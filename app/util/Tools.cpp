#include "Tools.h"

#include <pthread.h>

namespace {
// The kernel's thread name buffer is 16 bytes including the terminating zero.
constexpr int kMaxThreadNameBytes = 15;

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
