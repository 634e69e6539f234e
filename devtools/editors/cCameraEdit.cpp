/*
 * Shows sliders for camera parameters and carries values both ways between them and the live
 * cameras. A tick applies the keys to the cameras first; updateGUI then lets the mouse move the
 * sliders, writes back those that moved and reloads them all. One table ties label, range and
 * camera field to an index, and the same index serves the slider array and the selection. The
 * cameras are looked up again on each pass, and no field is touched unless all three are found.
 * Without the tree made by initializeGUI, a tick can only toggle the panel.
 */
#include "devtools/editors/cCameraEdit.h"

#include <cmath>
#include <cstring>

#include "cabinet/sInterface.h"
#include "devtools/gui/cGUIControl.h"
#include "devtools/gui/cSliderGUI.h"
#include "engine/scene/scene/sSceneManager.h"
#include "race/camera/cCameraChannel.h"
#include "race/camera/cCameraInterface.h"
#include "race/view/cBackViewCamera.h"
#include "race/view/cOnboardCamera.h"
#include "render/cRenderer.h"

namespace {

// Decides the unit conversion between slider and field, and whether the owning camera must be told
// that its projection changed.
enum class Kind
{
    clip, // marks the projection changed
    fov,  // shown in degrees, written in whole degrees
    plain,
};

// Where a parameter lives in the cameras.
typedef float* (*Field)(const cCameraEdit::Cameras& cameras);

struct Parameter
{
    const char* label; // Shift-JIS
    long row;
    float width;
    float minimum;
    float maximum;
    Kind kind;
    // Gives an address inside a live camera, so it is used at once and not kept for a later frame.
    Field field;
};

// The order of the rows matters: owner takes 0 and 1 as the current camera's, 2 to 7 as the
// on-board camera's and the rest as the back view's, and kONBOARD_OFFSET_X names row 3. A row put
// in or moved means changing those numbers and kPARAMETERS too.
const Parameter kPARAMETER_TABLE[cCameraEdit::kPARAMETERS] = {
    {"FarClip", 6, 384, 0, 10000, Kind::clip,
     [](const cCameraEdit::Cameras& c) { return &c.current->farClip; }},
    {"NearClip", 8, 96, 0, 10, Kind::clip,
     [](const cCameraEdit::Cameras& c) { return &c.current->nearClip; }},
    // on-board: field of view
    {"\x8E\xE5\x8A\xCF\x8E\x8B\x93\x5F\x81\x46\x89\xE6\x8A\x70",
     10, 512, 0, 130, Kind::fov,
     [](const cCameraEdit::Cameras& c) { return &c.onboard->fov; }},
    // on-board: position offset X
    {"\x8E\xE5\x8A\xCF\x8E\x8B\x93\x5F\x81\x46\x83\x7C\x83\x57\x83\x56\x83\x87\x83\x93\x83\x49\x83\x74\x83\x5A\x83\x62\x83\x67\x58",
     14, 192, -4, 4, Kind::plain,
     [](const cCameraEdit::Cameras& c) { return &c.onboard->cameraOffsetX; }},
    // on-board: position offset Z
    {"\x8E\xE5\x8A\xCF\x8E\x8B\x93\x5F\x81\x46\x83\x7C\x83\x57\x83\x56\x83\x87\x83\x93\x83\x49\x83\x74\x83\x5A\x83\x62\x83\x67\x5A",
     16, 192, -4, 4, Kind::plain,
     [](const cCameraEdit::Cameras& c) { return &c.onboard->cameraOffsetZ; }},
    // on-board: target offset Z
    {"\x8E\xE5\x8A\xCF\x8E\x8B\x93\x5F\x81\x46\x83\x5E\x81\x5B\x83\x51\x83\x62\x83\x67\x83\x49\x83\x74\x83\x5A\x83\x62\x83\x67\x5A",
     18, 192, -4, 10, Kind::plain,
     [](const cCameraEdit::Cameras& c) { return &c.onboard->interestOffsetZ; }},
    // on-board: target height (offset from the camera)
    {"\x8E\xE5\x8A\xCF\x8E\x8B\x93\x5F\x81\x46\x92\x8D\x8E\x8B\x93\x5F\x8D\x82\x82\xB3\x81\x69\x83\x4A\x83\x81\x83\x89\x82\xA9\x82\xE7\x82\xCC\x83\x49\x83\x74\x83\x5A\x83\x62\x83\x67\x81\x6A",
     20, 192, -4, 4, Kind::plain,
     [](const cCameraEdit::Cameras& c) { return &c.onboard->slopeValue; }},
    // on-board: camera height
    {"\x8E\xE5\x8A\xCF\x8E\x8B\x93\x5F\x81\x46\x83\x4A\x83\x81\x83\x89\x8D\x82\x82\xB3",
     22, 192, -1, 5, Kind::plain,
     [](const cCameraEdit::Cameras& c) { return &c.onboard->cameraHeight; }},
    // back view: field of view
    {"\x8B\x71\x8A\xCF\x8E\x8B\x93\x5F\x81\x46\x89\xE6\x8A\x70",
     26, 512, 0, 130, Kind::fov,
     [](const cCameraEdit::Cameras& c) { return &c.backView->fov; }},
    // back view: distance from the car
    {"\x8B\x71\x8A\xCF\x8E\x8B\x93\x5F\x81\x46\x83\x4A\x83\x81\x83\x89\x82\xC6\x8E\xD4\x82\xC6\x82\xCC\x8B\x97\x97\xA3",
     28, 192, -30, 5, Kind::plain,
     [](const cCameraEdit::Cameras& c) { return &c.backView->distance; }},
    // back view: camera height
    {"\x8B\x71\x8A\xCF\x8E\x8B\x93\x5F\x81\x46\x83\x4A\x83\x81\x83\x89\x82\xCC\x8D\x82\x82\xB3",
     30, 192, -5, 10, Kind::plain,
     [](const cCameraEdit::Cameras& c) { return &c.backView->cameraLift; }},
    // back view: target Z offset
    {"\x8B\x71\x8A\xCF\x8E\x8B\x93\x5F\x81\x46\x92\x8D\x8E\x8B\x93\x5F\x82\xCC\x82\x79\x83\x49\x83\x74\x83\x5A\x83\x62\x83\x67",
     32, 192, -10, 10, Kind::plain,
     [](const cCameraEdit::Cameras& c) { return &c.backView->interestForward; }},
    // back view: target height (offset from the camera)
    {"\x8B\x71\x8A\xCF\x8E\x8B\x93\x5F\x81\x46\x92\x8D\x8E\x8B\x93\x5F\x82\xCC\x8D\x82\x82\xB3\x81\x69\x83\x4A\x83\x81\x83\x89\x82\xA9\x82\xE7\x82\xCC\x83\x49\x83\x74\x83\x5A\x83\x62\x83\x67\x81\x6A",
     34, 192, -5, 10, Kind::plain,
     [](const cCameraEdit::Cameras& c) { return &c.backView->interestHeight; }},
};
// The on-board position X is also the target's sideways offset.
constexpr int32_t kONBOARD_OFFSET_X = 3;
constexpr float kSLIDER_HEIGHT = 6.0f;
constexpr long kSLIDER_COLUMN = 4;

// Maps a table index to the camera whose projectionChanged flag covers that row; the limits 2 and
// 8 follow the order of kPARAMETER_TABLE.
cCamera* owner(const cCameraEdit::Cameras& cameras, int32_t parameter)
{
    if (parameter < 2)
        return cameras.current;
    if (parameter < 8)
        return cameras.onboard;
    return cameras.backView;
}

bool keyDown(uint32_t mask)
{
    return _sInterface::checkTrgOn(_sInterface::PORT_KEYBOARD_MOUSE, mask);
}

bool keyHeld(uint32_t mask)
{
    return _sInterface::checkStsOn(_sInterface::PORT_KEYBOARD_MOUSE, mask);
}

// Bit for bit: a NaN slider is unchanged too.
bool sameValue(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

cCameraEdit::~cCameraEdit()
{
    finalizeGUI();
}

float cCameraEdit::ValuePack(float value)
{
    // For 1.27 this is 12.7, cut to 12 and returned as 1.2; -1.27 gives -1.2. A value so large
    // that the product overflows to infinity is handed back as it came.
    const float tenths = value * 10.0f;
    if (!std::isfinite(tenths))
        return value;
    return std::truncf(tenths) / 10.0f;
}

float cCameraEdit::keyStep()
{
    // With Ctrl the step comes once per key press, for fine placing; without it the step repeats
    // on each tick while the key is held. Page Down wins when both keys are down.
    if (keyHeld(kKEY_CTRL)) {
        if (keyDown(kKEY_PAGE_DOWN))
            return -kFINE_STEP;
        return keyDown(kKEY_PAGE_UP) ? kFINE_STEP : 0.0f;
    }
    if (keyHeld(kKEY_PAGE_DOWN))
        return -kSTEP;
    return keyHeld(kKEY_PAGE_UP) ? kSTEP : 0.0f;
}

bool cCameraEdit::findCameras(Cameras& cameras) const
{
    const cCameraInterface* interface = cCameraInterface::_pInstance;
    const cCameraChannel* channel = interface ? interface->getMainChannel() : nullptr;
    if (!channel)
        return false;
    cameras.current = channel->getCurrent();
    // The cast gives null when the slot holds a camera of another type, so a wrong slot number
    // ends in false instead of writes into the wrong object.
    cameras.onboard = dynamic_cast<cOnboardCamera*>(channel->getCamera(onboardSlot));
    cameras.backView = dynamic_cast<cBackViewCamera*>(channel->getCamera(backViewSlot));
    return cameras.current && cameras.onboard && cameras.backView;
}

void cCameraEdit::initializeGUI()
{
    // Frees the tree of an earlier call, so that calling this again does not leak it.
    finalizeGUI();
    root = new cGUIControl;
    root->initialize();
    for (int32_t i = 0; i < kPARAMETERS; ++i) {
        const Parameter& p = kPARAMETER_TABLE[i];
        cSliderGUI* slider = new cSliderGUI;
        slider->initialize();
        slider->setName(p.label);
        slider->setPosition(kSLIDER_COLUMN, p.row);
        slider->setSize(p.width, kSLIDER_HEIGHT);
        slider->setRange(p.minimum, p.maximum);
        // The table index travels with the control; tick reads it back from the focused control to
        // find the parameter.
        slider->setUserData(unsigned(i));
        root->appendControl(slider);
        sliders[i] = slider;
    }
    refleshGUI();
}

void cCameraEdit::refleshGUI()
{
    Cameras cameras;
    if (!root || !findCameras(cameras))
        return;
    for (int32_t i = 0; i < kPARAMETERS; ++i) {
        // Fields of view are stored in radians and shown in degrees; the other values are shown as
        // stored.
        const float value = *kPARAMETER_TABLE[i].field(cameras);
        sliders[i]->setValue(kPARAMETER_TABLE[i].kind == Kind::fov ? value * kRADIANS_TO_DEGREES
                                                              : value);
    }
}

void cCameraEdit::updateGUI()
{
    Cameras cameras;
    if (!root || !findCameras(cameras))
        return;
    // Taken before the controls run, so that a difference afterwards can only come from this
    // update of the tree.
    float before[kPARAMETERS];
    for (int32_t i = 0; i < kPARAMETERS; ++i)
        before[i] = sliders[i]->getValue();
    root->update();
    // Only what the mouse moved is written: packing every value each frame would eat the key
    // steps, which are finer than the packing.
    for (int32_t i = 0; i < kPARAMETERS; ++i) {
        const float value = sliders[i]->getValue();
        if (sameValue(value, before[i]))
            continue;
        const Parameter& p = kPARAMETER_TABLE[i];
        float* field = p.field(cameras);
        // A slider at 45.7 degrees writes 45 degrees, about 0.785 radians. The reload at the end
        // then shows the value actually stored.
        if (p.kind == Kind::fov)
            *field = std::truncf(value) * kDEGREES_TO_RADIANS;
        else
            *field = ValuePack(value);
        // Camera and target move sideways together, so the view shifts without turning. tick keeps
        // the same pair equal for key steps.
        if (i == kONBOARD_OFFSET_X)
            cameras.onboard->interestOffsetX = *field;
        // Clip distances and fields of view shape the projection, so their camera is flagged;
        // offsets and heights are not flagged.
        if (p.kind != Kind::plain)
            owner(cameras, i)->projectionChanged = true;
    }
    refleshGUI();
}

void cCameraEdit::tick()
{
    // Tested before the early return, as the key must also work while the panel is off.
    if (keyDown(kKEY_F4))
        active = !active;
    Cameras cameras;
    if (!active || !root || !findCameras(cameras))
        return;
    const float step = keyStep();
    const cGUIControl* focused = root->getFocusedControl();
    // Starts from the focused slider on each tick, or from parameter 0 when nothing has the focus.
    // The remainder keeps the index inside the table whatever number the control carries.
    selected = focused ? int32_t(focused->getUserData() % kPARAMETERS) : 0;
    // Home steps back and End forward, both wrapping round: from 0 to 12 and from 12 to 0.
    if (keyDown(kKEY_HOME))
        selected = selected == 0 ? kPARAMETERS - 1 : selected - 1;
    if (keyDown(kKEY_END))
        selected = selected == kPARAMETERS - 1 ? 0 : selected + 1;
    if (keyDown(kKEY_INSERT)) {
        // Resets the current camera only; the sliders are reloaded at once so that updateGUI
        // starts from the new values.
        cameras.current->setDefaultCameraSetting();
        refleshGUI();
    }
    if (step != 0.0f) {
        // The step is added to the field in its own unit and is not packed. For a field of view
        // that is radians: 0.05 moves the slider by about 2.9 degrees.
        const Parameter& p = kPARAMETER_TABLE[selected];
        *p.field(cameras) += step;
        if (selected == kONBOARD_OFFSET_X)
            cameras.onboard->interestOffsetX = cameras.onboard->cameraOffsetX;
        if (p.kind != Kind::plain)
            owner(cameras, selected)->projectionChanged = true;
        // Brings the sliders up to date before updateGUI takes its snapshot, so a mouse move in
        // the same tick starts from the stepped value.
        refleshGUI();
    }
    updateGUI();
}

void cCameraEdit::draw()
{
    if (active)
        drawGUI();
}

void cCameraEdit::drawGUI()
{
    if (root)
        root->draw(_sSceneManager::get(cRenderer::getUISceneManagerID()));
}

void cCameraEdit::finalizeGUI()
{
    if (root) {
        root->destroy();
        delete root;
    }
    root = nullptr;
    // The sliders were appended to the root and are not deleted here; the pointers are only
    // cleared so that none outlives the tree.
    for (cSliderGUI*& slider : sliders)
        slider = nullptr;
}
