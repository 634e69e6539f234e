/*
 * Shows a short list of primitive models under a choice of two cameras. onCreate takes the timer
 * slot, adds the cameras and enters the loading state, where tickInitialize loads one model a tick
 * until it can switch to the running state. Drawing and the Escape key work only while running,
 * but the timer and camera keys are read in both states.
 */
#include "devtools/seqModelTest.h"

#include "cabinet/cUi.h"
#include "devtools/DevCamera.h"
#include "devtools/DevClock.h"
#include "devtools/DevInput.h"
#include "devtools/DevToolRegistry.h"
#include "engine/render/sFix.h"
#include "race/camera/cCamera.h"
#include "race/camera/cCameraChannel.h"
#include "render/cRenderer.h"
#include "render/objects/cModelObject.h"

namespace {

const DevToolRegistrar kModelTestTool(2, "seqModelTest",
                                      []() -> cSequence* { return new seqModelTest; });

} // namespace

const char* const seqModelTest::aszModelList[kMODELS] = {
    "./data/primitive/teapot.efo",
    "./data/primitive/torus.efo",
};

seqModelTest::~seqModelTest()
{
    deleteModels();
}

// Can run repeatedly, as onCreate, onExit and the destructor all call it. tickInitialize relies on
// the nulls left here, because it loads into empty slots only.
void seqModelTest::deleteModels()
{
    for (cModelObject*& model : models) {
        delete model;
        model = nullptr;
    }
}

void seqModelTest::onCreate(void*)
{
    timerSlot = DevClock::take();
    pauseCount = 0;
    nextModel = 0;
    deleteModels();
    changeState(STATE_LOADING);
    if (cRenderer* renderer = cRenderer::_pInstance)
        renderer->setEnableDrawBackMirror(false);
    cCameraChannel* channel = DevCamera::mainChannel();
    viewerCameraSlot = int32_t(DevCamera::addViewer(channel));
    if (channel) {
        auto* fixed = new cCamera;
        const long madeSlot = channel->add(fixed);
        // The channel did not take the camera, so it is freed here and defaultCameraSlot is left
        // as it was.
        if (madeSlot < 0) {
            delete fixed;
        } else {
            fixed->position = {20.0f, 10.0f, 20.0f};
            fixed->interest = {0.0f, 0.0f, 0.0f};
            defaultCameraSlot = int32_t(madeSlot);
        }
        // Chosen after both cameras are added, so the view starts on the viewer camera.
        if (viewerCameraSlot >= 0)
            channel->setCurrent(viewerCameraSlot);
    }
}

void seqModelTest::onTick(void*)
{
    if (DevInput::keyWentDown(DevClock::kKEY_END))
        DevClock::toggle(timerSlot, pauseCount);
    const cUi* ui = cUi::pInstance;
    cCameraChannel* channel = DevCamera::mainChannel();
    if (ui && channel) {
        // If both keys are pressed in one tick the fixed camera wins, because the brake is tested
        // second.
        if (ui->checkTrg(cUi::KEY_GAS) && viewerCameraSlot >= 0)
            channel->setCurrent(viewerCameraSlot);
        if (ui->checkTrg(cUi::KEY_BRAKE) && defaultCameraSlot >= 0)
            channel->setCurrent(defaultCameraSlot);
    }
    if (state == STATE_LOADING)
        tickInitialize();
    else if (state == STATE_RUNNING)
        tickModelTest();
}

void seqModelTest::tickInitialize()
{
    if (nextModel >= kMODELS)
        return;
    // The index moves on only when a slot is filled. With two models the first tick loads index 0,
    // and the second loads index 1 and changes the state in the same call.
    if (!models[nextModel]) {
        models[nextModel] = new cModelObject;
        // A missing file leaves the object empty; the tool does not check.
        models[nextModel]->load(aszModelList[nextModel], nullptr, nullptr);
        ++nextModel;
    }
    if (nextModel >= kMODELS)
        changeState(STATE_RUNNING);
}

void seqModelTest::tickModelTest()
{
    if (DevInput::keyWentDown(kKEY_ESCAPE))
        kill();
}

void seqModelTest::onUpdate(void*) {}

void seqModelTest::onDraw(void*)
{
    if (state != STATE_RUNNING)
        return;
    for (cModelObject* model : models)
        if (model)
            model->draw(static_cast<void*>(nullptr));
    // One clock reading serves both the printed time and the prompt, so the two agree within a
    // frame.
    const int32_t now = DevClock::clock();
    _sFix::put(2, 2, _sFix::FIX_COLOR_WHITE, "SysTimer : %010d[ms]", now);
    _sFix::put(2, 3, _sFix::FIX_COLOR_WHITE, "SeqTimer : %010d[ms]", DevClock::elapsed(timerSlot));
    if (DevClock::promptShown(now))
        _sFix::put(2, 4, _sFix::FIX_COLOR_WHITE, "%s", "Press ESC to Exit");
    _sFix::put(2, 6, _sFix::FIX_COLOR_WHITE, "%s", "Z: Default Camera");
    _sFix::put(2, 7, _sFix::FIX_COLOR_WHITE, "%s", "X: Viewer Camera");
}

void seqModelTest::onExit(void*)
{
    deleteModels();
    cCameraChannel* channel = DevCamera::mainChannel();
    long madeSlot = defaultCameraSlot;
    DevCamera::remove(channel, madeSlot);
    madeSlot = viewerCameraSlot;
    DevCamera::remove(channel, madeSlot);
    // -1 marks a slot as not held, which the tests on the camera keys in onTick rely on.
    defaultCameraSlot = viewerCameraSlot = -1;
    DevClock::release(timerSlot);
}
