#include "testmenu/TclStandardDraw.h"

#include <cstring>

#include "engine/render/sFix.h"

namespace {

void putOnOverlay(long x, long y, unsigned long colourId, const char* text, void*)
{
    _sFix::putPlain(x, y, _sFix::FIX_COLOR_TYPE(colourId), text);
}

// PutLines on a text of `length` characters already in a buffer of ours, split in place.
template <typename Put>
int putSplit(int x, int y, char* text, size_t length, Put&& put)
{
    int puts = 0;
    char* line = text;
    char* const end = text + length;
    for (;;) {
        char* brk = static_cast<char*>(std::memchr(line, '\n', size_t(end - line)));
        char* const stop = brk ? brk : end;
        *stop = '\0';
        // Consecutive line breaks give empty lines, which take no row.
        if (stop != line)
            put(x, y + puts++, line);
        if (!brk)
            break;
        line = brk + 1;
    }
    if (puts > 0)
        return puts;
    // Nothing but line breaks (or nothing): the text is put once as it is.
    std::memset(text, '\n', length);
    put(x, y, text);
    return 1;
}

} // namespace

void TclStandardDraw::init(long) {}

void TclStandardDraw::init(long, int, int) {}

void TclStandardDraw::DrawText(int x, int y, uint32_t colour, const char* text)
{
    DrawTextFunc(x, y, text, colour);
}

void TclStandardDraw::DrawText(const TCL_LOCATOR& loc, const char* text, uint32_t colour,
                               TCL_TEXT_ALIGN, uint32_t)
{
    char buffer[kTEXT_MAX + 1];
    const size_t length = GetTextString(buffer, sizeof(buffer), text);
    const _sFix::FIX_COLOR_TYPE overlay = _sFix::FIX_COLOR_TYPE(OverlayColourFor(colour));
    putSplit(loc.x, loc.y, buffer, length,
             [overlay](int x, int y, const char* line) { _sFix::putPlain(x, y, overlay, line); });
}

void TclStandardDraw::DrawTextFunc(int x, int y, const char* text, uint32_t colour)
{
    PutLines(x, y, text, OverlayColourFor(colour), &putOnOverlay, nullptr);
}

int TclStandardDraw::PutLines(int x, int y, const char* text, unsigned long colourId, PutProc put,
                              void* data)
{
    char copy[kTEXT_MAX + 1];
    const char* source = text ? text : "";
    const size_t length = strnlen(source, kTEXT_MAX);
    std::memcpy(copy, source, length);
    copy[length] = '\0';
    return putSplit(x, y, copy, length, [colourId, put, data](int px, int py, const char* line) {
        put(px, py, colourId, line, data);
    });
}
