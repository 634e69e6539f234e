/*
 * Runs a list as a two-state machine, closed or open, over items it allocates and frees itself.
 * While selection is enabled, update tracks the hovered row, switches state on a press and sets
 * the height that later hit tests use; onDraw only reads the result. The selection is an index
 * resolved through getItem, so an index past the end simply means no item.
 */
#include "devtools/gui/cListBoxGUI.h"

#include <cstdio>

namespace gui_list_box {

constexpr long kLABEL_DX = 8;
const _sSerial::_sColor8 kBACK(0x80000000u);
const _sSerial::_sColor8 kFRAME(0xFF000000u);
const _sSerial::_sColor8 kHOVER(0x80808080u);
constexpr _sFix::FIX_COLOR_TYPE kNO_ITEM_COLOUR = _sFix::FIX_COLOR_TYPE(1);

void copyText(char (&to)[cListBoxGUI::kTEXT_SIZE], const char* text)
{
    // The "%s" keeps percent signs in the text literal; longer text is cut and still terminated.
    std::snprintf(to, sizeof to, "%s", text ? text : "");
}

} // namespace gui_list_box

cListBoxGUI::~cListBoxGUI()
{
    deleteItems();
}

void cListBoxGUI::destroy()
{
    // The base class knows nothing of the items, so they are freed here; the destructor then finds
    // an empty list.
    deleteItems();
    cGUIControl::destroy();
}

void cListBoxGUI::deleteItems()
{
    for (Item* item : m_items)
        delete item;
    m_items.clear();
    // Cleared because a later item could be allocated at the freed address and pass for the
    // remembered one.
    m_pRemembered = nullptr;
}

float cListBoxGUI::openHeight() const
{
    // An empty list still takes one row: 0 or 1 items give 16 pixels, 3 give 48.
    return float(kROW_HEIGHT) * float(m_items.empty() ? 1 : m_items.size());
}

void cListBoxGUI::appendItem(const char* text, int32_t value, bool select)
{
    Item* item = new Item;
    gui_list_box::copyText(item->text, text);
    item->value = value;
    m_items.push_back(item);
    if (select) {
        // The new item is last, so with three items the index is 2.
        m_ulSelected = uint32_t(m_items.size() - 1);
        m_bSelectionChanged = true;
    }
}

cListBoxGUI::Item* cListBoxGUI::getSelectedItem() const
{
    return getItem(m_ulSelected);
}

void cListBoxGUI::setItemInfo(unsigned long index, const char* text, int32_t value)
{
    Item* item = getItem(index);
    if (!item)
        return;
    gui_list_box::copyText(item->text, text);
    item->value = value;
}

void cListBoxGUI::removeItem(unsigned long index)
{
    if (index >= m_items.size())
        return;
    delete m_items[index];
    m_items.erase(m_items.begin() + long(index));
    m_ulSelected = 0;
    m_ulHover = 0;
    m_pRemembered = nullptr;
}

void cListBoxGUI::removeItem()
{
    deleteItems();
}

void cListBoxGUI::setPosition(long column, long row)
{
    cGUIControl::setPosition(column, row);
    // Replaces the label point the base class set: x 8.0 gives label x 16.
    m_lLabelX = movePosition(truncatePosition(m_fX), gui_list_box::kLABEL_DX);
    m_lLabelY = truncatePosition(m_fY);
}

void cListBoxGUI::update()
{
    cGUIControl::update();
    m_bOpened = false;
    m_bClosed = false;
    if (!m_bSelectEnabled)
        return;
    const bool press = isMousePressed();
    if (m_bOpen) {
        if (!m_items.empty()) {
            long ox = 0;
            long oy = 0;
            getPositionOffset(ox, oy);
            const long left = ox + truncatePosition(m_fX);
            const long top = oy + truncatePosition(m_fY);
            const long px = getMouseX();
            const long py = getMouseY();
            if (px > left && px < left + truncatePosition(m_fW)) {
                for (size_t i = 0; i < m_items.size(); ++i) {
                    const long rowTop = top + long(kROW_HEIGHT) * long(i);
                    // Both edges are excluded: with top at 100, row 1 covers 117 to 131, and at
                    // 116 the hover stays as it was.
                    if (py > rowTop && py < rowTop + long(kROW_HEIGHT)) {
                        m_ulHover = uint32_t(i);
                        break;
                    }
                }
            }
        }
        if (press) {
            // Without focus a press still closes the list but leaves the selection alone.
            if (m_bFocus)
                m_ulSelected = m_ulHover;
            m_bOpen = false;
            m_bClosed = true;
        }
        // The height of the open list, also in the update that closes it.
        m_fH = openHeight();
    } else {
        if (m_bFocus && press) {
            m_bOpen = true;
            m_bOpened = true;
        }
        m_fH = float(kROW_HEIGHT);
    }
    const Item* selected = getSelectedItem();
    // Compares item pointers, so editing the selected item's text or value raises nothing, while
    // moving the index to another item does.
    m_bSelectionChanged = selected != m_pRemembered;
    m_pRemembered = selected;
}

void cListBoxGUI::onDraw(_sSceneManager* manager, long offsetX, long offsetY)
{
    if (!m_bVisible)
        return;
    const float x = float(offsetX) + m_fX;
    const float y = float(offsetY) + m_fY;
    fillRectangle(manager, x, y, m_fW, m_fH, gui_list_box::kBACK, true, kBLEND_ALPHA);
    drawFrame(manager, x, y, m_fW, m_fH, gui_list_box::kFRAME);
    const _sFix::FIX_COLOR_TYPE colour = m_bSelectEnabled ? kTEXT_ENABLED : kTEXT_DISABLED;
    if (m_bOpen && !m_items.empty()) {
        for (size_t i = 0; i < m_items.size(); ++i)
            drawText(offsetX + m_lLabelX, offsetY + m_lLabelY + long(kROW_HEIGHT) * long(i),
                     i == m_ulSelected ? colour : kTEXT_DISABLED, m_items[i]->text);
        // Drawn after the texts, so the translucent bar lies over them; hover index 2 starts 32
        // pixels down.
        if (m_bFocus)
            fillRectangle(manager, x, y + float(kROW_HEIGHT) * float(m_ulHover), m_fW - 1.0f,
                          15.0f, gui_list_box::kHOVER, true, kBLEND_ALPHA);
        return;
    }
    // Also reached by an open list without items, which shows the placeholder.
    if (const Item* selected = getSelectedItem())
        drawText(offsetX + m_lLabelX, offsetY + m_lLabelY, colour, selected->text);
    else
        drawText(offsetX + m_lLabelX, offsetY + m_lLabelY, gui_list_box::kNO_ITEM_COLOUR,
                 "NO_ITEM");
}
