// The character viewer's pages: the toon shader page in the shader parameter editor, the "TEST"
// page of the slots, hands, eyes, faces and cameras, the outline page with the edge transparency
// ramp, and what each does in an update and a draw.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "course/cCourse.h"
#include "course/model/cCourseModel.h"
#include "devtools/DevCamera.h"
#include "devtools/editors/GuiBuild.h"
#include "devtools/editors/cShaderParamEditor.h"
#include "devtools/editors/cSimpleCourseViewer.h"
#include "devtools/gui/cButtonGUI.h"
#include "devtools/gui/cCheckBoxGUI.h"
#include "devtools/gui/cListBoxGUI.h"
#include "devtools/gui/cRadioButtonGUI.h"
#include "devtools/gui/cSliderGUI.h"
#include "devtools/gui/cStaticGUI.h"
#include "devtools/gui/cTabGUI.h"
#include "devtools/seqCharacterViewer.h"
#include "app/cPathUtil.h"
#include "engine/render/sFix.h"
#include "engine/scene/node/sNode.h"
#include "engine/scene/node/sTree.h"
#include "engine/scene/scene/sCamera.h"
#include "engine/scene/scene/sSceneManager.h"
#include "engine/system/sSystem.h"
#include "player/database/cCourseDB.h"
#include "race/camera/cCameraChannel.h"
#include "race/camera/cViewerCamera.h"
#include "render/cRenderer.h"
#include "render/cShaderParamBlender.h"
#include "render/characters/cCharacterModel.h"
#include "render/characters/cRivalScene.h"
#include "render/shaders/cCarShader.h"
#include "render/shaders/cCourseShader.h"
#include "render/shaders/cEdgeShader.h"
#include "render/shaders/cEffectShader.h"
#include "render/shaders/cShaderGroupManager.h"
#include "render/shaders/cSorvelShader.h"

using guibuild::make;

namespace {

// The demo keys of a model set, by point: toon, car fog, light scattering, effect.
constexpr int kDEMO_SLOTS[2][4] = {{26, 24, 23, 25}, {30, 28, 27, 29}};

cSliderGUI* slider(cGUIControl* page, const char* name, long row, float width, float lo, float hi)
{
    cSliderGUI* s = make<cSliderGUI>(page, name, 1, row, width, 6.0f);
    s->setRange(lo, hi);
    return s;
}

template <class T>
T* groupNamed(const char* name)
{
    cShaderGroupManager* groups = cRenderer::shaderGroupManager();
    return groups ? dynamic_cast<T*>(groups->getShaderGroupByName(name)) : nullptr;
}

int32_t listValue(const cListBoxGUI* list)
{
    const cListBoxGUI::Item* item = list ? list->getSelectedItem() : nullptr;
    return item ? item->value : 0; // an empty expression list reads as face 0
}

} // namespace

void seqCharacterViewer::demoSettingNames(const cCourseModelSet& set, int32_t point,
                                          const char* names[4])
{
    const int p = point == 1 ? 1 : 0;
    for (int i = 0; i < 4; ++i)
        names[i] = set.files[kDEMO_SLOTS[p][i]];
}

// ---- Building ----

void seqCharacterViewer::initializeUI()
{
    editor = new cShaderParamEditor;
    editor->initialize(groupNamed<cCarShader>("carDF"), groupNamed<cCourseShader>("bg"),
                       groupNamed<cEffectShader>("ef"));
    editor->setEnableVisible(true);

    root = new cGUIControl;
    root->initialize();
    tab = make<cTabGUI>(root, "ALL_TAB", 0, 0);
    tab->setScreenPosition(100.0f, 2.0f);
    tab->setSize(412.0f, 496.0f);
    if (courseViewer) {
        if (cGUIControl* panel = courseViewer->grabBaseUI()) {
            panel->setEnableVisible(true);
            tab->appendControl(panel);
        }
    }
    buildShaderPage();
    buildTestPage();
    buildEdgePage();
}

