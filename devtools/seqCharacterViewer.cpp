#include "devtools/seqCharacterViewer.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "anim/AnimDatabase.h"
#include "anim/Animation.h"
#include "anim/SceneObject.h"
#include "app/cCommandQueue.h"
#include "cabinet/cUi.h"
#include "cabinet/sInterface.h"
#include "devtools/DevCamera.h"
#include "devtools/DevClock.h"
#include "devtools/DevToolRegistry.h"
#include "devtools/editors/cShaderParamEditor.h"
#include "devtools/editors/cSimpleCourseViewer.h"
#include "devtools/gui/cCheckBoxGUI.h"
#include "devtools/gui/cListBoxGUI.h"
#include "devtools/gui/cRadioButtonGUI.h"
#include "devtools/gui/cSliderGUI.h"
#include "engine/render/gl/sSceneFrameBuffer.h"
#include "engine/render/gl/sSceneState.h"
#include "engine/scene/node/sNode.h"
#include "engine/scene/node/sTree.h"
#include "engine/scene/scene/sSceneManager.h"
#include "race/camera/cCameraChannel.h"
#include "race/camera/cViewerCamera.h"
#include "render/cRenderer.h"
#include "render/characters/cCharacterModel.h"
#include "render/characters/cRivalScene.h"
#include "render/shaders/cEdgeShader.h"
#include "render/shaders/cShaderGroupManager.h"
#include "render/shaders/cSorvelShader.h"

namespace {

// The menu row "Character Viewer".
const DevToolRegistrar kCharacterViewerTool(11, "seqCharacterViewer",
                                            []() -> cSequence* { return new seqCharacterViewer; });

constexpr float kFOV = 0.6981317f; // 40 degrees
constexpr float kNEAR = 0.1f;
constexpr float kFAR = 100000.0f;
constexpr float kMIN_LENGTH = 0.12f;
constexpr float kMOVE_SCALE = 0.015f;
constexpr float kROLL_SCALE = 0.00375f;
constexpr long kBLEND_MS = 200;

// Letter keys by their upper-case keysyms; the lower-case ones count as well.
bool letterHeld(char upper)
{
    return _sInterface::checkKeyboardSts(static_cast<unsigned long>(upper))
           || _sInterface::checkKeyboardSts(static_cast<unsigned long>(upper + ('a' - 'A')));
}

bool letterWentDown(char upper)
{
    return _sInterface::checkKeyboardTrg(static_cast<unsigned long>(upper))
           || _sInterface::checkKeyboardTrg(static_cast<unsigned long>(upper + ('a' - 'A')));
}

bool portTrigger(uint32_t mask)
{
    return _sInterface::checkTrgOn(_sInterface::PORT_KEYBOARD_MOUSE, mask);
}

bool portHeld(uint32_t mask)
{
    return _sInterface::checkStsOn(_sInterface::PORT_KEYBOARD_MOUSE, mask);
}

_sSceneNode* rootNode(const cCharacterModel* model)
{
    _sTree* tree = model ? model->getTree() : nullptr;
    _sNode* root = tree ? tree->getRoot() : nullptr;
    return root && (root->getTypeMask() & _sNode::kTYPE_SCENE_NODE) ? static_cast<_sSceneNode*>(root)
                                                                      : nullptr;
}

_sSerial::_sVector3d rootTranslation(const cCharacterModel* model)
{
    const _sSceneNode* root = rootNode(model);
    return root ? root->getLocalMatrix().getTranslation() : _sSerial::_sVector3d::zero;
}

// The root's matrix: a turn of angle about y with the translation given.
void setRootMatrix(cCharacterModel* model, float angle, const _sSerial::_sVector3d& at)
{
    _sSceneNode* root = rootNode(model);
    if (!root)
        return;
    _sSerial::_sMatrix34 m = _sSerial::_sMatrix34::unit;
    const float c = std::cos(angle), s = std::sin(angle);
    m.m[0][0] = c;
    m.m[0][2] = s;
    m.m[2][0] = -s;
    m.m[2][2] = c;
    m.setTranslation(at);
    root->setLocalMatrix(&m);
}

void setupCamera(cViewerCamera* camera)
{
    camera->fov = kFOV;
    camera->nearClip = kNEAR;
    camera->farClip = kFAR;
    camera->projectionChanged = true;
    camera->setMinLength(kMIN_LENGTH);
    camera->setMoveScale(kMOVE_SCALE);
    camera->setRollScale(kROLL_SCALE);
}

} // namespace

