/*
 * Turns a list's rows into positioned, coloured text lines and draws them in a separate step, so
 * the layout can be had without the overlay.
 */
#include "devtools/DevList.h"

#include <cstring>

namespace {

std::string cut(const char* text, size_t limit)
{
    if (!text)
        return {};
    // strnlen stops at the limit, so a longer label is not read past it.
    return std::string(text, strnlen(text, limit));
}

} // namespace

std::vector<DevListLine> DevList::lines(const std::vector<DevListRow>& rows, long cursor, long x,
                                        long y, const char* title, bool markCursor)
{
    std::vector<DevListLine> out;
    long row = y;
    if (title) {
        out.push_back({x, row, _sFix::FIX_COLOR_WHITE, cut(title, kMAX_TEXT)});
        ++row;
    }
    for (size_t i = 0; i < rows.size(); ++i, ++row) {
        const bool marked = markCursor && long(i) == cursor;
        DevListLine line{x, row, rows[i].enabled ? _sFix::FIX_COLOR_WHITE : _sFix::FIX_COLOR_GREY,
                         marked ? "> " : "  "};
        // Two bytes less, because the marker or its blanks already take two of the 255.
        line.text += cut(rows[i].label, kMAX_TEXT - 2);
        out.push_back(std::move(line));
    }
    return out;
}

void DevList::draw(const std::vector<DevListLine>& lines)
{
    for (const DevListLine& line : lines)
        _sFix::putPlain(line.x, line.y, line.colour, line.text.c_str());
}
