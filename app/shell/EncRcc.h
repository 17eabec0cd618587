#pragma once

#include <QByteArray>
#include <QString>

// The scrambled QML bundles beside the program.

// Unscrambles the bundle at encFile into buffer and registers buffer at the resource root, so
// that "qrc:/" addresses resolve into it. buffer must stay untouched until the process ends.
// Success or failure shows only in the log.
void registerEncRcc(const QString &encFile, QByteArray &buffer);

// On success out holds the unscrambled bytes of the file; on any failure it is left as it was.
void decryptFile(const QString &filePath, const QString &key, QByteArray &out);

// The settings key of the bundle key text; its default is compiled in from the build.
inline const QString QML_BUNDLE_KEY_SETTING = QStringLiteral("qml_bundle_key");
