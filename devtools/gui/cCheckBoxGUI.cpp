/*
 * Keeps a checked flag that flips when a press ends, and draws the box, its mark and the label.
 * The wider hit test is what makes the label work: it lets the label gain the focus, and the press
 * tracking asks for focus, not for the pointer's place. The label point plus the box width places
 * the text, in the hit test and in the drawing alike.
 */
#include "devtools/gui/cCheckBoxGUI.h"

#include <cstring>

namespace gui_check_box {

constexpr long kLABEL_DX = 8;
constexpr long kLABEL_DY = -3;

} // namespace gui_check_box

cCheckBoxGUI::cCheckBoxGUI()
{
    m_fW = float(kBOX_SIZE);
    m_fH = float(kBOX_SIZE);
}

void cCheckBoxGUI::update()
{
    cGUIControl::update();
    bool started = false;
    const bool ended = followPress(m_bPressed, m_bCheckEnabled, started);
    if (started)
        onClicked();
    // No hit test at the release: the press decided.
    m_bReleased = ended;
    if (ended)
        m_bChecked = !m_bChecked;
}

void cCheckBoxGUI::setPosition(long column, long row)
{
    cGUIControl::setPosition(column, row);
    m_lLabelX = movePosition(truncatePosition(m_fX), gui_check_box::kLABEL_DX);
    m_lLabelY = movePosition(truncatePosition(m_fY), gui_check_box::kLABEL_DY);
}

cGUIControl* cCheckBoxGUI::getOverlappedUI(float x, float y)
{
    if (cGUIControl* hit = cGUIControl::getOverlappedUI(x, y))
        return hit;
    if (!m_bVisible)
        return nullptr;
    // For a box at x 0 with a label of 4 letters, the label point is 8 and the box width 12, so
    // the text takes presses between 20 and 52.
    const float left = float(m_lLabelX) + m_fW;
    const float width = float(kCELL_WIDTH) * float(std::strlen(m_szName));
    const float top = float(m_lLabelY);
    if (x > left && x < left + width && y > top && y < top + float(kCELL_HEIGHT))
        return this;
    return nullptr;
}

void cCheckBoxGUI::onDraw(_sSceneManager* manager, long offsetX, long offsetY)
{
    if (!m_bVisible)
        return;
    const float x = float(offsetX) + m_fX;
    const float y = float(offsetY) + m_fY;
    drawFrame(manager, x, y, m_fW, m_fH,
              m_bCheckEnabled ? _sSerial::_sColor8::white : _sSerial::_sColor8::skyblue);
    // A box of 12 gets a mark of 9, starting one pixel in from the frame.
    if (m_bChecked)
        fillRectangle(manager, x + 1.0f, y + 1.0f, m_fW - 3.0f, m_fH - 3.0f,
                      m_bCheckEnabled ? _sSerial::_sColor8::white : _sSerial::_sColor8::cyan, true,
                      kBLEND_ADD);
    drawText(offsetX + m_lLabelX + truncatePosition(m_fW), offsetY + m_lLabelY,
             m_bCheckEnabled ? kTEXT_ENABLED : kTEXT_DISABLED, m_szName);
}
