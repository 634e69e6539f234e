#include "testmenu/TclGeneralItems.h"

#include <cstdio>
#include <cstring>

#include "testmenu/TclFormat.h"

// ---- Backup clear ----

TCL_GENERAL_BACKUP_CLEAR_ITEM::TCL_GENERAL_BACKUP_CLEAR_ITEM(const char* caption)
    : TCL_LINK_ITEM(caption, nullptr)
{}

TCL_GENERAL_BACKUP_CLEAR_ITEM::~TCL_GENERAL_BACKUP_CLEAR_ITEM() = default;

void TCL_GENERAL_BACKUP_CLEAR_ITEM::OnTick(uint32_t word)
{
    if (m_nCountdown > 0 && --m_nCountdown == 0)
        SetCaption("CLEARED");
    TCL_CURSOR_ITEM::OnTick(word);
}

void TCL_GENERAL_BACKUP_CLEAR_ITEM::OnDecide()
{
    if (!m_bCleared)
        onClear();
    else if (m_nCountdown == 0)
        TCL_LINK_ITEM::OnDecide();
}

void TCL_GENERAL_BACKUP_CLEAR_ITEM::onClear()
{
    m_bCleared = 1;
    m_nCountdown = kCOUNTDOWN_TICKS;
    SetCaption("\tCLEARED\t");
}

void TCL_GENERAL_BACKUP_CLEAR_ITEM::OnPrevious()
{
    if (!m_bCleared)
        TCL_LINK_ITEM::OnPrevious();
}

void TCL_GENERAL_BACKUP_CLEAR_ITEM::OnNext()
{
    if (!m_bCleared)
        TCL_LINK_ITEM::OnNext();
}

void TCL_GENERAL_BACKUP_CLEAR_ITEM::Reset(const char* caption)
{
    m_bCleared = 0;
    m_nCountdown = 0;
    SetCaption(caption);
}

// ---- Signed byte with a step ----

TCL_GENERAL_INTEGER_ITEM::TCL_GENERAL_INTEGER_ITEM(const char* caption, int8_t* value, int minimum,
                                                   int maximum, int step)
    : TCL_INTEGER_ITEM_BASE(caption, value, minimum, maximum), m_nStep(step)
{}

TCL_GENERAL_INTEGER_ITEM::~TCL_GENERAL_INTEGER_ITEM() = default;

void TCL_GENERAL_INTEGER_ITEM::OnDecide()
{
    AddValue();
}

void TCL_GENERAL_INTEGER_ITEM::SetAddValue(int step)
{
    m_nStep = step;
}

void TCL_GENERAL_INTEGER_ITEM::AddValue()
{
    if (!m_pValue)
        return;
    const int value = *m_pValue;
    int next = value + m_nStep;
    if (m_nStep > 0 && next > m_nMax)
        next = m_nMin;
    else if (m_nStep < 0 && next < m_nMin)
        next = m_nMax;
    // The byte holds -128..127 whatever range a page gives.
    next = next < -128 ? -128 : (next > 127 ? 127 : next);
    *m_pValue = int8_t(next);
    SetChanged(1);
}

// ---- Output bit ----

TCL_GENERAL_OUTPUT_ITEM::TCL_GENERAL_OUTPUT_ITEM(const char* caption, uint8_t bits,
                                                 const char* format)
    : TCL_CURSOR_ITEM(caption), m_nBits(bits), m_nByteIndex(uint8_t(bits / 8)),
      m_nBit(uint8_t(bits % 8))
{
    m_nAlign = TCL_TEXT_ALIGN_CENTER_VALUE;
    std::memcpy(m_szState, "   ", 4);
    const char* lineFormat = format ? format : "%s     %s";
    size_t length = std::strlen(lineFormat);
    if (length > kCAPTION_SIZE - 1)
        length = kCAPTION_SIZE - 1;
    std::memcpy(m_szFormat, lineFormat, length);
    m_szFormat[length] = '\0';
}

TCL_GENERAL_OUTPUT_ITEM::~TCL_GENERAL_OUTPUT_ITEM() = default;

void TCL_GENERAL_OUTPUT_ITEM::SetGeneralOutPointer(uint8_t* buffer, uint32_t size)
{
    m_pGeneralOut = buffer;
    m_nBufferSize = buffer ? size : 0;
}

void TCL_GENERAL_OUTPUT_ITEM::OnDecide()
{
    if (HasBit())
        m_pGeneralOut[m_nByteIndex] ^= uint8_t(1u << m_nBit);
    std::printf("m_pGeneralOut(%p) m_nBits(%02X)\n", static_cast<void*>(m_pGeneralOut),
                unsigned(m_nBits));
    if (!m_pGeneralOut)
        return;
    for (uint32_t i = 0; i <= m_nByteIndex && i < m_nBufferSize; ++i)
        std::printf(" m_pGeneralOut[%u]: (%02X)\n", i, unsigned(m_pGeneralOut[i]));
}

const char* TCL_GENERAL_OUTPUT_ITEM::GetCaption()
{
    const char* state = "   ";
    if (HasBit())
        state = (m_pGeneralOut[m_nByteIndex] >> m_nBit) & 1u ? "ON " : "OFF";
    std::memcpy(m_szState, state, 4);
    TclFormat(m_szCaptionBuffer, sizeof(m_szCaptionBuffer), m_szFormat, MakeCursorCaption(),
              m_szState);
    return m_szCaptionBuffer;
}

// ---- Link that ignores input while unavailable ----

TCL_LINK_ITEM_CUSTOM::TCL_LINK_ITEM_CUSTOM(const char* caption, TCL_MENU* target)
    : TCL_CURSOR_ITEM(caption), m_pTarget(target)
{}

TCL_LINK_ITEM_CUSTOM::~TCL_LINK_ITEM_CUSTOM() = default;

void TCL_LINK_ITEM_CUSTOM::OnTick(uint32_t word)
{
    if (GetDisabled() || !GetVisible()) {
        m_bOnCursor = 0;
        return;
    }
    TCL_CURSOR_ITEM::OnTick(word);
}

void TCL_LINK_ITEM_CUSTOM::OnDecide()
{
    TclFollowLink(m_pParentMenu, m_pTarget);
}