void seqCharacterViewer::buildShaderPage()
{
    shaderPage = new cGUIControl;
    shaderPage->initialize();
    shaderPage->setName("SHADER");
    shaderPage->setEnableVisible(true);
    shaderSave = make<cButtonGUI>(shaderPage, "save", 1, 1, 40.0f, 20.0f);
    shaderLoad = make<cButtonGUI>(shaderPage, "load", 7, 1, 40.0f, 20.0f);
    editTarget = make<cRadioButtonGUI>(shaderPage, "EDIT_TARGET", 13, 1);
    editTarget->appendItem("BEGIN", 0, true);
    editTarget->appendItem("END", 1, true);
    editTarget->setSelectedItem(0);
    ambientIntensity = slider(shaderPage, "ambient light intensity", 5, 384.0f, 0.0f, 5.0f);
    frontIntensity = slider(shaderPage, "front light intensity", 7, 384.0f, 0.0f, 5.0f);
    diffuseThreshold = slider(shaderPage, "diffuse threshold", 10, 384.0f, 0.0f, 1.0f);
    boundaryWidth = slider(shaderPage, "boundary width", 12, 384.0f, 0.0f, 1.0f);
    fresnelColor[0] = slider(shaderPage, "fresnel color R", 15, 256.0f, 0.0f, 1.0f);
    fresnelColor[1] = slider(shaderPage, "fresnel color G", 17, 256.0f, 0.0f, 1.0f);
    fresnelColor[2] = slider(shaderPage, "fresnel color B", 19, 256.0f, 0.0f, 1.0f);
    fresnelScale = slider(shaderPage, "fresnel scale", 22, 384.0f, 0.0f, 2.0f);
    fresnelBias = slider(shaderPage, "fresnel bias", 24, 384.0f, -1.0f, 1.0f);
    if (cTabGUI* editorTab = editor ? editor->getTabUI() : nullptr) {
        editorTab->appendControl(0, shaderPage);
        editorTab->setEnableVisibleTab("SHADER");
    } else {
        root->appendControl(shaderPage); // owned by the tree all the same
        shaderPage->setEnableVisible(false);
    }
}

void seqCharacterViewer::buildTestPage()
{
    testPage = make<cGUIControl>(tab, "TEST", 0, 0);
    testPage->setEnableVisible(false);
    make<cStaticGUI>(testPage, "[TARGET]", 2, 1);
    target = make<cRadioButtonGUI>(testPage, "TARGET", 4, 2);
    for (uint32_t i = 0; i < kSLOTS; ++i) {
        char label[32];
        std::snprintf(label, sizeof label, "SLOT %lu", (unsigned long)i);
        target->appendItem(label, int32_t(i), true);
    }
    target->setSelectedItem(0);
    leftHand = make<cRadioButtonGUI>(testPage, "LEFT_HAND", 14, 13);
    rightHand = make<cRadioButtonGUI>(testPage, "RIGHT_HAND", 2, 13);
    for (cRadioButtonGUI* hand : {leftHand, rightHand}) {
        for (int32_t shape = 0; shape < 9; ++shape)
            hand->appendItem(kHAND_LABELS[shape], shape, false);
        hand->setSelectedItem(0);
    }
    eye = make<cRadioButtonGUI>(testPage, "EYE", 27, 13);
    make<cStaticGUI>(testPage, "[CAMERA]", 2, 8);
    cameraRadio = make<cRadioButtonGUI>(testPage, "CAMERA_RADIO", 4, 9);
    cameraRadio->appendItem("VIEWER", int32_t(viewerCameraSlot), true);
    cameraRadio->appendItem("ORBIT", int32_t(orbitCameraSlot), true);
    cameraRadio->setSelectedItem(int32_t(viewerCameraSlot));
    tracePosition = make<cCheckBoxGUI>(testPage, "TRACE POSITION", 13, 10);
    tracePosition->setEnableCheck(false);
    traceRotation = make<cCheckBoxGUI>(testPage, "TRACE ROTATION", 13, 11);
    traceRotation->setEnableCheck(false);
    trimmingLine = make<cCheckBoxGUI>(testPage, "TRIMMING LINE", 1, 23);
    mistLens = make<cCheckBoxGUI>(testPage, "MIST LENS", 21, 23);
    motion = make<cCheckBoxGUI>(testPage, "MOTION", 37, 23);
    freezeFacial = make<cCheckBoxGUI>(testPage, "FREEZE FACIAL", 1, 25);
    freezeFacial->setCheck(false);
    faceLists[0] = make<cListBoxGUI>(testPage, "EXPRESSION", 3, 26, 64.0f, 16.0f);
    faceLists[1] = make<cListBoxGUI>(testPage, "PRONUNCIATION", 12, 26, 88.0f, 16.0f);
    faceLists[2] = make<cListBoxGUI>(testPage, "EXPRESSION", 28, 26, 64.0f, 16.0f);
    faceLists[3] = make<cListBoxGUI>(testPage, "PRONUNCIATION", 37, 26, 88.0f, 16.0f);
    for (cListBoxGUI* list : faceLists)
        list->setEnableSelect(false);
    for (int i : {1, 3}) {
        for (int32_t p = 0; p < 7; ++p)
            faceLists[i]->appendItem(kPRONUNCIATION_LABELS[p], p, false);
        faceLists[i]->setSelectedItemByIndex(0);
    }
    blend = make<cSliderGUI>(testPage, "BLEND", 3, 26, 368.0f, 6.0f);
    blend->setEnableShowLabel(false);
    blend->setEnableDragging(false);
    blend->setRange(0.0f, 1.0f);
    blend->setValue(0.0f);
}

