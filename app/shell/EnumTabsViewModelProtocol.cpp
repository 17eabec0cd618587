#include "EnumTabsViewModelProtocol.h"

int EnumTabsViewModelProtocol::selectedIndex() const
{
    return m_selectedIndex;
}

void EnumTabsViewModelProtocol::storeSelectedIndex(int index)
{
    m_selectedIndex = index;
}
