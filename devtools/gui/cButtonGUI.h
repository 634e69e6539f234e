#pragma once
// A push button: pressed while the focused button is held, one released update when a press is
// let go over it (a release elsewhere is no click). Its children are neither updated nor drawn.
#include "devtools/gui/cGUIControl.h"

class cButtonGUI : public cGUIControl
{
public:
    cButtonGUI() = default;

    void update() override;
    // The label point moves to the position plus (3, 3).
    void setPosition(long column, long row) override;
    void onDraw(_sSceneManager* manager, long offsetX, long offsetY) override;
    // Called in the update in which a press starts on the focused button.
    virtual void onClicked() {}

    bool isPressed() const { return m_bPressed; }
    bool isOnReleased() const { return m_bReleased; }
    void setEnableClick(bool enable) { m_bClickEnabled = enable; }
    bool isEnableClick() const { return m_bClickEnabled; }

protected:
    bool m_bPressed = false;
    bool m_bReleased = false;
    bool m_bClickEnabled = true;
};
