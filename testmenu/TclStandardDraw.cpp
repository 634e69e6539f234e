#include "testmenu/TclStandardDraw.h"

#include <cstring>

#include "engine/render/sFix.h"

namespace {

void putOnOverlay(long x, long y, unsigned long colourId, const char* text, void*)
{
    _sFix::putPlain(x, y, _sFix::FIX_COLOR_TYPE(colourId), text);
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
    GetTextString(buffer, sizeof(buffer), text);
    DrawTextFunc(loc.x, loc.y, buffer, colour);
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
    size_t length = std::strlen(source);
    if (length > kTEXT_MAX)
        length = kTEXT_MAX;
    std::memcpy(copy, source, length);
    copy[length] = '\0';

    int puts = 0;
    char* line = copy;
    for (char* p = copy;; ++p) {
        const bool end = *p == '\0';
        if (end || *p == '\n') {
            *p = '\0';
            // Consecutive line breaks give empty lines, which take no row.
            if (*line)
                put(x, y + puts++, colourId, line, data);
            line = p + 1;
        }
        if (end)
            break;
    }
    if (puts > 0)
        return puts;
    // Nothing but line breaks (or nothing): the text is put once as it is.
    std::memcpy(copy, source, length);
    copy[length] = '\0';
    put(x, y, colourId, copy, data);
    return 1;
}
