#pragma once

#include <QString>

class EnumTabItemConfig;

// The look that every tab of one tab bar shares; each tab bar view model has one.
struct EnumTabStyle
{
    int pixelSize;
    const char *selectedTextColor;
    const char *selectedHoveredTextColor;
    const char *unselectedTextColor;
    const char *unselectedHoveredTextColor;
    const char *selectedBackgroundColor;
    const char *selectedHoveredBackgroundColor;
    const char *unselectedBackgroundColor;
    const char *unselectedHoveredBackgroundColor;
    const char *selectedBorderColor;
    const char *selectedHoveredBorderColor;
    const char *unselectedBorderColor;
    const char *unselectedHoveredBorderColor;
    int selectedBorderWidth;
    int unselectedBorderWidth;
    int selectedBorderRadius;
    int unselectedBorderRadius;

    // A parentless tab of this style named name, in "PingFang SC" at weight 500 with no extra
    // letter spacing.
    EnumTabItemConfig *makeItem(const QString &name) const;
};
