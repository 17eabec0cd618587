#include "NormalCloseMarker.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

QString NormalCloseMarker::path()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/project_json.json");
}

QByteArray NormalCloseMarker::content()
{
    return QJsonDocument(QJsonObject{{QStringLiteral("isNormalClosed"), true}}).toJson(QJsonDocument::Indented);
}

bool NormalCloseMarker::write()
{
    const QString file = path();
    QDir().mkpath(QFileInfo(file).absolutePath());
    QSaveFile save(file);
    if (!save.open(QIODevice::WriteOnly)) {
        return false;
    }
    const QByteArray data = content();
    if (save.write(data) != data.size()) {
        save.cancelWriting();
        return false;
    }
    return save.commit();
}
