#include "EncRcc.h"

#include "BundleCipher.h"
#include "NimboSetting.h"
#include "QmlBundleKey.h"
#include "ResourceImageCheck.h"
#include "StreamLogger.h"

#include <QFile>
#include <QResource>

using pc_editor::DebugLogger;
using pc_editor::ErrorLogger;

void decryptFile(const QString &filePath, const QString &key, QByteArray &out)
{
    DebugLogger() << "[Startup] decryptFile start, filePath:" << filePath;
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        ErrorLogger() << "[Startup] decryptFile cannot open enc file" << filePath;
        return;
    }
    if (file.size() > BundleCipher::kMaxBundleSize) {
        ErrorLogger() << "[Startup] decryptFile file is too large, filePath:" << filePath;
        return;
    }
    const QByteArray data = file.readAll();
    file.close();
    if (data.isEmpty()) {
        ErrorLogger() << "[Startup] decryptFile file is empty, filePath:" << filePath;
        return;
    }
    const QByteArray keyBytes = key.toUtf8();
    if (keyBytes.isEmpty()) {
        ErrorLogger() << "[Startup] decryptFile key is empty";
        return;
    }
    out = BundleCipher::apply(data, keyBytes);
    DebugLogger() << "[Startup] decryptFile end, org size:" << data.size() << ", out size:" << out.size();
}

void registerEncRcc(const QString &encFile, QByteArray &buffer)
{
    DebugLogger() << "[Startup] registerEncRcc start, encFile:" << encFile;
    const QString key =
        NimboSetting::getInstance()->getString(QML_BUNDLE_KEY_SETTING, QString::fromLatin1(kQmlBundleKeyDefault));
    decryptFile(encFile, key, buffer);
    const bool registered = ResourceImageCheck::isSound(buffer)
        && QResource::registerResource(reinterpret_cast<const uchar *>(buffer.constData()), QString());
    if (registered) {
        DebugLogger() << "[Startup] registerEncRcc end";
    } else {
        ErrorLogger() << "[Startup] registerEncRcc failed";
    }
}
