#include "testmenu/TclItemKinds.h"

#include <cstring>

#include "testmenu/TclFormat.h"
#include "testmenu/TclInput.h"
#include "testmenu/TclMenu.h"
#include "testmenu/TclTest.h"

// ---- Link ----

TCL_LINK_ITEM::TCL_LINK_ITEM(const char* caption, TCL_MENU* target)
    : TCL_CURSOR_ITEM(caption), m_pTarget(target)
{}

TCL_LINK_ITEM::~TCL_LINK_ITEM() = default;

void TclFollowLink(TCL_MENU* page, TCL_MENU* target)
{
    TCL_TEST* test = page ? page->GetParentTest() : nullptr;
    if (!test)
        return;
    if (target)
        test->AddMenu(target);
    else
        test->DeleteMenu();
}

void TCL_LINK_ITEM::OnDecide()
{
    TclFollowLink(m_pParentMenu, m_pTarget);
}

// ---- Integer editors ----

template <class Byte>
TCL_INTEGER_ITEM_BASE<Byte>::TCL_INTEGER_ITEM_BASE(const char* caption, Byte* value, int minimum,
                                                   int maximum)
    : TCL_CURSOR_ITEM(caption), m_pValue(value), m_nMin(minimum), m_nMax(maximum)
{}

template <class Byte>
TCL_INTEGER_ITEM_BASE<Byte>::~TCL_INTEGER_ITEM_BASE() = default;

template <class Byte>
int TCL_INTEGER_ITEM_BASE<Byte>::GetValue()
{
    return m_pValue ? int(*m_pValue) : m_nMin;
}

template <class Byte>
const char* TCL_INTEGER_ITEM_BASE<Byte>::GetCaption()
{
    TclFormat(m_szCaptionBuffer, sizeof(m_szCaptionBuffer), MakeCursorCaption(), GetValue());
    return m_szCaptionBuffer;
}

template <class Byte>
void TCL_INTEGER_ITEM_BASE<Byte>::SetMaxValue(int maximum)
{
    m_nMax = maximum;
}

template <class Byte>
void TCL_INTEGER_ITEM_BASE<Byte>::SetMinValue(int minimum)
{
    m_nMin = minimum;
}

template class TCL_INTEGER_ITEM_BASE<uint8_t>;
template class TCL_INTEGER_ITEM_BASE<int8_t>;

TCL_INTEGER_ITEM::TCL_INTEGER_ITEM(const char* caption, uint8_t* value, int minimum, int maximum)
    : TCL_INTEGER_ITEM_BASE(caption, value, minimum, maximum)
{}

TCL_INTEGER_ITEM::~TCL_INTEGER_ITEM() = default;

void TCL_INTEGER_ITEM::OnDecide()
{
    IncrementValue();
}

void TCL_INTEGER_ITEM::IncrementValue()
{
    if (!m_pValue)
        return;
    const int next = int(*m_pValue) + 1;
    *m_pValue = uint8_t(next > m_nMax ? m_nMin : next);
    SetChanged(1);
}

// ---- Toggle ----

namespace {

int32_t countEntries(const char* const* list)
{
    int32_t count = 0;
    if (list) {
        while (list[count])
            ++count;
    }
    return count;
}

} // namespace

TCL_TOGGLE_ITEM::TCL_TOGGLE_ITEM(const char* caption, uint8_t* value, const char* const* list)
    : TCL_CURSOR_ITEM(caption), m_pValue(value), m_pValueList(list),
      m_nEntryCount(countEntries(list))
{}

TCL_TOGGLE_ITEM::~TCL_TOGGLE_ITEM() = default;

int TCL_TOGGLE_ITEM::GetValue()
{
    return m_pValue ? int(*m_pValue) : 0;
}

const char* TCL_TOGGLE_ITEM::GetCaption()
{
    const char* entry = nullptr;
    if (m_pValueList && m_nEntryCount > 0) {
        const int value = GetValue();
        // A value past the list (from a record) shows the last entry, never beyond it.
        entry = m_pValueList[value < m_nEntryCount ? value : m_nEntryCount - 1];
    }
    TclFormat(m_szCaptionBuffer, sizeof(m_szCaptionBuffer), "%s%s", MakeCursorCaption(), entry);
    return m_szCaptionBuffer;
}

void TCL_TOGGLE_ITEM::OnDecide()
{
    IncrementValue();
}

void TCL_TOGGLE_ITEM::SetValue(int value)
{
    if (!m_pValue)
        return;
    const int stored = value < 0 ? 0 : (value < m_nEntryCount ? value : m_nEntryCount);
    *m_pValue = uint8_t(stored > 255 ? 255 : stored);
}

