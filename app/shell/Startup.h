#pragma once

// The start-up unit: the steps main() runs, in main()'s order, and the clean-up after the
// event loop. Everything here runs on the main thread unless noted.

#include <QString>
#include <QtGlobal>

#include <functional>

class QApplication;
class QQmlApplicationEngine;

// Before the application object exists.
void preConfigure();
void preSetSurfaceFormat();

// After the application object exists.
// Hands the files of the command line to a program that already runs and answers false then;
// otherwise starts listening for later starts, keeps the files for the main window and
// answers true.
bool startSingleInstance(QApplication &app);
// Hands Qt's global share context (EGL) to the engine before the engine first uses GL, so that
// the engine's contexts join its share group and Qt Quick draws the engine's textures as they
// are. False, logged, when Qt has no EGL share context: the engine's GL then stays on its own.
bool shareGLContextWithEngine();
void configureABTestManager();
void configureBeforeInit();
void initApp(QApplication &app);
void registerQMLQrc();
void initEngine(QQmlApplicationEngine &engine);
void configureFdLimits();
void configureSentry();
void configureEventTracker();
void configureProject();
int configureMlt();
void registerDeflicker();
void purge();

// The engine registration steps, shared by the inline configuration and the start-up item that
// runs them on a pool thread; returns the result of the engine's own registration.
int registerEngineServices(const QString &performanceSettings, const std::function<void()> &registerDeflickerStep);

// Whether the start-up items do the configuration; read afresh at each place that asks.
bool startByInitialItem();

// The recorded process start time: a start in the future, or more than one day before now,
// becomes now.
qint64 clampStartTime(qint64 startMs, qint64 nowMs);

// The open-file limit start-up raises the soft limit to.
inline constexpr unsigned long kMinOpenFiles = 7168;
