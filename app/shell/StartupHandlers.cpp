#include "StartupHandlers.h"

#include "ABTestManager.h"
#include "AppScene.h"
#include "AppStatusInfo.h"
#include "BusinessLogger.h"
#include "CrashTrack.h"
#include "GlobalSignal.h"
#include "NativeUtils.h"
#include "StartupState.h"
#include "StreamLogger.h"

#include <QCoreApplication>
#include <QProcess>
#include <QQmlApplicationEngine>

#include <atomic>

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
} // namespace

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
    NativeUtils::killApp();
}

void onTriggerQuit(bool isExiting)
{
    DebugLogger() << "[Startup] onTriggerQuit isExiting:" << isExiting;
    CrashTrack::markApp(QStringLiteral("exiting"));
    // Saving the draft, the normal-close marker and stopping exports and downloads join this
    // path as their subsystems are built; the order of the steps is fixed around them.
    cleanProvider();
    ABTestManager::getInstance()->resetAbTestData();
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
