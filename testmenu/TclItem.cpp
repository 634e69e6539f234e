#include "testmenu/TclItem.h"

#include <cstring>

#include "testmenu/TclInput.h"
#include "testmenu/TclMenu.h"

TCL_ITEM::TCL_ITEM(const char* caption) : TCL_ITEM(caption, 0) {}

TCL_ITEM::TCL_ITEM(const char* caption, uint32_t option) : m_nOption(option)
{
    SetCaption(caption);
}

TCL_ITEM::~TCL_ITEM() = default;

void TCL_ITEM::OnTick(uint32_t) {}

TCL_LOCATOR TCL_ITEM::OnRender(const TCL_LOCATOR& loc)
{
    if (!GetVisible())
        return loc;
    DrawPlain(loc, GetCaption());
    TCL_LOCATOR next(loc);
    return next.Move(0, 1);
}

const char* TCL_ITEM::GetCaption()
{
    return m_szCaption;
}

TCL_TEXT_ALIGN TCL_ITEM::GetCaptionAlign()
{
    return m_nAlign;
}

uint32_t TCL_ITEM::GetCaptionOption()
{
    return m_nOption;
}

int32_t TCL_ITEM::GetVisible()
{
    return m_bVisible;
}

int32_t TCL_ITEM::GetDisabled()
{
    return m_bDisabled;
}

bool TCL_ITEM::IsCursorAvailable()
{
    return false;
}

void TCL_ITEM::SetCaption(const char* text)
{
    const char* source = text ? text : "(null)";
    size_t length = std::strlen(source);
    if (length > kCAPTION_SIZE - 1)
        length = kCAPTION_SIZE - 1;
    std::memcpy(m_szCaption, source, length);
    m_szCaption[length] = '\0';
}

uint32_t TCL_ITEM::GetDrawColour()
{
    return GetDisabled() ? TCL_DRAW::kCOLOR_DISABLED : TCL_DRAW::kCOLOR_NORMAL;
}

void TCL_ITEM::DrawPlain(const TCL_LOCATOR& loc, const char* text)
{
    if (TCL_DRAW* draw = TCL_DRAW::m_this)
        draw->DrawText(loc, text, GetDrawColour(), GetCaptionAlign(), GetCaptionOption());
}

TCL_CURSOR_ITEM::TCL_CURSOR_ITEM(const char* caption) : TCL_ITEM(caption) {}

TCL_CURSOR_ITEM::TCL_CURSOR_ITEM(const char* caption, uint32_t option) : TCL_ITEM(caption, option)
{}

TCL_CURSOR_ITEM::~TCL_CURSOR_ITEM() = default;

void TCL_CURSOR_ITEM::OnTick(uint32_t word)
{
    m_bOnCursor = word & TCL_EVENT_ON_CURSOR;
    if (!m_bOnCursor)
        return;
    if (word & TCL_PUSH_TEST)
        OnDecide();
    else if (word & TCL_EVENT_PREVIOUS)
        OnPrevious();
    else if (word & TCL_EVENT_NEXT)
        OnNext();
}

const char* TCL_CURSOR_ITEM::MakeCursorCaption()
{
    // Drawn every frame: put together directly, cut to the buffer as a format would.
    std::memcpy(m_szCursorCaption, m_bOnCursor ? "->" : "  ", 2);
    const size_t room = sizeof(m_szCursorCaption) - 3;
    const size_t length = strnlen(m_szCaption, room);
    std::memcpy(m_szCursorCaption + 2, m_szCaption, length);
    m_szCursorCaption[2 + length] = '\0';
    return m_szCursorCaption;
}

const char* TCL_CURSOR_ITEM::GetCaption()
{
    return MakeCursorCaption();
}

bool TCL_CURSOR_ITEM::IsCursorAvailable()
{
    return GetVisible() && !GetDisabled();
}

void TCL_CURSOR_ITEM::OnDecide() {}

void TCL_CURSOR_ITEM::OnPrevious()
{
    if (m_pParentMenu)
        m_pParentMenu->MoveCursor(-1);
}

void TCL_CURSOR_ITEM::OnNext()
{
    if (m_pParentMenu)
        m_pParentMenu->MoveCursor(1);
}

int32_t TCL_CURSOR_ITEM::GetChanged()
{
    return m_bChanged;
}

void TCL_CURSOR_ITEM::SetChanged(long changed)
{
    m_bChanged = changed != 0;
}
