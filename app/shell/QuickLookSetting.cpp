#include "QuickLookSetting.h"

#include "StreamLogger.h"

#include <QCoreApplication>
#include <QQmlEngine>

QuickLookSetting::QuickLookSetting(QObject *parent)
    : QObject(parent)
{
}

bool QuickLookSetting::installed() const
{
    return false;
}

bool QuickLookSetting::enable() const
{
    return false;
}

void QuickLookSetting::setEnable(bool enable)
{
    pc_editor::DebugLogger() << "[QuickLookSetting] setEnable" << enable;
}

void QuickLookSetting::startQuickLookIfNeeded()
{
}

namespace {
void registerQuickLookSettingType()
{
    qmlRegisterType<QuickLookSetting>("QuickLookSetting", 1, 0, "QuickLookSetting");
}
} // namespace

Q_COREAPP_STARTUP_FUNCTION(registerQuickLookSettingType)
