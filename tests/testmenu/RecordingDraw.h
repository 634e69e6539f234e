#pragma once
// A draw engine for headless tests of the test menu: it records every line an item draws, with
// the TABs resolved for the current blink state as the game's engine does, instead of drawing.
#include <cstdint>
#include <string>
#include <vector>

#include "testmenu/TclDraw.h"

namespace tcl_test {

struct DrawnLine
{
    int32_t x;
    int32_t y;
    std::string text;
    uint32_t colour;
    TCL_TEXT_ALIGN align;
    uint32_t option;
};

class RecordingDraw : public TCL_DRAW
{
public:
    void DrawText(int x, int y, uint32_t colour, const char* text) override
    {
        m_lines.push_back({x, y, text ? text : "", colour, TCL_TEXT_ALIGN_LEFT, 0});
    }
    void DrawText(const TCL_LOCATOR& loc, const char* text, uint32_t colour, TCL_TEXT_ALIGN align,
                  uint32_t option) override
    {
        char buffer[kTEXT_MAX + 1];
        GetTextString(buffer, sizeof(buffer), text);
        m_lines.push_back({loc.x, loc.y, buffer, colour, align, option});
    }

    const std::vector<DrawnLine>& lines() const { return m_lines; }
    void clear() { m_lines.clear(); }
    // The text drawn at (x, y), or "<none>" when nothing was.
    std::string textAt(int32_t x, int32_t y) const
    {
        for (const DrawnLine& line : m_lines) {
            if (line.x == x && line.y == y)
                return line.text;
        }
        return "<none>";
    }
    // Rows drawn, in drawing order.
    std::vector<int32_t> rows() const
    {
        std::vector<int32_t> result;
        for (const DrawnLine& line : m_lines)
            result.push_back(line.y);
        return result;
    }
    void setGrid(int32_t columns, int32_t rows, bool vertical)
    {
        m_nColumns = columns;
        m_nRows = rows;
        m_bVertical = vertical;
    }

private:
    std::vector<DrawnLine> m_lines;
};

} // namespace tcl_test
