/*
 * Carries the control tree that the other controls build on: ownership, placement, focus, press
 * tracking, queued drawing and the drawing helpers. The top control's update first picks the
 * focused control from the pointer, then updates the children. A draw call only queues a callback
 * with a handle; when that runs, onDraw walks down the tree and adds up truncated positions. A
 * control is initialized before children are appended or anything is drawn, and destroyed before
 * it is deleted. The handle tables and the installed recorder are shared by all controls, without
 * locking.
 */
#include "devtools/gui/cGUIControl.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "cabinet/sInterface.h"
#include "core/nuvoset/Platform.h"
#include "devtools/gui/cGUIDrawRecorder.h"
#include "engine/render/gl/sRender.h"
#include "engine/scene/scene/sAttribute.h"
#include "engine/scene/scene/sPrimitive.h"
#include "engine/scene/scene/sSceneManager.h"

cGUIDrawRecorder* cGUIDrawRecorder::s_pInstalled = nullptr;

// Returns the recorder that was installed before, so a caller can put it back; null turns
// recording off. Nothing is deleted here, so a recorder must stay alive while it is installed.
cGUIDrawRecorder* cGUIDrawRecorder::install(cGUIDrawRecorder* recorder)
{
    cGUIDrawRecorder* before = s_pInstalled;
    s_pInstalled = recorder;
    return before;
}

// Named, so that nothing here meets the helpers of other files built in the same batch.
namespace gui_control {

// The draw handles: a queued draw carries a slot number and the slot's generation in place of
// the control's address. Releasing a slot bumps its generation, so a draw queued before the tree
// was destroyed finds a stale handle and draws nothing.
struct HandleSlot
{
    cGUIControl* control = nullptr;
    uint32_t generation = 1;
};

std::vector<HandleSlot>& handleSlots()
{
    static std::vector<HandleSlot> slots;
    return slots;
}

std::vector<uint32_t>& freeSlots()
{
    static std::vector<uint32_t> slots;
    return slots;
}

// Slot index + 1 in the low word (0 is no handle), the generation in the high word.
uint64_t acquireHandle(cGUIControl* control)
{
    std::vector<HandleSlot>& slots = handleSlots();
    std::vector<uint32_t>& free = freeSlots();
    uint32_t index;
    // Freed slots are used again before the table grows; the raised generation keeps old handles
    // apart from the new one.
    if (!free.empty()) {
        index = free.back();
        free.pop_back();
    } else {
        index = uint32_t(slots.size());
        slots.push_back(HandleSlot{});
    }
    slots[index].control = control;
    // Slot 0 in its first generation gives 0x0000000100000001, and after one release
    // 0x0000000200000001.
    return uint64_t(slots[index].generation) << 32 | (uint64_t(index) + 1);
}

cGUIControl* resolveHandle(uint64_t handle)
{
    const std::vector<HandleSlot>& slots = handleSlots();
    const uint64_t index = (handle & 0xFFFFFFFFu);
    if (index == 0 || index > slots.size())
        return nullptr;
    const HandleSlot& slot = slots[size_t(index - 1)];
    return slot.generation == uint32_t(handle >> 32) ? slot.control : nullptr;
}

void releaseHandle(uint64_t handle)
{
    // A handle of 0 or one already released stops here, so a slot cannot enter the free list twice
    // and be given to two controls.
    if (!resolveHandle(handle))
        return;
    HandleSlot& slot = handleSlots()[size_t((handle & 0xFFFFFFFFu) - 1)];
    slot.control = nullptr;
    // Generation 0 is never handed out, so a wrapped counter cannot revive a handle of 0.
    if (++slot.generation == 0)
        slot.generation = 1;
    freeSlots().push_back(uint32_t((handle & 0xFFFFFFFFu) - 1));
}

} // namespace gui_control

