#include "MediaLostResource.h"

#include "Finder.h"

#include <QFile>
#include <QSaveFile>

namespace {

QString tipFileName(MediaLostResource::LostTipType tip)
{
    switch (tip) {
    case MediaLostResource::MediaLost: return QStringLiteral("media_lost.png");
    case MediaLostResource::DeviceMediaLost: return QStringLiteral("device_media_lost.png");
    case MediaLostResource::SilentAudio: return QStringLiteral("silent_audio.m4a");
    case MediaLostResource::ResourceDamaged: return QStringLiteral("resource_damaged.png");
    case MediaLostResource::MediaAgencyLost: return QStringLiteral("media_agency_lost.png");
    case MediaLostResource::DeviceMediaAgencyLost: return QStringLiteral("device_media_agency_lost.png");
    }
    return QString();
}

bool hasBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.size() == bytes.size() && file.readAll() == bytes;
}

} // namespace

QString MediaLostResource::getFragmentLostTipFile(LostTipType tip)
{
    const QString name = tipFileName(tip);
    if (name.isEmpty())
        return QString();
    QFile resource(QStringLiteral(":/app_qrc/resources/") + name);
    if (!resource.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray bytes = resource.readAll();
    const QString copy = Finder::path(Finder::Resources, true) + QLatin1Char('/') + name;
    if (hasBytes(copy, bytes))
        return copy;
    // Written whole or not at all: the engine may be reading an older copy meanwhile.
    QSaveFile file(copy);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return QString();
    return copy;
}
