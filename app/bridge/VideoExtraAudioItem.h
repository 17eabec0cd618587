#pragma once

#include <QJsonObject>
#include <QString>

// One extra audio source of a video with its own mix settings: a further audio stream inside the
// file (type 1) or a separate audio file recorded beside it (type 2).
class VideoExtraAudioItem
{
public:
    enum Type : int {
        NotSet = 0,
        EmbeddedStream = 1,
        SeparateFile = 2,
    };

    VideoExtraAudioItem() = default;
    VideoExtraAudioItem(int type, const QString &path);

    int getExtraAudioType() const { return m_type; }
    QString getPath() const { return m_path; }
    double getVolume() const { return m_volume; }
    void setVolume(double volume) { m_volume = volume; }
    QString getVolumeCurves() const { return m_volumeCurves; }
    void setVolumeCurves(const QString &curves) { m_volumeCurves = curves; }
    bool getAudioOff() const { return m_audioOff; }
    void setAudioOff(bool off) { m_audioOff = off; }

    // False, with the item unchanged, unless "type", "path" and "volume" are all present.
    bool load(const QJsonObject &json);
    void save(QJsonObject &json) const;

private:
    int m_type = NotSet;
    QString m_path;
    double m_volume = 1.0;
    QString m_volumeCurves;
    bool m_audioOff = false;
};
