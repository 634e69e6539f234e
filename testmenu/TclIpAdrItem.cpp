#include "testmenu/TclIpAdrItem.h"

#include <cstring>

#include "testmenu/TclFormat.h"
#include "testmenu/TclInput.h"

namespace {

constexpr int kDIGIT_WEIGHT[3] = {100, 10, 1};
// Columns of the address line (the marker line's leading TAB not counted).
constexpr int kSET_COLUMN = 20;
constexpr int kCANCEL_COLUMN = 24;
constexpr int kMARKER_WIDTH = 30;

void splitAddress(uint32_t address, uint8_t bytes[4])
{
    std::memcpy(bytes, &address, 4);
}

uint32_t joinAddress(const uint8_t bytes[4])
{
    uint32_t address = 0;
    std::memcpy(&address, bytes, 4);
    return address;
}

} // namespace

TCL_IPADR_ITEM::TCL_IPADR_ITEM(const char* caption, uint8_t* dhcpFlag, int32_t* dhcpState,
                               uint32_t* address)
    : TCL_CURSOR_ITEM(caption), m_pDhcpFlag(dhcpFlag), m_pDhcpState(dhcpState), m_pAddress(address),
      m_ulWork(address ? *address : 0)
{}

TCL_IPADR_ITEM::~TCL_IPADR_ITEM() = default;

int32_t TCL_IPADR_ITEM::GetDisabled()
{
    return (m_pDhcpFlag && *m_pDhcpFlag != 0) || TCL_CURSOR_ITEM::GetDisabled();
}

void TCL_IPADR_ITEM::OnTick(uint32_t word)
{
    // The display follows changes made elsewhere while nobody edits.
    if (!m_bEditing && m_pAddress)
        m_ulWork = *m_pAddress;
    m_bOnCursor = word & TCL_EVENT_ON_CURSOR;
    if (!m_bOnCursor)
        return;
    if (word & TCL_PUSH_TEST)
        OnDecide();
    if (m_bEditing) {
        // SERVICE steps the edit position here, not the page's cursor.
        if (word & TCL_PUSH_UP)
            OnCursorUD(1);
        else if (word & TCL_PUSH_DOWN)
            OnCursorUD(-1);
        else if (word & TCL_PUSH_LEFT)
            OnCursorLR(-1);
        else if (word & (TCL_PUSH_RIGHT | TCL_REPEAT_SERVICE))
            OnCursorLR(1);
        return;
    }
    if (word & TCL_EVENT_PREVIOUS)
        OnPrevious();
    else if (word & TCL_EVENT_NEXT)
        OnNext();
}

void TCL_IPADR_ITEM::OnDecide()
{
    if (!m_pAddress)
        return;
    if (!m_bEditing) {
        m_bEditing = 1;
        m_nEditPosition = POSITION_CANCEL;
        m_ulWork = *m_pAddress;
        return;
    }
    switch (m_nEditPosition) {
    case POSITION_SET:
        m_bEditing = 0;
        *m_pAddress = m_ulWork;
        SetChanged(1);
        break;
    case POSITION_CANCEL:
        m_bEditing = 0;
        m_ulWork = *m_pAddress;
        break;
    default:
        OnCursorUD(1);
        break;
    }
}

void TCL_IPADR_ITEM::OnCursorLR(int delta)
{
    if (delta < 0)
        m_nEditPosition = m_nEditPosition <= 0 ? POSITION_CANCEL : m_nEditPosition - 1;
    else if (delta > 0)
        m_nEditPosition = m_nEditPosition >= POSITION_CANCEL ? 0 : m_nEditPosition + 1;
}

void TCL_IPADR_ITEM::OnCursorUD(int delta)
{
    if (delta == 0 || m_nEditPosition < 0 || m_nEditPosition >= POSITION_SET)
        return;
    uint8_t bytes[4];
    splitAddress(m_ulWork, bytes);
    const int number = m_nEditPosition / 3;
    const int weight = kDIGIT_WEIGHT[m_nEditPosition % 3];
    const int value = bytes[number];
    const int digit = value / weight % 10;
    const int rest = value - digit * weight;
    int next = 0;
    if (delta > 0) {
        next = digit == 9 ? 0 : digit + 1;
        if (rest + next * weight > 255)
            next = 0;
    } else {
        next = digit == 0 ? 9 : digit - 1;
        while (next > 0 && rest + next * weight > 255)
            --next;
    }
    bytes[number] = uint8_t(rest + next * weight);
    m_ulWork = joinAddress(bytes);
}

const char* TCL_IPADR_ITEM::GetCaption()
{
    const bool dhcp = m_pDhcpFlag && *m_pDhcpFlag != 0;
    const char* setText = m_bEditing ? "SET" : "   ";
    const char* cancelText = m_bEditing ? "CANCEL" : "      ";
    if (dhcp) {
        TclFormat(m_szAddressLine, sizeof(m_szAddressLine), "    ---.---.---.--- %s %s", "   ",
                  "      ");
    } else {
        uint8_t bytes[4];
        splitAddress(m_ulWork, bytes);
        const TclFormatArg args[] = {bytes[0], bytes[1], bytes[2], bytes[3], setText, cancelText};
        TclFormat(m_szAddressLine, sizeof(m_szAddressLine), "    %3d.%3d.%3d.%3d %s %s", args, 6);
    }

    m_szMarkerLine[0] = '\0';
    if (m_bEditing) {
        char* marks = m_szMarkerLine + 1;
        m_szMarkerLine[0] = '\t';
        std::memset(marks, ' ', kMARKER_WIDTH);
        if (m_nEditPosition == POSITION_SET)
            std::memset(marks + kSET_COLUMN, '_', 3);
        else if (m_nEditPosition == POSITION_CANCEL)
            std::memset(marks + kCANCEL_COLUMN, '_', 6);
        else if (m_nEditPosition >= 0 && m_nEditPosition < POSITION_SET)
            marks[m_nEditPosition + m_nEditPosition / 3 + 4] = '_';
        marks[kMARKER_WIDTH] = '\t';
        marks[kMARKER_WIDTH + 1] = '\0';
    }
    return MakeCursorCaption();
}

TCL_LOCATOR TCL_IPADR_ITEM::OnRender(const TCL_LOCATOR& loc)
{
    if (!GetVisible())
        return loc;
    TCL_LOCATOR at(loc);
    DrawPlain(at, GetCaption());
    at.Move(0, 1);
    if (TCL_DRAW* draw = TCL_DRAW::m_this) {
        draw->DrawText(at, m_szAddressLine, GetDrawColour(), GetCaptionAlign(), 0);
        if (m_bEditing)
            draw->DrawText(at, m_szMarkerLine, GetDrawColour(), GetCaptionAlign(), 1);
    }
    return at.Move(0, 1);
}
