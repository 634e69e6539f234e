// The race test's panels: the shader blender editor with its "LIGHT" and "MISC" pages, the car
// panel with the car selector and the car-effect page, and the course-light editor.
#include <cmath>
#include <cstdio>

#include "app/cPathUtil.h"
#include "car/cActor.h"
#include "carmodel/model/cCarModel.h"
#include "course/cCourse.h"
#include "course/cCourseLight.h"
#include "course/model/cCourseModel.h"
#include "devtools/editors/cShaderParamBlenderEditor.h"
#include "devtools/editors/cSimpleCarSelector.h"
#include "devtools/editors/GuiBuild.h"
#include "devtools/gui/cButtonGUI.h"
#include "devtools/gui/cCheckBoxGUI.h"
#include "devtools/gui/cGUIControl.h"
#include "devtools/gui/cListBoxGUI.h"
#include "devtools/gui/cRadioButtonGUI.h"
#include "devtools/gui/cSliderGUI.h"
#include "devtools/gui/cStaticGUI.h"
#include "devtools/gui/cTabGUI.h"
#include "devtools/seqRaceTest.h"
#include "cabinet/sInterface.h"
#include "player/database/cCourseDB.h"
#include "race/base/cRace.h"
#include "race/camera/cCamera.h"
#include "race/camera/cCameraChannel.h"
#include "devtools/DevCamera.h"
#include "render/cRenderer.h"
#include "seq/replay/cSimpleCharacter.h"
#include "ui/layout/cVeloPackManager.h"
#include "ui/race/cVeloGamePack.h"

namespace {

// Width and height shared by the page-wide sliders. The brake sliders keep this height but take
// the narrower width below, because two of them stand side by side on a row.
constexpr float kRACE_TEST_SLIDER_WIDTH = 268.0f;
constexpr float kRACE_TEST_SLIDER_HEIGHT = 8.0f;
constexpr float kRACE_TEST_BRAKE_WIDTH = 122.0f;
// Top of both light sliders. The ranges given to a new light, 20 and 10, lie inside it.
constexpr float kRACE_TEST_LIGHT_MAX = 80.0f;
// The smallest field of view the raceTestSlider offers: a camera needs one above 0.
constexpr float kRACE_TEST_FOV_MIN = 1.1920929e-7f;
// In degrees, as is everything on the slider; the camera itself holds radians, so each crossing
// between the two converts.
constexpr float kRACE_TEST_FOV_MAX = 180.0f;

// A new light: straight down, direction range 20, intensity range 10, no offset, blend 0.95.
constexpr float kRACE_TEST_NEW_DIRECTION_RANGE = 20.0f;
constexpr float kRACE_TEST_NEW_INTENSITY_RANGE = 10.0f;

// Sets the range before handing the slider back, so callers give the starting value afterwards.
// The pointer is only borrowed: destroyUI deletes the root panels and merely clears the slider
// members.
cSliderGUI* raceTestSlider(cGUIControl* page, const char* name, long column, long row, float width, float minimum,
                   float maximum)
{
    cSliderGUI* made = guibuild::make<cSliderGUI>(page, name, column, row);
    made->setSize(width, kRACE_TEST_SLIDER_HEIGHT);
    made->setRange(minimum, maximum);
    return made;
}

// Taking the array by reference keeps its size, so sizeof gives 32 and not the size of a pointer.
// Point 42 becomes "LIGHT_00042"; even a 20-digit number needs only 27 bytes with its terminator.
// Adding, moving and listing lights share this so that their labels agree.
void raceTestLightName(char (&text)[32], unsigned long point)
{
    std::snprintf(text, sizeof text, "LIGHT_%05lu", point);
}

// Null when there is no main channel or it has no current camera, so each caller tests the answer
// before use.
cCamera* raceTestCurrentCamera()
{
    cCameraChannel* channel = DevCamera::mainChannel();
    return channel != nullptr ? channel->getCurrent() : nullptr;
}

cVeloGamePack* raceTestGamePack()
{
    cVeloPackManager* packs = cVeloPackManager::get();
    return packs != nullptr ? packs->getGamePack() : nullptr;
}

} // namespace

