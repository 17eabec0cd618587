#include "BundleCipher.h"

QByteArray BundleCipher::apply(const QByteArray &data, const QByteArray &key)
{
    QByteArray out(data.size(), Qt::Uninitialized);
    const qsizetype keyLength = key.size();
    for (qsizetype i = 0; i < data.size(); ++i) {
        out[i] = static_cast<char>(data.at(i) ^ key.at(i % keyLength));
    }
    return out;
}
