#pragma once
// The base of the developer tools' GUI controls: rectangular controls in a tree, updated once a
// frame from input port 1 (the development keyboard and mouse) and drawn as flat, untextured
// primitives by a scene-manager callback in the next frame's draw phase, their texts on the debug
// text overlay. A plain cGUIControl is an invisible container (a panel, a tab page).
//
//     cGUIControl* panel = new cGUIControl;
//     panel->initialize();
//     cSliderGUI* slider = new cSliderGUI;
//     slider->initialize();                   // kinds are initialized before they are appended
//     slider->setName("Speed");
//     slider->setPosition(1, 20);
//     slider->setSize(192, 6);
//     panel->appendControl(slider);
//     ...each frame: panel->update(); read slider->getValue(); panel->draw(manager);
//     ...at the end: panel->destroy(); delete panel;
//
// Coordinates are window pixels, origin top left; a control's position is relative to its parent,
// the top control's to the window. The parent owns its children: destroy deletes the subtree.
// A tree queued with draw is drawn through a checked handle, so a tree destroyed before the draw
// phase draws nothing instead of being read after it was freed. Main thread only.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/render/sFix.h"
#include "engine/scene/math/sColor8.h"

class _sPrimitive;
class _sSceneManager;

class cGUIControl
{
public:
    enum : uint32_t {
        kNAME_SIZE = 128, // 127 characters and the terminator
        kCELL_WIDTH = 8,  // setPosition's grid: the overlay's character cells
        kCELL_HEIGHT = 16,
        kHIT_MARGIN = 3, // rows above and below a control that still hit it
    };
    // Port 1 bits the controls read.
    enum : uint32_t {
        kMOUSE_LEFT = 0x20000000,
        kKEY_ALT = 0x800,
        kKEY_RETURN = 0x20,
    };
    // The helpers' primitive values.
    enum : uint32_t {
        kMATRIX_2D_SCREEN = 1,
        kPRIMITIVE_LINE_STRIP = 2,
        kPRIMITIVE_TRIANGLE_STRIP = 4,
        kFORMAT_POSITION = 1,
        kBLEND_ALPHA = 0, // source alpha over the destination
        kBLEND_ADD = 1,   // source colour times source alpha added to the destination
    };

    // Overlay colour numbers of the texts: 7 enabled, 5 disabled.
    static constexpr _sFix::FIX_COLOR_TYPE kTEXT_ENABLED = _sFix::FIX_COLOR_WHITE;
    static constexpr _sFix::FIX_COLOR_TYPE kTEXT_DISABLED = _sFix::FIX_COLOR_YELLOW;

    cGUIControl();
    // Releases the child list's storage and the draw handle only; owners call destroy first.
    virtual ~cGUIControl();
    cGUIControl(const cGUIControl&) = delete;
    cGUIControl& operator=(const cGUIControl&) = delete;

    // ---- Life and tree ----
    // Creates the primitive, empties the child list (without releasing what it held).
    virtual void initialize();
    // Destroys and deletes the subtree, then the primitive; a queued draw of the tree is dropped.
    virtual void destroy();
    bool isInitialized() const { return m_bInitialized; }
    // The control joins at the end. A null control, one that has a parent already, or this
    // control or one of its ancestors is refused with a diagnosis: it would be destroyed twice or
    // close a loop.
    virtual void appendControl(cGUIControl* control);
    // Before the child at index; an index past the end appends at the end.
    virtual void appendControl(unsigned long index, cGUIControl* control);
    // Destroys and deletes every child in order; the primitive and the initialized flag stay.
    void removeControl();
    void setParent(cGUIControl* parent) { m_pParent = parent; }
    cGUIControl* getParent() const { return m_pParent; }
    cGUIControl* getTopControl();
    // Pre-order search by exact name; visibility plays no part. Null when none.
    cGUIControl* getControl(const char* name);
    size_t getChildNumber() const { return m_children.size(); }
    cGUIControl* getChild(size_t index) const
    {
        return index < m_children.size() ? m_children[index] : nullptr;
    }
    // Cut to 127 characters; null is the empty name.
    void setName(const char* name);
    const char* getName() const { return m_szName; }
    void setUserData(unsigned long data) { m_ulUserData = uint32_t(data); }
    unsigned long getUserData() const { return m_ulUserData; }

