#pragma once

#include "DeviceMediaTypeCategory.h"
#include "EnumTabsViewModel.h"

// The tab bar of the device media browser that switches between all media, videos and images:
// pill-shaped buttons, filled when selected and outlined when not.
class DeviceMediaTypeCategoryViewModel : public EnumTabsViewModel<DeviceMediaTypeCategory::Type>
{
    Q_OBJECT
    Q_PROPERTY(DeviceMediaTypeCategory::Type selectedEnumValue READ selectedEnumValue NOTIFY selectedEnumValueChanged)

public:
    explicit DeviceMediaTypeCategoryViewModel(QObject *parent = nullptr);
};
