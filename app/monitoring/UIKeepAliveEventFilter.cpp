#include "UIKeepAliveEventFilter.h"

#include "PerfMonitorManager.h"
#include "StreamLogger.h"

#include <QThread>

namespace {
constexpr unsigned long kLagSeconds = 3;
constexpr unsigned long kFreezeSeconds = 20;
constexpr unsigned long kUnresponsiveSeconds = 8;
} // namespace

bool UIKeepAliveEventFilter::eventFilter(QObject *watched, QEvent *event)
{
    return QObject::eventFilter(watched, event);
}

void UIKeepAliveEventFilter::SetSimulateLag()
{
    pc_editor::InfoLogger() << "UIKeepAliveEventFilter SetSimulateLag...";
    QThread::sleep(kLagSeconds);
}

void UIKeepAliveEventFilter::SetSimulateFreezed()
{
    pc_editor::InfoLogger() << "UIKeepAliveEventFilter SetSimulateFreezed...";
    QThread::sleep(kFreezeSeconds);
}

void UIKeepAliveEventFilter::SetSimulateUnresponsive()
{
    pc_editor::InfoLogger() << "UIKeepAliveEventFilter SetSimulateUnresponsive...";
    QThread::sleep(kUnresponsiveSeconds);
}

void UIKeepAliveEventFilter::setSimulateRenderFreezed()
{
    pc_editor::InfoLogger() << "UIKeepAliveEventFilter setSimulateRenderFreezed...";
    perfMonitorSetSimulateRenderFreezed(true);
}

void UIKeepAliveEventFilter::stopSimulateRenderFreezed()
{
    pc_editor::InfoLogger() << "UIKeepAliveEventFilter stopSimulateRenderFreezed...";
    perfMonitorSetSimulateRenderFreezed(false);
}