void TCL_TOGGLE_ITEM::IncrementValue()
{
    if (!m_pValue)
        return;
    const int next = int(*m_pValue) + 1;
    *m_pValue = uint8_t(next >= m_nEntryCount ? 0 : next);
    SetChanged(1);
}

void TCL_TOGGLE_ITEM::SetValueList(const char* const* list)
{
    if (m_pValue)
        *m_pValue = 0;
    m_pValueList = list;
    m_nEntryCount = countEntries(list);
}

// ---- String ----

TCL_STRING_ITEM::TCL_STRING_ITEM(const char* caption, const char* value)
    : TCL_ITEM(caption), m_pValue(value)
{}

TCL_STRING_ITEM::~TCL_STRING_ITEM() = default;

const char* TCL_STRING_ITEM::GetCaption()
{
    TclFormat(m_szCaptionBuffer, sizeof(m_szCaptionBuffer), "%s%s", m_szCaption, m_pValue);
    return m_szCaptionBuffer;
}

// ---- Title ----

TCL_TITLE_ITEM::TCL_TITLE_ITEM(const char* caption) : TCL_TITLE_ITEM(caption, uint32_t(0)) {}

TCL_TITLE_ITEM::TCL_TITLE_ITEM(const char* caption, uint32_t option) : TCL_ITEM(caption, option)
{
    m_nAlign = TCL_TEXT_ALIGN_CENTER_VALUE;
}

TCL_TITLE_ITEM::TCL_TITLE_ITEM(const char* caption, const char* subTitle)
    : TCL_TITLE_ITEM(caption, uint32_t(0))
{
    SetSubTitle(subTitle);
}

TCL_TITLE_ITEM::~TCL_TITLE_ITEM() = default;

const char* TCL_TITLE_ITEM::GetSubTitle()
{
    return m_szSubTitle;
}

void TCL_TITLE_ITEM::SetSubTitle(const char* text)
{
    if (!text) {
        m_szSubTitle[0] = '\0';
        return;
    }
    size_t length = std::strlen(text);
    if (length > kSUBTITLE_MAX)
        length = kSUBTITLE_MAX;
    std::memcpy(m_szSubTitle, text, length);
    m_szSubTitle[length] = '\0';
}

TCL_LOCATOR TCL_TITLE_ITEM::OnRender(const TCL_LOCATOR& loc)
{
    if (!GetVisible())
        return loc;
    TCL_LOCATOR at(loc);
    DrawPlain(at, GetCaption());
    at.Move(0, 1);
    const char* subTitle = GetSubTitle();
    if (subTitle && *subTitle) {
        DrawPlain(at, subTitle);
        at.Move(0, 1);
    }
    return at.Move(0, 1);
}

// ---- Guide ----

TCL_GUIDE_ITEM::TCL_GUIDE_ITEM(const char* caption, long exitOnDecide)
    : TCL_GUIDE_ITEM(caption, exitOnDecide, 0, 0)
{}

TCL_GUIDE_ITEM::TCL_GUIDE_ITEM(const char* caption, long exitOnDecide, uint32_t option, long pinned)
    : TCL_ITEM(caption, option), m_bExitOnDecide(exitOnDecide != 0), m_bPinned(pinned != 0)
{
    m_nAlign = TCL_TEXT_ALIGN_CENTER_VALUE;
}

TCL_GUIDE_ITEM::~TCL_GUIDE_ITEM() = default;

int32_t TCL_GUIDE_ITEM::GetExitOnDecide()
{
    return m_bExitOnDecide;
}

void TCL_GUIDE_ITEM::SetExitOnDecide(long exitOnDecide)
{
    m_bExitOnDecide = exitOnDecide != 0;
}

void TCL_GUIDE_ITEM::OnTick(uint32_t word)
{
    // A guide is never selectable: TEST anywhere on its page closes the page.
    if (!GetExitOnDecide() || !(word & TCL_PUSH_TEST) || !m_pParentMenu)
        return;
    if (TCL_TEST* test = m_pParentMenu->GetParentTest())
        test->DeleteMenu();
}

TCL_LOCATOR TCL_GUIDE_ITEM::OnRender(const TCL_LOCATOR& loc)
{
    if (!GetVisible())
        return loc;
    TCL_LOCATOR at(loc);
    if (m_bPinned) {
        const TCL_DRAW* draw = TCL_DRAW::m_this;
        const int32_t width = draw ? draw->GetGridWidth() : TCL_DRAW::kDEFAULT_COLUMNS;
        const int32_t height = draw ? draw->GetGridHeight() : TCL_DRAW::kDEFAULT_ROWS;
        const int32_t length = int32_t(std::strlen(GetCaption()));
        at.Locate(width / 2 - length / 2, height - 3);
    } else {
        at.Move(0, 1);
    }
    DrawPlain(at, GetCaption());
    return at.Move(0, 1);
}
