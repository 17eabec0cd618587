#pragma once

#include "BusinessLogInfo.h"

#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>

// Records the time-stamped events of the program's multi-step operations ("streams"), keyed by
// stream id. Callable from any thread.
class BusinessLogger : public QObject
{
    Q_OBJECT

public:
    static BusinessLogger *getInstance();

    // An empty text stands for the stream's own name ("APP_LAUNCH"); a time of 0 or less for now.
    static void log(BusinessLog::Stream stream, BusinessLog::Events event, const QString &text, qint64 creationTimeMs);

    // The events recorded so far under a stream id, in the order they were logged.
    QList<BusinessLogInfo> events(const QString &streamId) const;

private:
    BusinessLogger() = default;

    void record(const BusinessLogInfo &info);

    mutable QMutex m_mutex;
    QMap<QString, QList<BusinessLogInfo>> m_streams;
};
