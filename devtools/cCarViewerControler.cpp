/*
 * Builds a tree of developer controls for one car and turns their positions into plain numbers and
 * flags. initialize drops an earlier tree, takes the four strokes from the car, then builds the
 * pages under one root that owns them. update polls the buttons, flips the lamp flags and carries
 * out the reset. The getters read the controls directly and store nothing, so a moved slider shows
 * at the next read. A null root means no panel: destroy clears the control pointers, and the
 * getters then answer 0 or false.
 */
#include "devtools/cCarViewerControler.h"

#include <cmath>
#include <cstdio>

#include "devtools/editors/GuiBuild.h"
#include "devtools/gui/cButtonGUI.h"
#include "devtools/gui/cCheckBoxGUI.h"
#include "devtools/gui/cGUIControl.h"
#include "devtools/gui/cRadioButtonGUI.h"
#include "devtools/gui/cSliderGUI.h"
#include "devtools/gui/cTabGUI.h"
#include "player/database/cCarData.h"

namespace {

using guibuild::make;

constexpr const char* kCVC_CORNERS[4] = {"FL", "FR", "RL", "RR"};
// The order is a contract: entries go in groups of three, and both the ranges in buildMuffler and
// the start indices 0, 3, 6 and 9 passed to readMuffler count on it.
constexpr const char* kCVC_MUFFLER_NAMES[12] = {
    "muffler translate x",         "muffler translate y",         "muffler translate z",
    "muffler rotation x",          "muffler rotation y",          "muffler rotation z",
    "muffler locator translate x", "muffler locator translate y", "muffler locator translate z",
    "muffler locator rotation x",  "muffler locator rotation y",  "muffler locator rotation z"};
constexpr float kCVC_MUFFLER_TRANSLATE = 0.7f;
constexpr float kCVC_MUFFLER_ROTATE = 60.0f; // degrees
constexpr float kCVC_BODY_ROTATE = 45.0f;    // degrees
constexpr float kCVC_STEER = 0.5f;

// left and right are the values at the two ends, and left may be the larger: the max strokes use
// this to run downwards.
cSliderGUI* cvcSlider(cGUIControl* page, const char* name, long row, float left, float right,
                   float start)
{
    cSliderGUI* s = make<cSliderGUI>(page, name, 1, row, cCarViewerControler::kSLIDER_W,
                                     cCarViewerControler::kSLIDER_H);
    s->setRange(left, right);
    s->setValue(start);
    return s;
}

float cvcValueOf(const cSliderGUI* s)
{
    return s ? s->getValue() : 0.0f;
}

bool cvcChecked(const cCheckBoxGUI* box)
{
    return box && box->isChecked();
}

} // namespace

cCarViewerControler::~cCarViewerControler()
{
    // Inside a destructor the virtual call resolves to this class's own destroy, so an override in
    // a derived class does not run here.
    destroy();
}

void cCarViewerControler::initialize(const cCarData* car)
{
    // A second initialize would otherwise overwrite the root pointer and leak the old tree.
    destroy();
    // buildLight labels both buttons OFF, so the flags have to start false to agree with them.
    lightOn = brakeOn = false;
    for (int i = 0; i < 4; ++i) {
        // A stroke the table could not give as a number would make every slider of it unusable.
        const float v = car ? car->parameters[kSTROKE_PARAMETER + i] : 0.0f;
        // NaN and infinities become 0. The array is kept after building because the reset in
        // update returns to these values.
        carStrokes[i] = std::isfinite(v) ? v : 0.0f;
    }
    root = make<cGUIControl>(nullptr, "CAR VIEWER", 0, 0);
    tab = make<cTabGUI>(root, "Suspension", 120, 10, 400, 450);
    buildSuspension(carStrokes);
    buildMuffler();
    buildLight();
    buildColor(car);
    buildMisc();
    // This is the name buildSuspension gives its page, capital P included; it differs from the
    // title given to the tab control above.
    tab->setEnableVisibleTab("SusPension");
}

void cCarViewerControler::buildSuspension(const float strokes[4])
{
    suspensionPage = make<cGUIControl>(tab, "SusPension", 0, 0);
    // Max strokes run from twice the stroke on the left to 0, min strokes from 0 to twice it;
    // each starts at the car's own stroke.
    strokeFrontMax = cvcSlider(suspensionPage, "sus_stroke_frnt_max", 1, 2 * strokes[0], 0, strokes[0]);
    strokeFrontMin = cvcSlider(suspensionPage, "sus_stroke_frnt_min", 3, 0, 2 * strokes[1], strokes[1]);
    strokeRearMax = cvcSlider(suspensionPage, "sus_stroke_rear_max", 5, 2 * strokes[2], 0, strokes[2]);
    strokeRearMin = cvcSlider(suspensionPage, "sus_stroke_rear_min", 7, 0, 2 * strokes[3], strokes[3]);
    carRotX = cvcSlider(suspensionPage, "Car Rotation X", 10, -kCVC_BODY_ROTATE, kCVC_BODY_ROTATE, 0);
    carRotZ = cvcSlider(suspensionPage, "Car Rotation Z", 12, -kCVC_BODY_ROTATE, kCVC_BODY_ROTATE, 0);
    for (int i = 0; i < 4; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Sus Stroke %s Check", kCVC_CORNERS[i]);
        cornerStroke[i] = cvcSlider(suspensionPage, name, 14 + 2 * i, -1, 1, 0);
    }
    resetButton = make<cButtonGUI>(suspensionPage, "Reset", 1, 22, 100, 24);
    rotateTire = make<cCheckBoxGUI>(suspensionPage, "Rotate Tire", 35, 24);
    rotateTire->setCheck(true);
}

