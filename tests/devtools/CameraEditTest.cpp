// The camera editor on a camera channel with an on-board and a back-view camera: F4, the key
// steps, Home and End, Insert, the mouse's values packed into the cameras, and what stays alone
// while it is inactive.
#include <cmath>
#include <limits>

#include "devtools/editors/cCameraEdit.h"
#include "devtools/gui/cSliderGUI.h"
#include "race/camera/cCameraChannel.h"
#include "race/camera/cCameraInterface.h"
#include "race/view/cBackViewCamera.h"
#include "race/view/cOnboardCamera.h"
#include "render/cRenderer.h"
#include "tests/devtools/gui/GuiTestSupport.h"

namespace {

// Drives cCameraEdit with simulated keys and mouse and reads the result back from two real
// cameras, the sliders and the recorded draws. The fixture puts both cameras on the main channel
// and hands the editor their slot numbers, by which it finds them. A test normally calls activate
// first, because key steps change nothing until F4 has switched the editor on. After that, frame
// and idle each stand for one frame: input is polled, then the editor ticks. Drawing is checked
// apart from this, by running the packets queued in the UI scene manager.
constexpr unsigned kXK_F4 = 0xFFC1;
constexpr unsigned kXK_CTRL = 0xFFE3;
constexpr unsigned kXK_PAGE_UP = 0xFF55;
constexpr unsigned kXK_PAGE_DOWN = 0xFF56;
constexpr unsigned kXK_HOME = 0xFF50;
constexpr unsigned kXK_END = 0xFF57;
constexpr unsigned kXK_INSERT = 0xFF63;

class CameraEditTest : public guitest::GuiTest
{
protected:
    void SetUp() override
    {
        guitest::GuiTest::SetUp();
        cameras = new cCameraInterface;
        cCameraInterface::_pInstance = cameras;
        ASSERT_GE(cameras->attachMainChannel(), 0);
        channel = cameras->getMainChannel();
        onboard = new cOnboardCamera;
        backView = new cBackViewCamera;
        editor.onboardSlot = int32_t(channel->add(onboard));
        editor.backViewSlot = int32_t(channel->add(backView));
        ASSERT_GE(editor.onboardSlot, 0);
        ASSERT_GE(editor.backViewSlot, 0);
        // The on-board camera is the current one, so it is the camera that Insert restores.
        channel->setCurrent(editor.onboardSlot);
        // Both slots must be set before this call: the slider test runs no tick, yet expects the
        // cameras' values in the sliders.
        editor.initializeGUI();
        ASSERT_TRUE(uiManager.initialize(cRenderer::getUISceneManagerID()));
        uiManager.attachCamera(&camera);
        uiManager.beginPacketList();
    }
    // The UI manager's queue run as the draw phase would: what the editor drew.
    size_t uiDraws()
    {
        // Clearing first makes the returned count cover this run alone.
        recorder.clear();
        scenePacket** list = uiManager.getPacketList();
        for (uint32_t i = 0; i < uiManager.getPacketNumber(); ++i)
            if (list[i]->type == scenePacket::kTYPE_CALLBACK && list[i]->pCallback != nullptr)
                list[i]->pCallback(list[i]->pCallbackData);
        // The list is emptied and reopened so that packets already run are not counted again by
        // the next call in the same test.
        uiManager.initializePacketList();
        uiManager.beginPacketList();
        return recorder.draws.size();
    }
    void TearDown() override
    {
        // The editor's GUI goes first, while the cameras and the UI manager still exist.
        editor.finalizeGUI();
        uiManager.terminate();
        delete cameras;
        cCameraInterface::_pInstance = nullptr;
        guitest::GuiTest::TearDown();
    }
    // One frame with the keys held as given (each pressed key goes down in this frame).
    void frame(std::initializer_list<unsigned> keys = {})
    {
        // Keys go down before the poll so that this tick sees them; they come up after the tick,
        // so the release belongs to the next poll.
        for (unsigned k : keys)
            input.key(k, true);
        input.poll();
        editor.tick();
        for (unsigned k : keys)
            input.key(k, false);
    }
    void idle()
    {
        input.poll();
        editor.tick();
    }
    void activate()
    {
        frame({kXK_F4});
        ASSERT_TRUE(editor.active);
        // A frame without keys lets F4 be seen as released before the test sends its own keys.
        idle();
    }