const uint32_t seqCharacterViewer::aulFowardingTable[kFACE_STEPS] = {1, 1, 1, 1, 1, 1, 1, 0, 0,
                                                                      0, 0, 0, 0, 0, 0, 0, 0};
// Value 7, the hand adjusting glasses, by the name part its hand models use.
const char* const seqCharacterViewer::kHAND_LABELS[9] = {
    "DEFAULT", "GU", "PA", "HITOSASHI", "UDEKUMI", "GOODJOB", "CAT", "GLASSES", "KARIKARI"};
const char* const seqCharacterViewer::kPRONUNCIATION_LABELS[7] = {"N", "EYE_CLOSE", "A", "I",
                                                                   "U", "E", "O"};

seqCharacterViewer::~seqCharacterViewer()
{
    destroyAll();
}

void seqCharacterViewer::makeName()
{
    setName("seqCharacterViewer");
}

// ---- Parts ----

seqCharacterViewer::sFaceBlend seqCharacterViewer::stepFace(sCharacterSlot& entry, uint32_t n)
{
    if (n == 0)
        return {0, 0, 0.0f};
    if (entry.facePeriod < entry.faceFrame) {
        entry.faceStep = (entry.faceStep + 1) % kFACE_STEPS;
        entry.faceFrame = 0;
        entry.previousFace = entry.currentFace;
        entry.currentFace = (aulFowardingTable[entry.faceStep] + entry.currentFace) % n;
        entry.facePeriod = 6;
    }
    const float weight =
        entry.facePeriod > 0 ? float(entry.faceFrame) / float(entry.facePeriod) : 1.0f;
    const sFaceBlend out{entry.currentFace, entry.previousFace, weight};
    ++entry.faceFrame;
    return out;
}

seqCharacterViewer::sEdgeRamp seqCharacterViewer::normaliseRamp(sEdgeRamp ramp)
{
    if (ramp.maximum < ramp.minimum) {
        const float t = ramp.maximum;
        ramp.maximum = ramp.minimum;
        ramp.minimum = t;
    }
    if (ramp.minSize + kMIN_SIZE_GAP > ramp.maxSize) {
        const float oldMax = ramp.maxSize;
        ramp.maxSize = ramp.minSize + kMIN_SIZE_GAP;
        ramp.minSize = oldMax;
    }
    return ramp;
}

seqCharacterViewer::sEdgeModifiers seqCharacterViewer::modifiersOf(const sEdgeRamp& ramp)
{
    const float slope = (ramp.maximum - ramp.minimum) / (ramp.maxSize - ramp.minSize);
    return {ramp.minimum, ramp.maximum, slope, ramp.minimum - slope * ramp.minSize};
}

seqCharacterViewer::sEdgeRamp seqCharacterViewer::rampOf(const sEdgeModifiers& m)
{
    if (m.slope > 0.0f)
        return {m.minimum, m.maximum, (m.minimum - m.offset) / m.slope,
                (m.maximum - m.offset) / m.slope};
    return {m.minimum, m.maximum, 0.0f, 1.0f};
}

bool seqCharacterViewer::isSafeRecordName(const char* name)
{
    if (!name || !*name || name[0] == '/' || name[0] == '\\')
        return false;
    // A drive letter or a volume name ("X:...") is absolute too.
    if (std::strchr(name, ':'))
        return false;
    for (const char* p = name; *p;) {
        const char* end = p;
        while (*end && *end != '/' && *end != '\\')
            ++end;
        if (end - p == 2 && p[0] == '.' && p[1] == '.')
            return false;
        p = *end ? end + 1 : end;
    }
    return true;
}

// ---- Commands ----

