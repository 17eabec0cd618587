#include "EventTracker.h"

#include "StreamLogger.h"

#include <mutex>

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
    // release build without one.
    pc_editor::WarnLogger() << "[EventTracker]::initSDK skipped: serverUrl is empty";
}
