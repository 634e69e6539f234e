#pragma once
// A drop-down list box: one row showing the selected item; a press opens it into a row per item,
// the next press selects the row under the pointer (when it has the focus) and closes it. Items
// carry a text and a value the tools use as an index or an id. The opened, closed and
// selection-changed flags describe the last update only.
#include <cstdint>
#include <vector>

#include "devtools/gui/cGUIControl.h"

class cListBoxGUI : public cGUIControl
{
public:
    enum : uint32_t {
        kTEXT_SIZE = 128, // 127 characters and the terminator
        kROW_HEIGHT = 16,
    };

    struct Item
    {
        char text[kTEXT_SIZE];
        int32_t value;
    };

    cListBoxGUI() = default;
    ~cListBoxGUI() override;

    void destroy() override;
    void update() override;
    // The label point moves to the position plus (8, 0).
    void setPosition(long column, long row) override;
    void onDraw(_sSceneManager* manager, long offsetX, long offsetY) override;

    // At the end, the text cut to 127 characters; select makes it the selection at once.
    void appendItem(const char* text, int32_t value, bool select);
    unsigned long getItemNumber() const { return m_items.size(); }
    unsigned long getSelectedItemIndex() const { return m_ulSelected; }
    // Any index; one past the end (or more) is no selection.
    void setSelectedItemByIndex(unsigned long index) { m_ulSelected = uint32_t(index); }
    // Null when the selected index is past the end.
    Item* getSelectedItem() const;
    Item* getItem(unsigned long index) const
    {
        return index < m_items.size() ? m_items[index] : nullptr;
    }
    // Ignored for an index past the end.
    void setItemInfo(unsigned long index, const char* text, int32_t value);
    // Deletes one item (ignored past the end): the later ones move up, both indexes become 0 and
    // the remembered item is forgotten, since it may be the one freed.
    void removeItem(unsigned long index);
    // Deletes every item; the indexes stay.
    void removeItem();

    bool isOpenList() const { return m_bOpen; }
    bool isOnOpenList() const { return m_bOpened; }
    bool isOnCloseList() const { return m_bClosed; }
    bool isOnSelected() const { return m_bSelectionChanged; }
    // Disabled: the mouse is ignored and the texts show in colour 5.
    void setEnableSelect(bool enable) { m_bSelectEnabled = enable; }
    bool isEnableSelect() const { return m_bSelectEnabled; }
    unsigned long getHoverIndex() const { return m_ulHover; }

protected:
    std::vector<Item*> m_items;
    bool m_bOpen = false;
    bool m_bOpened = false;
    bool m_bClosed = false;
    uint32_t m_ulSelected = 0;
    uint32_t m_ulHover = 0;
    bool m_bSelectionChanged = false;
    const Item* m_pRemembered = nullptr; // compared by identity, never read
    bool m_bSelectEnabled = true;

private:
    void deleteItems();
    float openHeight() const;
};
