#pragma once

#include <QObject>

#include <atomic>

class QApplication;
class QQmlApplicationEngine;
class UIKeepAliveEventFilter;

// The program's side of the performance monitor.
class PerfMonitorManager : public QObject
{
    Q_OBJECT

public:
    static PerfMonitorManager *instance();

    // Creates the keep-alive filter once and installs it on the application.
    void installEventFilter(QApplication &app);
    // Requests the monitor's remote configuration; false when the request cannot be made.
    bool startPerfMonitor();

    // Makes the keep-alive filter's test switches reachable from QML as "keepAliveEventFilter".
    void registerkeepAliveQMLContext(QQmlApplicationEngine *engine);

    // The monitor's probe of the preview consumer reports a frozen render while this is set.
    void setSimulateRenderFreezed(bool freezed);
    bool isSimulateRenderFreezed() const;

private:
    PerfMonitorManager() = default;

    UIKeepAliveEventFilter *m_keepAliveEventFilter = nullptr;
    std::atomic<bool> m_simulateRenderFreezed{false};
};

void perfMonitorSetSimulateRenderFreezed(bool freezed);
