#include "PerfMonitorManager.h"

#include "StreamLogger.h"
#include "UIKeepAliveEventFilter.h"

#include <QApplication>
#include <QQmlApplicationEngine>
#include <QQmlContext>

PerfMonitorManager *PerfMonitorManager::instance()
{
    static PerfMonitorManager *manager = new PerfMonitorManager();
    return manager;
}

void PerfMonitorManager::installEventFilter(QApplication &app)
{
    if (m_keepAliveEventFilter != nullptr) {
        pc_editor::ErrorLogger() << "PerfMonitorManager InstallEventFilter has Installed";
        return;
    }
    m_keepAliveEventFilter = new UIKeepAliveEventFilter(this);
    app.installEventFilter(m_keepAliveEventFilter);
    pc_editor::DebugLogger() << "PerfMonitorManager InstallEventFilter ok";
}

bool PerfMonitorManager::startPerfMonitor()
{
    pc_editor::DebugLogger() << "[PerfMonitorManager] startPerfMonitor enter...";
    // The monitor's configuration comes from cloud control, whose client is not part of this
    // build, so the request cannot be made.
    return false;
}

void PerfMonitorManager::registerkeepAliveQMLContext(QQmlApplicationEngine *engine)
{
    if (m_keepAliveEventFilter == nullptr) {
        pc_editor::ErrorLogger() << "PerfMonitorManager RegisterkeepAliveQMLContext failed _keepAliveEventFilter is null";
        return;
    }
    if (engine != nullptr) {
        engine->rootContext()->setContextProperty(QStringLiteral("keepAliveEventFilter"), m_keepAliveEventFilter);
    }
    pc_editor::DebugLogger() << "PerfMonitorManager RegisterkeepAliveQMLContext ok";
}

void PerfMonitorManager::setSimulateRenderFreezed(bool freezed)
{
    m_simulateRenderFreezed.store(freezed);
}

bool PerfMonitorManager::isSimulateRenderFreezed() const
{
    return m_simulateRenderFreezed.load();
}

void perfMonitorSetSimulateRenderFreezed(bool freezed)
{
    PerfMonitorManager::instance()->setSimulateRenderFreezed(freezed);
}
