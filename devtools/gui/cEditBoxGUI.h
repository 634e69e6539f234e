#pragma once
// A one-line edit box: the control's name is its text, shown through a window that follows the
// caret, with a caret blinking 32 frames on and 32 off while the box has the focus. It reads no
// keys: text arrives through setName and insertText.
#include "devtools/gui/cGUIControl.h"

class cEditBoxGUI : public cGUIControl
{
public:
    cEditBoxGUI() = default;

    // Nothing, not even the children's update.
    void update() override {}
    // The base placement, the label point at the truncated position.
    void setPosition(long column, long row) override;
    void onDraw(_sSceneManager* manager, long offsetX, long offsetY) override;

    // The characters that fit: w / 8 - 1, truncated toward zero, at least 0.
    long getVisiblableCharacterNumber() const;
    // At the caret (or the end of a shorter text); false, and nothing changes, when the text
    // would pass 127 characters. The caret stays.
    bool insertText(const char* text);
    // The count characters after the caret, or all of them when fewer follow.
    void deleteText(unsigned long count);

    void setCaret(unsigned long caret) { m_ulCaret = uint32_t(caret); }
    unsigned long getCaret() const { return m_ulCaret; }
    unsigned long getFirstShown() const { return m_ulFirstShown; }
    // The window on the text as the next draw shows it: caret held to the text, first shown
    // moved so that the caret lies in the window. The count shown goes to `shown`.
    void updateWindow(long& shown);

protected:
    uint32_t m_ulCaret = 0;
    uint32_t m_ulFirstShown = 0;
};
