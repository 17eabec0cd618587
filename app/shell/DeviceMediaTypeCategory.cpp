#include "DeviceMediaTypeCategory.h"

#include <QCoreApplication>
#include <QQmlEngine>

namespace {
void registerDeviceMediaTypeCategoryType()
{
    qmlRegisterType<DeviceMediaTypeCategory>("DeviceMediaTypeCategory", 1, 0, "DeviceMediaTypeCategory");
}
} // namespace

Q_COREAPP_STARTUP_FUNCTION(registerDeviceMediaTypeCategoryType)
