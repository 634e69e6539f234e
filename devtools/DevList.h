#pragma once
// Draws a selecter of the tools on the debug text overlay: the header (when given) at its cell,
// the rows below it, ">" before the cursor's row when marked, disabled rows grey. The selecters
// themselves draw nothing (tSelecter::putList), so every list of the tools comes through here.
#include <string>
#include <vector>

#include "app/base/tSelecter.h"
#include "engine/render/sFix.h"

struct DevListLine
{
    long x = 0;
    long y = 0;
    _sFix::FIX_COLOR_TYPE colour = _sFix::FIX_COLOR_WHITE;
    std::string text;
};

struct DevListRow
{
    const char* label = nullptr; // null shows as an empty row
    bool enabled = true;
};

namespace DevList {

// A line's text is cut at this many bytes: labels may come from data files.
constexpr size_t kMAX_TEXT = 255;

// The overlay lines of a list at cell (x, y).
std::vector<DevListLine> lines(const std::vector<DevListRow>& rows, long cursor, long x, long y,
                               const char* title, bool markCursor);
void draw(const std::vector<DevListLine>& lines);

template <class T>
std::vector<DevListRow> rowsOf(tSelecter<T>& selecter)
{
    std::vector<DevListRow> rows;
    const long size = selecter.getSize();
    rows.reserve(size_t(size > 0 ? size : 0));
    for (long i = 0; i < size; ++i) {
        const typename tSelecter<T>::tItem* item = selecter.getItem(i);
        rows.push_back({item->label, item->enable});
    }
    return rows;
}

template <class T>
void put(tSelecter<T>& selecter, long x, long y, const char* title, bool markCursor)
{
    draw(lines(rowsOf(selecter), selecter.getCursor(), x, y, title, markCursor));
}

} // namespace DevList
