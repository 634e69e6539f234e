#include "testmenu/TclTest.h"

#include "testmenu/TclInput.h"
#include "testmenu/TclMenu.h"

TCL_TEST::TCL_TEST() = default;

TCL_TEST::~TCL_TEST() = default;

int TCL_TEST::OnTick(uint32_t input)
{
    const uint32_t level = input & TCL_KEY_MASK;
    uint32_t word = level;
    if (m_bFirstTick)
        m_bFirstTick = 0; // a key held from before the menu started is no push
    else
        word |= (level & ~(m_ulPrevWord & TCL_KEY_MASK)) << 8;

    for (int bit = 0; bit < 8; ++bit) {
        uint8_t& counter = m_ucRepeatCounter[bit];
        if (level & (1u << bit)) {
            // Past 255 the count goes back to the value with the same place in the rhythm.
            counter =
                counter == 255
                    ? uint8_t(m_ucRepeatDelay + (255 - m_ucRepeatDelay) % m_ucRepeatInterval + 1)
                    : uint8_t(counter + 1);
        } else {
            counter = 0;
        }
        const bool pushed = (word & (1u << (bit + 8))) != 0;
        const bool repeating =
            counter >= m_ucRepeatDelay && (counter - m_ucRepeatDelay) % m_ucRepeatInterval == 0;
        if (pushed || repeating)
            word |= 1u << (bit + 16);
    }

    if (word & (TCL_PUSH_SERVICE | TCL_PUSH_DOWN))
        word |= TCL_EVENT_NEXT;
    if (word & TCL_PUSH_UP)
        word |= TCL_EVENT_PREVIOUS;

    if (m_bCoExited) {
        m_bCoExited = 0;
        word |= TCL_EVENT_COEXIT;
    }
    if (m_bEntered) {
        m_bEntered = 0;
        word |= TCL_EVENT_ENTER;
    }
    if (m_nDeleteState == DELETE_REQUESTED) {
        word |= TCL_EVENT_EXIT;
        m_nDeleteState = DELETE_EXITING;
    }

    if (m_nMenuCount > 0)
        m_pMenus[m_nMenuCount - 1]->OnTick(word);
    // Also with an empty stack, so a stray request ends in a COEXIT nobody receives.
    if (m_nDeleteState == DELETE_EXITING)
        DeleteMenuPost();
    m_ulPrevWord = word;
    return m_nMenuCount;
}

TCL_LOCATOR TCL_TEST::OnRender(const TCL_LOCATOR& loc)
{
    if (m_nMenuCount <= 0)
        return loc;
    return m_pMenus[m_nMenuCount - 1]->OnRender(loc);
}

int TCL_TEST::AddMenu(TCL_MENU* menu)
{
    if (!menu || m_nMenuCount >= kMAX_MENUS)
        return -1;
    m_pMenus[m_nMenuCount] = menu;
    menu->SetParentTest(this);
    m_bEntered = 1;
    return m_nMenuCount++;
}

void TCL_TEST::DeleteMenu()
{
    m_nDeleteState = DELETE_REQUESTED;
}

void TCL_TEST::DeleteMenuPost()
{
    if (m_nMenuCount > 0)
        m_pMenus[--m_nMenuCount] = nullptr;
    m_bCoExited = 1;
    m_nDeleteState = DELETE_NONE;
}

TCL_MENU* TCL_TEST::GetTopMenu() const
{
    return m_nMenuCount > 0 ? m_pMenus[m_nMenuCount - 1] : nullptr;
}

TCL_MENU* TCL_TEST::GetMenu(int32_t index) const
{
    return index >= 0 && index < m_nMenuCount ? m_pMenus[index] : nullptr;
}

uint8_t TCL_TEST::GetRepeatCounter(int bit) const
{
    return bit >= 0 && bit < 8 ? m_ucRepeatCounter[bit] : 0;
}