void cCarViewerControler::buildMuffler()
{
    mufflerPage = make<cGUIControl>(tab, "Muffler", 0, 0);
    for (int i = 0; i < 12; ++i) {
        // i / 3 is the group number: 0 and 2 are translations with range 0.7, 1 and 3 rotations
        // with range 60. Slider 7 gives 7 / 3 = 2, even, so it gets the translation range.
        const float range = (i / 3) % 2 == 0 ? kCVC_MUFFLER_TRANSLATE : kCVC_MUFFLER_ROTATE;
        muffler[i] = cvcSlider(mufflerPage, kCVC_MUFFLER_NAMES[i], 1 + 2 * i, -range, range, 0);
    }
    mufLocCheck = make<cCheckBoxGUI>(mufflerPage, "Muffler Locator Check", 1, 25);
    mufLocEdit = make<cCheckBoxGUI>(mufflerPage, "Muffler Locator Edit", 3, 26);
}

void cCarViewerControler::buildLight()
{
    lightPage = make<cGUIControl>(tab, "Light", 0, 0);
    lightButton = make<cButtonGUI>(lightPage, "Light OFF", 1, 1, 100, 24);
    brakeButton = make<cButtonGUI>(lightPage, "Brake OFF", 1, 3, 100, 24);
    brakeRotor = cvcSlider(lightPage, "Brake Rotor", 5, 0, 1, 0);
}

void cCarViewerControler::buildColor(const cCarData* car)
{
    colorPage = make<cGUIControl>(tab, "BodyColor", 0, 0);
    colorRadio = make<cRadioButtonGUI>(colorPage, "BODY COLOR RADIO", 2, 1);
    if (!car)
        return;
    for (size_t i = 0; i < car->colors.size(); ++i) {
        const cCarColor& c = car->colors[i];
        const uint32_t flags = uint32_t(c.flags);
        char label[cRadioButtonGUI::kTEXT_SIZE];
        // The label shows bits 1, 2 and 3 of the flags one by one, then the whole value in
        // decimal. Flags of 10 (binary 1010) under the name X give X/1/0/1/10. snprintf cuts an
        // overlong label at the buffer's end, so a long name costs the trailing numbers.
        std::snprintf(label, sizeof label, "%s/%u/%u/%u/%lu", c.name.c_str(), (flags >> 1) & 1u,
                      (flags >> 2) & 1u, (flags >> 3) & 1u, static_cast<unsigned long>(flags));
        // The item's value is the colour's index in the record; getMaterialColorID hands it back
        // as the id.
        colorRadio->appendItem(label, int32_t(i), true);
    }
    if (!car->colors.empty())
        colorRadio->setSelectedItem(0);
}

void cCarViewerControler::buildMisc()
{
    miscPage = make<cGUIControl>(tab, "misc", 0, 0);
    steering = cvcSlider(miscPage, "steering", 1, -kCVC_STEER, kCVC_STEER, 0);
    stickerFront = make<cCheckBoxGUI>(miscPage, "StickerFront", 1, 3);
    stickerSide = make<cCheckBoxGUI>(miscPage, "Sticker Side", 1, 5);
    stickerRear = make<cCheckBoxGUI>(miscPage, "Sticker Rear", 1, 7);
    stickerFront->setCheck(true);
    stickerSide->setCheck(true);
    stickerRear->setCheck(true);
}

void cCarViewerControler::destroy()
{
    if (!root)
        return;
    root->destroy();
    delete root;
    // Every control went with the root.
    root = nullptr;
    // The getters test these pointers, so one left set would be read after its control was freed.
    // A control added to the class needs clearing here too. The lamp flags and carStrokes keep
    // their values until the next initialize.
    tab = nullptr;
    suspensionPage = mufflerPage = lightPage = colorPage = miscPage = nullptr;
    strokeFrontMax = strokeFrontMin = strokeRearMax = strokeRearMin = nullptr;
    carRotX = carRotZ = nullptr;
    for (cSliderGUI*& s : cornerStroke)
        s = nullptr;
    for (cSliderGUI*& s : muffler)
        s = nullptr;
    resetButton = lightButton = brakeButton = nullptr;
    rotateTire = mufLocEdit = mufLocCheck = stickerFront = stickerSide = stickerRear = nullptr;
    brakeRotor = steering = nullptr;
    colorRadio = nullptr;
}

