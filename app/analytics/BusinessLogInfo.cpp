#include "BusinessLogInfo.h"

#include <QDateTime>
#include <QMetaEnum>

BusinessLogInfo::BusinessLogInfo(const QString &streamId, BusinessLog::Stream stream, BusinessLog::Events event,
                                 qint64 timestamp)
    : m_streamId(streamId)
    , m_stream(stream)
    , m_event(event)
    , m_timestamp(timestamp > 0 ? timestamp : QDateTime::currentMSecsSinceEpoch())
{
}

QString BusinessLogInfo::streamId() const
{
    return m_streamId;
}

BusinessLog::Stream BusinessLogInfo::stream() const
{
    return m_stream;
}

BusinessLog::Events BusinessLogInfo::event() const
{
    return m_event;
}

qint64 BusinessLogInfo::timestamp() const
{
    return m_timestamp;
}

QString BusinessLogInfo::streamDesc(BusinessLog::Stream stream)
{
    return QString::fromLatin1(QMetaEnum::fromType<BusinessLog::Stream>().valueToKey(static_cast<int>(stream)));
}

QString BusinessLogInfo::eventDesc(BusinessLog::Events event)
{
    return QString::fromLatin1(QMetaEnum::fromType<BusinessLog::Events>().valueToKey(static_cast<int>(event)));
}
