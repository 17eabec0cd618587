#include "DeviceMediaCategoryViewModel.h"

#include "EnumTabStyle.h"

#include <QCoreApplication>
#include <QQmlEngine>

namespace {
void registerDeviceMediaCategoryViewModelType()
{
    qmlRegisterType<DeviceMediaCategoryViewModel>("DeviceMediaCategoryViewModel", 1, 0, "DeviceMediaCategoryViewModel");
}

const EnumTabStyle kStyle = {
    .pixelSize = 16,
    .selectedTextColor = "#EEEEEE",
    .selectedHoveredTextColor = "#EEEEEE",
    .unselectedTextColor = "#666666",
    .unselectedHoveredTextColor = "#999999",
    .selectedBackgroundColor = "transparent",
    .selectedHoveredBackgroundColor = "transparent",
    .unselectedBackgroundColor = "transparent",
    .unselectedHoveredBackgroundColor = "transparent",
    .selectedBorderColor = "transparent",
    .selectedHoveredBorderColor = "transparent",
    .unselectedBorderColor = "transparent",
    .unselectedHoveredBorderColor = "transparent",
    .selectedBorderWidth = 0,
    .unselectedBorderWidth = 0,
    .selectedBorderRadius = 0,
    .unselectedBorderRadius = 0,
};
} // namespace

Q_COREAPP_STARTUP_FUNCTION(registerDeviceMediaCategoryViewModelType)

DeviceMediaCategoryViewModel::DeviceMediaCategoryViewModel(QObject *parent)
    : EnumTabsViewModel(parent)
{
    refreshTabItems({
        {kStyle.makeItem(tr("vqedit_home_original")), DeviceMediaCategory::Original},
        {kStyle.makeItem(tr("vqedit_home_highlight")), DeviceMediaCategory::Highlight},
    });
}