void seqCharacterViewer::onSetBGColor(unsigned long colour)
{
    if (_sSceneManager* frame = _sSceneManager::get(cRenderer::kSCENE_MANAGER_FRAME))
        frame->setBackgroundColor(_sSerial::_sColor8(uint32_t(colour)));
}

void seqCharacterViewer::onSnapShot(unsigned char letter)
{
    char file[32];
    std::snprintf(file, sizeof file, kSNAPSHOT_FILE, letter);
    if (cRenderer* renderer = cRenderer::_pInstance)
        renderer->snapshotToFile(file);
}

void seqCharacterViewer::onSetEnableClearBGColor(bool on)
{
    if (_sSceneManager* frame = _sSceneManager::get(cRenderer::kSCENE_MANAGER_FRAME))
        frame->setEnableClearColor(on);
}

void seqCharacterViewer::onSetEnableShowCourse(bool on)
{
    showCourse = on;
}

void seqCharacterViewer::processCommand()
{
    cCommandQueue::Command command{};
    if (!commands || !commands->getCommand(command))
        return;
    switch (command.id) {
    case COMMAND_SET_BG_COLOR:
        onSetBGColor(command.first);
        break;
    case COMMAND_SNAPSHOT:
        onSnapShot(static_cast<unsigned char>(command.first));
        break;
    case COMMAND_SET_CLEAR_BG:
        onSetEnableClearBGColor(command.first != 0);
        break;
    case COMMAND_SHOW_COURSE:
        onSetEnableShowCourse(command.first != 0);
        break;
    default:
        break;
    }
    commands->removeCommand();
}

void seqCharacterViewer::queueSnapshots()
{
    const _sSceneManager* frame = _sSceneManager::get(cRenderer::kSCENE_MANAGER_FRAME);
    const uint32_t saved = frame ? frame->getBackgroundColor().color : 0;
    const bool clear = frame ? frame->isEnableClearColor() : false;
    const uint32_t list[9][2] = {
        {COMMAND_SHOW_COURSE, 0},   {COMMAND_SET_CLEAR_BG, 1},  {COMMAND_SET_BG_COLOR, 0xE6000000u},
        {COMMAND_SNAPSHOT, 'B'},    {COMMAND_SET_BG_COLOR, 0xE6FFFFFFu}, {COMMAND_SNAPSHOT, 'W'},
        {COMMAND_SET_BG_COLOR, saved}, {COMMAND_SET_CLEAR_BG, clear ? 1u : 0u},
        {COMMAND_SHOW_COURSE, 1},
    };
    for (const auto& c : list)
        commands->postCommand(c[0], c[1], 0);
}

// ---- Slots ----

uint32_t seqCharacterViewer::selectedSlot() const
{
    const cRadioButtonGUI::Item* item = target ? target->getSelectedItem() : nullptr;
    return item && item->value >= 0 && uint32_t(item->value) < kSLOTS ? uint32_t(item->value) : 0;
}

seqCharacterViewer::sCharacterSlot* seqCharacterViewer::selectedCharacterSlot()
{
    sCharacterSlot& entry = slots[selectedSlot()];
    return entry.model ? &entry : nullptr;
}

void seqCharacterViewer::releaseCharacter(uint32_t index)
{
    sCharacterSlot& entry = slots[index];
    if (entry.model && rivalScene)
        rivalScene->releaseCharacter(entry.model);
    entry.model = nullptr;
    if (motions[index]) {
        motions[index]->destroy();
        motions[index] = nullptr;
    }
}

void seqCharacterViewer::placeCharacter(cCharacterModel* model) const
{
    const _sSerial::_sVector3d base =
        courseViewer ? courseViewer->getBasePosition() : _sSerial::_sVector3d::zero;
    _sSerial::_sVector3d at = base + _sSerial::_sVector3d(0.0f, 1.0f, 0.0f);
    _sTree* tree = model->getTree();
    _sNode* groot = tree ? tree->getNodeByName("groot") : nullptr;
    if (groot && (groot->getTypeMask() & _sNode::kTYPE_SCENE_NODE)) {
        const _sSerial::_sVector3d t =
            static_cast<_sSceneNode*>(groot)->getLocalMatrix().getTranslation();
        at = base - t + _sSerial::_sVector3d(0.0f, kGROOT_RAISE, 0.0f);
    }
    setRootMatrix(model, 0.0f, at);
}