cGUIControl::cGUIControl()
    : m_bVisible(true), m_lLabelX(0), m_fX(0.0f), m_lLabelY(0), m_fY(0.0f), m_fW(0.0f),
      m_fH(0.0f), m_szName{}, m_bFocus(false), m_pPrimitive(nullptr), m_bInitialized(false),
      m_pFocusedControl(nullptr), m_pParent(nullptr), m_ulUserData(0), m_ullDrawHandle(0)
{}

cGUIControl::~cGUIControl()
{
    // Only the handle goes back here. The children and the primitive are freed in destroy, which
    // has to run before delete, as removeControl does it.
    gui_control::releaseHandle(m_ullDrawHandle);
}

// ---- Life and tree ----

void cGUIControl::initialize()
{
    delete m_pPrimitive;
    m_pPrimitive = new _sPrimitive;
    m_children.clear();
    m_bInitialized = true;
}

void cGUIControl::destroy()
{
    // The focus pointers of the tree must not outlive the controls they name.
    resetFocus();
    leaveFocus();
    removeControl();
    delete m_pPrimitive;
    m_pPrimitive = nullptr;
    m_bInitialized = false;
    gui_control::releaseHandle(m_ullDrawHandle);
    m_ullDrawHandle = 0;
}

void cGUIControl::removeControl()
{
    // Taken out first: a child's destroy must not meet a list that still names it.
    std::vector<cGUIControl*> children;
    children.swap(m_children);
    for (cGUIControl* child : children) {
        // The parent link is cut only after destroy, which climbs it to clear the focus pointers
        // above.
        child->destroy();
        child->m_pParent = nullptr;
        delete child;
    }
}

void cGUIControl::leaveFocus()
{
    for (cGUIControl* c = m_pParent; c != nullptr; c = c->m_pParent)
        if (c->m_pFocusedControl == this)
            c->m_pFocusedControl = nullptr;
}

namespace gui_control {

bool appendable(cGUIControl* parent, cGUIControl* control)
{
    if (control == nullptr) {
        nuvo::Platform::diagnosis(nuvo::LEVEL_ERROR, "[cGUIControl] appendControl: no control\n");
        return false;
    }
    if (control->getParent() != nullptr) {
        nuvo::Platform::diagnosis(nuvo::LEVEL_ERROR,
                                  "[cGUIControl] appendControl: the control has a parent\n");
        return false;
    }
    // Begins at the parent itself, so a control cannot be appended to itself either. A loop in the
    // parent chain would keep getTopControl from ending.
    for (cGUIControl* c = parent; c != nullptr; c = c->getParent()) {
        if (c == control) {
            nuvo::Platform::diagnosis(
                nuvo::LEVEL_ERROR, "[cGUIControl] appendControl: the control holds its parent\n");
            return false;
        }
    }
    return true;
}

} // namespace gui_control

void cGUIControl::appendControl(cGUIControl* control)
{
    appendControl(m_children.size(), control);
}

void cGUIControl::appendControl(unsigned long index, cGUIControl* control)
{
    // After a refusal the caller still owns the control; otherwise this tree does, and
    // removeControl deletes it.
    if (!gui_control::appendable(this, control))
        return;
    // No longer a top control: the focus it kept would go stale.
    control->resetFocus();
    control->m_pParent = this;
    // An index past the end appends: 9 with three children becomes 3.
    const size_t at = std::min<size_t>(index, m_children.size());
    m_children.insert(m_children.begin() + ptrdiff_t(at), control);
}

cGUIControl* cGUIControl::getTopControl()
{
    cGUIControl* c = this;
    while (c->m_pParent != nullptr)
        c = c->m_pParent;
    return c;
}

cGUIControl* cGUIControl::getControl(const char* name)
{
    if (name == nullptr)
        return nullptr;
    // This control is tested before its children, depth first, so the first of several equal names
    // wins, and an empty name finds the first unnamed control.
    if (std::strcmp(m_szName, name) == 0)
        return this;
    for (cGUIControl* child : m_children)
        if (cGUIControl* found = child->getControl(name))
            return found;
    return nullptr;
}