void seqCharacterViewer::buildEdgePage()
{
    edgePage = make<cGUIControl>(tab, "EDGE/SHADOW", 0, 0);
    edgePage->setEnableVisible(false);
    edgeThickness = slider(edgePage, "edge line thickness", 1, 384.0f, 0.0f, 0.03f);
    edgeThicknessScale = slider(edgePage, "edge line thickness scale", 3, 384.0f, 0.0f, 0.01f);
    edgeDepthBias = slider(edgePage, "edge line depth bias", 5, 384.0f, -1000.0f, 4000.0f);
    edgeDepthBias->setEnableSnapping(true, 1.0f);
    edgeSlopeBias = slider(edgePage, "edge line depth slope bias", 7, 384.0f, -100.0f, 100.0f);
    showEdgeOnly = make<cCheckBoxGUI>(edgePage, "SHOW EDGE ONLY", 1, 10);
    showEdgeOnly->setEnableCheck(false);
    shadowDepthBias = slider(edgePage, "shadow depth bias", 13, 384.0f, -0.1f, 0.1f);
    transparencyMin = slider(edgePage, "transparency min", 17, 384.0f, 0.0f, 1.0f);
    transparencyMax = slider(edgePage, "transparency max", 19, 384.0f, 0.0f, 1.0f);
    transparencyMinSize = slider(edgePage, "transparency min size", 21, 384.0f, 0.0f, 4.0f);
    transparencyMaxSize = slider(edgePage, "transparency max size", 23, 384.0f, 0.0f, 4.0f);
    edgeSave = make<cButtonGUI>(edgePage, "save", 1, 25, 40.0f, 20.0f);
    edgeLoad = make<cButtonGUI>(edgePage, "load", 7, 25, 40.0f, 20.0f);
    showTransparency = make<cCheckBoxGUI>(edgePage, "SHOW TRANSPARENCY", 30, 26);
    showTransparency->setCheck(false);
}

// ---- Slot controls ----

void seqCharacterViewer::updateHandRadioButton()
{
    const sCharacterSlot* entry = selectedCharacterSlot();
    for (int32_t shape = 0; shape < 9; ++shape) {
        leftHand->setEnableItemSelect(
            shape, entry && entry->model->isAvailableHand(cCharacterModel::kHAND_SIDE_LEFT,
                                                        uint32_t(shape)));
        rightHand->setEnableItemSelect(
            shape, entry && entry->model->isAvailableHand(cCharacterModel::kHAND_SIDE_RIGHT,
                                                        uint32_t(shape)));
    }
    if (entry) {
        leftHand->setSelectedItem(int32_t(entry->model->getHand(cCharacterModel::kHAND_SIDE_LEFT)));
        rightHand->setSelectedItem(
            int32_t(entry->model->getHand(cCharacterModel::kHAND_SIDE_RIGHT)));
    }
}

void seqCharacterViewer::updateEyeRadioButton()
{
    eye->removeItem();
    const sCharacterSlot* entry = selectedCharacterSlot();
    if (!entry)
        return;
    for (uint32_t id = 0; id < kEYE_IDS; ++id) {
        if (!entry->model->isAvailableEye(id))
            continue;
        char label[32];
        std::snprintf(label, sizeof label, "EYE_EX%02lu", (unsigned long)id);
        eye->appendItem(label, int32_t(id), true);
    }
    eye->setSelectedItem(int32_t(entry->model->getEye()));
}