// Builds the widget trees hidden and keeps raw pointers to the controls that are read later. No
// race state is needed here: setParamToUI and registCourseLightToUI fill in the values afterwards.
void seqRaceTest::initializeUI()
{
    // Makes a repeated call possible: the members below are overwritten, and the earlier panels
    // would leak if they were not torn down first.
    destroyUI();
    blenderEditor = new cShaderParamBlenderEditor;
    blenderEditor->initialize(carShader, courseShader, effectShader);
    blenderEditor->setEnableVisible(false);
    cTabGUI* tabs = blenderEditor->getTabUI();

    auto* light = new cGUIControl;
    light->initialize();
    light->setName("LIGHT");
    light->setEnableVisible(false);
    lightList = guibuild::make<cListBoxGUI>(light, "LIGHT_LIST", 1, 1);
    lightList->setSize(104.0f, 20.0f);
    addButton = guibuild::make<cButtonGUI>(light, "ADD", 15, 1);
    addButton->setSize(56.0f, 20.0f);
    saveButton = guibuild::make<cButtonGUI>(light, "SAVE", 38, 1);
    saveButton->setSize(36.0f, 20.0f);
    loadButton = guibuild::make<cButtonGUI>(light, "LOAD", 44, 1);
    loadButton->setSize(36.0f, 20.0f);
    removeButton = guibuild::make<cButtonGUI>(light, "REMOVE", 15, 3);
    removeButton->setSize(56.0f, 20.0f);
    showVector = guibuild::make<cCheckBoxGUI>(light, "SHOW VECTOR", 35, 3);
    showVector->setCheck(true);
    illuminanceSlider = raceTestSlider(light, "ILLUMINANCE INTENSITY", 15, 5, kRACE_TEST_SLIDER_WIDTH, 0.0f, kRACE_TEST_LIGHT_MAX);
    illuminanceSlider->setValue(0.0f);
    // Locked until updateLightEditor finds at least one entry in the light list; the direction
    // slider below starts the same way.
    illuminanceSlider->setEnableDragging(false);
    directionSlider = raceTestSlider(light, "DIRECTION INTENSITY", 15, 7, kRACE_TEST_SLIDER_WIDTH, 0.0f, kRACE_TEST_LIGHT_MAX);
    directionSlider->setValue(0.0f);
    directionSlider->setEnableDragging(false);

    auto* misc = new cGUIControl;
    misc->initialize();
    misc->setName("MISC");
    misc->setEnableVisible(false);
    visibleShape = guibuild::make<cRadioButtonGUI>(misc, "VISIBLE_SHAPE", 1, 1);
    // The item values are passed unchanged to setDrawMode by updateUI, so they must stay in step
    // with the model's draw modes, whatever the labels say.
    visibleShape->appendItem("DRAW ALL SHAPES", 0, true);
    visibleShape->appendItem("DRAW FOR DEMO", 1, true);
    visibleShape->appendItem("DRAW FOR HILLCRIMB", 2, true);
    visibleShape->appendItem("DRAW FOR DOWNHILL", 3, true);
    visibleShape->setSelectedItem(0);
    // These captions are placeholders: while a renderer exists, updateUI rewrites all three with
    // the current shadow-map light vector.
    sunVector[0] = guibuild::make<cStaticGUI>(misc, "SUN VECTOR X:", 1, 6);
    sunVector[1] = guibuild::make<cStaticGUI>(misc, "SUN VECTOR Y:", 1, 7);
    sunVector[2] = guibuild::make<cStaticGUI>(misc, "SUN VECTOR Z:", 1, 8);
    guibuild::make<cStaticGUI>(misc, "VIEWER CAMERA", 1, 10);
    cameraRadio = new cRadioButtonGUI;
    cameraRadio->initialize();
    cameraRadio->setPosition(3, 11);
    cameraRadio->setName("CAMERA_RADIO");
    misc->appendControl(cameraRadio);
    // The item values are camera slots, not list positions, so they must be known before this
    // runs. Selecting viewerSlot below matches the trace boxes, which start disabled and are
    // enabled only for another slot.
    cameraRadio->appendItem("NORMAL", int32_t(viewerSlot), true);
    cameraRadio->appendItem("ORBIT", int32_t(orbitSlot), true);
    cameraRadio->setSelectedItem(int32_t(viewerSlot));
    tracePosition = guibuild::make<cCheckBoxGUI>(misc, "TRACE POSITION", 13, 12);
    tracePosition->setEnableCheck(false);
    traceRotation = guibuild::make<cCheckBoxGUI>(misc, "TRACE ROTATION", 13, 13);
    traceRotation->setEnableCheck(false);
    fovSlider = raceTestSlider(misc, "FOV Y", 1, 15, kRACE_TEST_SLIDER_WIDTH, kRACE_TEST_FOV_MIN, kRACE_TEST_FOV_MAX);
    // Seeds the slider from the camera, radians to degrees (1.0 becomes about 57.3). updateUI
    // writes the slider back to the current camera on every call, so an unseeded slider would
    // change the view at once.
    if (const cCamera* camera = raceTestCurrentCamera())
        fovSlider->setValue(camera->fov * kRADIANS_TO_DEGREES);
    viewCollision = guibuild::make<cCheckBoxGUI>(misc, "VIEW COLLISION POLYGON", 1, 17);
    pathOffsetSlider = raceTestSlider(misc, "PATH POINT CAR OFFSET", 1, 19, kRACE_TEST_SLIDER_WIDTH, -50.0f, 50.0f);
    pathOffsetSlider->setValue(0.0f);
    // Once appended, the pages belong to the editor's tabs: destroyUI deletes the editor and never
    // these two pages by themselves.
    if (tabs != nullptr) {
        tabs->appendControl(light);
        tabs->appendControl(misc);
    } else {
        light->destroy();
        delete light;
        misc->destroy();
        delete misc;
        lightList = nullptr;
    }

    carPanel = new cGUIControl;
    carPanel->initialize();
    carPanel->setEnableVisible(false);
    auto* carTabs = guibuild::make<cTabGUI>(carPanel, "CAR_TABS", 4, 10);
    carTabs->setSize(720.0f, 432.0f);
    // The selector stays a separate object because only its base control goes into the tabs. It
    // therefore needs its own update in updateUI and its own deletion in destroyUI.
    carSelector = new cSimpleCarSelector;
    carSelector->initialize(true);
    if (cGUIControl* base = carSelector->grabBaseUI())
        carTabs->appendControl(base);
    auto* effects = new cGUIControl;
    effects->initialize();
    carTabs->appendControl(effects);
    brakeRotor = guibuild::make<cCheckBoxGUI>(effects, "ENABLE BRAKE ROTOR", 19, 1);
    static const char* const kWHEELS[4] = {"FL", "FR", "RL", "RR"};
    // Lays the wheels out two by two: i % 2 picks the column and i / 2 the row. For i = 3, "RR"
    // stands at column 44, row 3, and its slider at column 47, row 2. The index is also the one
    // used for carState.brakeHeat, so the wheel order must not change.
    for (int i = 0; i < 4; ++i) {
        guibuild::make<cStaticGUI>(effects, kWHEELS[i], 24 + 20 * (i % 2), (i / 2) + 2);
        brakeSliders[i] = raceTestSlider(effects, "BRAKE_ROTOR", 27 + 20 * (i % 2), (i / 2) + 1, kRACE_TEST_BRAKE_WIDTH, 0.0f, 1.0f);
        brakeSliders[i]->setValue(0.0f);
        // Follows the check box from the start, since updateUI touches this setting again only
        // when the box is released.
        brakeSliders[i]->setEnableDragging(brakeRotor->isChecked());
        brakeSliders[i]->setEnableShowLabel(false);
    }
    coneLight = guibuild::make<cCheckBoxGUI>(effects, "ENABLE DRAW LIGHT CONE", 1, 20);
    lightGlare = guibuild::make<cCheckBoxGUI>(effects, "ENABLE DRAW LIGHT GLARE EFFECT", 1, 21);
    auraRank = guibuild::make<cRadioButtonGUI>(effects, "AURA RANK", 20, 4);
    static const char* const kRANKS[7] = {"SS", "S1", "S2", "S3", "A1", "A2", "A3"};
    // The index becomes the item value, and updateUI casts it to AURA_CLASS_ID. The order of
    // kRANKS therefore has to follow that enum.
    for (int32_t i = 0; i < 7; ++i)
        auraRank->appendItem(kRANKS[i], i, true);
    // Preselects "S1". As updateUI applies the selection on every call, this is also the rank a
    // game pack receives before anyone touches the page.
    auraRank->setSelectedItem(1);
}

