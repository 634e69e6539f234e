/*
 * Packs texts back to back into one buffer and records each one's cell, colour and offset.
 */
#include "devtools/sDevScreen.h"

#include <cstring>

#include "engine/render/sFix.h"

void sDevScreen::put(int x, int y, int colour, const char* s)
{
    const size_t length = std::strlen(s);
    // The terminator counts: with used at 8190 a one-character text fits and two characters are
    // dropped.
    if (count >= kENTRIES || length + 1 > size_t(kTEXT - used))
        return;
    std::memcpy(text + used, s, length + 1);
    entries[count++] = Entry{int16_t(x), int16_t(y), uint8_t(colour), uint16_t(used)};
    used += int(length + 1);
}

const sDevScreen::Entry* sDevScreen::at(int x, int y) const
{
    // The earliest entry wins when two share a cell.
    for (int i = 0; i < count; ++i)
        if (entries[i].x == x && entries[i].y == y)
            return &entries[i];
    return nullptr;
}

void sDevScreen::show() const
{
    for (int i = 0; i < count; ++i)
        _sFix::putPlain(entries[i].x, entries[i].y, _sFix::FIX_COLOR_TYPE(entries[i].colour),
                        textOf(entries[i]));
}
