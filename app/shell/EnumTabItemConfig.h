#pragma once

#include <QColor>
#include <QFont>
#include <QObject>
#include <QString>

// One tab of a tab bar that stands for a value of an enumeration: its text, its font and its
// colours and border in the selected, unselected and hovered states, plus a red dot that other
// code switches on to draw attention to the tab. Everything but the red dot is fixed by the
// constructor.
class EnumTabItemConfig : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(bool redDot READ redDot NOTIFY redDotChanged)
    Q_PROPERTY(QFont font READ font NOTIFY fontChanged)
    Q_PROPERTY(QColor selectedTextColor READ selectedTextColor NOTIFY selectedTextColorChanged)
    Q_PROPERTY(QColor selectedBackgroundColor READ selectedBackgroundColor NOTIFY selectedBackgroundColorChanged)
    Q_PROPERTY(QColor selectedBorderColor READ selectedBorderColor NOTIFY selectedBorderColorChanged)
    Q_PROPERTY(int selectedBorderWidth READ selectedBorderWidth NOTIFY selectedBorderWidthChanged)
    Q_PROPERTY(int selectedBorderRadius READ selectedBorderRadius NOTIFY selectedBorderRadiusChanged)
    Q_PROPERTY(QColor unselectedTextColor READ unselectedTextColor NOTIFY unselectedTextColorChanged)
    Q_PROPERTY(QColor unselectedBackgroundColor READ unselectedBackgroundColor NOTIFY unselectedBackgroundColorChanged)
    Q_PROPERTY(QColor unselectedBorderColor READ unselectedBorderColor NOTIFY unselectedBorderColorChanged)
    Q_PROPERTY(int unselectedBorderWidth READ unselectedBorderWidth NOTIFY unselectedBorderWidthChanged)
    Q_PROPERTY(int unselectedBorderRadius READ unselectedBorderRadius NOTIFY unselectedBorderRadiusChanged)
    Q_PROPERTY(QColor selectedHoveredTextColor READ selectedHoveredTextColor NOTIFY selectedHoveredTextColorChanged)
    Q_PROPERTY(QColor selectedHoveredBackgroundColor READ selectedHoveredBackgroundColor NOTIFY
                   selectedHoveredBackgroundColorChanged)
    Q_PROPERTY(
        QColor selectedHoveredBorderColor READ selectedHoveredBorderColor NOTIFY selectedHoveredBorderColorChanged)
    Q_PROPERTY(
        QColor unselectedHoveredTextColor READ unselectedHoveredTextColor NOTIFY unselectedHoveredTextColorChanged)
    Q_PROPERTY(QColor unselectedHoveredBackgroundColor READ unselectedHoveredBackgroundColor NOTIFY
                   unselectedHoveredBackgroundColorChanged)
    Q_PROPERTY(QColor unselectedHoveredBorderColor READ unselectedHoveredBorderColor NOTIFY
                   unselectedHoveredBorderColorChanged)

public:
    // Colours are colour texts ("#EEEEEE", "transparent").
    explicit EnumTabItemConfig(const QString &name = QString(), const QFont &font = defaultFont(),
                               const QString &selectedTextColor = QStringLiteral("#FFFFFF"),
                               const QString &selectedHoveredTextColor = QStringLiteral("#FFFFFF"),
                               const QString &unselectedTextColor = QStringLiteral("#FFFFFF"),
                               const QString &unselectedHoveredTextColor = QStringLiteral("#FFFFFF"),
                               const QString &selectedBackgroundColor = QStringLiteral("#000000"),
                               const QString &selectedHoveredBackgroundColor = QStringLiteral("#000000"),
                               const QString &unselectedBackgroundColor = QStringLiteral("#000000"),
                               const QString &unselectedHoveredBackgroundColor = QStringLiteral("#000000"),
                               const QString &selectedBorderColor = QStringLiteral("#000000"),
                               const QString &selectedHoveredBorderColor = QStringLiteral("#000000"),
                               const QString &unselectedBorderColor = QStringLiteral("#000000"),
                               const QString &unselectedHoveredBorderColor = QStringLiteral("#000000"),
                               int selectedBorderWidth = 1, int unselectedBorderWidth = 1, int selectedBorderRadius = 4,
                               int unselectedBorderRadius = 4, QObject *parent = nullptr);

    // "PingFang SC", 14 points, weight 500.
    static QFont defaultFont();

    QString name() const;
    bool redDot() const;
    void setRedDot(bool redDot);
    QFont font() const;
    QColor selectedTextColor() const;
    QColor selectedBackgroundColor() const;
    QColor selectedBorderColor() const;
    int selectedBorderWidth() const;
    int selectedBorderRadius() const;
    QColor unselectedTextColor() const;
    QColor unselectedBackgroundColor() const;
    QColor unselectedBorderColor() const;
    int unselectedBorderWidth() const;
    int unselectedBorderRadius() const;
    QColor selectedHoveredTextColor() const;
    QColor selectedHoveredBackgroundColor() const;
    QColor selectedHoveredBorderColor() const;
    QColor unselectedHoveredTextColor() const;
    QColor unselectedHoveredBackgroundColor() const;
    QColor unselectedHoveredBorderColor() const;

signals:
    void selectedTextColorChanged();
    void redDotChanged();
    void fontChanged();
    void selectedBackgroundColorChanged();
    void selectedBorderColorChanged();
    void selectedBorderWidthChanged();
    void selectedBorderRadiusChanged();
    void unselectedTextColorChanged();
    void unselectedBackgroundColorChanged();
    void unselectedBorderColorChanged();
    void unselectedBorderWidthChanged();
    void unselectedBorderRadiusChanged();
    void selectedHoveredTextColorChanged();
    void selectedHoveredBackgroundColorChanged();
    void selectedHoveredBorderColorChanged();
    void unselectedHoveredTextColorChanged();
    void unselectedHoveredBackgroundColorChanged();
    void unselectedHoveredBorderColorChanged();

private:
    const QString m_name;
    bool m_redDot = false;
    const QFont m_font;
    const QColor m_selectedTextColor;
    const QColor m_selectedBackgroundColor;
    const QColor m_selectedBorderColor;
    const int m_selectedBorderWidth;
    const int m_selectedBorderRadius;
    const QColor m_unselectedTextColor;
    const QColor m_unselectedBackgroundColor;
    const QColor m_unselectedBorderColor;
    const int m_unselectedBorderWidth;
    const int m_unselectedBorderRadius;
    const QColor m_selectedHoveredTextColor;
    const QColor m_selectedHoveredBackgroundColor;
    const QColor m_selectedHoveredBorderColor;
    const QColor m_unselectedHoveredTextColor;
    const QColor m_unselectedHoveredBackgroundColor;
    const QColor m_unselectedHoveredBorderColor;
};