// Carries race state into the controls, the opposite way to most of updateUI. Call it when the
// race or player changes: updateUI keeps pushing the check boxes out, and stale ones would
// overwrite the new state. Each target and source is tested, so a missing one just skips its part.
void seqRaceTest::setParamToUI()
{
    cCourse* course = race != nullptr ? race->getCourse() : nullptr;
    if (cCourseModel* model = course != nullptr ? course->getModel() : nullptr; model != nullptr && blenderEditor != nullptr)
        blenderEditor->setApplicationParamToControl(
            model->getShaderParamBlenderInstance(model->getCurrentShaderParamBlender()),
            uint32_t(model->getCurrentPathPoint()));
    // Matters most while the brake box is ticked, for then updateUI no longer refreshes the
    // sliders from the car but drives the car from them.
    if (player != nullptr)
        for (int i = 0; i < 4; ++i)
            if (brakeSliders[i] != nullptr)
                brakeSliders[i]->setValue(player->carState.brakeHeat[i]);
    if (lightGlare != nullptr)
        if (const cVeloGamePack* pack = raceTestGamePack())
            lightGlare->setCheck(pack->isEnableHeadDrawLightGlare());
    // The player's car stands for the whole field here: updateUI later applies this single check
    // box to every actor that has a model.
    if (coneLight != nullptr && player != nullptr && player->carModel != nullptr)
        coneLight->setCheck(player->carModel->isEnableDrawConeLight());
}

