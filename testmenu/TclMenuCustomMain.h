#pragma once
// The root page of the operator test menu, "GAME TEST MODE": a title, one link per test page,
// "EXIT" (closing the root ends the test mode) and the guide. It creates and owns every page it
// links to, all at once when it is built. A page not in the program yet has no maker: its link is
// shown grey and the cursor skips it.
#include <cstdint>

#include "testmenu/TclMenu.h"

class TCL_ITEM;

// One row of the root's page table.
struct TclPageEntry
{
    const char* caption;
    TCL_MENU* (*make)(); // null: not in the program yet
};

template <class Page>
TCL_MENU* TclMakePage()
{
    return new Page;
}

class TCL_MENU_CustomMAIN : public TCL_MENU
{
public:
    static constexpr int32_t kITEM_SLOTS = 20;
    static constexpr int32_t kPAGE_SLOTS = 16;
    static constexpr int32_t kPAGES = 11;
    // The game's pages, in link order (kPAGES rows).
    static const TclPageEntry kGamePages[kPAGES];

    // `pages` (kPAGES rows) replaces the game's table; null takes it.
    explicit TCL_MENU_CustomMAIN(const TclPageEntry* pages = nullptr);
    ~TCL_MENU_CustomMAIN() override;

    TCL_MENU* GetPage(int32_t index) const;
    TCL_ITEM* GetRootItem(int32_t index) const;

protected:
    TCL_ITEM** m_ppItems = nullptr; // kITEM_SLOTS, 15 used
    TCL_MENU** m_ppPages = nullptr; // kPAGE_SLOTS, 11 used (null for a page not in the program)
};
