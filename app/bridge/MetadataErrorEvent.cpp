#include "MetadataErrorEvent.h"

#include "ZKSource.h"

#include <QFileInfo>

#include <openssl/evp.h>

QVariantMap MetadataErrorEvent::properties(const ZKSource &source, const QString &error)
{
    return {
        {QStringLiteral("meta_path"), QString()},
        {QStringLiteral("source_path"), QFileInfo(source.path()).fileName()},
        {QStringLiteral("sn"), serialDigest(source.get_string("meta.product_sn"))},
        {QStringLiteral("firmware_version"), QString::fromStdString(source.get_string("meta.product_firmware_version"))},
        {QStringLiteral("error"), error},
    };
}

QString MetadataErrorEvent::serialDigest(const std::string &serial)
{
    if (serial.empty())
        return {};
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(serial.data(), serial.size(), digest, &length, EVP_sha256(), nullptr) != 1)
        return {};
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(digest), int(length)).toHex());
}