// Rebuilds the list from the course lights, at the start or after a load. Does nothing without
// lights or a list.
void seqRaceTest::registCourseLightToUI()
{
    const cCourseLight* lights = courseLight();
    if (lights == nullptr || lightList == nullptr)
        return;
    // Empties the list first, so that a second call does not show every light twice.
    lightList->removeItem();
    for (unsigned long n = 0; n < lights->getLightNumber(); ++n) {
        const cCourseLight::Light* l = lights->getLightByIndex(n);
        char text[32];
        raceTestLightName(text, l->ulPathPoint);
        // The item value is the path point and not the index n. The other light functions look
        // lights up by that value, so it stays valid when lights are removed or reordered.
        lightList->appendItem(text, int32_t(l->ulPathPoint), false);
    }
    lightList->setSelectedItemByIndex(0);
    lightList->update();
}

// Runs once per frame: shortcuts first, then the controls' own updates, then the reading of their
// states. That order matters, because the pressed, released and selected queries further down
// should reflect the input of this frame.
void seqRaceTest::updateUI()
{
    const bool ctrl = _sInterface::checkStsOn(_sInterface::PORT_KEYBOARD_MOUSE, kKEY_CTRL);
    if (_sInterface::checkTrgOn(_sInterface::PORT_KEYBOARD_MOUSE, kKEY_F5) && blenderEditor != nullptr)
        blenderEditor->setEnableVisible(!blenderEditor->isVisible());
    // F4 counts only without Ctrl, so Ctrl+F4 leaves the car panel alone.
    if (_sInterface::checkTrgOn(_sInterface::PORT_KEYBOARD_MOUSE, kKEY_F4) && !ctrl && carPanel != nullptr)
        carPanel->setEnableVisible(!carPanel->isVisible());
    if (carPanel != nullptr)
        carPanel->update();
    if (carSelector != nullptr)
        carSelector->update();

    cCourse* course = race != nullptr ? race->getCourse() : nullptr;
    cCourseModel* model = course != nullptr ? course->getModel() : nullptr;
    const uint32_t code = course != nullptr ? uint32_t(course->getCourseCode()) : 0;
    // Bits 20 to 23 of the course code hold the time and bits 24 to 27 the weather. A code of
    // 0x01100000 gives time 1 and weather 1, hence model set 1 + 2 * 1 = 3.
    const uint32_t time = (code >> 20) & 0xF, weather = (code >> 24) & 0xF;
    if (blenderEditor != nullptr) {
        // Without a drawn course the editor still runs its controls (the light page among them).
        const cCourseData* data = course != nullptr ? course->getCourseData() : nullptr;
        const uint32_t set = weather + 2 * time;
        // Two four-bit fields can reach 15 + 2 * 15 = 45, so the set is compared with kMODEL_SETS
        // before it is used as an index. Out of range, the editor gets a null set.
        const cCourseModelSet* info =
            data != nullptr && set < uint32_t(cCourseData::kMODEL_SETS) ? &data->modelSets[set] : nullptr;
        blenderEditor->update(
            model != nullptr ? model->getShaderParamBlenderInstance(cCourseModel::kSHADER_PARAM_BLENDER_RACE) : nullptr,
            model != nullptr ? model->getShaderParamBlenderInstance(cCourseModel::kSHADER_PARAM_BLENDER_DEMO) : nullptr,
            model != nullptr ? uint32_t(model->getCurrentPathPoint()) : 0u,
            cShaderParamBlenderEditor::COURSE_TIME(time), info);
        if (blenderEditor->isUpdatedCarShaderParam(true))
            for (long i = 0; i < cRace::kMAX_ACTORS; ++i)
                if (cActor* actor = race->getActor(i); actor != nullptr && actor->carModel != nullptr)
                    actor->carModel->updateAttachedMaterial();
        if (model != nullptr) {
            model->setEnableShaderParamBlender(blenderEditor->isEnableShaderParamBlender());
            // The target is passed on only when it changes, unlike the enable flag above, which is
            // written on every call. A blender chosen elsewhere thus stays in force until the user
            // picks another.
            if (blenderEditor->isOnChangeTarget())
                model->setCurrentShaderParamBlender(
                    cCourseModel::SHADER_PARAM_BLENDER_ID(blenderEditor->getTarget()));
        }
    }

    // Comes after the editor's update, which runs the light page's buttons. By day the page can
    // still be opened, but its buttons and sliders have no effect on the lights.
    if (isNight())
        updateLightEditor();

    // Acts only on a fresh selection, so a draw mode set by other code is not overwritten on every
    // frame.
    if (visibleShape != nullptr && visibleShape->isOnSelected() && model != nullptr)
        if (const cRadioButtonGUI::Item* item = visibleShape->getSelectedItem())
            model->setDrawMode(uint32_t(item->value));
    if (const cRenderer* r = cRenderer::_pInstance) {
        // Copied into an array so that one loop can pair each component with its letter and its
        // caption.
        const _sSerial::_sVector3d sun = r->getShadowMapLightVector(0);
        const float v[3] = {sun.x, sun.y, sun.z};
        static const char kAXES[3] = {'X', 'Y', 'Z'};
        for (int i = 0; i < 3; ++i)
            if (sunVector[i] != nullptr) {
                char text[64];
                // An ordinary component needs about 35 bytes. A huge float printed with %f can
                // exceed 64, in which case snprintf cuts the text short instead of running past
                // the buffer.
                std::snprintf(text, sizeof text, "SUN VECTOR %c(SHADOWMAP): %f", kAXES[i], double(v[i]));
                sunVector[i]->setName(text);
            }
    }
    cCameraChannel* channel = DevCamera::mainChannel();
    if (cameraRadio != nullptr && cameraRadio->isOnSelected()) {
        // The trace boxes apply to any choice but the viewer slot, so they are switched along with
        // the radio button.
        const bool tools = chosenCameraSlot() != viewerSlot;
        tracePosition->setEnableCheck(tools);
        traceRotation->setEnableCheck(tools);
        const cCamera* current = raceTestCurrentCamera();
        // Switches the view only if one of the two tool cameras is showing; while another camera
        // is current, the choice merely stays in the radio button. The slots are tested first so
        // that a negative one never reaches getCamera.
        if (channel != nullptr && current != nullptr
            && ((viewerSlot >= 0 && current == channel->getCamera(viewerSlot))
                || (orbitSlot >= 0 && current == channel->getCamera(orbitSlot))))
            setViewerCamera();
    }
    if (brakeRotor != nullptr && brakeRotor->isOnReleased())
        for (cSliderGUI* s : brakeSliders)
            s->setEnableDragging(brakeRotor->isChecked());
    // The check box decides which way the values flow: ticked, the sliders set the player's brake
    // heat; unticked, the sliders display it. Ticking the box therefore starts from the heat last
    // shown.
    if (brakeRotor != nullptr && player != nullptr)
        for (int i = 0; i < 4; ++i) {
            float& heat = player->carState.brakeHeat[i];
            if (brakeRotor->isChecked()) {
                const float v = brakeSliders[i]->getValue();
                // Keeps the heat within 0 to 1: 1.3 becomes 1 and -0.2 becomes 0. A non-finite
                // value gives 0, so even positive infinity does not end up at the upper limit.
                heat = std::isfinite(v) ? std::fmin(1.0f, std::fmax(0.0f, v)) : 0.0f;
            } else {
                brakeSliders[i]->setValue(heat);
            }
        }
    cVeloGamePack* pack = raceTestGamePack();
    // Written on every call, so the check box overrides any other change to this setting until
    // setParamToUI reads it again.
    if (pack != nullptr && lightGlare != nullptr)
        pack->setEnableDrawHeadLightGlare(lightGlare->isChecked());
    // Repeated for all actors on each call, so a car whose model arrives later picks up the
    // setting too. Slots without an actor or a model are passed over.
    if (coneLight != nullptr && race != nullptr)
        for (long i = 0; i < cRace::kMAX_ACTORS; ++i)
            if (cActor* actor = race->getActor(i); actor != nullptr && actor->carModel != nullptr)
                actor->carModel->setEnableDrawConeLight(coneLight->isChecked());
    // Uses the standing selection and not the selection event, so a game pack created after the
    // click still gets the rank.
    if (pack != nullptr && auraRank != nullptr)
        if (const cRadioButtonGUI::Item* item = auraRank->getSelectedItem())
            pack->setAuraRank(0, cVeloGamePack::AURA_CLASS_ID(item->value));
    // Drives whichever camera is current. After a camera switch the new one takes over the
    // slider's angle: 60 degrees is stored as about 1.047 radians.
    if (cCamera* camera = raceTestCurrentCamera(); camera != nullptr && fovSlider != nullptr) {
        camera->fov = fovSlider->getValue() * kDEGREES_TO_RADIANS;
        // Goes together with the write above and is raised even when the angle is unchanged.
        camera->projectionChanged = true;
    }
}

