// The model test and the prediction sample run frame by frame: the models loaded one a tick, the
// two cameras and the timer, the trajectory's formula and noise, and the fit read back.
#include <cmath>

#include "devtools/DevClock.h"
#include "devtools/seqModelTest.h"
#include "devtools/seqPredictSample.h"
#include "engine/scene/math/sRandom.h"
#include "race/camera/cCamera.h"
#include "render/cRenderer.h"
#include "tests/devtools/DevToolWorld.h"

namespace {

using devtest::ToolWorld;

// The model test switches the back mirror through the renderer's instance pointer, which the plain
// tool world does not set here.
class ModelTest : public ToolWorld
{
protected:
    void SetUp() override
    {
        ToolWorld::SetUp();
        cRenderer::_pInstance = &renderer;
    }
    // The world is taken down while the renderer pointer is still set, as a tool may be running
    // until then.
    void TearDown() override
    {
        ToolWorld::TearDown();
        cRenderer::_pInstance = nullptr;
    }
    cRenderer renderer;
};

constexpr unsigned kXK_ESCAPE = 0xFF1B;

TEST_F(ModelTest, LoadsOneModelATickThenRunsUntilEscape)
{
    cCameraChannel* channel = cameras->getMainChannel();
    const int camerasBefore = usedCameras(channel);
    const int timersBefore = usedTimers();
    // Switched on beforehand, so that finding it off later proves the tool did it.
    renderer.setEnableDrawBackMirror(true);
    auto* tool = new seqModelTest;
    const int32_t slot = manager.regist(tool, -1);
    // A press takes two frames, enough for both models, so neither of its ticks reads the key.
    press(kXK_ESCAPE); // the first tick loads model 0: Escape is not read while loading
    EXPECT_FALSE(renderer.isEnableDrawBackMirror());
    EXPECT_EQ(usedCameras(channel), camerasBefore + 2);
    EXPECT_EQ(usedTimers(), timersBefore + 1);
    ASSERT_NE(tool->models[0], nullptr);
    ASSERT_NE(tool->models[1], nullptr) << "one model a tick, two ticks";
    EXPECT_EQ(tool->nextState, seqModelTest::STATE_RUNNING);
    frame();
    EXPECT_EQ(tool->state, seqModelTest::STATE_RUNNING) << "from the next tick";
    EXPECT_NE(manager.get(slot), nullptr) << "Escape while loading does nothing";
    EXPECT_EQ(channel->currentSlot, tool->viewerCameraSlot);
    // Looked up through the channel, which shows that the slot the tool kept really holds a
    // camera.
    const cCamera* fixed = channel->getCamera(tool->defaultCameraSlot);
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(fixed->position.x, 20.0f);
    EXPECT_EQ(fixed->position.y, 10.0f);
    frame(cUi::KEY_BRAKE);
    EXPECT_EQ(channel->currentSlot, tool->defaultCameraSlot);
    frame(cUi::KEY_GAS);
    EXPECT_EQ(channel->currentSlot, tool->viewerCameraSlot);
    // At least four, since the blinking prompt may add one.
    EXPECT_GE(frame(), 4u) << "the clocks and the help lines";
    press(kXK_ESCAPE);
    EXPECT_LT(runUntilGone(slot), 5);
    EXPECT_EQ(usedCameras(channel), camerasBefore);
    EXPECT_EQ(usedTimers(), timersBefore);
}

TEST_F(ModelTest, EndTwiceThreeSecondsApartLeavesTheTimerBehind)
{
    auto* tool = new seqModelTest;
    // The slot is not kept; the tool is left for the world's TearDown to end.
    manager.regist(tool, -1);
    frame();
    frame();
    // This gap is constant while the timer runs and grows by exactly the time it is paused, so the
    // frames in between need no counting.
    const int32_t gapBefore = DevClock::clock() - DevClock::elapsed(tool->timerSlot);
    press(devtest::kXK_END);
    const int32_t paused = DevClock::elapsed(tool->timerSlot);
    // The first press already took 32 ms, so End comes again 3000 ms after the pause.
    frame(0, 3000 - 32);
    EXPECT_EQ(DevClock::elapsed(tool->timerSlot), paused) << "the same value while paused";
    press(devtest::kXK_END);
    frame();
    const int32_t gapAfter = DevClock::clock() - DevClock::elapsed(tool->timerSlot);
    EXPECT_EQ(gapAfter - gapBefore, 3000);
}

TEST(PredictSample, TrajectoryFormulaAndNoise)
{
    _sRandom::initRandMT(1234);
    // Three floats a sample, in the order x, y, z.
    float points[seqPredictSample::kSAMPLES * 3];
    // With no curve at all the noise is left alone: from -0.2 up to but not including 0.2.
    const float zero[12] = {};
    seqPredictSample::trajectory(zero, points);
    for (float v : points) {
        EXPECT_GE(v, -0.2f);
        EXPECT_LT(v, 0.2f);
    }
    float c11[12] = {};
    // The constant term of x: it shifts x at each sample by 7 and leaves y as plain noise.
    c11[11] = 7.0f;
    seqPredictSample::trajectory(c11, points);
    for (int i = 0; i < seqPredictSample::kSAMPLES; ++i) {
        EXPECT_GE(points[i * 3], 6.8f) << i;
        EXPECT_LT(points[i * 3], 7.2f) << i;
        EXPECT_LT(std::fabs(points[i * 3 + 1]), 0.2f);
    }
    // Each coefficient's place: the point at t = 1 (i = 32) without its noise.
    const struct
    {
        int coefficient;
        // The axis is 2 minus the coefficient's remainder by 3: c7 leaves 1 and feeds y, c6 leaves
        // 0 and feeds z.
        int axis;
    } places[] = {{8, 0}, {5, 0}, {2, 0}, {7, 1},  {4, 1},  {1, 1},
                  {6, 2}, {3, 2}, {0, 2}, {11, 0}, {10, 1}, {9, 2}};
    for (const auto& place : places) {
        float c[12] = {};
        c[place.coefficient] = 5.0f;
        seqPredictSample::trajectory(c, points);
        // At t = 1 the powers of t are equal, so this checks the axis a coefficient feeds and not
        // its power.
        EXPECT_NEAR(points[32 * 3 + place.axis], 5.0f, 0.2f) << "c" << place.coefficient;
        // The next axis, wrapping from z to x, must hold noise alone.
        EXPECT_NEAR(points[32 * 3 + (place.axis + 1) % 3], 0.0f, 0.2f) << "c" << place.coefficient;
    }
    // t runs to 1.96875: c2 t^3 at the last point.
    float cubic[12] = {};
    cubic[2] = 1.0f;
    seqPredictSample::trajectory(cubic, points);
    // t is i / 32, so the last point has t = 63 / 32 = 1.96875, whose cube is about 7.63. Its
    // square is about 3.88, far outside the tolerance, so a wrong power would show.
    EXPECT_NEAR(points[63 * 3], 1.96875f * 1.96875f * 1.96875f, 0.2f);
}

using PredictSampleRun = ToolWorld;

TEST_F(PredictSampleRun, TheFitFollowsTheCurveAndSpaceMakesANewOne)
{
    // Seeded before the tool's first tick, which draws the trajectory. The golden values hold for
    // this sequence of draws: drawing more numbers, or in another order, changes them.
    _sRandom::initRandMT(99);
    auto* tool = new seqPredictSample;
    const int32_t slot = manager.regist(tool, -1);
    frame();
    ASSERT_NE(tool->samples, nullptr);
    ASSERT_GE(tool->cameraSlot, 0);
    EXPECT_EQ(cameras->getMainChannel()->currentSlot, tool->cameraSlot);
    // Without a 3D pass the draw queues nothing, but the fit is made.
    frame();
    // The fit of seed 99's trajectory, read back: a short golden trace of the smooth curve.
    const struct
    {
        int i;
        float x, y, z;
    } golden[] = {
        {0, -1.09186f, -6.94989f, 3.87076f},    {16, -2.40138f, -11.41112f, 4.09984f},
        {32, -2.94465f, -23.09691f, -1.09415f}, {48, -2.16454f, -45.33964f, -16.33791f},
        {63, 0.59019f, -79.68497f, -45.04176f},
    };
    for (const auto& g : golden) {
        SCOPED_TRACE(g.i);
        EXPECT_NEAR(tool->smooth[g.i * 3], g.x, 1e-4f);
        EXPECT_NEAR(tool->smooth[g.i * 3 + 1], g.y, 1e-4f);
        EXPECT_NEAR(tool->smooth[g.i * 3 + 2], g.z, 1e-4f);
    }
    // The mean distance is this sum over the three axes of all samples. Zero would mean the points
    // were merely copied.
    double sum = 0.0;
    for (int i = 0; i < seqPredictSample::kSAMPLES * 3; ++i)
        sum += std::fabs(tool->smooth[i] - tool->samples[i]);
    EXPECT_GT(sum, 0.0) << "the fit smooths the noise away";
    EXPECT_LT(sum / (seqPredictSample::kSAMPLES * 3), 0.3) << "and keeps near the points";
    // A copy of the value, since Space replaces the samples.
    const float first = tool->samples[0];
    press(0x0020); // Space
    EXPECT_NE(tool->samples[0], first) << "a new trajectory";
    cCameraChannel* channel = cameras->getMainChannel();
    // Counted while the tool still has its camera, hence one fewer after it ends.
    const int camerasWith = usedCameras(channel);
    frame(cUi::KEY_EXIT);
    EXPECT_LT(runUntilGone(slot), 5);
    EXPECT_EQ(usedCameras(channel), camerasWith - 1) << "its camera is removed";
}

} // namespace
