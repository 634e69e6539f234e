// The player car viewer's camera and backdrop code without models: its camera in the main
// channel, placed and made current; a second create adding a camera of its own; a full channel
// leaving the car unshown; the destructor taking its camera back; and the turn per drawn frame.
#include <gtest/gtest.h>

#include <vector>

#include "race/camera/cCamera.h"
#include "race/camera/cCameraChannel.h"
#include "race/camera/cCameraInterface.h"
#include "seq/versus/cPlayerCarViewer.h"

namespace {

class PlayerCarViewerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        cCameraInterface::_pInstance = &cameras;
        ASSERT_GE(cameras.attachMainChannel(), 0);
        channel = cameras.getMainChannel();
        ASSERT_NE(channel, nullptr);
    }
    void TearDown() override { cCameraInterface::_pInstance = nullptr; }

    cCameraInterface cameras;
    cCameraChannel* channel = nullptr;
};

TEST_F(PlayerCarViewerTest, ItsCameraIsPlacedAndMadeCurrentAndTakenBackAtTheEnd)
{
    const long before = channel->currentSlot;
    long slot = -1;
    {
        cPlayerCarViewer viewer;
        viewer.create(nullptr);
        slot = viewer.cameraSlot;
        ASSERT_GE(slot, 0);
        EXPECT_NE(slot, before);
        EXPECT_EQ(channel->currentSlot, slot);
        EXPECT_EQ(channel->previousSlot, before);
        const cCamera* camera = channel->getCamera(slot);
        ASSERT_NE(camera, nullptr);
        EXPECT_FLOAT_EQ(camera->position.x, 0.0f);
        EXPECT_FLOAT_EQ(camera->position.y, 2.0f);
        EXPECT_FLOAT_EQ(camera->position.z, 5.0f);
        EXPECT_FLOAT_EQ(camera->interest.x, 0.0f);
        EXPECT_FLOAT_EQ(camera->interest.y, 0.0f);
        EXPECT_FLOAT_EQ(camera->interest.z, 0.0f);
        EXPECT_FLOAT_EQ(camera->fov, 0.785398163f);
        EXPECT_TRUE(camera->projectionChanged);

        // A second create adds a camera of its own and keeps the first with the channel.
        viewer.create(nullptr);
        ASSERT_GE(viewer.cameraSlot, 0);
        EXPECT_NE(viewer.cameraSlot, slot);
        EXPECT_NE(channel->getCamera(slot), nullptr);
        EXPECT_EQ(channel->currentSlot, viewer.cameraSlot);
        slot = viewer.cameraSlot;
    }
    EXPECT_EQ(channel->getCamera(slot), nullptr) << "the viewer's camera removed with it";
}

TEST_F(PlayerCarViewerTest, AFullChannelLeavesTheCarUnshown)
{
    std::vector<long> taken;
    for (;;) {
        auto* filler = new cCamera;
        const long slot = channel->add(filler);
        if (slot < 0) {
            delete filler;
            break;
        }
        taken.push_back(slot);
    }
    const long current = channel->currentSlot;
    cPlayerCarViewer viewer;
    viewer.create(nullptr);
    EXPECT_EQ(viewer.cameraSlot, -1);
    EXPECT_EQ(channel->currentSlot, current);
    viewer.draw(); // nothing loaded: turns, draws nothing, no crash
    EXPECT_FALSE(viewer.modelsLoaded());
    EXPECT_FALSE(viewer.prepared);
}

TEST_F(PlayerCarViewerTest, TheTurnAndTheBackdropCode)
{
    cPlayerCarViewer viewer;
    const float yaw0 = viewer.carState.yaw;
    for (int i = 0; i < 60; ++i)
        viewer.draw();
    EXPECT_NEAR(viewer.carState.yaw - yaw0, 0.60f, 1e-4f);
    struct Case
    {
        size_t index;
        unsigned long code;
    } cases[] = {{0, 0x10000000ul}, {7, 0x10000007ul}, {255, 0x100000FFul}, {0x1FF, 0x100000FFul}};
    for (const Case& c : cases)
        EXPECT_EQ(cPlayerCarViewer::backdropCode(c.index), c.code) << c.index;
}

} // namespace
