#pragma once
// A page of the test menu: an ordered list of at most 32 items, one of which may hold the
// cursor. Pages derive from TCL_MENU, own their items (usually as members, which C++ destroys
// in reverse order) and add them in their constructor, ending it with SetCursor(-1) so that the
// cursor starts on the last selectable line. The page events arrive through OnTick.
#include <cstdint>

#include "testmenu/TclLocator.h"

class TCL_ITEM;
class TCL_TEST;

class TCL_MENU
{
public:
    static constexpr int32_t kMAX_ITEMS = 32;

    TCL_MENU();
    TCL_MENU(const TCL_MENU&) = delete;
    TCL_MENU& operator=(const TCL_MENU&) = delete;
    virtual ~TCL_MENU();

    // ---- Behaviour ----
    // The page events (COEXIT, EXIT, ENTER in that order), then every item with the word, the
    // item at the cursor (read before the events) with TCL_EVENT_ON_CURSOR added.
    virtual void OnTick(uint32_t word);
    virtual void OnEnter();  // opened (the tick after AddMenu)
    virtual void OnExit();   // being closed (the tick after DeleteMenu)
    virtual void OnCoExit(); // a page above was closed (two ticks after its DeleteMenu)
    // Draws the items in list order; returns the locator after the last.
    virtual TCL_LOCATOR OnRender(const TCL_LOCATOR& loc);
    // The (i + 1)-th selectable item from the top, negative counting from the bottom (-1: the
    // last). Returns the cursor; unchanged without selectable items.
    virtual int SetCursor(int index);
    // d selectable items down (up when negative), wrapping; returns the cursor.
    virtual int MoveCursor(int delta);

    // ---- List ----
    // Appends and returns the index; null or a full list → -1.
    int AddItem(TCL_ITEM* item);
    // Removes the last item; a cursor at or past the new end becomes -1. Returns the count.
    int DeleteItem();
    int GetCursorAvailableItemCount() const;
    TCL_TEST* GetParentTest() const { return m_pParentTest; }
    void SetParentTest(TCL_TEST* test) { m_pParentTest = test; }
    int32_t GetCursor() const { return m_nCursor; }
    int32_t GetItemCount() const { return m_nItemCount; }
    TCL_ITEM* GetItem(int32_t index) const;

protected:
    // Steps from `start` over `steps` selectable items, wrapping (the shared walk of SetCursor
    // and MoveCursor).
    int32_t WalkSelectable(int32_t start, int32_t steps) const;
    bool IsSelectable(int32_t index) const;

    TCL_TEST* m_pParentTest = nullptr;
    int32_t m_nCursor = -1;
    int32_t m_nItemCount = 0;
    TCL_ITEM* m_pItems[kMAX_ITEMS] = {};
};