// Handles adding, removing, slider edits, saving and loading, in that order. A save thus includes
// the slider values of the same frame, and a load comes last, when no pointer into the old lights
// is used any more.
void seqRaceTest::updateLightEditor()
{
    cCourseLight* lights = courseLight();
    if (lights == nullptr || lightList == nullptr)
        return;
    if (addButton != nullptr && addButton->isOnReleased() && player != nullptr) {
        const float at = player->pathPosition;
        // Drops the fraction, so 12.9 gives point 12. Negative and non-finite positions become 0
        // first, because converting them to an unsigned integer is undefined.
        const uint32_t p = std::isfinite(at) && at > 0.0f ? uint32_t(at) : 0u;
        cCourseLight::Light light{};
        light.ulPathPoint = p;
        light.vDirection = {0.0f, -1.0f, 0.0f};
        light.fDirectionRange = kRACE_TEST_NEW_DIRECTION_RANGE;
        light.fIntensityRange = kRACE_TEST_NEW_INTENSITY_RANGE;
        // Places the light 2 units up the y axis from its path point.
        light.vOffset = {0.0f, 2.0f, 0.0f};
        light.fDirectionBlend = 0.95f;
        // A path point has one list entry at most. The test must precede appendLight, after which
        // the point would count as taken and its entry would be left out.
        if (!lights->isExistPathPoint(p)) {
            char text[32];
            raceTestLightName(text, p);
            lightList->appendItem(text, int32_t(p), true);
        }
        lights->appendLight(light);
    }
    // Fetched after the add step, since appending to the list may move its items or change the
    // selection.
    const cListBoxGUI::Item* selected = lightList->getSelectedItem();
    if (removeButton != nullptr && removeButton->isOnReleased() && selected != nullptr
        && lights->isExistPathPoint(uint32_t(selected->value))) {
        lights->removeLightByPathPoint(uint32_t(selected->value));
        // Light first, entry second: the item supplies the path point, and its pointer must not be
        // used once the entry is gone. The selection is then read afresh for the steps below and
        // may be null.
        lightList->removeItem(lightList->getSelectedItemIndex());
        selected = lightList->getSelectedItem();
    }
    if (selected != nullptr)
        if (cCourseLight::LightInfo* info = lights->getLightInfoByPathPoint(uint32_t(selected->value))) {
            // On the frame of selection the sliders take the light's values; on later frames they
            // write to it. Without that first step, picking a light of 30 after one of 10 would at
            // once overwrite the 30 with 10.
            if (lightList->isOnSelected()) {
                illuminanceSlider->setValue(info->fIntensityRange);
                directionSlider->setValue(info->fDirectionRange);
            } else {
                info->fIntensityRange = illuminanceSlider->getValue();
                info->fDirectionRange = directionSlider->getValue();
            }
        }
    const bool any = lightList->getItemNumber() > 0;
    illuminanceSlider->setEnableDragging(any);
    directionSlider->setEnableDragging(any);
    const cCourse* course = race->getCourse();
    const cCourseData* data = course != nullptr ? course->getCourseData() : nullptr;
    const char* file = data != nullptr ? data->lightSetting : "";
    if (saveButton != nullptr && saveButton->isOnReleased()) {
        if (lights->serialize(file))
            blenderEditor->putMessage(_sFix::FIX_COLOR_WHITE, "save light setting.");
        else
            blenderEditor->putMessage(_sFix::FIX_COLOR_RED, "failed to save light setting.");
    }
    // Only a successful load rebuilds the list, whose entries would otherwise name the old lights.
    // A failed one leaves the list as it stands.
    if (loadButton != nullptr && loadButton->isOnReleased()) {
        if (lights->deserialize(file)) {
            blenderEditor->putMessage(_sFix::FIX_COLOR_WHITE, "load light setting.");
            registCourseLightToUI();
        } else {
            blenderEditor->putMessage(_sFix::FIX_COLOR_RED, "failed to load light setting.");
        }
    }
}

