// The program's entry: the start-up sequence in its fixed order, the event loop, the clean-up.

#include "ABTestManager.h"
#include "BusinessLogger.h"
#include "MetaRegister.h"
#include "NativeUtils.h"
#include "PerfMonitorManager.h"
#include "Startup.h"
#include "StartupState.h"
#include "StreamLogger.h"
#include "StutterDetect.h"
#include "Tools.h"

#include <QApplication>
#include <QDateTime>
#include <QQmlApplicationEngine>

namespace {
qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

void logLaunch(BusinessLog::Events event, qint64 timeMs)
{
    BusinessLogger::log(BusinessLog::Stream::APP_LAUNCH, event, QString(), timeMs);
}
} // namespace

int main(int argc, char **argv)
{
    Tools::setThreadName(QStringLiteral("main"));
    const qint64 mainStart = nowMs();
    const qint64 processStart = clampStartTime(NativeUtils::getAppStartTime(), mainStart);

    preConfigure();
    preSetSurfaceFormat();
    const qint64 preConfigured = nowMs();

    QApplication app(argc, argv);
    // A second start only passes its files on to the program that already runs.
    if (!startSingleInstance(app)) {
        return 0;
    }
    shareGLContextWithEngine();

    configureABTestManager();
    configureBeforeInit();
    initApp(app);
    const qint64 appInitialised = nowMs();

    logLaunch(BusinessLog::Events::STREAM_START, processStart);
    logLaunch(BusinessLog::Events::MAIN_START, mainStart);
    logLaunch(BusinessLog::Events::PRE_CONFIGURE, preConfigured);
    logLaunch(BusinessLog::Events::INIT_APP, appInitialised);

    QQmlApplicationEngine engine;
    startup::engine = &engine;

    if (startByInitialItem()) {
        startup::initializer.Init(&app, &engine);
        startup::initializer.Run(&app, &engine, &startup::futureSynchronizer);
        startup::futureSynchronizer.waitForFinished();
        logLaunch(BusinessLog::Events::CONFIGURE_MLT, -1);
    } else {
        initEngine(engine);
    }

    configureFdLimits();

    if (!startByInitialItem()) {
        configureSentry();
        configureEventTracker();
    }

    ABTestManager::getInstance()->fetchAbTestAsync();
    configureProject();

    if (!startByInitialItem()) {
        configureMlt();
    }

    metaRegister();

    if (!PerfMonitorManager::instance()->startPerfMonitor()) {
        pc_editor::ErrorLogger() << "[Startup] PerfMonitorManager InitSDK failed";
    }

    pc_editor::DebugLogger() << "[Startup] load main.qml start";
    engine.load(startup::mainDocumentUrl);
    pc_editor::DebugLogger() << "[Startup] load main.qml end";

    StutterDetect::getInstance()->start();

    const int result = QApplication::exec();
    pc_editor::DebugLogger() << "[Startup] exec result:" << result;

    purge();
    return result;
}
