#include "EnumTabItemConfig.h"

#include <QCoreApplication>
#include <QQmlEngine>

namespace {
void registerEnumTabItemConfigType()
{
    qmlRegisterType<EnumTabItemConfig>("EnumTabItemConfig", 1, 0, "EnumTabItemConfig");
}

QColor colorFrom(const QString &text)
{
    return QColor::fromString(text);
}
} // namespace

Q_COREAPP_STARTUP_FUNCTION(registerEnumTabItemConfigType)

EnumTabItemConfig::EnumTabItemConfig(const QString &name, const QFont &font, const QString &selectedTextColor,
                                     const QString &selectedHoveredTextColor, const QString &unselectedTextColor,
                                     const QString &unselectedHoveredTextColor, const QString &selectedBackgroundColor,
                                     const QString &selectedHoveredBackgroundColor,
                                     const QString &unselectedBackgroundColor,
                                     const QString &unselectedHoveredBackgroundColor,
                                     const QString &selectedBorderColor, const QString &selectedHoveredBorderColor,
                                     const QString &unselectedBorderColor, const QString &unselectedHoveredBorderColor,
                                     int selectedBorderWidth, int unselectedBorderWidth, int selectedBorderRadius,
                                     int unselectedBorderRadius, QObject *parent)
    : QObject(parent)
    , m_name(name)
    , m_font(font)
    , m_selectedTextColor(colorFrom(selectedTextColor))
    , m_selectedBackgroundColor(colorFrom(selectedBackgroundColor))
    , m_selectedBorderColor(colorFrom(selectedBorderColor))
    , m_selectedBorderWidth(selectedBorderWidth)
    , m_selectedBorderRadius(selectedBorderRadius)
    , m_unselectedTextColor(colorFrom(unselectedTextColor))
    , m_unselectedBackgroundColor(colorFrom(unselectedBackgroundColor))
    , m_unselectedBorderColor(colorFrom(unselectedBorderColor))
    , m_unselectedBorderWidth(unselectedBorderWidth)
    , m_unselectedBorderRadius(unselectedBorderRadius)
    , m_selectedHoveredTextColor(colorFrom(selectedHoveredTextColor))
    , m_selectedHoveredBackgroundColor(colorFrom(selectedHoveredBackgroundColor))
    , m_selectedHoveredBorderColor(colorFrom(selectedHoveredBorderColor))
    , m_unselectedHoveredTextColor(colorFrom(unselectedHoveredTextColor))
    , m_unselectedHoveredBackgroundColor(colorFrom(unselectedHoveredBackgroundColor))
    , m_unselectedHoveredBorderColor(colorFrom(unselectedHoveredBorderColor))
{
}

QFont EnumTabItemConfig::defaultFont()
{
    return QFont(QStringLiteral("PingFang SC"), 14, 500);
}

QString EnumTabItemConfig::name() const
{
    return m_name;
}

bool EnumTabItemConfig::redDot() const
{
    return m_redDot;
}

void EnumTabItemConfig::setRedDot(bool redDot)
{
    if (m_redDot == redDot) {
        return;
    }
    m_redDot = redDot;
    emit redDotChanged();
}

QFont EnumTabItemConfig::font() const
{
    return m_font;
}

QColor EnumTabItemConfig::selectedTextColor() const
{
    return m_selectedTextColor;
}

QColor EnumTabItemConfig::selectedBackgroundColor() const
{
    return m_selectedBackgroundColor;
}

QColor EnumTabItemConfig::selectedBorderColor() const
{
    return m_selectedBorderColor;
}

int EnumTabItemConfig::selectedBorderWidth() const
{
    return m_selectedBorderWidth;
}

int EnumTabItemConfig::selectedBorderRadius() const
{
    return m_selectedBorderRadius;
}

QColor EnumTabItemConfig::unselectedTextColor() const
{
    return m_unselectedTextColor;
}

QColor EnumTabItemConfig::unselectedBackgroundColor() const
{
    return m_unselectedBackgroundColor;
}

QColor EnumTabItemConfig::unselectedBorderColor() const
{
    return m_unselectedBorderColor;
}

int EnumTabItemConfig::unselectedBorderWidth() const
{
    return m_unselectedBorderWidth;
}

int EnumTabItemConfig::unselectedBorderRadius() const
{
    return m_unselectedBorderRadius;
}

QColor EnumTabItemConfig::selectedHoveredTextColor() const
{
    return m_selectedHoveredTextColor;
}

QColor EnumTabItemConfig::selectedHoveredBackgroundColor() const
{
    return m_selectedHoveredBackgroundColor;
}

QColor EnumTabItemConfig::selectedHoveredBorderColor() const
{
    return m_selectedHoveredBorderColor;
}

QColor EnumTabItemConfig::unselectedHoveredTextColor() const
{
    return m_unselectedHoveredTextColor;
}

QColor EnumTabItemConfig::unselectedHoveredBackgroundColor() const
{
    return m_unselectedHoveredBackgroundColor;
}

QColor EnumTabItemConfig::unselectedHoveredBorderColor() const
{
    return m_unselectedHoveredBorderColor;
}