    // ---- Position and size ----
    // The label point follows, truncated.
    virtual void setScreenPosition(float x, float y);
    virtual void getScreenPosition(float& x, float& y) const;
    // Column and row of the overlay's 8 x 16 cells.
    virtual void setPosition(long column, long row);
    virtual void setSize(float w, float h);
    void getSize(float& w, float& h) const
    {
        w = m_fW;
        h = m_fH;
    }
    void getLabelPosition(long& x, long& y) const
    {
        x = m_lLabelX;
        y = m_lLabelY;
    }
    // The sum of the ancestors' positions, each truncated; 0 for the top control.
    void getPositionOffset(long& x, long& y) const;

    // ---- Visibility and focus ----
    // Passes the value to every child; hiding also clears this control's focused control.
    virtual void setEnableVisible(bool visible);
    bool isVisible() const { return m_bVisible; }
    void setFocus(bool focus) { m_bFocus = focus; }
    bool isFocus() const { return m_bFocus; }
    cGUIControl* getFocusedControl() const { return m_pFocusedControl; }
    void resetFocus();

    // ---- Per frame ----
    // On an invisible control: clears its focused control, updates nothing. The top control moves
    // the focus first; then every child updates, in list order.
    virtual void update();
    // Queues the tree's draw into the manager; it runs in the next draw phase.
    virtual void draw(_sSceneManager* manager);
    // In the parent's frame: strictly inside horizontally, within 3 rows above and below.
    virtual bool isOverlapped(float x, float y);
    // The deepest visible control under the point (in the parent's frame); the earlier child wins.
    virtual cGUIControl* getOverlappedUI(float x, float y);
    // Visible: each child at the offset plus this control's truncated position, in list order.
    virtual void onDraw(_sSceneManager* manager, long offsetX, long offsetY);

    // ---- Drawing helpers (absolute window pixels), for the kinds' onDraw ----
    // Caller vertices drawn at once through the control's primitive; nothing without a primitive
    // or when the primitive work buffer refuses the room.
    void drawPrimitive(_sSceneManager* manager, const void* vertices, unsigned long count,
                       unsigned long matrixMode, unsigned long primitiveType,
                       unsigned long vertexFormat, const _sSerial::_sColor8& colour,
                       bool alphaBlend, unsigned short depthBias, unsigned char blendMode);
    void fillRectangle(_sSceneManager* manager, float x, float y, float w, float h,
                       const _sSerial::_sColor8& colour, bool alphaBlend, unsigned char blendMode);
    // The outline, as a line strip without blending, blend mode 1.
    void drawFrame(_sSceneManager* manager, float x, float y, float w, float h,
                   const _sSerial::_sColor8& colour);
    // Plain text at a pixel position on the overlay, never a format.
    static void drawText(long x, long y, _sFix::FIX_COLOR_TYPE colour, const char* text);

    // ---- Pointer and keys, on port 1 ----
    static long getMouseX();
    static long getMouseY();
    static bool isMousePressed(); // the left button went down this frame
    static bool isMouseHeld();
    static bool isAltHeld();

    // A float position truncated toward zero into a label point, limited to the 32-bit range
    // first (a dragged control can run off); NaN is 0.
    static int32_t truncatePosition(float value);
    // A label point moved by a pixel distance, held to the 32-bit range.
    static int32_t movePosition(int32_t position, long distance);

protected:
    // The focus update of the top control: Alt clears it; a press gives it to the control under
    // the pointer, or clears it on empty space.
    void updateFocus();
    // The press of a button-like kind: pressed is set while the control is enabled, has the
    // focus and the left button is held; started tells that the press began in this update. True
    // when a press ended in this update (pressed before, not now).
    bool followPress(bool& pressed, bool enabled, bool& started) const;
    // Unhooks this control from the focus of its tree before it goes away.
    void leaveFocus();
    // The draw phase's entry: the handle of a tree still alive, else nothing.
    static void drawCallback(void* data);

    std::vector<cGUIControl*> m_children;
    bool m_bVisible;
    int32_t m_lLabelX;
    float m_fX;
    int32_t m_lLabelY;
    float m_fY;
    float m_fW;
    float m_fH;
    char m_szName[kNAME_SIZE];
    bool m_bFocus;
    _sPrimitive* m_pPrimitive;
    bool m_bInitialized;
    cGUIControl* m_pFocusedControl; // the top control's only
    cGUIControl* m_pParent;
    uint32_t m_ulUserData;
    uint64_t m_ullDrawHandle; // slot and generation of the queued draws; 0 = none
};
