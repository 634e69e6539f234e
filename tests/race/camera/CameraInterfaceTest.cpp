// The camera interface: its 16 channel slots, the update order of its channels, the main channel
// on scene manager 12, and a whole frame: a real sequence manager runs a sequence that puts its
// camera into the main channel and moves it, and through the manager's camera hook the engine
// camera of scene manager 12 takes that camera's view, eye and perspective in the same frame.
#include "race/camera/cCameraInterface.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/cSequence.h"
#include "app/cSequenceHooks.h"
#include "app/cSequenceManager.h"
#include "race/camera/cCamera.h"
#include "race/camera/cInterpolateCamera.h"
#include "tests/race/camera/CameraTestSupport.h"

using _sSerial::_sVector3d;
using cameratest::expectMatrixEq;
using cameratest::expectVectorEq;
using cameratest::ProbeCamera;

namespace {

class CameraInterfaceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mainView.registered);
        cameras = std::make_unique<cCameraInterface>();
        cCameraInterface::_pInstance = cameras.get();
    }
    void TearDown() override
    {
        cameras.reset();
        EXPECT_EQ(cCameraInterface::_pInstance, nullptr);
    }

    cameratest::GameClock clock;
    cameratest::EngineView mainView{12};
    std::unique_ptr<cCameraInterface> cameras;
};

TEST_F(CameraInterfaceTest, StartsWithoutChannels)
{
    EXPECT_EQ(cameras->mainChannelSlot, -1);
    EXPECT_EQ(cameras->getMainChannel(), nullptr);
    EXPECT_EQ(cameras->updateCount, 0);
    EXPECT_EQ(cameras->cursor, 0);
    for (long slot = 0; slot < 16; ++slot)
        EXPECT_EQ(cameras->getChannel(slot), nullptr);
}

TEST_F(CameraInterfaceTest, MainChannelIsAttachedToSceneManagerTwelve)
{
    EXPECT_EQ(cameras->attachMainChannel(), 0);
    EXPECT_EQ(cameras->mainChannelSlot, 0);
    cCameraChannel* main = cameras->getMainChannel();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->sceneManagerId, 12);
    EXPECT_EQ(main->defaultSlot, 0);
    EXPECT_EQ(main->blendSlot, 15);
    EXPECT_EQ(main->currentSlot, 0);
    EXPECT_FLOAT_EQ(main->aspect, 800.0f / 600.0f);

    // Again: the old main channel is released, the new one takes the next free slot.
    EXPECT_EQ(cameras->attachMainChannel(), 0) << "the freed slot, probed from the cursor";
    EXPECT_EQ(cameras->updateCount, 1);
}

TEST_F(CameraInterfaceTest, SixteenChannelsFillTheTable)
{
    for (long expected = 0; expected < 16; ++expected)
        EXPECT_EQ(cameras->attach(20 + expected), expected);
    EXPECT_EQ(cameras->attach(40), -1);
    EXPECT_EQ(cameras->updateCount, 16);
    for (long slot = 0; slot < 16; ++slot)
        EXPECT_EQ(cameras->getChannel(slot)->sceneManagerId, 20 + slot);
}

TEST_F(CameraInterfaceTest, ReleaseDeletesTheChannelAndLeavesTheMainSlot)
{
    const long main = cameras->attachMainChannel();
    const long other = cameras->attach(10);
    auto* probe = new ProbeCamera;
    cameras->getChannel(other)->add(probe);
    EXPECT_EQ(cameras->release(other), 1);
    EXPECT_EQ(cameras->getChannel(other), nullptr);
    EXPECT_EQ(cameras->updateCount, 1);
    EXPECT_EQ(cameras->updateList[0], cameras->getChannel(main));

    EXPECT_EQ(cameras->release(main), 1);
    EXPECT_EQ(cameras->mainChannelSlot, main) << "the main channel slot is not touched";
    EXPECT_EQ(cameras->getMainChannel(), nullptr);
    EXPECT_EQ(cameras->updateCount, 0);

    for (const long slot : {-1L, 16L, 4294967296L, 5L}) {
        SCOPED_TRACE(slot);
        EXPECT_EQ(cameras->release(slot), 0);
    }
}

// Channels update in the order they were attached, whatever their slots: of two on one scene
// manager the later one sets the engine camera.
TEST_F(CameraInterfaceTest, LaterChannelOnTheSameSceneManagerWins)
{
    const long first = cameras->attach(12);
    const long second = cameras->attach(12);
    const long third = cameras->attach(12);
    ASSERT_EQ(cameras->release(first), 1);
    const long reused = cameras->attach(12); // the cursor is on `third`: slot 3
    ASSERT_EQ(reused, 3);

    cCameraChannel* byOrder[] = {cameras->getChannel(second), cameras->getChannel(third),
                                 cameras->getChannel(reused)};
    for (int i = 0; i < 3; ++i) {
        auto* camera = new ProbeCamera;
        camera->position = {float(i + 1), 0.0f, 10.0f};
        const long slot = byOrder[i]->add(camera);
        byOrder[i]->setCurrent(slot);
    }
    cCameraInterface::updateInstance(false);
    expectVectorEq(mainView.camera.vEye, {3.0f, 0.0f, 10.0f});

    ASSERT_EQ(cameras->release(reused), 1);
    cCameraInterface::updateInstance(false);
    expectVectorEq(mainView.camera.vEye, {2.0f, 0.0f, 10.0f});
}

