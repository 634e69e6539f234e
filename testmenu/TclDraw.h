#pragma once
// The test menu's one drawing interface. Items draw only text, only through the current engine
// `TCL_DRAW::m_this`, on a grid of columns and rows; the engine also blanks the text between
// TAB pairs while the blink state is on (the last quarter of each wall-clock second).
#include <cstddef>
#include <cstdint>

#include "testmenu/TclLocator.h"

enum TCL_TEXT_ALIGN : int32_t {
    TCL_TEXT_ALIGN_LEFT = 0, // every item's default
    TCL_TEXT_ALIGN_CENTER = 1,
    TCL_TEXT_ALIGN_RIGHT = 2,        // the text ends at the locator's column
    TCL_TEXT_ALIGN_CENTER_VALUE = 3, // centred: titles, guides, output lines
};

class TCL_DRAW
{
public:
    // Colours, RGBA.
    static constexpr uint32_t kCOLOR_NORMAL = 0xFFFFFFFFu;
    static constexpr uint32_t kCOLOR_DISABLED = 0x808080FFu;
    static constexpr int32_t kDEFAULT_COLUMNS = 53;
    static constexpr int32_t kDEFAULT_ROWS = 24;
    // Text handed to the engine is cut to this many characters (the terminator excluded).
    static constexpr size_t kTEXT_MAX = 2047;

    // The engine items draw through: the last one constructed, null after its destruction.
    static TCL_DRAW* m_this;

    TCL_DRAW();
    TCL_DRAW(const TCL_DRAW&) = delete;
    TCL_DRAW& operator=(const TCL_DRAW&) = delete;
    virtual ~TCL_DRAW();

    // ---- Interface; the base draws nothing ----
    virtual void Init(long mode);
    virtual void Init(long mode, int columns, int rows);
    virtual bool IsVertical();
    virtual int GetTextWidth(const char* text);
    virtual void DrawText(int x, int y, uint32_t colour, const char* text);
    virtual void DrawText(const TCL_LOCATOR& loc, const char* text, uint32_t colour,
                          TCL_TEXT_ALIGN align, uint32_t option);
    virtual void DrawLine(int x0, int y0, int x1, int y1, uint32_t colour);
    virtual void DrawRectangle(int x0, int y0, int x1, int y1, uint32_t colour);
    virtual void DrawRectangle(const TCL_LOCATOR& loc, const char* text, uint32_t colour);
    virtual int GetCharaSizeX();
    virtual int GetCharaSizeY();

    // ---- Blink and layout helpers ----
    void SetBlink(long blink) { m_bBlink = blink != 0; }
    int32_t GetBlink() const { return m_bBlink; }
    // Copies `src` without its TABs into `dst` (at most dstSize - 1 characters). With blink on,
    // each TAB toggles a blank state in which characters become blanks. Returns the length.
    size_t GetTextString(char* dst, size_t dstSize, const char* src) const;
    // `loc` with its column placed for the alignment: centred on the grid for 1 and 3, ending at
    // the locator for 2, unchanged otherwise.
    TCL_LOCATOR GetTextLocator(const TCL_LOCATOR& loc, const char* text,
                               TCL_TEXT_ALIGN align) const;
    // The grid's width and height for centring (swapped while vertical).
    int32_t GetGridWidth() const { return m_bVertical ? m_nRows : m_nColumns; }
    int32_t GetGridHeight() const { return m_bVertical ? m_nColumns : m_nRows; }

protected:
    int32_t m_bBlink = 0;
    int32_t m_nColumns = kDEFAULT_COLUMNS;
    int32_t m_nRows = kDEFAULT_ROWS;
    int32_t m_bVertical = 0;
};
