#pragma once
// A horizontal slider: the pointer's x over the bar, from the press on it to the release, maps
// onto [minimum, maximum], snapped to multiples of a step when asked; a label above the bar shows
// the name and the value.
#include "devtools/gui/cGUIControl.h"

class cSliderGUI : public cGUIControl
{
public:
    // The bar lies this far below the label row of setPosition.
    enum : uint32_t { kBAR_DROP = 20 };

    cSliderGUI() = default;

    void update() override;
    // The base placement, then the bar moves 20 pixels down, under the label.
    void setPosition(long column, long row) override;
    void onDraw(_sSceneManager* manager, long offsetX, long offsetY) override;
    // Stored as it is: neither clamped nor snapped.
    virtual void setValue(float value);
    // The value from the pointer; unchanged on a bar without width, a range without extent or a
    // result that is not finite.
    virtual void onChangedValue();

    float getValue() const { return m_fValue; }
    void setRange(float minimum, float maximum)
    {
        m_fMinimum = minimum;
        m_fMaximum = maximum;
    }
    float getMinimum() const { return m_fMinimum; }
    float getMaximum() const { return m_fMaximum; }
    // A step of 0 or less snaps nothing.
    void setEnableSnapping(bool enable, float step)
    {
        m_bSnapping = enable;
        m_fSnapStep = step;
    }
    void setEnableDragging(bool enable) { m_bDraggingEnabled = enable; }
    bool isEnableDragging() const { return m_bDraggingEnabled; }
    void setEnableShowLabel(bool show) { m_bShowLabel = show; }
    // The bar's filled fraction, 0 to 1; 0 for a range without extent.
    float getFraction() const;

protected:
    float m_fValue = 0.0f;
    float m_fMaximum = 1.0f;
    float m_fMinimum = 0.0f;
    bool m_bDraggingEnabled = true;
    bool m_bSnapping = false;
    float m_fSnapStep = 1.0f;
    bool m_bShowLabel = true;
};
