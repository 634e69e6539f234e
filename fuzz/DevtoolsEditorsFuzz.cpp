// Fuzz target: the camera editor, the shader parameter editor and the shader blender editor over
// shader groups and a renderer of their own, driven by frames of port-1 input, without GL. Input:
// byte 0 flags (bit 0 course shader, bit 1 car, bit 2 effect, bit 3 the shader editor shown,
// bit 4 its application mode, bit 5 the blender editor shown, bit 6 night); 13 floats for the
// camera values the camera editor edits (NaN and huge values welcome); then frames of 8 bytes:
// pointer x and y (16-bit, signed), a key byte (bit 0 left button, 1 Ctrl, 2 Page Up, 3 Page
// Down, 4 Home, 5 End, 6 Insert, 7 F4), a path point byte, a message length byte (a message of
// that many 'm's through the printf path) and three spare bytes. Bytes past the end read 0.
// Checked: the selected parameter stays 0 to 12; the blender target is 0 or 1; the message is
// terminated within its 256 bytes; every draw is a 2D position-only strip of 4 or 8 vertices.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "cabinet/sInterface.h"
#include "devtools/editors/cCameraEdit.h"
#include "devtools/editors/cShaderParamBlenderEditor.h"
#include "devtools/editors/cShaderParamEditor.h"
#include "devtools/gui/cGUIDrawRecorder.h"
#include "engine/scene/scene/sCamera.h"
#include "engine/scene/scene/sPrimitive.h"
#include "engine/scene/scene/sSceneManager.h"
#include "engine/scene/scene/sScenePacket.h"
#include "engine/system/sSystem.h"
#include "fuzz/FuzzSupport.h"
#include "race/camera/cCameraChannel.h"
#include "race/camera/cCameraInterface.h"
#include "race/view/cBackViewCamera.h"
#include "race/view/cOnboardCamera.h"
#include "render/cRenderer.h"
#include "render/cShaderParamBlender.h"
#include "render/shaders/cCarShader.h"
#include "render/shaders/cCourseShader.h"
#include "render/shaders/cEffectShader.h"
#include "render/shaders/cSorvelShader.h"