// Turns the selected light to viewDirection. The lookup yields a const light, so a copy is changed
// and passed to appendLight under the same path point, keeping its ranges, offset and blend.
void seqRaceTest::aimSelectedLight()
{
    cCourseLight* lights = courseLight();
    const cListBoxGUI::Item* selected = lightList != nullptr ? lightList->getSelectedItem() : nullptr;
    if (lights == nullptr || selected == nullptr)
        return;
    const cCourseLight::Light* light = lights->getLightByPathPoint(uint32_t(selected->value));
    if (light == nullptr)
        return;
    cCourseLight::Light copy = *light;
    copy.vDirection = viewDirection;
    lights->appendLight(copy);
}

// Looks for an unlit point by going round the path in strides of step, at most n - 1 of them.
// Getting p back means that no move is possible. If step and n share a factor, only some points
// are visited: with n = 10 and step 2, an even p meets even points only.
uint32_t seqRaceTest::nextFreePathPoint(const cCourseLight& lights, uint32_t p, int32_t step, uint32_t n)
{
    if (n <= 1 || step == 0)
        return p;
    // (n + p + k * step) mod n, in 64 bits so that no sum wraps.
    for (uint32_t k = 1; k < n; ++k) {
        // With n = 10, p = 8 and step 3, the first candidate is 21 % 10 = 1. With p = 2 and step
        // -5, k = 3 gives -3, which the next line lifts to 7.
        const int64_t candidate = (int64_t(n) + int64_t(p) + int64_t(k) * step) % int64_t(n);
        const uint32_t c = uint32_t(candidate < 0 ? candidate + int64_t(n) : candidate);
        if (!lights.isExistPathPoint(c))
            return c;
    }
    return p;
}

