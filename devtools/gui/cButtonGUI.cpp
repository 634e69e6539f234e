/*
 * Builds a push button on the press tracking of cGUIControl and paints its raised and sunken
 * looks. The update follows the press and sets a release flag that lasts one update. Drawing only
 * reads the state that the update left.
 */
#include "devtools/gui/cButtonGUI.h"

namespace gui_button {

constexpr _sSerial::_sColor8 kFACE{0xFFC0C0C0u};
constexpr long kLABEL_INSET = 3;

} // namespace gui_button

void cButtonGUI::update()
{
    bool started = false;
    const bool ended = followPress(m_bPressed, m_bClickEnabled, started);
    if (started)
        onClicked();
    // A release away from the button is no click.
    m_bReleased = false;
    if (ended) {
        long offsetX = 0;
        long offsetY = 0;
        // The pointer is in screen pixels, but isOverlapped compares with m_fX and m_fY, which
        // count from the parent, so the parents' sum is taken off first.
        getPositionOffset(offsetX, offsetY);
        m_bReleased = isOverlapped(float(getMouseX() - offsetX), float(getMouseY() - offsetY));
    }
}

void cButtonGUI::setPosition(long column, long row)
{
    cGUIControl::setPosition(column, row);
    // Must follow the base call, which puts the label at the bare position.
    m_lLabelX = movePosition(truncatePosition(m_fX), gui_button::kLABEL_INSET);
    m_lLabelY = movePosition(truncatePosition(m_fY), gui_button::kLABEL_INSET);
}

void cButtonGUI::onDraw(_sSceneManager* manager, long offsetX, long offsetY)
{
    if (!m_bVisible)
        return;
    const float x = float(offsetX) + m_fX;
    const float y = float(offsetY) + m_fY;
    const _sFix::FIX_COLOR_TYPE ink = m_bClickEnabled ? kTEXT_ENABLED : kTEXT_DISABLED;
    drawFrame(manager, x, y, m_fW + 2.0f, m_fH + 2.0f, _sSerial::_sColor8::black);
    if (m_bPressed) {
        // Sunk: the face one pixel down and right, the label with it.
        drawFrame(manager, x + 1.0f, y + 1.0f, m_fW + 1.0f, m_fH + 1.0f, _sSerial::_sColor8::half);
        fillRectangle(manager, x + 1.0f, y + 1.0f, m_fW, m_fH, gui_button::kFACE, false,
                      kBLEND_ADD);
        drawText(offsetX + m_lLabelX + 1, offsetY + m_lLabelY + 1, ink, m_szName);
        return;
    }
    // With a width of 60 this back reaches x + 61 and the face only x + 60, so a one-pixel edge
    // stays visible on the right and below.
    fillRectangle(manager, x, y, m_fW + 1.0f, m_fH + 1.0f, _sSerial::_sColor8::half, false,
                  kBLEND_ADD);
    drawFrame(manager, x + 1.0f, y + 1.0f, m_fW - 1.0f, m_fH - 1.0f, _sSerial::_sColor8::white);
    fillRectangle(manager, x + 1.0f, y + 1.0f, m_fW - 1.0f, m_fH - 1.0f, gui_button::kFACE, false,
                  kBLEND_ADD);
    drawText(offsetX + m_lLabelX, offsetY + m_lLabelY, ink, m_szName);
}
