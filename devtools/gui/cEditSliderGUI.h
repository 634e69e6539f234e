#pragma once
// A slider with an edit box above it: the box shows the value and follows a drag; a number typed
// into the focused box is taken with the Return key.
#include "devtools/gui/cSliderGUI.h"

class cEditBoxGUI;

class cEditSliderGUI : public cSliderGUI
{
public:
    enum : uint32_t { kEDIT_BOX_HEIGHT = 17 };

    cEditSliderGUI() = default;

    // The slider's initialization with its label off, then the edit box as the only child.
    void initialize() override;
    void destroy() override;
    void update() override;
    // The edit box follows at (-1, -21) from the bar.
    void setScreenPosition(float x, float y) override;
    // The edit box gets (w + 2, 17).
    void setSize(float w, float h) override;
    // The slider's value, and the box shows it.
    void setValue(float value) override;
    // Only the box shows the value.
    void setValue2EditBox(float value);

    cEditBoxGUI* getEditBox() const { return m_pEditBox; }

protected:
    cEditBoxGUI* m_pEditBox = nullptr; // a child: the tree owns it
    uint32_t m_ulEditBoxHeight = kEDIT_BOX_HEIGHT;
};
