#pragma once
// The test menu's root: a stack of at most 8 pages of which only the top one is ticked and
// drawn. Once per frame it turns the word of key levels into pushes and auto-repeats (60 ticks,
// then every 6), cursor events from pushes, and the page events of the pages opened and closed
// on the tick before.
#include <cstdint>

#include "testmenu/TclLocator.h"

class TCL_MENU;

class TCL_TEST
{
public:
    static constexpr int32_t kMAX_MENUS = 8;
    static constexpr uint8_t kREPEAT_DELAY = 60;
    static constexpr uint8_t kREPEAT_INTERVAL = 6;
    enum : int32_t { DELETE_NONE = 0, DELETE_REQUESTED = 1, DELETE_EXITING = 2 };

    TCL_TEST();
    TCL_TEST(const TCL_TEST&) = delete;
    TCL_TEST& operator=(const TCL_TEST&) = delete;
    virtual ~TCL_TEST();

    // One frame; returns the number of pages left on the stack.
    virtual int OnTick(uint32_t word);
    // Draws the top page; an empty stack returns `loc`.
    virtual TCL_LOCATOR OnRender(const TCL_LOCATOR& loc);

    // Pushes a page (not owned); null or a full stack → -1. The page gets TCL_EVENT_ENTER on the
    // next tick.
    int AddMenu(TCL_MENU* menu);
    // Asks to close the top page: TCL_EVENT_EXIT on the next tick, popped at its end.
    void DeleteMenu();

    int32_t GetMenuCount() const { return m_nMenuCount; }
    TCL_MENU* GetTopMenu() const;
    TCL_MENU* GetMenu(int32_t index) const;
    // Test view of one key's repeat counter (key bit 0..7).
    uint8_t GetRepeatCounter(int bit) const;

protected:
    void DeleteMenuPost();

    uint8_t m_ucRepeatCounter[8] = {};
    uint8_t m_ucRepeatDelay = kREPEAT_DELAY;
    uint8_t m_ucRepeatInterval = kREPEAT_INTERVAL;
    uint32_t m_ulPrevWord = 0;
    int32_t m_nDeleteState = DELETE_NONE;
    int32_t m_bEntered = 0;
    int32_t m_bCoExited = 0;
    int32_t m_nMenuCount = 0;
    TCL_MENU* m_pMenus[kMAX_MENUS] = {};
    int32_t m_bFirstTick = 1;
};
