#include "testmenu/TclMenu.h"

#include "testmenu/TclInput.h"
#include "testmenu/TclItem.h"

TCL_MENU::TCL_MENU() = default;

TCL_MENU::~TCL_MENU() = default;

void TCL_MENU::OnTick(uint32_t word)
{
    // Read first: a cursor set by a hook or moved by an item counts from the next tick, so one
    // decide or move never reaches two items.
    const int32_t cursor = m_nCursor;
    if (word & TCL_EVENT_COEXIT)
        OnCoExit();
    if (word & TCL_EVENT_EXIT)
        OnExit();
    if (word & TCL_EVENT_ENTER)
        OnEnter();
    // The count is read again each step: an item may add or remove items.
    for (int32_t i = 0; i < m_nItemCount; ++i) {
        if (TCL_ITEM* item = m_pItems[i])
            item->OnTick(i == cursor ? word | TCL_EVENT_ON_CURSOR : word);
    }
}

void TCL_MENU::OnEnter() {}

void TCL_MENU::OnExit() {}

void TCL_MENU::OnCoExit() {}

TCL_LOCATOR TCL_MENU::OnRender(const TCL_LOCATOR& loc)
{
    TCL_LOCATOR at(loc);
    for (int32_t i = 0; i < m_nItemCount; ++i) {
        if (TCL_ITEM* item = m_pItems[i])
            at = item->OnRender(at);
    }
    return at;
}

bool TCL_MENU::IsSelectable(int32_t index) const
{
    if (index < 0 || index >= m_nItemCount || !m_pItems[index])
        return false;
    return m_pItems[index]->IsCursorAvailable();
}

int TCL_MENU::GetCursorAvailableItemCount() const
{
    int count = 0;
    for (int32_t i = 0; i < m_nItemCount; ++i)
        count += IsSelectable(i) ? 1 : 0;
    return count;
}

int32_t TCL_MENU::WalkSelectable(int32_t start, int32_t steps) const
{
    int32_t index = start;
    while (steps > 0) {
        index = index + 1 < m_nItemCount ? index + 1 : 0;
        if (IsSelectable(index))
            --steps;
    }
    return index;
}

int TCL_MENU::MoveCursor(int delta)
{
    const int n = GetCursorAvailableItemCount();
    if (n == 0 || delta == 0)
        return m_nCursor;
    int steps = delta % n;
    if (steps < 0)
        steps += n;
    // Counting starts from a selectable item: from an unselectable one the first step only
    // reaches the next selectable item.
    if (!IsSelectable(m_nCursor))
        ++steps;
    m_nCursor = WalkSelectable(m_nCursor, steps);
    return m_nCursor;
}

int TCL_MENU::SetCursor(int index)
{
    const int n = GetCursorAvailableItemCount();
    if (n == 0)
        return m_nCursor;
    int steps = index % n;
    if (steps < 0)
        steps += n;
    if (!IsSelectable(0))
        ++steps;
    m_nCursor = WalkSelectable(0, steps);
    return m_nCursor;
}

int TCL_MENU::AddItem(TCL_ITEM* item)
{
    if (!item || m_nItemCount >= kMAX_ITEMS)
        return -1;
    m_pItems[m_nItemCount] = item;
    item->SetParentMenu(this);
    return m_nItemCount++;
}

int TCL_MENU::DeleteItem()
{
    if (m_nItemCount == 0)
        return 0;
    m_pItems[--m_nItemCount] = nullptr;
    if (m_nCursor >= m_nItemCount)
        m_nCursor = -1;
    return m_nItemCount;
}

TCL_ITEM* TCL_MENU::GetItem(int32_t index) const
{
    return index >= 0 && index < m_nItemCount ? m_pItems[index] : nullptr;
}
