#pragma once

#include "BusinessLog.h"

#include <QString>

// One event of the business log.
class BusinessLogInfo
{
public:
    // A timestamp of 0 or less becomes the current time in milliseconds since the epoch.
    BusinessLogInfo(const QString &streamId, BusinessLog::Stream stream, BusinessLog::Events event, qint64 timestamp);

    QString streamId() const;
    BusinessLog::Stream stream() const;
    BusinessLog::Events event() const;
    qint64 timestamp() const;

    // The key names of the values, such as "APP_LAUNCH"; empty for a value outside the enumeration.
    static QString streamDesc(BusinessLog::Stream stream);
    static QString eventDesc(BusinessLog::Events event);

private:
    QString m_streamId;
    BusinessLog::Stream m_stream;
    BusinessLog::Events m_event;
    qint64 m_timestamp;
};
