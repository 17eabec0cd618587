#include "EventTrackInitialItem.h"

#include "EventTracker.h"
#include "StartupEventGuard.h"
#include "StreamLogger.h"

int EventTrackInitialItem::Init(QApplication *, QQmlApplicationEngine *, QFutureSynchronizer<void> *)
{
    StartupEventGuard guard(BusinessLog::Events::INIT_EVENT_TRACKER);
    pc_editor::DebugLogger() << "[Startup] configureMlt EventTracker init start";
    EventTracker::getInstance()->initSDK();
    pc_editor::DebugLogger() << "[Startup] configureMlt EventTracker init end";
    return 0;
}