void seqCharacterViewer::loadMotion(sCharacterSlot& entry)
{
    const uint32_t index = uint32_t(&entry - slots);
    char path[cRivalScene::kNAME_CHARS + 64];
    std::snprintf(path, sizeof path, kMOTION_FILE, entry.model->getCharacterName());
    FILE* probe = std::fopen(path, "rb");
    if (!probe)
        return;
    std::fclose(probe);
    pelo::AnimDatabase* database = pelo::AnimDatabase::createFromFile(path, 0);
    pelo::SceneObject* object = entry.model->getSceneObject();
    pelo::Animation* animation = database && object ? object->addResource(database, 0, true, false)
                                                    : nullptr;
    if (!animation) {
        if (database)
            database->destroy();
        return;
    }
    motions[index] = database;
    animation->start(pelo::Animation::kPLAY_MODE_KEEP, animation->_currentFrame);
    entry.motionOn = true;
    entry.motionAvailable = true;
}

void seqCharacterViewer::createCharacter()
{
    if (!rivalScene || !selector || selector->getSize() <= 0)
        return; // an empty table: nothing to make
    const uint32_t index = selectedSlot();
    releaseCharacter(index);
    sCharacterSlot& entry = slots[index];
    entry = sCharacterSlot{};
    const char* key = selector->getCurrent()->data;
    cCharacterModel* model = key ? rivalScene->createCharacter(key, true) : nullptr;
    if (!model)
        return;
    placeCharacter(model);
    entry.facePeriod = 5;
    entry.currentFace = 1;
    entry.model = model;
    loadMotion(entry);
    updateHandRadioButton();
    updateEyeRadioButton();
    updateExpressionUI();
    updateMotionUI();
    if (target) {
        char label[cRadioButtonGUI::kTEXT_SIZE];
        std::snprintf(label, sizeof label, "SLOT %lu (%s)", (unsigned long)index,
                      model->getCharacterName());
        target->setItemLabel(index, label);
    }
    if (showEdgeOnly)
        showEdgeOnly->setCheck(model->isEnableOnlyShowEdge());
    if (mistLens)
        mistLens->setCheck(model->isEnableMistLens());
}

// ---- Creation ----

void seqCharacterViewer::onCreate(void*)
{
    destroyAll();
    lastUpdateTime = uint32_t(DevClock::clock());
    updateDue = true;
    cShaderGroupManager* groups = cRenderer::shaderGroupManager();
    toonShader = groups ? dynamic_cast<cSorvelShader*>(groups->getShaderGroupByName("sorvelW2"))
                        : nullptr;
    edgeShader =
        groups ? dynamic_cast<cEdgeShader*>(groups->getShaderGroupByName("edge")) : nullptr;
    message[0] = '\0';
    messageFrames = 0;
    previousBase = _sSerial::_sVector3d::zero;
    for (sCharacterSlot& entry : slots)
        entry = sCharacterSlot{};
    showCourse = true;

    if (cCameraChannel* channel = DevCamera::mainChannel()) {
        orbitCamera = new cOrbitCamera;
        setupCamera(orbitCamera);
        orbitCameraSlot = channel->add(orbitCamera);
        if (orbitCameraSlot < 0) {
            delete orbitCamera;
            orbitCamera = nullptr;
        }
        viewerCamera = new cViewerCamera;
        setupCamera(viewerCamera);
        viewerCameraSlot = channel->add(viewerCamera);
        if (viewerCameraSlot < 0) {
            delete viewerCamera;
            viewerCamera = nullptr;
        } else {
            channel->setCurrent(viewerCameraSlot);
        }
    }

    courseViewer = new cSimpleCourseViewer;
    courseViewer->initialize(true);
    courseViewer->setEnableShaderSetting(false);

    rivalScene = new cRivalScene;
    rivalScene->initialize(kCHARACTER_DATA);
    rivalScene->deserializeEdgeTransparency(kEDGE_TRANSPARENCY);

    initializeUI();
    courseViewer->loadCourse(-1, 1, 0, 0);
    refreshBlender();
    setApplicationValueToControl();

    cRenderer* renderer = cRenderer::_pInstance;
    if (renderer)
        renderer->setCharacterLightVector(renderer->getLightScatteringLightVector());
    const _sSerial::_sVector3d base = courseViewer->getBasePosition();
    if (viewerCamera)
        viewerCamera->interest = base;
    if (orbitCamera)
        orbitCamera->interest = base;
    if (renderer) {
        renderer->setEnableDrawSpecularMap(0, false);
        renderer->setEnableDrawSpecularMap(1, false);
        renderer->setEnableProjectionLightmap(0, false);
        renderer->setEnableProjectionLightmap(1, false);
        renderer->setEnableDrawBackMirror(false);
        renderer->setEnableGammaControl(true);
    }

    selector = new cRivalCharacterSelector;
    for (uint32_t i = 0; i < rivalScene->getCharacterDataNumber(); ++i) {
        const cRivalScene::CharacterData* data = rivalScene->getCharacterData(i);
        selector->addItem(data->name, data->name, *data->bodyModelPath && *data->faceModelPath);
    }
    selector->cursor = 0;
    selector->selectFirstEnable();
    commands = new cCommandQueue;
    commands->initialize(kCOMMANDS);
}

