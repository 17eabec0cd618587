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

// The first step of quit and restart: tells long-running work that the application is going
// and releases what the QML engine caches.
void cleanProvider();

// Drafts are not saved automatically while the editor is in subject-tracking mode.
bool needSaveDraft();

// Connects the handlers above to the signal bus.
void connectStartupHandlers();
