#pragma once

#include <QObject>

class QApplication;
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

private:
    PerfMonitorManager() = default;

    UIKeepAliveEventFilter *m_keepAliveEventFilter = nullptr;
};
