#pragma once

// Helpers shared by the bundle tests: the bundles the build made and their plain images.

#include "BundleCipher.h"
#include "QmlBundleKey.h"

#include <QByteArray>
#include <QFile>
#include <QString>

namespace bundle_test {

inline QString builtBundle(const QString &name)
{
    return QStringLiteral(QELT_TEST_RESOURCES_DIR "/") + name;
}

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

inline QByteArray defaultKey()
{
    return QByteArray(kQmlBundleKeyDefault);
}

// The plain resource image inside one of the built bundles.
inline QByteArray plainImage(const QString &name)
{
    return BundleCipher::apply(readFile(builtBundle(name)), defaultKey());
}

inline quint32 readU32(const QByteArray &bytes, qsizetype offset)
{
    const auto *data = reinterpret_cast<const uchar *>(bytes.constData()) + offset;
    return (quint32(data[0]) << 24) | (quint32(data[1]) << 16) | (quint32(data[2]) << 8) | quint32(data[3]);
}

inline void writeU32(QByteArray &bytes, qsizetype offset, quint32 value)
{
    bytes[offset] = char(value >> 24);
    bytes[offset + 1] = char(value >> 16);
    bytes[offset + 2] = char(value >> 8);
    bytes[offset + 3] = char(value);
}

inline void writeU16(QByteArray &bytes, qsizetype offset, quint16 value)
{
    bytes[offset] = char(value >> 8);
    bytes[offset + 1] = char(value);
}

} // namespace bundle_test
