/*
 * Keeps a list of heap-allocated items, one row each, and turns a press into a single selection.
 * The control's width is that of the box column and the texts lie to its right, so getOverlappedUI
 * and update test boxes and texts separately. getOverlappedUI claims the pointer over a text;
 * update needs m_bFocus and a press before it looks for the row. The items belong to the control
 * and are freed by destroy, removeItem or the destructor.
 */
#include "devtools/gui/cRadioButtonGUI.h"

#include <cstdio>
#include <cstring>

namespace gui_radio {

constexpr long kLABEL_DX = 8;
constexpr float kINITIAL_WIDTH = 12.0f;
constexpr float kWIDTH = 16.0f;
const _sSerial::_sColor8 kDISABLED(0xFF808080u);

} // namespace gui_radio

cRadioButtonGUI::cRadioButtonGUI()
{
    m_fW = gui_radio::kINITIAL_WIDTH;
    m_fH = 0.0f;
}

cRadioButtonGUI::~cRadioButtonGUI()
{
    deleteItems();
}

void cRadioButtonGUI::initialize()
{
    cGUIControl::initialize();
    m_fW = gui_radio::kWIDTH;
    m_fH = m_fRowHeight * float(m_items.size());
}

void cRadioButtonGUI::destroy()
{
    deleteItems();
    cGUIControl::destroy();
}

void cRadioButtonGUI::deleteItems()
{
    // The list is cleared after the items are freed, so destroy followed by the destructor deletes
    // nothing twice.
    for (Item* item : m_items)
        delete item;
    m_items.clear();
}

long cRadioButtonGUI::textWidth(const Item& item)
{
    return long(kCELL_WIDTH) * long(strnlen(item.text, kTEXT_SIZE));
}

void cRadioButtonGUI::appendItem(const char* text, int32_t value, bool enabled)
{
    Item* item = new Item;
    // A null text becomes an empty one; snprintf cuts longer text and still writes the terminator.
    std::snprintf(item->text, sizeof item->text, "%s", text ? text : "");
    item->value = value;
    item->enabled = enabled;
    item->selected = false;
    m_items.push_back(item);
    m_fH = m_fRowHeight * float(m_items.size());
}

void cRadioButtonGUI::setItemLabel(unsigned long index, const char* text)
{
    if (Item* item = getItem(index))
        std::snprintf(item->text, sizeof item->text, "%s", text ? text : "");
}

void cRadioButtonGUI::setSelectedItem(int32_t value)
{
    for (Item* item : m_items)
        item->selected = item->value == value;
}

void cRadioButtonGUI::setEnableItemSelect(int32_t value, bool enabled)
{
    for (Item* item : m_items)
        if (item->value == value)
            item->enabled = enabled;
}

cRadioButtonGUI::Item* cRadioButtonGUI::getSelectedItem() const
{
    for (Item* item : m_items)
        if (item->selected)
            return item;
    return nullptr;
}

void cRadioButtonGUI::removeItem()
{
    deleteItems();
}

void cRadioButtonGUI::setPosition(long column, long row)
{
    cGUIControl::setPosition(column, row);
    // With m_fX at 100 the label point is 108; drawing and hit tests add m_fW to it, so text
    // starts at 124 for a width of 16.
    m_lLabelX = movePosition(truncatePosition(m_fX), gui_radio::kLABEL_DX);
    m_lLabelY = truncatePosition(m_fY);
}

cGUIControl* cRadioButtonGUI::getOverlappedUI(float x, float y)
{
    if (cGUIControl* hit = cGUIControl::getOverlappedUI(x, y))
        return hit;
    if (!m_bVisible || m_items.empty())
        return nullptr;
    const float left = float(m_lLabelX) + m_fW;
    if (!(x > left))
        return nullptr;
    for (size_t i = 0; i < m_items.size(); ++i) {
        const float top = float(m_lLabelY) + 16.0f * float(i);
        if (x < left + float(textWidth(*m_items[i])) && y > top && y < top + 16.0f)
            return this;
    }
    return nullptr;
}

void cRadioButtonGUI::update()
{
    // Cleared on each call, so isOnSelected holds only until the next update after a choice.
    m_bSelected = false;
    if (!m_bFocus || !isMousePressed())
        return;
    long ox = 0;
    long oy = 0;
    getPositionOffset(ox, oy);
    const long px = getMouseX();
    const long py = getMouseY();
    const long boxLeft = truncatePosition(m_fX) + ox;
    const long width = truncatePosition(m_fW);
    const long textLeft = ox + m_lLabelX + width;
    const long top = truncatePosition(m_fY) + oy;
    const bool inBoxes = px > boxLeft && px < boxLeft + width;
    for (size_t i = 0; i < m_items.size(); ++i) {
        Item& item = *m_items[i];
        // The bounds are exclusive: with top at 100 the second row takes py 117 to 131, and py 116
        // hits no row.
        const long rowTop = top + 16 * long(i);
        if (!item.enabled || !(py > rowTop && py < rowTop + 16))
            continue;
        if (!inBoxes && !(px > textLeft && px < textLeft + textWidth(item)))
            continue;
        // One pass sets the new choice and clears the old ones; a press on the selected item keeps
        // it selected and still sets m_bSelected.
        for (Item* other : m_items)
            other->selected = other == &item;
        m_bSelected = true;
        return;
    }
}

void cRadioButtonGUI::onDraw(_sSceneManager* manager, long offsetX, long offsetY)
{
    if (!m_bVisible)
        return;
    const float x = float(offsetX) + m_fX;
    const float y = float(offsetY) + m_fY;
    const float r = m_fRowHeight;
    for (size_t i = 0; i < m_items.size(); ++i) {
        const Item& item = *m_items[i];
        const _sSerial::_sColor8 k = item.enabled ? _sSerial::_sColor8::white : gui_radio::kDISABLED;
        drawFrame(manager, x + 1.0f, y + 1.0f + r * float(i), m_fW - 2.0f, r - 2.0f, k);
        // The fill sits inside the frame: width and row 16 give a 14 by 14 frame at +1 and an 11
        // by 11 fill at +2.
        if (item.selected)
            fillRectangle(manager, x + 2.0f, y + 2.0f + r * float(i), m_fW - 5.0f, r - 5.0f, k,
                          true, kBLEND_ADD);
        drawText(offsetX + truncatePosition(m_fW) + m_lLabelX,
                 offsetY + m_lLabelY + truncatePosition(r * float(i)), kTEXT_ENABLED, item.text);
    }
}
