#pragma once
// One line of a test-menu page. TCL_ITEM is a plain text line and the base of every item;
// TCL_CURSOR_ITEM is the base of the selectable ones: it reacts to the decide press and the
// cursor moves while it holds the page's cursor, and shows "->" (or two blanks) before its
// caption. Items are owned by their page, which adds them with TCL_MENU::AddItem.
#include <cstddef>
#include <cstdint>

#include "testmenu/TclDraw.h"
#include "testmenu/TclLocator.h"

class TCL_MENU;

class TCL_ITEM
{
public:
    // Caption buffers hold 64 characters, at most 63 of text.
    static constexpr size_t kCAPTION_SIZE = 64;

    explicit TCL_ITEM(const char* caption);
    TCL_ITEM(const char* caption, uint32_t option);
    TCL_ITEM(const TCL_ITEM&) = delete;
    TCL_ITEM& operator=(const TCL_ITEM&) = delete;
    virtual ~TCL_ITEM();

    // ---- Behaviour ----
    virtual void OnTick(uint32_t word);
    // Draws the item at `loc` and returns where the next item starts.
    virtual TCL_LOCATOR OnRender(const TCL_LOCATOR& loc);
    virtual const char* GetCaption();
    virtual TCL_TEXT_ALIGN GetCaptionAlign();
    virtual uint32_t GetCaptionOption();
    virtual int32_t GetVisible();
    virtual int32_t GetDisabled();
    virtual bool IsCursorAvailable();

    // ---- Fields ----
    // Copies at most 63 characters; null stores "(null)".
    void SetCaption(const char* text);
    void SetCaptionAlign(TCL_TEXT_ALIGN align) { m_nAlign = align; }
    void SetCaptionOption(uint32_t option) { m_nOption = option; }
    void SetVisible(int32_t visible) { m_bVisible = visible; }
    void SetDisabled(int32_t disabled) { m_bDisabled = disabled; }
    TCL_MENU* GetParentMenu() const { return m_pParentMenu; }
    // Set by TCL_MENU::AddItem.
    void SetParentMenu(TCL_MENU* menu) { m_pParentMenu = menu; }

protected:
    // Draws one text as this item would draw its caption: grey when disabled, with the item's
    // alignment and option. Does not look at the visible flag.
    void DrawPlain(const TCL_LOCATOR& loc, const char* text);
    // The draw colour for the disabled flag.
    uint32_t GetDrawColour();

    TCL_MENU* m_pParentMenu = nullptr;
    char m_szCaption[kCAPTION_SIZE] = {};
    TCL_TEXT_ALIGN m_nAlign = TCL_TEXT_ALIGN_LEFT;
    int32_t m_bVisible = 1;
    int32_t m_bDisabled = 0;
    uint32_t m_nOption = 0;
};

class TCL_CURSOR_ITEM : public TCL_ITEM
{
public:
    explicit TCL_CURSOR_ITEM(const char* caption);
    TCL_CURSOR_ITEM(const char* caption, uint32_t option);
    ~TCL_CURSOR_ITEM() override;

    // Stores the cursor mark; while it is set: TCL_PUSH_TEST → OnDecide, else
    // TCL_EVENT_PREVIOUS → OnPrevious, else TCL_EVENT_NEXT → OnNext.
    void OnTick(uint32_t word) override;
    // "->" or two blanks, then the caption (63 characters at most).
    const char* GetCaption() override;
    // Visible and not disabled.
    bool IsCursorAvailable() override;

    virtual void OnDecide();
    virtual void OnPrevious(); // parent's MoveCursor(-1)
    virtual void OnNext();     // parent's MoveCursor(1)
    virtual int32_t GetChanged();
    virtual void SetChanged(long changed);

    bool IsOnCursor() const { return m_bOnCursor != 0; }

protected:
    // The cursor caption: "->" or "  " before the caption, into m_szCursorCaption.
    const char* MakeCursorCaption();

    uint32_t m_bOnCursor = 0; // TCL_EVENT_ON_CURSOR of the last word
    char m_szCursorCaption[kCAPTION_SIZE] = {};
    int32_t m_bChanged = 0;
};
