/*
 * Maps the pointer to a value while the bar is held, and the value back to a filled width when
 * drawn. update calls onChangedValue, which recomputes m_fValue from the pointer's position and
 * the settings alone, not from the previous value. getFraction does the inverse for onDraw and
 * clamps on its own, because setValue and setRange may leave m_fValue outside the range.
 */
#include "devtools/gui/cSliderGUI.h"

#include <cmath>
#include <cstdio>

namespace gui_slider {

constexpr _sSerial::_sColor8 kPLATE{0x40000000u};
constexpr _sSerial::_sColor8 kBAR_IDLE{0x60FFFFFFu};
constexpr float kPLATE_MARGIN = 3.0f;
// The longest "%6f" of a float is 47 characters; a name has at most 127.
constexpr size_t kLABEL_SIZE = 192;

} // namespace gui_slider

void cSliderGUI::update()
{
    cGUIControl::update();
    if (!m_bFocus || !m_bDraggingEnabled)
        return;
    // Twice in the frame of the press: once for the press, once for the hold.
    if (isMousePressed())
        onChangedValue();
    if (isMouseHeld())
        onChangedValue();
}

void cSliderGUI::setPosition(long column, long row)
{
    cGUIControl::setPosition(column, row);
    m_fY += float(kBAR_DROP);
}

void cSliderGUI::setValue(float value)
{
    m_fValue = value;
}

void cSliderGUI::onChangedValue()
{
    const float extent = m_fMaximum - m_fMinimum;
    // The negated test also refuses a NaN width; a zero extent would leave nothing to choose from.
    if (!(m_fW > 0.0f) || extent == 0.0f)
        return;
    long offsetX = 0;
    long offsetY = 0;
    getPositionOffset(offsetX, offsetY);
    // With m_fX 100, m_fW 200, no offset and a range of 0 to 10, a pointer at 150 gives 0.25 * 10
    // = 2.5.
    float v = ((float(getMouseX() - offsetX) - m_fX) / m_fW) * extent + m_fMinimum;
    // Truncated toward zero: negative values snap upwards.
    if (m_bSnapping && m_fSnapStep > 0.0f)
        v = m_fSnapStep * std::trunc(v / m_fSnapStep);
    // Before the clamp, which would let NaN through and turn an infinity into a bound.
    if (!std::isfinite(v))
        return;
    // After the snap, so an end of the range can be reached off the step grid: with a minimum of
    // 0.3 and a step of 0.25, 0.4 snaps to 0.25 and ends as 0.3.
    if (v > m_fMaximum)
        v = m_fMaximum;
    if (v < m_fMinimum)
        v = m_fMinimum;
    m_fValue = v;
}

float cSliderGUI::getFraction() const
{
    const float extent = m_fMaximum - m_fMinimum;
    if (extent == 0.0f)
        return 0.0f;
    const float t = (m_fValue - m_fMinimum) / extent;
    if (!(t > 0.0f))
        return 0.0f; // NaN too
    return t < 1.0f ? t : 1.0f;
}

void cSliderGUI::onDraw(_sSceneManager* manager, long offsetX, long offsetY)
{
    if (!m_bVisible)
        return;
    cGUIControl::onDraw(manager, offsetX, offsetY);
    const float x = float(offsetX) + m_fX;
    const float y = float(offsetY) + m_fY;
    const float m = gui_slider::kPLATE_MARGIN;
    fillRectangle(manager, x - m, y - m, m_fW + 2.0f * m, m_fH + 2.0f * m, gui_slider::kPLATE, true,
                  kBLEND_ALPHA);
    const float t = getFraction();
    if (m_bFocus && m_bDraggingEnabled) {
        drawFrame(manager, x - 1.0f, y - 1.0f, m_fW + 3.0f, m_fH + 3.0f, _sSerial::_sColor8::white);
        fillRectangle(manager, x, y, t * m_fW, m_fH, _sSerial::_sColor8::white, false, kBLEND_ADD);
    } else {
        drawFrame(manager, x - 1.0f, y - 1.0f, m_fW + 3.0f, m_fH + 3.0f, _sSerial::_sColor8::half);
        fillRectangle(manager, x, y, t * m_fW, m_fH, gui_slider::kBAR_IDLE, true, kBLEND_ADD);
    }
    if (!m_bShowLabel)
        return;
    char label[gui_slider::kLABEL_SIZE];
    if (m_szName[0] == '\0')
        std::snprintf(label, sizeof label, "%6f", double(m_fValue));
    else
        std::snprintf(label, sizeof label, "%s: %6f", m_szName, double(m_fValue));
    drawText(offsetX + m_lLabelX, offsetY + m_lLabelY,
             m_bDraggingEnabled ? kTEXT_ENABLED : kTEXT_DISABLED, label);
}
