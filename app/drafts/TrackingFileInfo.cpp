#include "TrackingFileInfo.h"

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
