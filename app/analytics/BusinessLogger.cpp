#include "BusinessLogger.h"

#include <QMutexLocker>

#include <mutex>

BusinessLogger *BusinessLogger::getInstance()
{
    static std::once_flag once;
    static BusinessLogger *instance = nullptr;
    std::call_once(once, [] { instance = new BusinessLogger(); });
    return instance;
}

void BusinessLogger::log(BusinessLog::Stream stream, BusinessLog::Events event, const QString &text,
                         qint64 creationTimeMs)
{
    const QString streamId = text.isEmpty() ? BusinessLogInfo::streamDesc(stream) : text;
    getInstance()->record(BusinessLogInfo(streamId, stream, event, creationTimeMs));
}

void BusinessLogger::record(const BusinessLogInfo &info)
{
    QMutexLocker locker(&m_mutex);
    m_streams[info.streamId()].append(info);
}

QList<BusinessLogInfo> BusinessLogger::events(const QString &streamId) const
{
    QMutexLocker locker(&m_mutex);
    return m_streams.value(streamId);
}