// Moves the selected light along the centre path to the next free point. Since the path point is
// the light's key, the move is a removal followed by an append, and the list entry is changed to
// match.
void seqRaceTest::moveSelectedLight(int32_t step)
{
    cCourseLight* lights = courseLight();
    cListBoxGUI::Item* selected = lightList != nullptr ? lightList->getSelectedItem() : nullptr;
    const cCourse* course = race != nullptr ? race->getCourse() : nullptr;
    const cPathUtil* centre = course != nullptr ? course->getCenterPath() : nullptr;
    if (lights == nullptr || selected == nullptr || centre == nullptr || centre->pointCount <= 1)
        return;
    const uint32_t p = uint32_t(selected->value);
    const cCourseLight::Light* light = lights->getLightByPathPoint(p);
    if (light == nullptr)
        return;
    const uint32_t c = nextFreePathPoint(*lights, p, step, uint32_t(centre->pointCount));
    // No free point was found, so the light and its entry stay untouched.
    if (c == p)
        return;
    // Copied before the removal, because the pointer leads into the light collection and may
    // dangle afterwards.
    cCourseLight::Light copy = *light;
    lights->removeLightByPathPoint(p);
    copy.ulPathPoint = c;
    lights->appendLight(copy);
    char text[32];
    raceTestLightName(text, c);
    // Changes label and value together. With the old value left in place, the next lookup from
    // this entry would search for a point that no longer has the light.
    lightList->setItemInfo(lightList->getSelectedItemIndex(), text, int32_t(c));
}