// ---- Tick ----

void seqCharacterViewer::onTick(void*)
{
    if (commands && commands->getCommandNumber() > 0)
        return;
    const cUi* ui = cUi::pInstance;
    if (ui && selector && selector->getSize() > 0) {
        if (ui->checkTrg(kUI_UP))
            selector->prev();
        if (ui->checkTrg(kUI_DOWN))
            selector->next();
    }
    tickCreateAndRelease();
    if (letterHeld('E')) {
        if (sCharacterSlot* entry = selectedCharacterSlot())
            entry->model->setEnableDrawShadow(!entry->model->isEnableDrawShadow());
    }
    if (portTrigger(kKEY_ESCAPE))
        kill();
    if (portTrigger(kKEY_F5) && root)
        root->setEnableVisible(!root->isVisible());
    if (portTrigger(kKEY_F4) && editor)
        editor->setEnableVisible(!editor->isVisible());
}

void seqCharacterViewer::tickCreateAndRelease()
{
    const cUi* ui = cUi::pInstance;
    if (ui && ui->checkTrg(kUI_CREATE)) {
        createCharacter();
        return;
    }
    if (!portTrigger(kKEY_DELETE))
        return;
    const uint32_t index = selectedSlot();
    if (!slots[index].model)
        return;
    releaseCharacter(index);
    if (target) {
        char label[32];
        std::snprintf(label, sizeof label, "SLOT %lu", (unsigned long)index);
        target->setItemLabel(index, label);
    }
}

// ---- Update ----

