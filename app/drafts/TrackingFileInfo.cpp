#include "TrackingFileInfo.h"

#include "SharedConstants.h"
#include "StreamLogger.h"
#include "Tools.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QString kPathKey = QStringLiteral("path");
const QString kFileSizeKey = QStringLiteral("fileSize");
const QString kDurationKey = QStringLiteral("duration");
const QString kFileTypeKey = QStringLiteral("fileType");
const QString kChecksumKey = QStringLiteral("checksum");

} // namespace

TrackingFileInfo::TrackingFileInfo(const QString &path, qint64 fileSize, qint64 duration, int fileType,
                                   const QString &checksum)
    : m_path(path)
    , m_fileSize(fileSize)
    , m_duration(duration)
    , m_fileType(fileType)
    , m_checksum(checksum)
{
}

QString TrackingFileInfo::path() const
{
    return m_path;
}

qint64 TrackingFileInfo::fileSize() const
{
    return m_fileSize;
}

qint64 TrackingFileInfo::duration() const
{
    return m_duration;
}

int TrackingFileInfo::fileType() const
{
    return m_fileType;
}

QString TrackingFileInfo::checksum() const
{
    return m_checksum;
}

bool TrackingFileInfo::isValid() const
{
    return !m_path.isEmpty() && m_fileSize > 0 && !m_checksum.isEmpty();
}

bool TrackingFileInfo::isSameContentWith(QString path, QString checksum) const
{
    if (path.isEmpty() || !isValid())
        return false;
    const QFileInfo file(path);
    if (!file.exists() || !SUPPORTED_SUFFIXES.contains(file.suffix().toLower()))
        return false;
    if (file.size() != m_fileSize)
        return false;
    if (checksum.isEmpty())
        checksum = Tools::calFileMD5Segmental(path);
    return checksum == m_checksum;
}

QString TrackingFileInfo::toJson() const
{
    QJsonObject object;
    object.insert(kPathKey, m_path);
    object.insert(kFileSizeKey, m_fileSize);
    object.insert(kDurationKey, m_duration);
    object.insert(kFileTypeKey, m_fileType);
    object.insert(kChecksumKey, m_checksum);
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

TrackingFileInfo TrackingFileInfo::loadFromJson(QString text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        pc_editor::WarnLogger() << "Failed to parse JSON:" << error.errorString();
        return {};
    }
    if (!document.isObject()) {
        pc_editor::WarnLogger() << "JSON is not an object";
        return {};
    }
    const QJsonObject object = document.object();
    TrackingFileInfo info;
    if (object.value(kPathKey).isString())
        info.m_path = object.value(kPathKey).toString();
    // Sizes and durations beyond 2^31 keep their value.
    if (object.value(kFileSizeKey).isDouble())
        info.m_fileSize = object.value(kFileSizeKey).toInteger();
    if (object.value(kDurationKey).isDouble())
        info.m_duration = object.value(kDurationKey).toInteger();
    if (object.value(kFileTypeKey).isDouble())
        info.m_fileType = object.value(kFileTypeKey).toInt();
    if (object.value(kChecksumKey).isString())
        info.m_checksum = object.value(kChecksumKey).toString();
    return info;
}