void cGUIControl::setName(const char* name)
{
    // Cuts a name that is too long and still ends it with a zero; null becomes the empty name.
    std::snprintf(m_szName, sizeof m_szName, "%s", name != nullptr ? name : "");
}

// ---- Position and size ----

int32_t cGUIControl::truncatePosition(float value)
{
    // Converting NaN or a value outside the range to an integer is undefined in C++, so these
    // cases are settled before the cast.
    if (std::isnan(value))
        return 0;
    // 2^31 is the first float past the range on either side.
    if (value >= 2147483648.0f)
        return INT32_MAX;
    if (value <= -2147483648.0f)
        return INT32_MIN;
    return int32_t(value);
}

int32_t cGUIControl::movePosition(int32_t position, long distance)
{
    // The distance is held to 32 bits first, so that the 64-bit sum cannot overflow; INT32_MAX
    // moved by 3 stays INT32_MAX.
    const long long moved =
        (long long)position + std::clamp<long long>(distance, INT32_MIN, INT32_MAX);
    return int32_t(std::clamp<long long>(moved, INT32_MIN, INT32_MAX));
}

void cGUIControl::setScreenPosition(float x, float y)
{
    m_fX = x;
    m_fY = y;
    // The label starts at the position itself; a class with an inset shifts it in its own
    // setPosition after this has run.
    m_lLabelX = truncatePosition(x);
    m_lLabelY = truncatePosition(y);
}

void cGUIControl::getScreenPosition(float& x, float& y) const
{
    x = m_fX;
    y = m_fY;
}

void cGUIControl::setPosition(long column, long row)
{
    setScreenPosition(float(column) * float(kCELL_WIDTH), float(row) * float(kCELL_HEIGHT));
}

void cGUIControl::setSize(float w, float h)
{
    m_fW = w;
    m_fH = h;
}

void cGUIControl::getPositionOffset(long& x, long& y) const
{
    // 64-bit sums of 32-bit terms: no tree is deep enough to overflow them.
    x = 0;
    y = 0;
    for (const cGUIControl* c = m_pParent; c != nullptr; c = c->m_pParent) {
        // Each parent is truncated before adding, as onDraw does it: 10.7 and 5.5 give 15, not 16.
        // The control's own position is not included.
        x += truncatePosition(c->m_fX);
        y += truncatePosition(c->m_fY);
    }
}

// ---- Visibility and focus ----

void cGUIControl::setEnableVisible(bool visible)
{
    m_bVisible = visible;
    // Overwrites the children's own flags, so a child hidden by itself reappears when its parent
    // is shown.
    for (cGUIControl* child : m_children)
        child->setEnableVisible(visible);
    if (!visible)
        resetFocus();
}

void cGUIControl::resetFocus()
{
    if (m_pFocusedControl != nullptr)
        m_pFocusedControl->m_bFocus = false;
    m_pFocusedControl = nullptr;
}

// ---- Per frame ----

void cGUIControl::update()
{
    if (!m_bVisible) {
        resetFocus();
        return;
    }
    // Runs before the children, so that the control under the pointer has its focus flag in the
    // same update and followPress can see the press start.
    if (m_pParent == nullptr)
        updateFocus();
    // By index: a child's update may append to this list.
    for (size_t i = 0; i < m_children.size(); ++i)
        m_children[i]->update();
}

void cGUIControl::updateFocus()
{
    if (isAltHeld()) {
        resetFocus();
        return;
    }
    // Without a new press the focus stays, so a drag may leave the control and still be followed.
    if (!isMousePressed())
        return;
    cGUIControl* hit = getOverlappedUI(float(getMouseX()), float(getMouseY()));
    if (hit == nullptr) {
        resetFocus();
        return;
    }
    if (hit == m_pFocusedControl)
        return;
    resetFocus();
    hit->m_bFocus = true;
    m_pFocusedControl = hit;
}

