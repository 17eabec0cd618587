#pragma once

#include <QByteArray>

// The scrambling of the QML bundles: every byte combined by XOR with the key's bytes used
// cyclically. The transformation is its own inverse, so the packer and the reader share it.
class BundleCipher
{
public:
    // Refused sizes: the bundle format counts offsets in signed 32 bits.
    static constexpr qint64 kMaxBundleSize = 0x7fffffff;

    // data transformed with key; key must not be empty.
    static QByteArray apply(const QByteArray &data, const QByteArray &key);
};