void seqCharacterViewer::updateExpressionUI()
{
    faceLists[0]->removeItem();
    faceLists[2]->removeItem();
    const sCharacterSlot* entry = selectedCharacterSlot();
    if (!entry) {
        freezeFacial->setCheck(false);
        return;
    }
    const uint32_t items = entry->model->getExpressionNumber() / kFACES_PER_ITEM;
    for (int i : {0, 2}) {
        for (uint32_t e = 0; e < items; ++e) {
            char label[32];
            std::snprintf(label, sizeof label, "EX%02lu", (unsigned long)e);
            faceLists[i]->appendItem(label, int32_t(e), false);
        }
        faceLists[i]->setSelectedItemByIndex(0);
    }
    freezeFacial->setCheck(entry->freezeFacial);
    faceLists[0]->setSelectedItemByIndex(entry->expression[0]);
    faceLists[1]->setSelectedItemByIndex(entry->pronunciation[0]);
    faceLists[2]->setSelectedItemByIndex(entry->expression[1]);
    faceLists[3]->setSelectedItemByIndex(entry->pronunciation[1]);
    for (cListBoxGUI* list : faceLists)
        list->setEnableSelect(entry->freezeFacial);
    blend->setValue(entry->blend);
    blend->setEnableDragging(entry->freezeFacial);
}

void seqCharacterViewer::updateMotionUI()
{
    const sCharacterSlot* entry = selectedCharacterSlot();
    if (!entry) {
        motion->setEnableCheck(false);
        return;
    }
    motion->setEnableCheck(entry->motionAvailable);
    motion->setCheck(entry->motionOn);
}

// ---- Shaders and the ramp ----

void seqCharacterViewer::setControlValueToApplication()
{
    if (toonShader) {
        toonShader->setAmbientLightIntensity(ambientIntensity->getValue());
        toonShader->setCameraLightIntensity(frontIntensity->getValue());
        toonShader->setFresnelColor(_sSerial::_sVector3d(
            fresnelColor[0]->getValue(), fresnelColor[1]->getValue(), fresnelColor[2]->getValue()));
        toonShader->setFresnelScale(fresnelScale->getValue());
        toonShader->setFresnelBias(fresnelBias->getValue());
        toonShader->setBinarizeDiffuseThreshold(diffuseThreshold->getValue());
        toonShader->setBoundaryWidth(boundaryWidth->getValue());
    }
    if (edgeShader) {
        edgeShader->setLineThickness(edgeThickness->getValue());
        edgeShader->setLineThicknessScale(edgeThicknessScale->getValue());
        edgeShader->setDepthBias(int32_t(edgeDepthBias->getValue()));
        edgeShader->setDepthSlopeBias(edgeSlopeBias->getValue());
    }
    const sEdgeRamp ramp = normaliseRamp({transparencyMin->getValue(), transparencyMax->getValue(),
                                          transparencyMinSize->getValue(),
                                          transparencyMaxSize->getValue()});
    transparencyMin->setValue(ramp.minimum);
    transparencyMax->setValue(ramp.maximum);
    transparencyMinSize->setValue(ramp.minSize);
    transparencyMaxSize->setValue(ramp.maxSize);
    const sEdgeModifiers m = modifiersOf(ramp);
    if (rivalScene)
        rivalScene->setEdgeTransparencyModifier(m.minimum, m.maximum, m.slope, m.offset);
}

void seqCharacterViewer::setApplicationValueToControl()
{
    if (toonShader) {
        ambientIntensity->setValue(toonShader->getAmbientLightIntensity());
        frontIntensity->setValue(toonShader->getCameraLightIntensity());
        _sSerial::_sVector3d c;
        toonShader->getFresnelColor(c);
        fresnelColor[0]->setValue(c.x);
        fresnelColor[1]->setValue(c.y);
        fresnelColor[2]->setValue(c.z);
        fresnelScale->setValue(toonShader->getFresnelScale());
        fresnelBias->setValue(toonShader->getFresnelBias());
        diffuseThreshold->setValue(toonShader->getBinarizeDiffuseThreshold());
        boundaryWidth->setValue(toonShader->getBoundaryWidth());
    }
    if (edgeShader) {
        edgeThickness->setValue(edgeShader->getLineThickness());
        edgeThicknessScale->setValue(edgeShader->getLineThicknessScale());
        edgeDepthBias->setValue(float(edgeShader->getDepthBias()));
        edgeSlopeBias->setValue(edgeShader->getDepthSlopeBias());
    }
    if (const cRenderer* renderer = cRenderer::_pInstance)
        shadowDepthBias->setValue(renderer->getCharacterShadowDepthBias());
    if (rivalScene) {
        sEdgeModifiers m{};
        rivalScene->getEdgeTransparencyModifier(m.minimum, m.maximum, m.slope, m.offset);
        const sEdgeRamp ramp = rampOf(m);
        transparencyMin->setValue(ramp.minimum);
        transparencyMax->setValue(ramp.maximum);
        transparencyMinSize->setValue(ramp.minSize);
        transparencyMaxSize->setValue(ramp.maxSize);
    }
}

