#pragma once
// A static label: the control's name at its label point in an overlay colour. Size 0 unless set,
// so it takes no presses; its children are not drawn.
#include "devtools/gui/cGUIControl.h"

class cStaticGUI : public cGUIControl
{
public:
    cStaticGUI() = default;

    void onDraw(_sSceneManager* manager, long offsetX, long offsetY) override;

    void setColor(_sFix::FIX_COLOR_TYPE colour) { m_eColor = colour; }
    _sFix::FIX_COLOR_TYPE getColor() const { return m_eColor; }

protected:
    _sFix::FIX_COLOR_TYPE m_eColor = _sFix::FIX_COLOR_WHITE;
};
