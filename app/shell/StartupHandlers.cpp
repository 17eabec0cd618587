#include "StartupHandlers.h"

#include "ABTestManager.h"
#include "AppScene.h"
#include "AppStatusInfo.h"
#include "BusinessLogger.h"
#include "CrashTrack.h"
#include "GlobalSignal.h"
#include "NativeUtils.h"
#include "NimboDB.h"
#include "NormalCloseMarker.h"
#include "StartupState.h"
#include "StreamLogger.h"

#include <QApplication>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSqlDatabase>
#include <QSqlError>

#include <atomic>
#include <cstdio>

using pc_editor::DebugLogger;

namespace {
// Tracking states of the subject tracker that switch the flag; the others leave it.
constexpr int kTrackingEnter = 1;
constexpr int kTrackingExit = 2;

// Written by the handler in the emitting thread, read wherever drafts are saved.
std::atomic<bool> g_inTracking{false};

void logLaunch(BusinessLog::Events event)
{
    BusinessLogger::log(BusinessLog::Stream::APP_LAUNCH, event, QString(), -1);
}

// True when the database is closed; SQLite refusing to close shows only as the driver's error.
bool closeLocalDatabase()
{
    if (!QSqlDatabase::contains(NimboDB::connectionName())) {
        return true;
    }
    QSqlDatabase database = QSqlDatabase::database(NimboDB::connectionName(), false);
    if (!database.isOpen()) {
        return true;
    }
    const QSqlError before = database.lastError();
    database.close();
    return !database.isOpen() && database.lastError() == before;
}
} // namespace

void onMainQMLRootReady(QObject *obj, const QUrl &url)
{
    if (obj == nullptr && url == startup::mainDocumentUrl) {
        DebugLogger() << "[Startup] onMainQMLRootReady obj is nullptr";
        QCoreApplication::exit(-1);
        return;
    }
    auto *window = qobject_cast<QQuickWindow *>(obj);
    if (window == nullptr) {
        DebugLogger() << "[Startup] onMainQMLRootReady window is nullptr";
        return;
    }
    DebugLogger() << "[Startup] onMainQMLRootReady start";
    // The window's geometry, frameless look and shortcuts, the files the desktop handed over,
    // the launch analytics, the update check and the hardware facts are set up here by their
    // subsystems as they are built. A desktop without a global application menu has no
    // services menu to trim.
    DebugLogger() << "[Startup] onMainQMLRootReady end";
}

void onAboutToQuit()
{
    if (startup::engine == nullptr) {
        return;
    }
    const QList<QObject *> roots = startup::engine->rootObjects();
    for (QObject *root : roots) {
        clearAllFocus(root);
    }
}

void clearAllFocus(QObject *obj)
{
    if (obj == nullptr) {
        return;
    }
    if (auto *item = qobject_cast<QQuickItem *>(obj)) {
        if (item->hasActiveFocus()) {
            item->setFocus(false);
        }
        if (item->isFocusScope() && item->scopedFocusItem() != nullptr) {
            item->scopedFocusItem()->setFocus(false);
        }
    }
    const QObjectList children = obj->children();
    for (QObject *child : children) {
        clearAllFocus(child);
    }
}

void cleanAndRecord()
{
    // Saving the open draft (outside tracking mode), closing the projects and cancelling the
    // cover renders come first once the drafts subsystem is built, and gate the marker the same
    // way: the marker claims that everything before it reached the disk.
    if (!releaseBeforeKill()) {
        pc_editor::ErrorLogger() << "[Startup] a close step failed, the normal-close marker is not written";
        return;
    }
    // A marker that cannot be written leaves the file as it was: the next start then judges
    // this run by what the draft manager last wrote.
    NormalCloseMarker::write();
}

bool releaseBeforeKill()
{
    // The log files are written through line by line, so the only buffers left are the
    // database connection's and the standard streams'. Each is released even when one fails.
    const bool databaseClosed = closeLocalDatabase();
    const bool outputFlushed = std::fflush(stdout) == 0;
    const bool errorsFlushed = std::fflush(stderr) == 0;
    return databaseClosed && outputFlushed && errorsFlushed;
}

