#pragma once

#include "EnumTabItemConfig.h"

#include <QList>
#include <QObject>

// What a tab bar of the user interface sees of its model: the tabs and the selected index.
// The enumeration value behind the selection is each subclass's own typed property, which
// announces itself through selectedEnumValueChanged.
class EnumTabsViewModelProtocol : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int selectedIndex READ selectedIndex WRITE setSelectedIndex NOTIFY selectedIndexChanged)
    Q_PROPERTY(QList<EnumTabItemConfig *> tabItems READ tabItems NOTIFY tabItemsChanged)

public:
    using QObject::QObject;

    int selectedIndex() const;
    virtual QList<EnumTabItemConfig *> tabItems() const = 0;
    virtual void setSelectedIndex(int index) = 0;

signals:
    void selectedIndexChanged();
    void tabItemsChanged();
    void selectedEnumValueChanged();

protected:
    void storeSelectedIndex(int index);

private:
    int m_selectedIndex = 0;
};