namespace {

using fuzzsupport::check;

constexpr uint32_t kMAX_FRAMES = 256;
constexpr unsigned kKEYS[8] = {0, 0xFFE3, 0xFF55, 0xFF56, 0xFF50, 0xFF57, 0xFF63, 0xFFC1};

using Reader = fuzzsupport::ByteReader;

class Recorder : public cGUIDrawRecorder
{
public:
    bool onDraw(const Draw& d) override
    {
        check(d.count == 4 || d.count == 8);
        check(d.matrixMode == 1);
        return false;
    }
    void onText(long, long, _sFix::FIX_COLOR_TYPE, const char* text) override
    {
        check(text != nullptr && std::strlen(text) < 4096);
    }
};

struct Scene
{
    _sCamera camera;
    _sSceneManager ui;
    bool ready = false;
};

Scene& scene()
{
    static Scene s;
    return s;
}

int32_t s_pointerX = 0;
int32_t s_pointerY = 0;
bool pointer(int32_t* x, int32_t* y)
{
    *x = s_pointerX;
    *y = s_pointerY;
    return true;
}

void drawPhase(_sSceneManager& manager)
{
    scenePacket** list = manager.getPacketList();
    for (uint32_t i = 0; i < manager.getPacketNumber(); ++i)
        if (list[i]->type == scenePacket::kTYPE_CALLBACK && list[i]->pCallback != nullptr)
            list[i]->pCallback(list[i]->pCallbackData);
    manager.initializePacketList();
    manager.beginPacketList();
    scenePacket::rewind();
    _sPrimitive::reset();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::startObjectSystem();
    _sPrimitive::initializeWorkBuffer(1 << 20, 1024);
    Scene& s = scene();
    s.camera.fNear = 1.0f;
    s.camera.fFar = 100.0f;
    s.ready = s.ui.initialize(cRenderer::getUISceneManagerID());
    s.ui.attachCamera(&s.camera);
    s.ui.beginPacketList();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Scene& s = scene();
    if (!s.ready)
        LLVMFuzzerInitialize(nullptr, nullptr);
    check(s.ready);
    Reader in{data, size};
    Recorder recorder;
    cGUIDrawRecorder* before = cGUIDrawRecorder::install(&recorder);
    _sSystem::g_isUse_Keyboard = true;
    _sSystem::g_isUse_Mouse = true;
    _sSystem::ulFlags |= _sSystem::kFLAG_WINDOW_ACTIVE;
    _sInterface::setPointerQuery(&pointer);
    _sInterface::reset();

    cCarShader car;
    cCourseShader course;
    cEffectShader effect;
    cSorvelShader sorvel;
    cRenderer renderer;
    renderer.setShaderGroups(&course, &car, &effect, &sorvel);
    cRenderer::_pInstance = &renderer;
    cShaderParamBlender race;
    cShaderParamBlender demo;
    for (cShaderParamBlender* b : {&race, &demo}) {
        b->setShaderGroups(&course, &car, &effect, &sorvel);
        b->setPathPointNumber(256);
    }
    auto* cameras = new cCameraInterface;
    cCameraInterface::_pInstance = cameras;
    cameras->attachMainChannel();
    cCameraChannel* channel = cameras->getMainChannel();

    const uint8_t flags = in.byte();
    auto* onboard = new cOnboardCamera;
    auto* backView = new cBackViewCamera;
    cCameraEdit cameraEdit;
    cameraEdit.onboardSlot = int32_t(channel->add(onboard));
    cameraEdit.backViewSlot = int32_t(channel->add(backView));
    channel->setCurrent(cameraEdit.onboardSlot);
    float* values[cCameraEdit::kPARAMETERS] = {
        &onboard->farClip,        &onboard->nearClip,      &onboard->fov,
        &onboard->cameraOffsetX,  &onboard->cameraOffsetZ, &onboard->interestOffsetZ,
        &onboard->slopeValue,     &onboard->cameraHeight,  &backView->fov,
        &backView->distance,      &backView->cameraLift,   &backView->interestForward,
        &backView->interestHeight};
    for (float* value : values)
        *value = in.f32();
    cameraEdit.initializeGUI();

    cShaderParamEditor editor;
    editor.initialize((flags & 2) ? &car : nullptr, (flags & 1) ? &course : nullptr,
                      (flags & 4) ? &effect : nullptr);
    editor.setEnableVisible((flags & 8) != 0);
    editor.setEnableEditApplicationParams((flags & 16) == 0);
    cShaderParamBlenderEditor blender;
    blender.initialize(&car, &course, &effect);
    blender.setEnableVisible((flags & 32) != 0);
    const int32_t time = (flags & 64) ? 1 : 0;

    for (uint32_t frame = 0; frame < kMAX_FRAMES && in.more(); ++frame) {
        s_pointerX = int16_t(in.u16());
        s_pointerY = int16_t(in.u16());
        const uint8_t keys = in.byte();
        const uint8_t point = in.byte();
        const uint8_t messageLength = in.byte();
        in.skip(3);
        _sSystem::g_ucX11ButtonTrgList[0] = (keys & 1) ? 1 : 0;
        for (int k = 1; k < 8; ++k)
            _sSystem::g_ucX11KeyTrgList[kKEYS[k]] = (keys & (1u << k)) ? 1 : 0;
        _sInterface::execute(frame * 16u);
        _sSystem::ulCount = frame;
        cameraEdit.tick();
        check(cameraEdit.selected >= 0 && cameraEdit.selected < cCameraEdit::kPARAMETERS);
        editor.update();
        // Car shader updates need the car page; a shader editor without one is left alone.
        blender.update(&race, &demo, point, time, nullptr);
        check(blender.getTarget() == 0 || blender.getTarget() == 1);
        if (messageLength) {
            const std::string text(size_t(messageLength) * 2, 'm');
            editor.putMessage(_sFix::FIX_COLOR_WHITE, "%s", text.c_str());
            check(std::strlen(editor.message) < size_t(cShaderParamEditor::kMESSAGE_SIZE));
        }
        cameraEdit.draw();
        editor.draw(&s.ui);
        blender.draw(&s.ui);
        drawPhase(s.ui);
    }

    blender.destroy();
    editor.destroy();
    cameraEdit.finalizeGUI();
    delete cameras;
    cCameraInterface::_pInstance = nullptr;
    cRenderer::_pInstance = nullptr;
    renderer.setShaderGroups(nullptr, nullptr, nullptr, nullptr);
    std::memset(_sSystem::g_ucX11KeyTrgList, 0, sizeof _sSystem::g_ucX11KeyTrgList);
    std::memset(_sSystem::g_ucX11ButtonTrgList, 0, sizeof _sSystem::g_ucX11ButtonTrgList);
    _sInterface::setPointerQuery(nullptr);
    _sInterface::reset();
    cGUIDrawRecorder::install(before);
    return 0;
}
