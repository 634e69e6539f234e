#pragma once
// A tab control: its children are pages, shown one at a time under a row of headers titled with
// the pages' names; a press on a header shows that page, and a press on the body (not on a control
// of the page) drags the tab and its pages with the pointer until the button is let go.
#include "devtools/gui/cGUIControl.h"

class cTabGUI : public cGUIControl
{
public:
    enum : uint32_t { kTAB_HEIGHT = 18 };

    cTabGUI() = default;

    void update() override;
    // The label point moves to the position plus (8, -16): the headers lie above the body.
    void setPosition(long column, long row) override;
    // The tab's own visibility only; the pages keep theirs.
    void setEnableVisible(bool visible) override;
    void onDraw(_sSceneManager* manager, long offsetX, long offsetY) override;
    // The first page of that name visible, every other page hidden (all of them when none has it).
    virtual void setEnableVisibleTab(const char* name);

    bool isDragging() const { return m_bDragging; }
    unsigned long getTabHeight() const { return m_ulTabHeight; }

protected:
    // The page whose header holds the pointer (absolute pixels), or -1.
    long headerAt(long x, long y) const;

    uint32_t m_ulTabHeight = kTAB_HEIGHT;
    bool m_bDragging = false;
};
