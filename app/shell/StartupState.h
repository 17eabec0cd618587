#pragma once

// The process-wide variables of the start-up unit. They are plain variables, not singletons:
// start-up sets them, the quit and registration steps read them, purge() clears them.

#include "Initializer.h"

#include <QByteArray>
#include <QFutureSynchronizer>
#include <QUrl>

class PerformanceMonitor;
class SingleInstanceChannel;
class QApplication;
class QObject;
class QQmlApplicationEngine;

namespace startup {

extern QApplication *application;
extern QQmlApplicationEngine *engine;
extern PerformanceMonitor *performanceMonitor;
extern QObject *windowSizeManager;
extern QObject *popupManager;
// Owned by the application object; receives the files of later starts.
extern SingleInstanceChannel *singleInstanceChannel;

extern const QUrl mainDocumentUrl;

// Shared by the concurrent bundle registration and the concurrent start-up items; waited on
// at most twice, never cleared.
extern QFutureSynchronizer<void> futureSynchronizer;
extern Initializer initializer;

// The plain resource images of the three bundles. The resource system reads them in place, so
// they stay untouched until the process ends.
extern QByteArray qmlBundleBuffer;
extern QByteArray qmlConfigBundleBuffer;
extern QByteArray qmlControlsBundleBuffer;

// Milliseconds of the steady clock when the program's static objects were built, before main().
extern const qint64 startupClockMs;

} // namespace startup
