#include "DeviceMediaCategory.h"

#include <QCoreApplication>
#include <QQmlEngine>

namespace {
void registerDeviceMediaCategoryType()
{
    qmlRegisterType<DeviceMediaCategory>("DeviceMediaCategory", 1, 0, "DeviceMediaCategory");
}
} // namespace

Q_COREAPP_STARTUP_FUNCTION(registerDeviceMediaCategoryType)
