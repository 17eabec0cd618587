#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

// The usage-analytics entry point of the program: every feature reports its events here.
// Events are recorded only while the facade is open, that is once its analytics service has
// started; no analytics host is configured in this build, so it stays closed.
class EventTracker : public QObject
{
    Q_OBJECT

public:
    static EventTracker *getInstance();

    void initSDK();

    // Callable from any thread; dropped while the facade is closed.
    Q_INVOKABLE void trackEvent(const QString &eventName, const QVariantMap &properties);
    Q_INVOKABLE void trackEvent(const QString &eventName);

    // True, and the path remembered, the first time a path is offered in this run; callers report
    // a failure per file once this way.
    static bool insertPath(const QString &path);

private:
    EventTracker() = default;
};
