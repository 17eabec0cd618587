// Build step: scrambles a binary resource image into a QML bundle with the build's bundle key.
// Usage: qelt-bundle-pack <resource image> <bundle>

#include "BundleCipher.h"
#include "QmlBundleKey.h"

#include <QByteArray>
#include <QFile>
#include <QSaveFile>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <resource image> <bundle>\n", argv[0]);
        return 2;
    }
    QFile input(QString::fromLocal8Bit(argv[1]));
    if (!input.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    if (input.size() == 0 || input.size() > BundleCipher::kMaxBundleSize) {
        std::fprintf(stderr, "%s is empty or too large for a bundle\n", argv[1]);
        return 1;
    }
    const QByteArray image = input.readAll();
    QSaveFile output(QString::fromLocal8Bit(argv[2]));
    if (!output.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    output.write(BundleCipher::apply(image, QByteArray(kQmlBundleKeyDefault)));
    if (!output.commit()) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
