#pragma once

#include <QMetaType>
#include <QString>

// The identity of a media file: where it is and what its content was when it was recorded, so
// that a moved or replaced file can be recognised.
class TrackingFileInfo
{
public:
    TrackingFileInfo() = default;
    TrackingFileInfo(const QString &path, qint64 fileSize, qint64 duration, int fileType, const QString &checksum);
    TrackingFileInfo(const TrackingFileInfo &) = default;
    TrackingFileInfo &operator=(const TrackingFileInfo &) = default;
    virtual ~TrackingFileInfo() = default;

    QString path() const;
    qint64 fileSize() const;
    qint64 duration() const;
    int fileType() const;
    QString checksum() const;

    // Without a path, a size or a checksum there is nothing to recognise the file by.
    bool isValid() const;

    // Whether the file now at path is the recorded content, wherever the recorded path is. With
    // an empty checksum the file's segmental MD5 is computed; only tracked media suffixes count.
    bool isSameContentWith(QString path, QString checksum) const;

    // Compact JSON text with the keys "path", "fileSize", "duration", "fileType", "checksum".
    virtual QString toJson() const;
    // Keys that are missing or of another JSON type keep their defaults; text that is not a
    // JSON object gives an empty identity and a warning.
    static TrackingFileInfo loadFromJson(QString text);

private:
    QString m_path;
    qint64 m_fileSize = 0;
    qint64 m_duration = 0;
    int m_fileType = 0;
    QString m_checksum;
};

Q_DECLARE_METATYPE(TrackingFileInfo)
