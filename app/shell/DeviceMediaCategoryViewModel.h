#pragma once

#include "DeviceMediaCategory.h"
#include "EnumTabsViewModel.h"

// The tab bar of the device media browser that switches between original clips and highlights:
// plain text tabs, light when selected.
class DeviceMediaCategoryViewModel : public EnumTabsViewModel<DeviceMediaCategory::Type>
{
    Q_OBJECT
    Q_PROPERTY(DeviceMediaCategory::Type selectedEnumValue READ selectedEnumValue NOTIFY selectedEnumValueChanged)

public:
    explicit DeviceMediaCategoryViewModel(QObject *parent = nullptr);
};