// Deletes the three objects held here directly and clears every pointer to their children. The
// null tests elsewhere then treat the panels as absent, and initializeUI can start over.
void seqRaceTest::destroyUI()
{
    // The car panel goes before the selector, whose base control sits in the panel's tabs.
    if (carPanel != nullptr) {
        carPanel->destroy();
        delete carPanel;
        carPanel = nullptr;
    }
    if (carSelector != nullptr) {
        carSelector->destroy();
        delete carSelector;
        carSelector = nullptr;
    }
    if (blenderEditor != nullptr) {
        blenderEditor->destroy();
        delete blenderEditor;
        blenderEditor = nullptr;
    }
    // From here on the pointers are only cleared: their controls belonged to the trees destroyed
    // above, and deleting them again would free them twice.
    lightList = nullptr;
    addButton = saveButton = loadButton = removeButton = nullptr;
    illuminanceSlider = directionSlider = pathOffsetSlider = fovSlider = nullptr;
    showVector = tracePosition = traceRotation = viewCollision = brakeRotor = coneLight = lightGlare = nullptr;
    visibleShape = cameraRadio = auraRank = nullptr;
    // Looping by reference to the pointer clears the array elements themselves; a plain copy would
    // leave them dangling.
    for (cStaticGUI*& s : sunVector)
        s = nullptr;
    for (cSliderGUI*& s : brakeSliders)
        s = nullptr;
}