    cCameraInterface* cameras = nullptr;
    cCameraChannel* channel = nullptr;
    cOnboardCamera* onboard = nullptr;
    cBackViewCamera* backView = nullptr;
    cCameraEdit editor;
    _sSceneManager uiManager;
};

TEST(CameraEditPack, ValuePackCutsToOneDecimal)
{
    // The value is cut toward zero, not rounded: 1234.56 becomes 12345.6 tenths, then 12345, then
    // 1234.5. For -0.19 the result is -0.1, where rounding down would give -0.2.
    const struct
    {
        float in;
        float out;
    } cases[] = {{1234.56f, 1234.5f}, {-0.19f, -0.1f}, {0.05f, 0.0f}, {7.0f, 7.0f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(cCameraEdit::ValuePack(c.in), c.out) << c.in;
    // Ten times 3e38 exceeds the largest float, about 3.4e38, so the scaled value would be
    // infinite.
    EXPECT_EQ(cCameraEdit::ValuePack(3e38f), 3e38f) << "too large to scale: unchanged";
    EXPECT_TRUE(std::isnan(cCameraEdit::ValuePack(std::numeric_limits<float>::quiet_NaN())));
    EXPECT_TRUE(std::isinf(cCameraEdit::ValuePack(std::numeric_limits<float>::infinity())));
}

TEST_F(CameraEditTest, SlidersShowTheCamerasInTableOrder)
{
    ASSERT_NE(editor.root, nullptr);
    EXPECT_EQ(editor.root->getChildNumber(), 13u);
    const float farClip = onboard->farClip;
    EXPECT_FLOAT_EQ(editor.sliders[0]->getValue(), farClip);
    // The camera keeps its lens angle in radians, so the conversion to degrees needs a tolerance.
    EXPECT_NEAR(editor.sliders[2]->getValue(), 50.0f, 1e-3f) << "the on-board lens in degrees";
    EXPECT_NEAR(editor.sliders[8]->getValue(), 57.5f, 1e-3f);
    EXPECT_FLOAT_EQ(editor.sliders[9]->getValue(), backView->distance);
    // Each slider's user data is expected to carry its table index; the last of the 13 is checked
    // here.
    EXPECT_EQ(editor.sliders[12]->getUserData(), 12u);
    float x = 0, y = 0;
    editor.sliders[3]->getScreenPosition(x, y);
    // A column is 8 pixels wide, so column 4 starts at 32.
    EXPECT_EQ(x, 32.0f) << "column 4";
    float w = 0, h = 0;
    editor.sliders[0]->getSize(w, h);
    EXPECT_EQ(w, 384.0f);
    EXPECT_EQ(h, 6.0f);
    EXPECT_EQ(editor.sliders[7]->getMinimum(), -1.0f);
    EXPECT_EQ(editor.sliders[7]->getMaximum(), 5.0f);
}

TEST_F(CameraEditTest, InactiveTheEditorLeavesEverythingAlone)
{
    const float farClip = onboard->farClip;
    for (int i = 0; i < 5; ++i)
        frame({kXK_PAGE_UP});
    EXPECT_FALSE(editor.active);
    EXPECT_EQ(onboard->farClip, farClip);
    editor.draw();
    EXPECT_EQ(uiDraws(), 0u) << "inactive: nothing drawn";
    // The active check sits in draw, not in drawGUI, so a caller of drawGUI gets the sliders even
    // while the editor is off.
    editor.drawGUI();
    EXPECT_GT(uiDraws(), 0u) << "drawGUI draws whatever the state";
    activate();
    editor.draw();
    EXPECT_GT(uiDraws(), 0u);
    frame({kXK_F4});
    EXPECT_FALSE(editor.active);
}

TEST_F(CameraEditTest, PageUpTwentyFramesAddsOne)
{
    activate();
    const float farClip = onboard->farClip;
    for (int i = 0; i < 20; ++i)
        frame({kXK_PAGE_UP});
    EXPECT_EQ(editor.selected, 0) << "no focus: the far clip";
    // Twenty steps of 0.05 make 1.0. The steps must bypass ValuePack, which would cut 0.05 away;
    // the tolerance covers float rounding over twenty additions.
    EXPECT_NEAR(onboard->farClip, farClip + 1.0f, 1e-2f);
    EXPECT_FLOAT_EQ(editor.sliders[0]->getValue(), onboard->farClip) << "the slider follows";
    EXPECT_TRUE(onboard->projectionChanged);
    const float raised = onboard->farClip;
    frame({kXK_CTRL, kXK_PAGE_DOWN});
    EXPECT_NEAR(onboard->farClip, raised - 0.01f, 1e-3f) << "Ctrl: the fine step";
    // From raised - 0.01 a normal step down gives raised - 0.06. Had Page Up won it would be
    // raised + 0.04, and had the keys cancelled out it would stay at raised - 0.01.
    frame({kXK_PAGE_UP, kXK_PAGE_DOWN});
    EXPECT_NEAR(onboard->farClip, raised - 0.06f, 1e-3f) << "Page Down wins";
}

TEST_F(CameraEditTest, HomeAndEndPickTheNeighbourForOneFrame)
{
    activate();
    const float height = backView->interestHeight;
    frame({kXK_HOME, kXK_PAGE_UP});
    EXPECT_EQ(editor.selected, 12) << "0 wraps to 12";
    // Entry 12 belongs to the back-view camera, so the editor changes it although the on-board
    // camera is current.
    EXPECT_NEAR(backView->interestHeight, height + 0.05f, 1e-4f);
    frame({kXK_END, kXK_PAGE_UP});
    // The neighbour is counted from entry 0 again, not from the last pick: 12 + 1 would have
    // wrapped to 0.
    EXPECT_EQ(editor.selected, 1) << "the near clip, for this frame";
    EXPECT_NEAR(onboard->nearClip, cCamera::kDEFAULT_NEAR + 0.05f, 1e-4f);
    idle();
    EXPECT_EQ(editor.selected, 0);
}

TEST_F(CameraEditTest, InsertRestoresTheCurrentCamera)
{
    activate();
    onboard->farClip = 77.0f;
    onboard->fov = 0.3f;
    // This puts 77 into the slider, so the last check passes only if Insert itself refreshes the
    // slider.
    editor.refleshGUI();
    frame({kXK_INSERT});
    EXPECT_EQ(onboard->farClip, cCamera::kDEFAULT_FAR);
    EXPECT_FLOAT_EQ(editor.sliders[0]->getValue(), cCamera::kDEFAULT_FAR) << "in the same frame";
}

TEST_F(CameraEditTest, MouseValuesArePackedIntoTheCameras)
{
    activate();
    // FarClip: x 32 .. 416 for 0 .. 10000, on row 6 (y 96 and the bar's drop).
    float x = 0, y = 0;
    editor.sliders[0]->getScreenPosition(x, y);
    // 79 - 32 = 47 pixels along the bar, and 47 / 384 * 10000 = 1223.96. The 3 added to y aims at
    // the middle of the 6-pixel bar.
    input.at(79, int32_t(y) + 3, true);
    editor.tick();
    EXPECT_FLOAT_EQ(onboard->farClip, 1223.9f) << "47 / 384 of 10000, cut to one decimal";
    // Releasing and ticking ends this drag before the next slider is pressed.
    input.at(79, int32_t(y) + 3, false);
    editor.tick();
    // The on-board position X, range -4 .. 4 over 192 pixels: its target's offset follows.
    editor.sliders[3]->getScreenPosition(x, y);
    // 144 / 192 = 0.75 of the range, and -4 + 0.75 * 8 = 2.
    input.at(32 + 144, int32_t(y) + 3, true);
    editor.tick();
    EXPECT_FLOAT_EQ(onboard->cameraOffsetX, 2.0f);
    EXPECT_FLOAT_EQ(onboard->interestOffsetX, 2.0f);
    input.at(32 + 144, int32_t(y) + 3, false);
    editor.tick();
    // The on-board lens in whole degrees: 0 .. 130 over 512 pixels; 100 pixels = 25.39 degrees.
    editor.sliders[2]->getScreenPosition(x, y);
    input.at(32 + 100, int32_t(y) + 3, true);
    editor.tick();
    // The cut to whole degrees comes before the conversion to radians; ValuePack alone would have
    // left 25.3.
    EXPECT_FLOAT_EQ(onboard->fov, 25.0f * cCameraEdit::kDEGREES_TO_RADIANS);
    input.at(32 + 100, int32_t(y) + 3, false);
    editor.tick();
}

TEST_F(CameraEditTest, WithoutItsCamerasTheTickDoesNothing)
{
    activate();
    // With one camera gone the tick must skip the other too, so the on-board far clip stays as it
    // was.
    channel->remove(editor.backViewSlot);
    const float farClip = onboard->farClip;
    frame({kXK_PAGE_UP});
    EXPECT_EQ(onboard->farClip, farClip);
    onboard->farClip = std::numeric_limits<float>::quiet_NaN();
    // The new camera may land in another slot, so the editor is given the number again.
    editor.backViewSlot = int32_t(channel->add(new cBackViewCamera));
    frame({kXK_PAGE_UP});
    editor.draw();
    uiDraws(); // a NaN value draws without harm
    EXPECT_TRUE(std::isnan(onboard->farClip));
}

} // namespace
