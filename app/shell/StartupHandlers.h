#pragma once

// The start-up unit's answers to the signal bus, connected by configureProject() without a
// context object: each runs on the thread that emits (the main thread for the user interface)
// and stays connected for the life of the process. Quit and restart both end the process.

void onAppRestart();
void onTriggerQuit(bool isExiting);
void onEditorQmlLoadCompleted();
void onAppFirstUIShow();
void onSwitchTrackingPreview();
void onTrackingStateChanged(int tkStatus);
void onOpenDriverUpdateConfirmMessagebox();
void onOpenGpuGuideUrl();
void onSaveAllowGpuDriverUpdatePopUp(bool isAllow);

class QObject;
class QUrl;

// Sets the main window up once QML has created it (queued from the engine's objectCreated).
// A main document without a root object leaves the event loop with -1.
void onMainQMLRootReady(QObject *obj, const QUrl &url);
// Connected to the application's aboutToQuit; also the last user-interface step of a quit.
void onAboutToQuit();
// Takes keyboard focus from every item of the tree under obj.
void clearAllFocus(QObject *obj);

// The first step of quit and restart: tells long-running work that the application is going
// and releases what the QML engine caches.
void cleanProvider();

// Writes what must survive a quit: closes what holds unwritten data, then writes the
// normal-close marker, but only when every step before it succeeded (the open draft joins
// those steps once the drafts subsystem is built).
void cleanAndRecord();

// Closes the local database and flushes the standard streams, so nothing the program wrote is
// left behind in its own buffers; also the last step before the process kills itself. False
// when any of them failed. Harmless to repeat.
bool releaseBeforeKill();

// Drafts are not saved automatically while the editor is in subject-tracking mode.
bool needSaveDraft();

// Connects the handlers above to the signal bus.
void connectStartupHandlers();
// Connects onAboutToQuit and onMainQMLRootReady when both the application and the engine exist.
void connectWindowHandlers();
