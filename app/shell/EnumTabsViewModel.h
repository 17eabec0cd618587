#pragma once

#include "EnumTabsViewModelProtocol.h"
#include "Observable.h"

#include <utility>
#include <vector>

// The tab bar model over an enumeration T: each tab stands for one value of T, and selecting a
// tab makes its value the observable selected value, whose listeners hear (old, new).
template <typename T> class EnumTabsViewModel : public EnumTabsViewModelProtocol
{
public:
    using TabList = std::vector<std::pair<EnumTabItemConfig *, T>>;

    explicit EnumTabsViewModel(QObject *parent = nullptr)
        : EnumTabsViewModelProtocol(parent)
    {
    }

    // The new items become children of the model; the items of the previous list are left to
    // their owner. Neither the selected index nor the selected value changes.
    void refreshTabItems(const TabList &items)
    {
        m_tabs = items;
        for (const auto &tab : m_tabs) {
            if (tab.first != nullptr) {
                tab.first->setParent(this);
            }
        }
        emit tabItemsChanged();
    }

    QList<EnumTabItemConfig *> tabItems() const override
    {
        QList<EnumTabItemConfig *> items;
        for (const auto &tab : m_tabs) {
            if (tab.first != nullptr) {
                items.append(tab.first);
            }
        }
        return items;
    }

    void setSelectedIndex(int index) override
    {
        if (index == selectedIndex() || index < 0 || static_cast<std::size_t>(index) >= m_tabs.size()) {
            return;
        }
        storeSelectedIndex(index);
        m_value = m_tabs[static_cast<std::size_t>(index)].second;
        emit selectedIndexChanged();
        emit selectedEnumValueChanged();
    }

    // Selects the first tab of value; without notify the two change signals stay silent (the
    // value's own listeners still hear a change).
    void selectByEnumValue(T value, bool notify)
    {
        for (std::size_t index = 0; index < m_tabs.size(); ++index) {
            if (m_tabs[index].second != value) {
                continue;
            }
            storeSelectedIndex(static_cast<int>(index));
            m_value = value;
            if (notify) {
                emit selectedIndexChanged();
                emit selectedEnumValueChanged();
            }
            return;
        }
    }

    T selectedEnumValue() const { return m_value; }
    const Observable<T> &enumValueObservable() const { return m_value; }

private:
    Observable<T> m_value{T(0)};
    TabList m_tabs;
};