void cleanProvider()
{
    AppStatusInfo::getInstance()->setPreparingExit();
    if (startup::engine != nullptr) {
        startup::engine->clearComponentCache();
        startup::engine->trimComponentCache();
        startup::engine->collectGarbage();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

void onAppRestart()
{
    CrashTrack::markApp(QStringLiteral("reStarting"));
    cleanProvider();
    if (QProcess::startDetached(QCoreApplication::applicationFilePath(), {}, QCoreApplication::applicationDirPath())) {
        pc_editor::InfoLogger() << "[Restart] soft restart succeeded";
    } else {
        pc_editor::ErrorLogger() << "[Restart] soft restart failed";
    }
    releaseBeforeKill();
    NativeUtils::killApp();
}

void onTriggerQuit(bool isExiting)
{
    DebugLogger() << "[Startup] onTriggerQuit isExiting:" << isExiting;
    // Reporting the project's preview figures, the used-function records, the downloads, the
    // shot-data fetcher and a running export join this path as their subsystems are built;
    // the order of the steps is fixed around them.
    CrashTrack::markApp(QStringLiteral("exiting"));
    cleanProvider();
    if (startup::engine != nullptr) {
        cleanAndRecord();
        onAboutToQuit();
        const QList<QObject *> roots = startup::engine->rootObjects();
        auto *window = roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(roots.first());
        if (window != nullptr && startup::application != nullptr) {
            window->releaseResources();
        }
    }
    ABTestManager::getInstance()->resetAbTestData();
    releaseBeforeKill();
    NativeUtils::killApp();
}

void onEditorQmlLoadCompleted()
{
    logLaunch(BusinessLog::Events::EDITOR_QML_LOAD_COMPLETED);
    // Watching for cameras on USB starts here once the devices subsystem has its detector.
}

void onAppFirstUIShow()
{
    _app_scene_set(11, "app_scene_homepage_enter");
    DebugLogger() << "[Startup] onAppFirstUIShow enter";
    logLaunch(BusinessLog::Events::APP_WINDOW_SHOWED);
    logLaunch(BusinessLog::Events::STREAM_END);
}

void onSwitchTrackingPreview() { }

void onTrackingStateChanged(int tkStatus)
{
    if (tkStatus == kTrackingEnter) {
        g_inTracking.store(true);
    } else if (tkStatus == kTrackingExit) {
        g_inTracking.store(false);
    }
}

bool needSaveDraft()
{
    return !g_inTracking.load();
}

// The prompts are forwarded to the graphics-driver detection of the network subsystem once it
// is built; until then they are only logged.
void onOpenDriverUpdateConfirmMessagebox()
{
    DebugLogger() << "[Startup] onOpenDriverUpdateConfirmMessagebox end";
}

void onOpenGpuGuideUrl()
{
    DebugLogger() << "[Startup] onOpenGpuGuideUrl enter";
}

void onSaveAllowGpuDriverUpdatePopUp(bool isAllow)
{
    DebugLogger() << "[Startup] onSaveAllowGpuDriverUpdatePopUp enter isAllow:" << isAllow;
}

void connectStartupHandlers()
{
    GlobalSignalBase *bus = GlobalSignal::getInstance();
    QObject::connect(bus, &GlobalSignalBase::restart, onAppRestart);
    QObject::connect(bus, &GlobalSignalBase::quitApp, onTriggerQuit);
    QObject::connect(bus, &GlobalSignalBase::editorQmlLoadCompleted, onEditorQmlLoadCompleted);
    QObject::connect(bus, &GlobalSignalBase::switchTrackingPreview, onSwitchTrackingPreview);
    QObject::connect(bus, &GlobalSignalBase::trackingStateChanged, onTrackingStateChanged);
    QObject::connect(bus, &GlobalSignalBase::openDriverUpdateConfirmMessagebox, onOpenDriverUpdateConfirmMessagebox);
    QObject::connect(bus, &GlobalSignalBase::openGpuGuideUrl, onOpenGpuGuideUrl);
    QObject::connect(bus, &GlobalSignalBase::saveAllowGpuDriverUpdatePopUp, onSaveAllowGpuDriverUpdatePopUp);
    QObject::connect(bus, &GlobalSignalBase::appFirstUIShow, onAppFirstUIShow);
}

void connectWindowHandlers()
{
    if (startup::application == nullptr || startup::engine == nullptr) {
        return;
    }
    QObject::connect(startup::application, &QCoreApplication::aboutToQuit, onAboutToQuit);
    // Queued: the window is set up from the event loop, after load() has returned.
    QObject::connect(startup::engine, &QQmlApplicationEngine::objectCreated, startup::application, onMainQMLRootReady,
                     Qt::QueuedConnection);
}