void cCarViewerControler::update()
{
    if (!root)
        return;
    // Comes before the button checks so that they see this frame's events.
    root->update();
    // A hidden tree is not updated, so its controls keep the events of the last frame it was:
    // read again, they would toggle the lamps every frame.
    if (!root->isVisible())
        return;
    // The buttons are used without a null check because initialize builds all the pages whenever
    // it sets root.
    if (lightButton->isOnReleased()) {
        lightOn = !lightOn;
        lightButton->setName(lightOn ? "Light ON" : "Light OFF");
    }
    if (brakeButton->isOnReleased()) {
        brakeOn = !brakeOn;
        brakeButton->setName(brakeOn ? "Brake ON" : "Brake OFF");
    }
    if (resetButton->isOnReleased()) {
        // The corner strokes, the muffler and the rest keep what the developer set.
        strokeFrontMax->setValue(carStrokes[0]);
        strokeFrontMin->setValue(carStrokes[1]);
        strokeRearMax->setValue(carStrokes[2]);
        strokeRearMin->setValue(carStrokes[3]);
        carRotX->setValue(0.0f);
        carRotZ->setValue(0.0f);
    }
}

void cCarViewerControler::draw(_sSceneManager* manager)
{
    if (root)
        root->draw(manager);
}

void cCarViewerControler::setEnableVisible(bool visible)
{
    if (root)
        root->setEnableVisible(visible);
}

bool cCarViewerControler::isVisible() const
{
    return root && root->isVisible();
}

float cCarViewerControler::getSusStroke_FrontMax() const { return cvcValueOf(strokeFrontMax); }
float cCarViewerControler::getSusStroke_FrontMin() const { return cvcValueOf(strokeFrontMin); }
float cCarViewerControler::getSusStroke_RearMax() const { return cvcValueOf(strokeRearMax); }
float cCarViewerControler::getSusStroke_RearMin() const { return cvcValueOf(strokeRearMin); }

float cCarViewerControler::getSusStrokeValue(unsigned long i) const
{
    // i is unsigned, so a negative argument arrives as a huge number and is turned away by the
    // same test.
    return i < 4 ? cvcValueOf(cornerStroke[i]) : 0.0f;
}

float cCarViewerControler::getCarRotX() const { return cvcValueOf(carRotX) * kDEG_TO_RAD; }
float cCarViewerControler::getCarRotZ() const { return cvcValueOf(carRotZ) * kDEG_TO_RAD; }

// Reads the three sliders from first on; first may be at most 9, since first + 2 has to stay
// inside the 12. A scale of 1 keeps the slider's value, while kDEG_TO_RAD turns 60 degrees into
// about 1.047.
void cCarViewerControler::readMuffler(int first, float scale, float out[3]) const
{
    for (int i = 0; i < 3; ++i)
        out[i] = cvcValueOf(muffler[first + i]) * scale;
}

void cCarViewerControler::getMufflerTRSOffset(float out[3]) const { readMuffler(0, 1.0f, out); }
void cCarViewerControler::getMufflerROTOffset(float out[3]) const { readMuffler(3, kDEG_TO_RAD, out); }
void cCarViewerControler::getMufflerLocTRSOffset(float out[3]) const { readMuffler(6, 1.0f, out); }
void cCarViewerControler::getMufflerLocROTOffset(float out[3]) const { readMuffler(9, kDEG_TO_RAD, out); }

bool cCarViewerControler::isEnableRotateTire() const { return cvcChecked(rotateTire); }
bool cCarViewerControler::isEnableMufLocCheck() const { return cvcChecked(mufLocCheck); }
bool cCarViewerControler::isEnableMufLocEdit() const { return cvcChecked(mufLocEdit); }
bool cCarViewerControler::isEnableStickerFront() const { return cvcChecked(stickerFront); }
bool cCarViewerControler::isEnableStickerSide() const { return cvcChecked(stickerSide); }
bool cCarViewerControler::isEnableStickerRear() const { return cvcChecked(stickerRear); }
float cCarViewerControler::getBrakeRotorValue() const { return cvcValueOf(brakeRotor); }
float cCarViewerControler::getSteerValue() const { return cvcValueOf(steering); }

uint32_t cCarViewerControler::getMaterialColorID() const
{
    // No radio, no selection and a negative value all give 0, which is also the index of the first
    // colour, so a caller cannot tell these cases apart by the id.
    const cRadioButtonGUI::Item* item = colorRadio ? colorRadio->getSelectedItem() : nullptr;
    return item && item->value >= 0 ? uint32_t(item->value) : 0u;
}