void seqCharacterViewer::refreshBlender()
{
    cCourse* course = courseViewer ? courseViewer->getCurrentCourse() : nullptr;
    cCourseModel* model = course ? course->getModel() : nullptr;
    if (!model)
        return;
    model->setCurrentShaderParamBlender(cCourseModel::SHADER_PARAM_BLENDER_ID(1));
    cShaderParamBlender* blender = model->getShaderParamBlenderInstance(
        cCourseModel::SHADER_PARAM_BLENDER_ID(1));
    if (!blender)
        return;
    const cRadioButtonGUI::Item* item = editTarget ? editTarget->getSelectedItem() : nullptr;
    if (item && item->value == 1) {
        if (blender->getEndPathPoint() == blender->getBeginPathPoint()) {
            const cPathUtil* centre = course->getCenterPath();
            const unsigned long points = centre && centre->pointCount > 0 ? centre->pointCount : 1;
            blender->setEndPathPoint((blender->getEndPathPoint() + 1) % points);
        }
        blender->update(blender->getEndPathPoint());
    } else {
        blender->update(blender->getBeginPathPoint());
    }
    const bool day = ((course->getCourseCode() >> 20) & 0xFu) == 0;
    blender->setParamToShader(day, true);
    model->setEnableShaderParamBlender(false);
}

void seqCharacterViewer::setCurrentToBlender()
{
    cCourse* course = courseViewer ? courseViewer->getCurrentCourse() : nullptr;
    cCourseModel* model = course ? course->getModel() : nullptr;
    cShaderParamBlender* blender =
        model ? model->getShaderParamBlenderInstance(model->getCurrentShaderParamBlender())
              : nullptr;
    if (!blender)
        return;
    const cRadioButtonGUI::Item* item = editTarget ? editTarget->getSelectedItem() : nullptr;
    if (item && item->value == 1)
        blender->storeCurrentToEnd();
    else
        blender->storeCurrentToBegin();
}

void seqCharacterViewer::setMessage(const char* text)
{
    std::snprintf(message, sizeof message, "%s", text);
    messageFrames = kMESSAGE_FRAMES;
}

void seqCharacterViewer::handleShaderFiles()
{
    const bool save = shaderSave && shaderSave->isOnReleased();
    const bool load = shaderLoad && shaderLoad->isOnReleased();
    if (!save && !load)
        return;
    const cCourseModelSet* set = courseViewer ? courseViewer->getCurrentModelInfo() : nullptr;
    const cRadioButtonGUI::Item* item = editTarget ? editTarget->getSelectedItem() : nullptr;
    const char* names[4] = {nullptr, nullptr, nullptr, nullptr};
    if (set)
        demoSettingNames(*set, item ? item->value : 0, names);
    // The names come from the course file: an absolute one, or one leaving the data folder,
    // is refused before anything is written or read.
    bool safe = set != nullptr;
    for (const char* file : names)
        safe = safe && isSafeRecordName(file);
    cRenderer* renderer = cRenderer::_pInstance;
    if (save) {
        const bool ok = safe && renderer && renderer->saveSorvelShaderSetting(names[0])
                        && renderer->saveCarFogSetting(names[1])
                        && renderer->saveLightScatteringSetting(names[2])
                        && renderer->saveEffectShaderSetting(names[3]);
        refusedNames += safe ? 0 : 1;
        if (ok) {
            setMessage("saved shader setting");
            setCurrentToBlender();
        } else {
            setMessage("failed to save shader setting");
        }
    }
    if (load) {
        const bool ok = safe && renderer && renderer->loadSorvelShaderSetting(names[0])
                        && renderer->loadCarFogSetting(names[1])
                        && renderer->loadLightScatteringSetting(names[2])
                        && renderer->loadEffectShaderSetting(names[3]);
        refusedNames += safe ? 0 : 1;
        if (ok) {
            setMessage("load shader setting");
            setCurrentToBlender();
            setApplicationValueToControl();
        } else {
            setMessage("failed to load shader setting");
        }
    }
}