bool cGUIControl::followPress(bool& pressed, bool enabled, bool& started) const
{
    // Press, hold, let go: the first update sets started and pressed, the next keeps pressed with
    // started false, the third clears pressed and returns true. Losing the focus or being disabled
    // also ends the press. The pointer's place is not tested here; a caller that cares, such as
    // the button, does that itself.
    const bool wasPressed = pressed;
    started = enabled && m_bFocus && isMousePressed();
    pressed = enabled && m_bFocus && (started || isMouseHeld());
    return wasPressed && !pressed;
}

void cGUIControl::draw(_sSceneManager* manager)
{
    if (manager == nullptr)
        return;
    if (m_ullDrawHandle == 0)
        m_ullDrawHandle = gui_control::acquireHandle(this);
    // The pointer argument carries the handle's number and is not dereferenced.
    manager->addCallBack(_sSceneManager::kCALLBACK_2D, &cGUIControl::drawCallback,
                         reinterpret_cast<void*>(uintptr_t(m_ullDrawHandle)));
}

void cGUIControl::drawCallback(void* data)
{
    cGUIControl* control = gui_control::resolveHandle(uint64_t(reinterpret_cast<uintptr_t>(data)));
    if (control != nullptr)
        control->onDraw(_sSceneManager::getCurrent(), 0, 0);
}

bool cGUIControl::isOverlapped(float x, float y)
{
    // The margin widens the test above and below only. The edges themselves do not count, so a
    // control of width 0 is not hit.
    const float margin = float(kHIT_MARGIN);
    return x > m_fX && x < m_fX + m_fW && y > m_fY - margin && y < m_fY + m_fH + margin;
}

cGUIControl* cGUIControl::getOverlappedUI(float x, float y)
{
    if (!m_bVisible)
        return nullptr;
    // Children come first and are asked even when the point is outside this rectangle, which a
    // child placed above its parent needs. The point is shifted because their positions count from
    // this control; the first hit in list order wins.
    for (cGUIControl* child : m_children)
        if (cGUIControl* hit = child->getOverlappedUI(x - m_fX, y - m_fY))
            return hit;
    return isOverlapped(x, y) ? this : nullptr;
}

void cGUIControl::onDraw(_sSceneManager* manager, long offsetX, long offsetY)
{
    if (!m_bVisible)
        return;
    const long x = offsetX + truncatePosition(m_fX);
    const long y = offsetY + truncatePosition(m_fY);
    for (cGUIControl* child : m_children)
        child->onDraw(manager, x, y);
}

// ---- Drawing helpers ----

void cGUIControl::drawPrimitive(_sSceneManager* manager, const void* vertices, unsigned long count,
                                unsigned long matrixMode, unsigned long primitiveType,
                                unsigned long vertexFormat, const _sSerial::_sColor8& colour,
                                bool alphaBlend, unsigned short depthBias, unsigned char blendMode)
{
    (void)manager; // everything is drawn at once, inside the draw phase's callback
    if (m_pPrimitive == nullptr || vertices == nullptr || count == 0 || count > UINT32_MAX
        || vertexFormat > UINT32_MAX)
        return;
    if (!m_pPrimitive->setup(uint32_t(primitiveType), uint32_t(vertexFormat), uint32_t(count)))
        return;
    _sAttribute& attribute = m_pPrimitive->attribute;
    attribute.Color = colour;
    attribute.isAlphaBlend = alphaBlend;
    attribute.scDepthBias = int8_t(std::min<unsigned short>(depthBias, INT8_MAX));
    attribute.BlendMode = _sAttribute::BlendModeType(blendMode);
    attribute.ulMatrixMode = uint32_t(matrixMode);
    attribute.ulCullMode = _sAttribute::kCULL_NONE;
    void* list = m_pPrimitive->getVertexList();
    // The caller's array has to hold count vertices in exactly this format, since the size copied
    // comes from the format and the count.
    std::memcpy(list, vertices, size_t(_sPrimitive::getVertexSize(uint32_t(vertexFormat))) * count);

    if (cGUIDrawRecorder* recorder = cGUIDrawRecorder::get()) {
        const cGUIDrawRecorder::Draw draw{uint32_t(primitiveType),
                                          uint32_t(vertexFormat),
                                          uint32_t(matrixMode),
                                          uint32_t(count),
                                          list,
                                          colour,
                                          alphaBlend,
                                          blendMode,
                                          depthBias};
        // The recorder sees the finished vertices and can answer false to keep the draw from the
        // renderer.
        if (!recorder->onDraw(draw))
            return;
    }
    _sRender::setColorMask(true, true, true, true);
    _sRender::setMaterialColor(colour.toVector4d());
    attribute.exec();
    // The 2D controls lie over everything drawn before them.
    _sRender::setDepthMode(_sSceneState::kDEPTHBUFFER_NONE, _sSceneState::kCMP_ALWAYS, false);
    _sRender::drawVerticesUP(_sSceneState::PRIMITIVE_TYPE(primitiveType), count, list,
                             vertexFormat);
}

