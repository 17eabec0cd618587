#pragma once

#include <QObject>

// The application-wide signals between the subsystems and the user interface.
class GlobalSignalBase : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

signals:
    void restart();
    void quitApp(bool isExiting = false);
    void editorQmlLoadCompleted();
    void switchTrackingPreview();
    void trackingStateChanged(int tkStatus);
    void openDriverUpdateConfirmMessagebox();
    void openGpuGuideUrl();
    void saveAllowGpuDriverUpdatePopUp(bool isAllow);
    void appFirstUIShow();
    void openGpuDriverUpdatePopup(bool isConfirmDialog);
};