TEST_F(CameraInterfaceTest, UpdateWithoutAnInstanceDoesNothing)
{
    cameras->attachMainChannel();
    cCameraInterface::_pInstance = nullptr;
    const _sVector3d before = mainView.camera.vEye;
    cCameraInterface::updateInstance(false);
    expectVectorEq(mainView.camera.vEye, before);
    cCameraInterface::_pInstance = cameras.get();
}

// A race-like sequence: on create its camera goes into the main channel and becomes current; it
// moves the camera in its update pass; its exit removes it.
class ChaseSequence : public cSequence
{
public:
    void onCreate(void*) override
    {
        cCameraChannel* main = cCameraInterface::_pInstance->getMainChannel();
        camera = new ProbeCamera;
        camera->position = {0.0f, 2.0f, 8.0f};
        camera->interest = {0.0f, 1.0f, 0.0f};
        camera->fov = 0.7f;
        camera->nearClip = 0.3f;
        camera->farClip = 4000.0f;
        slot = main->add(camera);
        main->setCurrent(slot);
    }
    void onUpdate(void*) override
    {
        ++frames;
        camera->position.z += 1.0f;
        if (blendAt == frames)
            cCameraInterface::_pInstance->getMainChannel()->interpolate(blendTo, 200);
    }
    void onExit(void*) override { cCameraInterface::_pInstance->getMainChannel()->remove(slot); }

    ProbeCamera* camera = nullptr;
    long slot = -1;
    int frames = 0;
    int blendAt = -1;
    long blendTo = -1;
};

class CameraFrameTest : public CameraInterfaceTest
{
protected:
    void SetUp() override
    {
        CameraInterfaceTest::SetUp();
        g_sequenceHooks = {};
        g_sequenceHooks.pUpdateCameraChannels = &cCameraInterface::updateInstance;
        cSequenceManager::_pInstance = &manager;
        ASSERT_EQ(cameras->attachMainChannel(), 0);
    }
    void TearDown() override
    {
        cSequenceManager::_pInstance = nullptr;
        g_sequenceHooks = {};
        CameraInterfaceTest::TearDown();
    }

    cSequenceManager manager;
};

TEST_F(CameraFrameTest, SceneManagerTwelveTakesTheCurrentCameraThroughTheSequenceHook)
{
    auto* chase = new ChaseSequence;
    const int32_t slot = manager.regist(chase, -1);
    ASSERT_GE(slot, 0);
    clock.step(16);
    manager.routine(false);
    ASSERT_EQ(chase->frames, 1);

    // The camera moved in this frame's update pass; the channels run after that pass.
    const _sCamera& engine = mainView.camera;
    expectVectorEq(engine.vEye, {0.0f, 2.0f, 9.0f});
    expectVectorEq(engine.vTarget, {0.0f, 1.0f, 0.0f});
    expectMatrixEq(engine.mView, chase->camera->view);
    _sSerial::_sMatrix34 expected;
    ASSERT_TRUE(cCamera::lookAt(expected, {0.0f, 2.0f, 9.0f}, {0.0f, 1.0f, 0.0f}));
    expectMatrixEq(engine.mView, expected);
    expectVectorEq(engine.vDirection, (_sVector3d(0, -1, -9)).normalized());
    EXPECT_TRUE(engine.mProjection
                == cameratest::perspective(0.7f, 800.0f / 600.0f, 0.3f, 4000.0f));
    EXPECT_FALSE(chase->camera->lastPaused);

    // A paused frame skips the tick pass, but the channels still run with the pause flag.
    manager.routine(true);
    EXPECT_TRUE(chase->camera->lastPaused);
    expectVectorEq(engine.vEye, {0.0f, 2.0f, 10.0f});
}

TEST_F(CameraFrameTest, BlendThroughTheFramesEndsOnTheGameClock)
{
    auto* chase = new ChaseSequence;
    ASSERT_GE(manager.regist(chase, -1), 0);
    chase->blendAt = 2;
    chase->blendTo = 0; // the main channel's default camera at (1, 1, 1)
    cCameraChannel* main = cameras->getMainChannel();
    int frames = 0;
    while (frames < 100 && (frames < 3 || main->isInterpolating())) {
        clock.step(16);
        manager.routine(false);
        ++frames;
    }
    // Started in frame 2 at 32 ms; the first frame at or past 232 ms is frame 15 (240 ms).
    EXPECT_EQ(frames, 15);
    EXPECT_EQ(main->currentSlot, 0);
    EXPECT_EQ(main->previousSlot, 15);
    expectVectorEq(mainView.camera.vEye, {1.0f, 1.0f, 1.0f});
    EXPECT_EQ(clock.timersInUse(), 0);
}

TEST_F(CameraFrameTest, ExitOfTheSequenceLeavesTheDefaultCamera)
{
    auto* chase = new ChaseSequence;
    const int32_t slot = manager.regist(chase, -1);
    manager.routine(false);
    chase->kill();
    manager.routine(false); // exit: the camera is removed
    manager.routine(false); // the dead sequence leaves
    EXPECT_EQ(manager.get(slot), nullptr);
    cCameraChannel* main = cameras->getMainChannel();
    EXPECT_EQ(main->currentSlot, main->defaultSlot);
    EXPECT_EQ(main->updateCount, 1);
    expectVectorEq(mainView.camera.vEye, {1.0f, 1.0f, 1.0f});
}

} // namespace