void cGUIControl::fillRectangle(_sSceneManager* manager, float x, float y, float w, float h,
                                const _sSerial::_sColor8& colour, bool alphaBlend,
                                unsigned char blendMode)
{
    const float v[4][3] = {{x, y, 0.0f}, {x, y + h, 0.0f}, {x + w, y, 0.0f}, {x + w, y + h, 0.0f}};
    drawPrimitive(manager, v, 4, kMATRIX_2D_SCREEN, kPRIMITIVE_TRIANGLE_STRIP, kFORMAT_POSITION,
                  colour, alphaBlend, 0, blendMode);
}

void cGUIControl::drawFrame(_sSceneManager* manager, float x, float y, float w, float h,
                            const _sSerial::_sColor8& colour)
{
    // The last segment runs one pixel past the left edge, so the top-left corner is lit too.
    const float v[8][3] = {{x, y, 0.0f},         {x, y + h, 0.0f},     {x, y + h, 0.0f},
                           {x + w, y + h, 0.0f}, {x + w, y + h, 0.0f}, {x + w, y, 0.0f},
                           {x + w, y, 0.0f},     {x - 1.0f, y, 0.0f}};
    // Corners appear twice, which in a strip adds only segments of length 0. With w 0 the frame
    // folds into an upright line, which is how the edit box draws its caret.
    drawPrimitive(manager, v, 8, kMATRIX_2D_SCREEN, kPRIMITIVE_LINE_STRIP, kFORMAT_POSITION, colour,
                  false, 0, kBLEND_ADD);
}

void cGUIControl::drawText(long x, long y, _sFix::FIX_COLOR_TYPE colour, const char* text)
{
    // Unlike a primitive, text cannot be held back: the recorder is told, and the string is still
    // put out.
    if (cGUIDrawRecorder* recorder = cGUIDrawRecorder::get())
        recorder->onText(x, y, colour, text);
    _sFix::setPutString(x, y, colour, text, true);
}

// ---- Pointer and keys ----

long cGUIControl::getMouseX()
{
    return _sInterface::getMousePosX();
}

long cGUIControl::getMouseY()
{
    return _sInterface::getMousePosY();
}

bool cGUIControl::isMousePressed()
{
    // The trigger state, which followPress takes as the start of a press; isMouseHeld reads the
    // state that keeps it going.
    return _sInterface::checkTrgOn(_sInterface::PORT_KEYBOARD_MOUSE, kMOUSE_LEFT);
}

bool cGUIControl::isMouseHeld()
{
    return _sInterface::checkStsOn(_sInterface::PORT_KEYBOARD_MOUSE, kMOUSE_LEFT);
}

bool cGUIControl::isAltHeld()
{
    return _sInterface::checkStsOn(_sInterface::PORT_KEYBOARD_MOUSE, kKEY_ALT);
}
