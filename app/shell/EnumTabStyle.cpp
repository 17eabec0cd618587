#include "EnumTabStyle.h"

#include "EnumTabItemConfig.h"

#include <QFont>

EnumTabItemConfig *EnumTabStyle::makeItem(const QString &name) const
{
    QFont font(QStringLiteral("PingFang SC"));
    font.setWeight(QFont::Weight(500));
    font.setPixelSize(pixelSize);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0);
    return new EnumTabItemConfig(
        name, font, QString::fromLatin1(selectedTextColor), QString::fromLatin1(selectedHoveredTextColor),
        QString::fromLatin1(unselectedTextColor), QString::fromLatin1(unselectedHoveredTextColor),
        QString::fromLatin1(selectedBackgroundColor), QString::fromLatin1(selectedHoveredBackgroundColor),
        QString::fromLatin1(unselectedBackgroundColor), QString::fromLatin1(unselectedHoveredBackgroundColor),
        QString::fromLatin1(selectedBorderColor), QString::fromLatin1(selectedHoveredBorderColor),
        QString::fromLatin1(unselectedBorderColor), QString::fromLatin1(unselectedHoveredBorderColor),
        selectedBorderWidth, unselectedBorderWidth, selectedBorderRadius, unselectedBorderRadius);
}