// ---- The update's GUI ----

void seqCharacterViewer::updateUI()
{
    if (!root)
        return;
    root->update();
    if (editor)
        editor->update();
    setControlValueToApplication();

    if (courseViewer && courseViewer->isOnLoadCourse()) {
        refreshBlender();
        setApplicationValueToControl();
        if (editor)
            editor->setParamToUI();
        const _sSerial::_sVector3d base = courseViewer->getBasePosition();
        const _sSerial::_sVector3d shift = base - previousBase;
        for (sCharacterSlot& entry : slots) {
            if (!entry.model)
                continue;
            _sSerial::_sMatrix34 m = _sSerial::_sMatrix34::unit;
            const _sTree* tree = entry.model->getTree();
            _sNode* top = tree ? tree->getRoot() : nullptr;
            if (top && (top->getTypeMask() & _sNode::kTYPE_SCENE_NODE)) {
                auto* scene = static_cast<_sSceneNode*>(top);
                m.setTranslation(scene->getLocalMatrix().getTranslation() + shift);
                scene->setLocalMatrix(&m);
            }
            entry.model->update();
        }
        if (const sCharacterSlot* selected = selectedCharacterSlot()) {
            focusCharacter(viewerCamera, selected->model);
            focusCharacter(orbitCamera, selected->model);
        } else {
            const _sSerial::_sVector4d sphere(base.x, base.y, base.z, kFOCUS_RADIUS);
            if (viewerCamera)
                viewerCamera->focus(&sphere);
            if (orbitCamera)
                orbitCamera->focus(&sphere);
        }
        if (cRenderer* renderer = cRenderer::_pInstance) {
            renderer->setCharacterLightVector(renderer->getLightScatteringLightVector());
            if (courseViewer->getTime() != 1)
                renderer->setEnableGammaControl(true);
        }
    }

    handleShaderFiles();

    if (editTarget->isOnSelected()) {
        refreshBlender();
        setApplicationValueToControl();
        if (editor)
            editor->setParamToUI();
        if (const sCharacterSlot* entry = selectedCharacterSlot())
            showEdgeOnly->setCheck(entry->model->isEnableOnlyShowEdge());
    }

    if (target->isOnSelected()) {
        updateHandRadioButton();
        updateEyeRadioButton();
        updateExpressionUI();
        updateMotionUI();
        if (const sCharacterSlot* entry = selectedCharacterSlot()) {
            showEdgeOnly->setCheck(entry->model->isEnableOnlyShowEdge());
            mistLens->setCheck(entry->model->isEnableMistLens());
        }
    }

    if (sCharacterSlot* entry = selectedCharacterSlot()) {
        cCharacterModel* model = entry->model;
        if (leftHand->isOnSelected())
            if (const auto* item = leftHand->getSelectedItem())
                model->setHand(cCharacterModel::kHAND_SIDE_LEFT,
                               cCharacterModel::HAND_SHAPE_ID(item->value));
        if (rightHand->isOnSelected())
            if (const auto* item = rightHand->getSelectedItem())
                model->setHand(cCharacterModel::kHAND_SIDE_RIGHT,
                               cCharacterModel::HAND_SHAPE_ID(item->value));
        if (eye->isOnSelected())
            if (const auto* item = eye->getSelectedItem())
                model->setEye(uint32_t(item->value));
        showEdgeOnly->setEnableCheck(true);
        if (showEdgeOnly->isOnReleased())
            model->setEnableOnlyShowEdge(showEdgeOnly->isChecked());
        if (mistLens->isOnReleased())
            model->setEnableMistLens(mistLens->isChecked());
        if (freezeFacial->isOnReleased()) {
            entry->freezeFacial = freezeFacial->isChecked();
            for (cListBoxGUI* list : faceLists)
                list->setEnableSelect(entry->freezeFacial);
            blend->setEnableDragging(entry->freezeFacial);
        }
        entry->expression[0] = uint32_t(listValue(faceLists[0]));
        entry->pronunciation[0] = uint32_t(listValue(faceLists[1]));
        entry->expression[1] = uint32_t(listValue(faceLists[2]));
        entry->pronunciation[1] = uint32_t(listValue(faceLists[3]));
        entry->blend = blend->getValue();
        if (motion->isOnReleased())
            entry->motionOn = motion->isChecked();
    } else {
        showEdgeOnly->setEnableCheck(false);
        showEdgeOnly->setCheck(false);
    }

    if (cameraRadio->isOnSelected()) {
        const cRadioButtonGUI::Item* item = cameraRadio->getSelectedItem();
        cCameraChannel* channel = DevCamera::mainChannel();
        if (item && channel && item->value >= 0)
            channel->interpolate(item->value, 200);
        const bool orbit = item && item->value == int32_t(orbitCameraSlot);
        tracePosition->setEnableCheck(orbit);
        traceRotation->setEnableCheck(orbit);
    }

    if (cRenderer* renderer = cRenderer::_pInstance)
        renderer->setCharacterShadowDepthBias(shadowDepthBias->getValue());
    if (rivalScene && edgeSave->isOnReleased())
        rivalScene->serializeEdgeTransparency(kEDGE_TRANSPARENCY);
    if (rivalScene && edgeLoad->isOnReleased()) {
        rivalScene->deserializeEdgeTransparency(kEDGE_TRANSPARENCY);
        setApplicationValueToControl();
    }
}

