#include "DeviceMediaTypeCategoryViewModel.h"

#include "EnumTabStyle.h"

#include <QCoreApplication>
#include <QQmlEngine>

namespace {
void registerDeviceMediaTypeCategoryViewModelType()
{
    qmlRegisterType<DeviceMediaTypeCategoryViewModel>("DeviceMediaTypeCategoryViewModel", 1, 0,
                                                      "DeviceMediaTypeCategoryViewModel");
}

const EnumTabStyle kStyle = {
    .pixelSize = 12,
    .selectedTextColor = "#141414",
    .selectedHoveredTextColor = "#141414",
    .unselectedTextColor = "#666666",
    .unselectedHoveredTextColor = "#999999",
    .selectedBackgroundColor = "#EEEEEE",
    .selectedHoveredBackgroundColor = "#EEEEEE",
    .unselectedBackgroundColor = "transparent",
    .unselectedHoveredBackgroundColor = "transparent",
    .selectedBorderColor = "transparent",
    .selectedHoveredBorderColor = "transparent",
    .unselectedBorderColor = "#444444",
    .unselectedHoveredBorderColor = "#666666",
    .selectedBorderWidth = 0,
    .unselectedBorderWidth = 1,
    .selectedBorderRadius = 88,
    .unselectedBorderRadius = 88,
};
} // namespace

Q_COREAPP_STARTUP_FUNCTION(registerDeviceMediaTypeCategoryViewModelType)

DeviceMediaTypeCategoryViewModel::DeviceMediaTypeCategoryViewModel(QObject *parent)
    : EnumTabsViewModel(parent)
{
    refreshTabItems({
        {kStyle.makeItem(tr("vqedit_word_edit_font_all")), DeviceMediaTypeCategory::None},
        {kStyle.makeItem(tr("vqedit_material_video")), DeviceMediaTypeCategory::Video},
        {kStyle.makeItem(tr("vqedit_media_filter_image")), DeviceMediaTypeCategory::Image},
    });
}
