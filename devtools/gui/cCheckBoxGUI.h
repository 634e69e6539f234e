#pragma once
// A check box, 12 by 12 pixels, its label to the right of the box; a press on the box or on its
// label toggles it once, at the release, wherever the pointer is then.
#include "devtools/gui/cGUIControl.h"

class cCheckBoxGUI : public cGUIControl
{
public:
    enum : uint32_t { kBOX_SIZE = 12 };

    cCheckBoxGUI();

    void update() override;
    // The label point moves to the position plus (8, -3).
    void setPosition(long column, long row) override;
    // The base answer, or the label text right of the box.
    cGUIControl* getOverlappedUI(float x, float y) override;
    void onDraw(_sSceneManager* manager, long offsetX, long offsetY) override;
    // Called on the press.
    virtual void onClicked() {}

    bool isChecked() const { return m_bChecked; }
    // Without a released flag.
    void setCheck(bool checked) { m_bChecked = checked; }
    bool isOnReleased() const { return m_bReleased; }
    void setEnableCheck(bool enable) { m_bCheckEnabled = enable; }
    bool isEnableCheck() const { return m_bCheckEnabled; }

protected:
    bool m_bPressed = false;
    bool m_bReleased = false;
    bool m_bChecked = false;
    bool m_bCheckEnabled = true;
};
