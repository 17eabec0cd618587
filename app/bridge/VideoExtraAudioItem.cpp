#include "VideoExtraAudioItem.h"

namespace {

const QString kType = QStringLiteral("type");
const QString kPath = QStringLiteral("path");
const QString kVolume = QStringLiteral("volume");
const QString kCurveVolume = QStringLiteral("curve_volume");
const QString kAudioOff = QStringLiteral("audioOff");

} // namespace

VideoExtraAudioItem::VideoExtraAudioItem(int type, const QString &path)
    : m_type(type)
    , m_path(path)
{
}

bool VideoExtraAudioItem::load(const QJsonObject &json)
{
    if (!json.contains(kType) || !json.contains(kPath) || !json.contains(kVolume))
        return false;
    m_type = json.value(kType).toInt();
    m_path = json.value(kPath).toString().trimmed();
    m_volume = json.value(kVolume).toDouble();
    m_volumeCurves = json.value(kCurveVolume).toString();
    m_audioOff = json.value(kAudioOff).toBool();
    return true;
}

void VideoExtraAudioItem::save(QJsonObject &json) const
{
    json.insert(kType, m_type);
    json.insert(kPath, m_path);
    json.insert(kVolume, m_volume);
    json.insert(kCurveVolume, m_volumeCurves);
    json.insert(kAudioOff, m_audioOff);
}
