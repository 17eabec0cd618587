#pragma once

#include <QObject>

// The application event filter through which the performance monitor sees that the user
// interface is alive. It never consumes an event.
//
// It also carries the test switches of the monitor's detection, callable from QML: three block
// the calling thread (the user interface's, when QML calls them) to simulate a lag, a freeze and
// an unresponsive interface, and two mark the preview rendering as frozen and clear that mark.
class UIKeepAliveEventFilter : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    Q_INVOKABLE void SetSimulateLag();
    Q_INVOKABLE void SetSimulateFreezed();
    Q_INVOKABLE void SetSimulateUnresponsive();
    Q_INVOKABLE void setSimulateRenderFreezed();
    Q_INVOKABLE void stopSimulateRenderFreezed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