// ---- Drawing ----

void seqCharacterViewer::drawMessage()
{
    if (messageFrames <= 0 || !tab)
        return;
    float x = 0.0f, y = 0.0f;
    tab->getScreenPosition(x, y);
    if (_sSystem::ulCount & kMESSAGE_BLINK_BIT)
        _sFix::put2(long(int32_t(x)) + 2, long(int32_t(y)) + 440, _sFix::FIX_COLOR_WHITE, "%s",
                    message);
    --messageFrames;
}

void seqCharacterViewer::drawReadout()
{
    if (!showTransparency || !showTransparency->isChecked() || !rivalScene)
        return;
    const _sSceneManager* frame = _sSceneManager::get(cRenderer::kSCENE_MANAGER_FRAME);
    const _sCamera* camera = frame ? frame->getAttachedCamera() : nullptr;
    if (!camera)
        return;
    sEdgeModifiers mod{};
    rivalScene->getEdgeTransparencyModifier(mod.minimum, mod.maximum, mod.slope, mod.offset);
    _sSerial::_sMatrix44 m;
    m.setMul(camera->mProjection, camera->mView);
    for (const sCharacterSlot& entry : slots) {
        const _sSerial::_sMatrix34* base = entry.model ? entry.model->getShadowClipperBaseMatrix()
                                                      : nullptr;
        if (!base)
            continue;
        const _sSerial::_sVector3d t = base->getTranslation();
        const _sSerial::_sVector4d top = m.transform({t.x, t.y + 0.2f, t.z, 1.0f});
        const _sSerial::_sVector4d bottom = m.transform({t.x, t.y - 1.5f, t.z, 1.0f});
        if (top.w == 0.0f || bottom.w == 0.0f)
            continue;
        const float size = std::fabs(bottom.y / bottom.w - top.y / top.w) * 0.5f;
        float alpha = size * mod.slope + mod.offset;
        alpha = std::fmax(std::fmin(alpha, mod.maximum), mod.minimum);
        const float sx = 680.0f + 680.0f * (top.x / top.w);
        const float sy = 384.0f - 384.0f * (top.y / top.w);
        if (!std::isfinite(sx) || !std::isfinite(sy))
            continue;
        char line[2][64];
        std::snprintf(line[0], sizeof line[0], "        SIZE:%f", double(size));
        std::snprintf(line[1], sizeof line[1], "TRANSPARENCY:%f", double(alpha));
        for (int i = 0; i < 2; ++i) {
            const long x = long(sx) - long(std::strlen(line[i]) * 8 / 2);
            _sFix::put2(x, long(sy) + 14 * i, _sFix::FIX_COLOR_WHITE, "%s", line[i]);
        }
    }
}