void seqCharacterViewer::updateCharacters()
{
    for (sCharacterSlot& entry : slots) {
        if (!entry.model)
            continue;
        const uint32_t n = entry.model->getExpressionNumber();
        if (n == 0)
            continue;
        if (entry.freezeFacial) {
            entry.model->setExpression(entry.expression[0], entry.pronunciation[0], entry.expression[1],
                                      entry.pronunciation[1], 1.0f - entry.blend);
        } else {
            const sFaceBlend face = stepFace(entry, n);
            entry.model->setExpression(face.to, face.from, face.weight);
        }
    }
    cCameraChannel* channel = DevCamera::mainChannel();
    cRenderer* renderer = cRenderer::_pInstance;
    if (letterHeld('V') && channel && renderer) {
        if (const cCamera* current = channel->getCurrent()) {
            _sSerial::_sVector3d d = current->interest - current->position;
            const float length = d.length();
            if (length > 0.0f)
                renderer->setCharacterLightVector(d * (1.0f / length));
        }
    }
    sCharacterSlot* selected = selectedCharacterSlot();
    if (letterHeld('F') && selected) {
        focusCharacter(viewerCamera, selected->model);
        focusCharacter(orbitCamera, selected->model);
    }
    if (selected) {
        if (letterHeld('A'))
            selected->rotationY += kTURN;
        if (letterHeld('D'))
            selected->rotationY -= kTURN;
        _sSerial::_sVector3d at = rootTranslation(selected->model);
        if (portHeld(kKEY_SHIFT)) {
            if (letterHeld('W'))
                at.y += kMOVE;
            if (letterHeld('S'))
                at.y -= kMOVE;
        } else {
            const _sSerial::_sVector3d ahead(kMOVE * std::sin(selected->rotationY), 0.0f,
                                             kMOVE * std::cos(selected->rotationY));
            if (letterHeld('W'))
                at = at + ahead;
            if (letterHeld('S'))
                at = at - ahead;
        }
        setRootMatrix(selected->model, selected->rotationY, at);
    }
    for (sCharacterSlot& entry : slots) {
        pelo::SceneObject* object = entry.model ? entry.model->getSceneObject() : nullptr;
        if (!object)
            continue;
        if (entry.motionOn)
            object->restartAnimation();
        else
            object->suspendAnimation();
    }
    if (letterHeld('O') && rivalScene) {
        // The edge databases go where the character table says: only names inside the data
        // folder are written.
        const bool one = portHeld(kKEY_SHIFT);
        const char* cursorName =
            selector && selector->getSize() > 0 ? selector->getCurrent()->data : nullptr;
        for (uint32_t i = 0; i < rivalScene->getCharacterDataNumber(); ++i) {
            const cRivalScene::CharacterData* data = rivalScene->getCharacterData(i);
            if (one && (!cursorName || std::strcmp(cursorName, data->name) != 0))
                continue;
            if (isSafeRecordName(data->edgeDataPath))
                rivalScene->serializeEdgeDatabase(data->name);
            else
                ++refusedNames;
        }
    }
    if (selected && orbitCamera) {
        if (tracePosition && tracePosition->isChecked())
            orbitCamera->interest = rootTranslation(selected->model);
        if (traceRotation && traceRotation->isChecked())
            orbitCamera->setRotY(selected->rotationY);
    }
    // One pair of snapshots a press: holding 'C' does not queue it again.
    if (letterWentDown('C') && commands)
        queueSnapshots();
    if (rivalScene)
        rivalScene->update();
}

void seqCharacterViewer::onUpdate(void*)
{
    // Paced by the frame clock: a frame sooner than kUPDATE_MS after the last update is skipped.
    const uint32_t now = uint32_t(DevClock::clock());
    updateDue = now - lastUpdateTime >= kUPDATE_MS;
    if (!updateDue)
        return;
    lastUpdateTime = now;
    if (commands && commands->getCommandNumber() > 0)
        processCommand();
    if (!commands || commands->getCommandNumber() == 0)
        updateCharacters();
    if (courseViewer) {
        previousBase = courseViewer->getBasePosition();
        courseViewer->update();
    }
    updateUI();
    if (cRenderer* renderer = cRenderer::_pInstance) {
        renderer->setScreenMargin(_sSerial::_sVector2d(0.0f, 0.0f));
        renderer->setScreenOffset(_sSerial::_sVector2d(0.0f, 0.0f));
    }
    handleTrimmingLine();
}

void seqCharacterViewer::handleTrimmingLine()
{
    if (trimmingLine && trimmingLine->isOnReleased())
        applyTrimming(trimmingLine->isChecked());
}

