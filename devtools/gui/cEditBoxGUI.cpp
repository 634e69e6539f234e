/*
 * Edits and draws one line of text that may be longer than the box. The edits work at the caret
 * and leave it where it was; the draw then calls updateWindow, which holds the caret to the text,
 * scrolls, and yields the piece to show. The caret and the first shown character are therefore
 * settled at a draw or a direct updateWindow call, not at the edit.
 */
#include "devtools/gui/cEditBoxGUI.h"

#include <cmath>
#include <cstring>

#include "engine/system/sSystem.h"

namespace gui_edit_box {

constexpr _sSerial::_sColor8 kFIELD{0x80000000u};
// Bit 5 of the frame counter: 32 frames on, 32 off.
constexpr uint32_t kCARET_BLINK = 0x20;

} // namespace gui_edit_box

void cEditBoxGUI::setPosition(long column, long row)
{
    cGUIControl::setPosition(column, row);
}

long cEditBoxGUI::getVisiblableCharacterNumber() const
{
    // One cell stays free for a caret behind the last character: a width of 100 gives 12.5 - 1, so
    // 11 characters.
    const float n = std::trunc(m_fW / float(kCELL_WIDTH) - 1.0f);
    if (!(n > 0.0f))
        return 0;
    return n < 2147483647.0f ? long(n) : 2147483647L;
}

bool cEditBoxGUI::insertText(const char* text)
{
    if (text == nullptr)
        return false;
    const size_t length = std::strlen(m_szName);
    const size_t inserted = std::strlen(text);
    if (length + inserted > kNAME_SIZE - 1)
        return false;
    const size_t at = m_ulCaret < length ? m_ulCaret : length;
    // The + 1 takes the closing zero along. With abef, caret 2 and cd inserted, three bytes move
    // from 2 to 4 and cd then fills the gap.
    std::memmove(m_szName + at + inserted, m_szName + at, length - at + 1);
    std::memcpy(m_szName + at, text, inserted);
    return true;
}

void cEditBoxGUI::deleteText(unsigned long count)
{
    const size_t length = std::strlen(m_szName);
    if (m_ulCaret >= length)
        return;
    const size_t after = length - m_ulCaret;
    const size_t removed = count < after ? count : after;
    std::memmove(m_szName + m_ulCaret, m_szName + m_ulCaret + removed, after - removed + 1);
}

void cEditBoxGUI::updateWindow(long& shown)
{
    // Signed: with a count of 0 or a text shorter than the window, caret - n and L - n go below 0.
    const long n = getVisiblableCharacterNumber();
    const long length = long(std::strlen(m_szName));
    // setName can shorten the text without touching the caret.
    if (long(m_ulCaret) > length)
        m_ulCaret = uint32_t(length);
    const long caret = long(m_ulCaret);
    long first = long(m_ulFirstShown);
    if (n > length) {
        first = 0;
    } else {
        // With room for 5, a text of 10, the caret at 8 and the window at 0, the distance 8 passes
        // 5, so the window starts at 3.
        if (caret - first > n)
            first = caret - n;
        if (caret < first)
            first = caret;
        // After a deletion the window moves back, so that no cell stays empty while text is hidden
        // on the left.
        if (length - first < n)
            first = length - n;
    }
    m_ulFirstShown = uint32_t(first);
    shown = n < length - first ? n : length - first;
}

void cEditBoxGUI::onDraw(_sSceneManager* manager, long offsetX, long offsetY)
{
    if (!m_bVisible)
        return;
    const float x = float(offsetX) + m_fX;
    const float y = float(offsetY) + m_fY;
    drawFrame(manager, x, y, m_fW + 1.0f, m_fH + 1.0f,
              m_bFocus ? _sSerial::_sColor8::white : _sSerial::_sColor8::black);
    fillRectangle(manager, x, y, m_fW, m_fH, gui_edit_box::kFIELD, true, kBLEND_ALPHA);
    long shown = 0;
    updateWindow(shown);
    if (shown > 0) {
        char window[kNAME_SIZE];
        std::memcpy(window, m_szName + m_ulFirstShown, size_t(shown));
        window[shown] = '\0';
        drawText(offsetX + m_lLabelX, offsetY + m_lLabelY, kTEXT_ENABLED, window);
    }
    if (m_bFocus && (_sSystem::ulCount & gui_edit_box::kCARET_BLINK) != 0) {
        const float column = float(long(m_ulCaret) - long(m_ulFirstShown)) * float(kCELL_WIDTH);
        drawFrame(manager, x + column + 1.0f, y + 2.0f, 0.0f, m_fH - 3.0f,
                  _sSerial::_sColor8::white);
    }
}
