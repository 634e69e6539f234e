#pragma once
// A column of boxed items of which a press selects exactly one: a press on an enabled item's box
// or text makes it the only selected item. Disabled items are never chosen but keep their row.
#include <cstdint>
#include <vector>

#include "devtools/gui/cGUIControl.h"

class cRadioButtonGUI : public cGUIControl
{
public:
    enum : uint32_t {
        kTEXT_SIZE = 256, // 255 characters and the terminator
    };

    struct Item
    {
        char text[kTEXT_SIZE];
        int32_t value;
        bool enabled;
        bool selected;
    };

    cRadioButtonGUI();
    ~cRadioButtonGUI() override;

    // The base initialization; width 16, the height from the item count.
    void initialize() override;
    void destroy() override;
    // The children are not updated.
    void update() override;
    // The label point moves to the position plus (8, 0).
    void setPosition(long column, long row) override;
    // The base answer, or an item's text right of the boxes.
    cGUIControl* getOverlappedUI(float x, float y) override;
    void onDraw(_sSceneManager* manager, long offsetX, long offsetY) override;

    // An unselected item at the end, the text cut to 255 characters.
    void appendItem(const char* text, int32_t value, bool enabled);
    // Ignored for an index past the end.
    void setItemLabel(unsigned long index, const char* text);
    // Every item of that value selected, every other unselected.
    void setSelectedItem(int32_t value);
    void setEnableItemSelect(int32_t value, bool enabled);
    // The first selected item, or null.
    Item* getSelectedItem() const;
    Item* getItem(unsigned long index) const
    {
        return index < m_items.size() ? m_items[index] : nullptr;
    }
    unsigned long getItemNumber() const { return m_items.size(); }
    bool isOnSelected() const { return m_bSelected; }
    // Deletes every item; the height stays until the next append or initialize.
    void removeItem();

protected:
    std::vector<Item*> m_items;
    float m_fRowHeight = 16.0f;
    bool m_bSelected = false;

private:
    void deleteItems();
    // Pixels of an item's text: 8 a character.
    static long textWidth(const Item& item);
};
