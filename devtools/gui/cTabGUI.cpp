/*
 * Switches between child pages through a row of headers and lets a press on the body drag the
 * control. The children's own visibility is the only record of which page is shown: update and
 * setEnableVisibleTab write it, and onDraw reads it to colour the headers. headerAt and onDraw
 * walk the children with the same widths and gaps, so a change to one layout must be made in the
 * other or presses miss the drawn titles.
 */
#include "devtools/gui/cTabGUI.h"

#include <cstring>

#include "cabinet/sInterface.h"

namespace gui_tab {

constexpr long kLABEL_DX = 8;
constexpr long kLABEL_DY = -16;
// A header is as wide as its title; the next starts two cells further right.
constexpr long kHEADER_GAP = 16;
constexpr long kHEADER_BOX_MARGIN = 4;
constexpr long kHEADER_BOX_EXTRA = 10;
constexpr _sSerial::_sColor8 kBODY{0x80000000u};
constexpr _sSerial::_sColor8 kHEADER_SHOWN{0x80000000u};
constexpr _sSerial::_sColor8 kHEADER_HIDDEN{0x40000000u};

long titleWidth(const cGUIControl* page)
{
    return long(cGUIControl::kCELL_WIDTH) * long(std::strlen(page->getName()));
}

} // namespace gui_tab

long cTabGUI::headerAt(long x, long y) const
{
    long offsetX = 0;
    long offsetY = 0;
    getPositionOffset(offsetX, offsetY);
    long left = m_lLabelX + offsetX;
    const long top = m_lLabelY + offsetY;
    // Titles of three and four characters at 8 pixels each, from left 108: the first header spans
    // 108 to 132, the second starts at 108 + 24 + 16 = 148.
    for (size_t i = 0; i < m_children.size(); ++i) {
        const long width = gui_tab::titleWidth(m_children[i]);
        if (x > left && x < left + width && y > top && y < top + long(kCELL_HEIGHT))
            return long(i);
        left += width + gui_tab::kHEADER_GAP;
    }
    return -1;
}

void cTabGUI::update()
{
    cGUIControl::update();
    const long mouseX = getMouseX();
    const long mouseY = getMouseY();
    // The headers answer whether or not the tab is shown.
    if (isMousePressed()) {
        const long page = headerAt(mouseX, mouseY);
        // A press off the headers gives -1, which matches no page; without this test the loop
        // would hide them all.
        if (page >= 0)
            for (size_t i = 0; i < m_children.size(); ++i)
                m_children[i]->setEnableVisible(long(i) == page);
    }
    // The pointer as read, not moved into the tab's frame: a tab in a panel hit-tests as if it
    // were the top control.
    if (m_bVisible && isMousePressed() && !isAltHeld() && !m_bDragging
        && getOverlappedUI(float(mouseX), float(mouseY)) == this)
        m_bDragging = true;
    // Before the move, so the frame of the release no longer shifts the tab.
    if (!isMouseHeld()) {
        m_bDragging = false;
        return;
    }
    if (!m_bDragging)
        return;
    const long dx = _sInterface::getMouseVecX();
    const long dy = _sInterface::getMouseVecY();
    m_fX += float(dx);
    m_fY += float(dy);
    // The headers hang on the label point, so it must move with the body.
    m_lLabelX = movePosition(m_lLabelX, dx);
    m_lLabelY = movePosition(m_lLabelY, dy);
}

void cTabGUI::setPosition(long column, long row)
{
    cGUIControl::setPosition(column, row);
    m_lLabelX = movePosition(truncatePosition(m_fX), gui_tab::kLABEL_DX);
    m_lLabelY = movePosition(truncatePosition(m_fY), gui_tab::kLABEL_DY);
}

void cTabGUI::setEnableVisible(bool visible)
{
    m_bVisible = visible;
}

void cTabGUI::setEnableVisibleTab(const char* name)
{
    bool shown = false;
    for (cGUIControl* page : m_children) {
        // A null name matches nothing, so every page is hidden.
        const bool match = !shown && name != nullptr && std::strcmp(page->getName(), name) == 0;
        page->setEnableVisible(match);
        shown = shown || match;
    }
}

void cTabGUI::onDraw(_sSceneManager* manager, long offsetX, long offsetY)
{
    if (!m_bVisible)
        return;
    const float x = float(offsetX) + m_fX;
    const float y = float(offsetY) + m_fY;
    const float tabHeight = float(m_ulTabHeight);
    fillRectangle(manager, x, y, m_fW, m_fH, gui_tab::kBODY, true, kBLEND_ALPHA);
    long left = offsetX + m_lLabelX;
    for (cGUIControl* page : m_children) {
        const long width = gui_tab::titleWidth(page);
        const bool shown = page->isVisible();
        drawText(left, offsetY + m_lLabelY, shown ? kTEXT_ENABLED : kTEXT_DISABLED,
                 page->getName());
        // The box starts 4 pixels before the title and ends 6 after it: a title 24 wide at 108
        // gets a box from 104 to 138.
        fillRectangle(manager, float(left - gui_tab::kHEADER_BOX_MARGIN), y - tabHeight,
                      float(width + gui_tab::kHEADER_BOX_EXTRA), tabHeight,
                      shown ? gui_tab::kHEADER_SHOWN : gui_tab::kHEADER_HIDDEN, true, kBLEND_ALPHA);
        left += width + gui_tab::kHEADER_GAP;
    }
    cGUIControl::onDraw(manager, offsetX, offsetY);
}
