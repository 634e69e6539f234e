/*
 * Joins a slider and an edit box so that both show one number. Changes run both ways: setValue and
 * a drag write the box, while Return in the focused box reads its text, sets the slider if that is
 * a number, and gives up the focus. The box exists from initialize to destroy, and the methods
 * here check for null outside that time.
 */
#include "devtools/gui/cEditSliderGUI.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "cabinet/sInterface.h"
#include "devtools/gui/cEditBoxGUI.h"

namespace gui_edit_slider {

constexpr float kBOX_DX = -1.0f;
constexpr float kBOX_DY = -21.0f;
// The box's printing of the value; ours, never taken from outside.
constexpr const char* kFORMAT = "%f";

// The whole text as one finite number, as the standard conversion reads it.
bool readNumber(const char* text, float& value)
{
    char* end = nullptr;
    const double d = std::strtod(text, &end);
    // Trailing text is refused, so 1.5x is no number, and an empty text stops at end == text.
    // strtod also accepts inf and nan, which isfinite turns away below.
    if (end == text || *end != '\0')
        return false;
    const float f = float(d);
    if (!std::isfinite(f))
        return false;
    value = f;
    return true;
}

} // namespace gui_edit_slider

void cEditSliderGUI::initialize()
{
    cSliderGUI::initialize();
    m_bShowLabel = false;
    m_pEditBox = new cEditBoxGUI;
    m_pEditBox->initialize();
    // Comes after the slider's initialization because cGUIControl::initialize empties the child
    // list.
    appendControl(m_pEditBox);
}

void cEditSliderGUI::destroy()
{
    cSliderGUI::destroy();
    m_pEditBox = nullptr;
}

void cEditSliderGUI::update()
{
    cSliderGUI::update();
    if (m_pEditBox == nullptr)
        return;
    if (m_pEditBox->isFocus()
        && _sInterface::checkTrgOn(_sInterface::PORT_KEYBOARD_MOUSE, kKEY_RETURN)) {
        float value = 0.0f;
        if (gui_edit_slider::readNumber(m_pEditBox->getName(), value))
            setValue(value);
        // Replaces a refused text with the value still held.
        setValue2EditBox(m_fValue);
        getTopControl()->resetFocus();
        m_pEditBox->setFocus(false);
        return;
    }
    // Only while the slider itself has the focus; otherwise each update would overwrite what is
    // being typed into the box.
    if (m_bFocus)
        setValue2EditBox(m_fValue);
}

void cEditSliderGUI::setScreenPosition(float x, float y)
{
    cSliderGUI::setScreenPosition(x, y);
    if (m_pEditBox != nullptr)
        m_pEditBox->setScreenPosition(gui_edit_slider::kBOX_DX, gui_edit_slider::kBOX_DY);
}

void cEditSliderGUI::setSize(float w, float h)
{
    if (m_pEditBox != nullptr)
        m_pEditBox->setSize(w + 2.0f, float(m_ulEditBoxHeight));
    cSliderGUI::setSize(w, h);
}

void cEditSliderGUI::setValue(float value)
{
    cSliderGUI::setValue(value);
    setValue2EditBox(value);
}

void cEditSliderGUI::setValue2EditBox(float value)
{
    if (m_pEditBox == nullptr)
        return;
    char text[kNAME_SIZE];
    std::snprintf(text, sizeof text, gui_edit_slider::kFORMAT, double(value));
    m_pEditBox->setName(text);
}
