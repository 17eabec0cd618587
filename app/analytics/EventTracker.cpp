#include "EventTracker.h"

#include "StreamLogger.h"

#include <QSet>

#include <mutex>

namespace {

struct ReportedPaths
{
    // Offered from the threads that prepare projects as well as from the main thread.
    std::mutex mutex;
    QSet<QString> paths;
};

ReportedPaths &reportedPaths()
{
    static auto *instance = new ReportedPaths; // lives for the whole run
    return *instance;
}

} // namespace

EventTracker *EventTracker::getInstance()
{
    static std::once_flag once;
    static EventTracker *instance = nullptr;
    std::call_once(once, [] { instance = new EventTracker(); });
    return instance;
}

void EventTracker::initSDK()
{
    // No analytics host is configured in this build, so the set-up is skipped as it is in a
    // release build without one: the facade stays closed.
    pc_editor::WarnLogger() << "[EventTracker]::initSDK skipped: serverUrl is empty";
}

void EventTracker::trackEvent(const QString &, const QVariantMap &)
{
    // Only an open facade hands events to the analytics service; initSDK leaves it closed, so
    // the event is dropped.
}

void EventTracker::trackEvent(const QString &eventName)
{
    trackEvent(eventName, QVariantMap());
}

bool EventTracker::insertPath(const QString &path)
{
    ReportedPaths &reported = reportedPaths();
    std::lock_guard<std::mutex> lock(reported.mutex);
    if (reported.paths.contains(path))
        return false;
    reported.paths.insert(path);
    return true;
}
