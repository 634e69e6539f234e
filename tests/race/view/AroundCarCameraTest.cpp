// The around-car camera on the current race's player car: following the car, one turn in 360
// frames, the button precedence, the tool cycle, and no race.
#include "race/view/cAroundCarCamera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "tests/race/camera/CameraTestSupport.h"
#include "tests/race/view/ViewTestSupport.h"

using _sSerial::_sVector3d;
using cameratest::expectMatrixNear;
using cameratest::expectVectorNear;

namespace {

// Drives the around-car camera frame by frame and checks where it ends up in the car's own space
// and in the world. The fixture puts one car into a race, and the camera, built without arguments,
// finds that car through the session the rig has set. Tests set the button masks directly and then
// call update, so no input device takes part.
class AroundCarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        viewtest::RaceRig::Options options;
        options.cars = 1;
        rig = std::make_unique<viewtest::RaceRig>(options);
        // Off the origin, so a camera that left out the body matrix would miss the expected
        // points.
        viewtest::pose(rig->state(0), {12, 3, -7}, 0.8f);
    }
    std::unique_ptr<viewtest::RaceRig> rig;
};

TEST_F(AroundCarTest, FollowsThePlayerCar)
{
    cAroundCarCamera camera;
    camera.update(false);
    const auto& m = rig->state(0).bodyMatrix;
    expectVectorNear(camera.position, m.transformPoint({0, 5, -10}));
    expectVectorNear(camera.interest, m.transformPoint({0, 0, 0}));
    // The reference gets the same two points, so this compares only how the view is built from
    // them.
    cPellCamera reference;
    reference.position = camera.position;
    reference.interest = camera.interest;
    reference.update(false);
    expectMatrixNear(camera.view, reference.view);
}

TEST_F(AroundCarTest, ThreeHundredSixtyFramesOfLeftMakeOneTurn)
{
    cAroundCarCamera camera;
    camera.heldButtons = cAroundCarCamera::kBUTTON_LEFT;
    // One degree a frame: 90 frames carry the eye a quarter turn from (0, 5, -10) to (10, 5, 0),
    // which also fixes the direction of the turn.
    for (int i = 0; i < 90; ++i)
        camera.update(false);
    expectVectorNear(camera.localPosition, {10, 5, 0}, 1e-3f);
    for (int i = 90; i < 360; ++i)
        camera.update(false);
    expectVectorNear(camera.localPosition, {0, 5, -10}, 1e-3f);
    expectVectorNear(camera.localInterest, {0, 0, 0});
}

TEST_F(AroundCarTest, OpposedButtonsActAsTheFirst)
{
    struct Case
    {
        const char* name;
        uint32_t both, first;
        int tool;
    };
    const Case cases[] = {
        {"left_right_position", 0x4 | 0x8, 0x4, 0},
        {"up_down_position", 0x1 | 0x2, 0x1, 0},
        {"left_right_interest", 0x4 | 0x8, 0x4, 1},
        {"up_down_all", 0x1 | 0x2, 0x1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cAroundCarCamera a, b;
        a.tool = b.tool = c.tool;
        a.heldButtons = c.both;
        b.heldButtons = c.first;
        // If opposed buttons cancelled out, a would stand still while b moved on.
        for (int i = 0; i < 20; ++i) {
            a.update(false);
            b.update(false);
        }
        expectVectorNear(a.localPosition, b.localPosition);
        expectVectorNear(a.localInterest, b.localInterest);
    }
    cAroundCarCamera shifted;
    shifted.tool = 2;
    shifted.heldButtons = cAroundCarCamera::kBUTTON_UP;
    for (int i = 0; i < 10; ++i)
        shifted.update(false);
    // Ten frames at 0.1 each lift both points by 1, so tool 2 moves the eye and the interest
    // together.
    expectVectorNear(shifted.localPosition, {0, 6, -10}, 1e-4f);
    expectVectorNear(shifted.localInterest, {0, 1, 0}, 1e-4f);
}

TEST_F(AroundCarTest, ThePressedBitCyclesTheTools)
{
    cAroundCarCamera camera;
    // Set once for all three updates: update leaves the bit set, so each call steps the tool
    // again.
    camera.pressedButtons = cAroundCarCamera::kBUTTON_TOOL;
    const int32_t expected[] = {1, 2, 0};
    for (int32_t tool : expected) {
        camera.update(false);
        EXPECT_EQ(camera.tool, tool);
    }
}

TEST_F(AroundCarTest, WithoutARaceTheLastViewStays)
{
    cAroundCarCamera camera;
    camera.update(false);
    const _sSerial::_sMatrix34 view = camera.view;
    rig->session.setRace(nullptr);
    // The rig still holds the race and its car; moving the car would show up in the view if the
    // camera still followed it.
    viewtest::pose(rig->state(0), {50, 3, 50}, 0.1f);
    camera.update(false);
    cameratest::expectMatrixEq(camera.view, view);
}

} // namespace
