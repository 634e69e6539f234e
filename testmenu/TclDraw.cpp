#include "testmenu/TclDraw.h"

#include <cstring>

TCL_DRAW* TCL_DRAW::m_this = nullptr;

TCL_DRAW::TCL_DRAW()
{
    m_this = this;
}

TCL_DRAW::~TCL_DRAW()
{
    if (m_this == this)
        m_this = nullptr;
}

void TCL_DRAW::Init(long) {}

void TCL_DRAW::Init(long, int, int) {}

bool TCL_DRAW::IsVertical()
{
    return m_bVertical != 0;
}

int TCL_DRAW::GetTextWidth(const char*)
{
    return 0;
}

void TCL_DRAW::DrawText(int, int, uint32_t, const char*) {}

void TCL_DRAW::DrawText(const TCL_LOCATOR&, const char*, uint32_t, TCL_TEXT_ALIGN, uint32_t) {}

void TCL_DRAW::DrawLine(int, int, int, int, uint32_t) {}

void TCL_DRAW::DrawRectangle(int, int, int, int, uint32_t) {}

void TCL_DRAW::DrawRectangle(const TCL_LOCATOR&, const char*, uint32_t) {}

int TCL_DRAW::GetCharaSizeX()
{
    return 0;
}

int TCL_DRAW::GetCharaSizeY()
{
    return 0;
}

size_t TCL_DRAW::GetTextString(char* dst, size_t dstSize, const char* src) const
{
    if (!dst || dstSize == 0)
        return 0;
    const size_t room = dstSize - 1;
    size_t length = 0;
    bool blank = false;
    const char* p = src ? src : "";
    // Copied a run between TABs at a time.
    while (*p && length < room) {
        const size_t run = std::strcspn(p, "\t");
        const size_t taken = run < room - length ? run : room - length;
        if (blank)
            std::memset(dst + length, ' ', taken);
        else
            std::memcpy(dst + length, p, taken);
        length += taken;
        p += taken;
        if (*p != '\t' || length >= room)
            break;
        // Only while blinking does a TAB pair hide its text; it keeps its width.
        if (m_bBlink)
            blank = !blank;
        ++p;
    }
    dst[length] = '\0';
    return length;
}

TCL_LOCATOR TCL_DRAW::GetTextLocator(const TCL_LOCATOR& loc, const char* text,
                                     TCL_TEXT_ALIGN align) const
{
    const int32_t length = text ? int32_t(std::strlen(text)) : 0;
    TCL_LOCATOR placed(loc);
    switch (align) {
    case TCL_TEXT_ALIGN_CENTER:
    case TCL_TEXT_ALIGN_CENTER_VALUE:
        placed.x = GetGridWidth() / 2 - length / 2;
        break;
    case TCL_TEXT_ALIGN_RIGHT:
        placed.x = loc.x - length;
        break;
    default:
        break;
    }
    return placed;
}