void seqCharacterViewer::applyTrimming(bool on)
{
    _sSceneManager* screen = _sSceneManager::get(cRenderer::kSCENE_MANAGER_SCREEN);
    const _sSceneFrameBuffer* buffer = screen && screen->getFrameBuffer()
                                           ? screen->getFrameBuffer()
                                           : _sScene::_pPrimaryFrameBuffer;
    if (!buffer)
        return;
    const float w = float(buffer->param.ulWidth), h = float(buffer->param.ulHeight);
    if (w <= 0.0f || h <= 0.0f)
        return;
    cRenderer* renderer = cRenderer::_pInstance;
    cCameraChannel* channel = DevCamera::mainChannel();
    if (on) {
        const float c = h / 768.0f;
        if (renderer)
            renderer->setStretchViewport(0, uint32_t(96.0f * c), uint32_t(w), uint32_t(672.0f * c));
        if (channel)
            channel->setAspect(w / (576.0f * c));
        if (screen) {
            screen->setBackgroundColor(_sSerial::_sColor8::black);
            screen->setEnableClearColor(true);
        }
    } else {
        if (renderer)
            renderer->setStretchViewport(0, 0, uint32_t(w), uint32_t(h));
        if (channel)
            channel->setAspect(w / h);
        if (screen)
            screen->setEnableClearColor(false);
    }
}

void seqCharacterViewer::focusCharacter(cViewerCamera* camera, cCharacterModel* model)
{
    _sTree* tree = model ? model->getTree() : nullptr;
    if (!camera || !tree)
        return;
    for (_sNode* n = tree->getRoot(); n; n = n->getNext()) {
        if (!(n->getTypeMask() & _sNode::kTYPE_SCENE_NODE))
            continue;
        const _sSerial::_sVector4d& s = static_cast<_sSceneNode*>(n)->getBSphere();
        const _sSerial::_sVector4d sphere(s.x, s.y + kFOCUS_RAISE, s.z, kFOCUS_RADIUS);
        camera->focus(&sphere);
        return;
    }
}

// ---- Drawing ----

void seqCharacterViewer::onDraw(void*)
{
    if (rivalScene)
        rivalScene->draw(cRenderer::kSCENE_MANAGER_FRAME_AFTERPOSTEFFECT);
    if (courseViewer && showCourse)
        courseViewer->draw();
    _sSceneManager* ui = _sSceneManager::get(cRenderer::getUISceneManagerID());
    if (root) {
        root->draw(ui);
        drawMessage();
    }
    if (editor)
        editor->draw(ui);
    drawReadout();
    if (selector && selector->getSize() > 0 && root && root->isVisible()) {
        _sFix::put(3, 3, _sFix::FIX_COLOR_WHITE, "%s", "Select Character");
        for (long i = 0; i < selector->getSize(); ++i) {
            const auto* item = selector->getItem(i);
            _sFix::put(3, 4 + i,
                       item->enable ? _sFix::FIX_COLOR_WHITE : _sFix::FIX_COLOR_YELLOW, "%s%s",
                       i == selector->getCursor() ? "> " : "  ", item->label ? item->label : "");
        }
    }
}

// ---- Exit ----

void seqCharacterViewer::destroyAll()
{
    if (commands) {
        commands->destroy();
        delete commands;
        commands = nullptr;
    }
    delete selector;
    selector = nullptr;
    delete courseViewer;
    courseViewer = nullptr;
    for (uint32_t i = 0; i < kSLOTS; ++i)
        releaseCharacter(i);
    if (rivalScene) {
        rivalScene->destroy();
        delete rivalScene;
        rivalScene = nullptr;
    }
    if (editor) {
        editor->destroy();
        delete editor;
        editor = nullptr;
    }
    if (root) {
        root->destroy();
        delete root;
        root = nullptr;
    }
    tab = nullptr;
}

void seqCharacterViewer::onExit(void*)
{
    destroyAll();
    cCameraChannel* channel = DevCamera::mainChannel();
    DevCamera::remove(channel, orbitCameraSlot);
    DevCamera::remove(channel, viewerCameraSlot);
    orbitCamera = nullptr;
    viewerCamera = nullptr;
    if (cRenderer* renderer = cRenderer::_pInstance) {
        renderer->setScreenMargin(_sSerial::_sVector2d(0.0f, 0.0f));
        renderer->setScreenOffset(_sSerial::_sVector2d(0.0f, 0.0f));
        renderer->setEnableGammaControl(false);
    }
    applyTrimming(false);
}
