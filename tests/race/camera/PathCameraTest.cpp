// The path camera on a path file of its own, the game clock stepped by hand and the development
// keys scripted: travel in game time, the wrap at both ends, yaw, pitch and dolly about the view's
// own axes, Space and Shift, and a path that did not load.
#include "race/camera/cPathCamera.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "app/cPathUtil.h"
#include "cabinet/cUi.h"
#include "tests/app/PathFiles.h"
#include "tests/race/camera/CameraTestSupport.h"
#include "tests/race/camera/DevInput.h"

using _sSerial::_sMatrix34;
using _sSerial::_sVector3d;
using cameratest::expectMatrixNear;
using cameratest::expectVectorNear;
using cameratest::referenceLookAt;

namespace {

constexpr float kPI = 3.14159265f;

// A gentle curve of n points, 2 m apart on average, climbing slowly.
std::vector<PATH_VERTEX> curve(int n)
{
    // Point i lies at (2i, 0.05i, 8 sin(0.05i)). All three coordinates change along the curve, so
    // swapped axes or a wrong interpolation would show in the expected view.
    std::vector<PATH_VERTEX> out;
    for (int i = 0; i < n; ++i)
        out.push_back(path_files::vertex(2.0f * float(i), 0.05f * float(i),
                                         8.0f * std::sin(0.05f * float(i))));
    return out;
}

// The expected view: a look-at from a metre above the path point to the point 5 further on, then
// the yaw, the pitch and the dolly applied in that order.
_sMatrix34 expectedView(const cPathUtil& path, float position, float yaw, float pitch, float dolly)
{
    // Only the eye is lifted by a metre. The point looked at stays on the path, so the untouched
    // view tilts slightly downwards.
    const _sVector3d a = path.getPointEx(position) + _sVector3d{0, 1, 0};
    const _sVector3d b = path.getPointEx(position + 5.0f);
    _sMatrix34 m = referenceLookAt(a, b);
    // The matrix takes world points into the camera's space, so turning the camera by an angle
    // means turning the matrix rows by its negative.
    double c = std::cos(-double(yaw)), s = std::sin(-double(yaw));
    // Rows 0 and 2 are mixed over all four columns. Including the translation column makes this a
    // turn about the eye; leaving it out would move the eye. Both old values are read first
    // because each new one needs both.
    for (int k = 0; k < 4; ++k) {
        const double r0 = m.m[0][k], r2 = m.m[2][k];
        m.m[0][k] = float(c * r0 + s * r2);
        m.m[2][k] = float(-s * r0 + c * r2);
    }
    // The pitch must follow the yaw: it mixes row 1 with the row 2 that the yaw has already
    // turned, which makes it a tilt about the camera's own x axis instead of the world's.
    c = std::cos(-double(pitch));
    s = std::sin(-double(pitch));
    for (int k = 0; k < 4; ++k) {
        const double r1 = m.m[1][k], r2 = m.m[2][k];
        m.m[1][k] = float(c * r1 - s * r2);
        m.m[2][k] = float(s * r1 + c * r2);
    }
    // With both turns done, the third row's translation is measured along the final view axis.
    // Taking the dolly off it moves the eye backwards by that many units, whatever the angles are.
    m.m[2][3] -= dolly;
    return m;
}

class PathCameraTest : public ::testing::Test
{
protected:
    // The same file is loaded a second time into the reference path, so expected points come from
    // the path reader and not from the camera under test. A failed assertion here keeps the test
    // body from running.
    void SetUp() override
    {
        file = path_files::writeTemporary(path_files::pathFile('P', curve(kPoints)), "path_camera");
        ASSERT_FALSE(file.empty());
        ASSERT_TRUE(reference.load(file.c_str()));
    }
    void TearDown() override { std::remove(file.c_str()); }

    // Forty points have indices 0 to 39, which is where the limits in the wrap cases come from.
    static constexpr int kPoints = 40;
    cameratest::GameClock clock;
    cameratest::DevInput input;
    std::string file;
    cPathUtil reference;
};

// The speed is left at its initial value. 25 steps of 40 ms and 4 steps of 250 ms each make one
// second, so the position goes to 1 and then to 2 within float rounding.
TEST_F(PathCameraTest, TravelsOnePointASecondOfGameTimeWhateverTheFrameRate)
{
    cPathCamera camera(file.c_str());
    for (int i = 0; i < 25; ++i) {
        clock.step(40);
        camera.update(false);
    }
    EXPECT_NEAR(camera.pathPosition, 1.0f, 1e-5f);
    for (int i = 0; i < 4; ++i) {
        clock.step(250);
        camera.update(false);
    }
    EXPECT_NEAR(camera.pathPosition, 2.0f, 1e-5f);
    expectMatrixNear(camera.view, expectedView(reference, 2.0f, 0, 0, 0));
    expectVectorNear(camera.position, reference.getPointEx(2.0f) + _sVector3d{0, 1, 0}, 1e-4f);
    // Position 2 plus the look-ahead of 5 gives 7, and the interest is not lifted as the eye is.
    expectVectorNear(camera.interest, reference.getPointEx(7.0f));
}

TEST_F(PathCameraTest, WrapsAtBothEnds)
{
    struct Case
    {
        const char* name;
        float from;
        float speed;
        int32_t ms;
        float to;
    };
    // Worked through: 39.5 + 0.6 = 40.1 restarts at exactly 0 and the excess is dropped; 38.5 +
    // 0.6 = 39.1 is kept although it is beyond index 39; 0.5 - 0.7 = -0.2 is kept too; 0.5 - 1.5 =
    // -1 jumps to 39.
    const Case cases[] = {
        {"past_the_last_point", 39.5f, 1.0f, 600, 0.0f},
        {"onto_the_last_point", 38.5f, 1.0f, 600, 39.1f},
        {"between_minus_one_and_zero", 0.5f, -1.0f, 700, -0.2f},
        {"at_minus_one", 0.5f, -1.0f, 1500, float(kPoints - 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cPathCamera camera(file.c_str());
        camera.pathPosition = c.from;
        camera.speed = c.speed;
        clock.step(uint32_t(c.ms));
        camera.update(false);
        EXPECT_NEAR(camera.pathPosition, c.to, 1e-4f);
    }
}

TEST_F(PathCameraTest, TurnsAndTiltsAboutItsOwnAxesAndPullsBack)
{
    cPathCamera camera(file.c_str());
    // With no travel the path point stays at 10, so differences in the view come from the angles
    // and the dolly alone.
    camera.speed = 0.0f;
    camera.pathPosition = 10.0f;
    // A held for 500 ms turns left by 0.5 rad, W tilts up by 0.5 rad.
    input.key(XK_A, true);
    input.key(XK_W, true);
    input.poll(0, 0);
    clock.step(500);
    camera.update(false);
    EXPECT_NEAR(camera.yaw, 0.5f, 1e-5f);
    EXPECT_NEAR(camera.pitch, 0.5f, 1e-5f);
    expectMatrixNear(camera.view, expectedView(reference, 10.0f, 0.5f, 0.5f, 0.0f));
    // Turning about its own axes keeps the eye in place.
    expectVectorNear(camera.position, reference.getPointEx(10.0f) + _sVector3d{0, 1, 0}, 1e-4f);

    // Ctrl, the middle button and 12 units of mouse Y: pulled back by 12 along its view.
    input.releaseAll();
    // A and W were released first, so both angles stay at 0.5 and only the dolly changes. The
    // dolly follows the mouse units, not the 16 ms that pass.
    input.key(XK_Control_L, true);
    input.button(1, true);
    input.poll(0, 12);
    clock.step(16);
    camera.update(false);
    EXPECT_FLOAT_EQ(camera.dolly, 12.0f);
    expectMatrixNear(camera.view, expectedView(reference, 10.0f, 0.5f, 0.5f, 12.0f));
    // Row 2 of the view is the camera's z axis in world space and points away from what it looks
    // at, so the eye must have moved by 12 times this row.
    const _sVector3d back{camera.view.m[2][0], camera.view.m[2][1], camera.view.m[2][2]};
    expectVectorNear(camera.position,
                     reference.getPointEx(10.0f) + _sVector3d{0, 1, 0} + back * 12.0f, 1e-3f);
}

TEST_F(PathCameraTest, PitchStopsAtAQuarterTurnAndYawWraps)
{
    cPathCamera camera(file.c_str());
    camera.speed = 0.0f;
    // Two seconds at 1 rad per second bring the yaw from 3 to 5, which is above pi and wraps to 5
    // - 2 pi, about -1.28. The pitch would reach 2 and is held at about 1.57.
    camera.yaw = 3.0f;
    input.key(XK_A, true);
    input.key(XK_W, true);
    input.poll(0, 0);
    clock.step(2000);
    camera.update(false);
    EXPECT_NEAR(camera.pitch, kPI / 2, 1e-6f);
    EXPECT_NEAR(camera.yaw, 5.0f - 2 * kPI, 1e-5f);
}

TEST_F(PathCameraTest, SpaceLooksAheadAndWithShiftBehind)
{
    cPathCamera camera(file.c_str());
    camera.speed = 0.0f;
    camera.yaw = 1.0f;
    camera.pitch = -0.4f;
    camera.dolly = 3.0f;
    input.key(XK_space, true);
    input.poll(0, 0);
    clock.step(16);
    camera.update(false);
    // The reset is exact and complete within one update, hence the comparison without a tolerance.
    EXPECT_EQ(camera.yaw, 0.0f);
    EXPECT_EQ(camera.pitch, 0.0f);
    EXPECT_EQ(camera.dolly, 0.0f);
    expectMatrixNear(camera.view, expectedView(reference, 0.0f, 0, 0, 0));

    // Space is still down, since scripted keys stay held until released. Shift joins it and turns
    // the yaw to half a turn.
    input.key(XK_Shift_L, true);
    input.poll(0, 0);
    clock.step(16);
    camera.update(false);
    EXPECT_NEAR(camera.yaw, kPI, 1e-6f);
}

TEST_F(PathCameraTest, SpeedKeysAndHome)
{
    cPathCamera camera(file.c_str());
    // The clock is not stepped in this test: the keys set the speed outright, so one update is
    // enough. Shift reverses the sign of the same key.
    input.key(XK_B, true);
    input.poll(0, 0);
    camera.update(false);
    EXPECT_EQ(camera.speed, 20.0f);
    input.key(XK_Shift_L, true);
    input.poll(0, 0);
    camera.update(false);
    EXPECT_EQ(camera.speed, -20.0f);
    input.releaseAll();
    input.key(XK_Home, true);
    input.poll(0, 0);
    camera.update(false);
    EXPECT_EQ(camera.speed, 0.0f);
}

TEST_F(PathCameraTest, TheCabinetsDirectionsChangeSpeedAndTurn)
{
    cUi ui;
    // The global points at a local object and has to be cleared before the test returns, or a
    // later camera update would read a destroyed one.
    cUi::pInstance = &ui;
    cPathCamera camera(file.c_str());
    ui._ulStatus = cUi::KEY_UP;
    // Each update adds 0.25 regardless of time: 1 + 4 x 0.25 = 2, and one update with down gives
    // 1.75.
    for (int i = 0; i < 4; ++i)
        camera.update(false);
    EXPECT_FLOAT_EQ(camera.speed, 2.0f);
    ui._ulStatus = cUi::KEY_DOWN;
    camera.update(false);
    EXPECT_FLOAT_EQ(camera.speed, 1.75f);
    camera.speed = 0.0f;
    ui._ulStatus = cUi::KEY_LEFT_SELECT;
    // Turning does depend on the clock: 250 ms to the left gives 0.25 rad, then 500 ms to the
    // right takes off 0.5 and leaves -0.25.
    clock.step(250);
    camera.update(false);
    EXPECT_NEAR(camera.yaw, 0.25f, 1e-6f);
    ui._ulStatus = cUi::KEY_RIGHT_SELECT;
    clock.step(500);
    camera.update(false);
    EXPECT_NEAR(camera.yaw, -0.25f, 1e-6f);
    cUi::pInstance = nullptr;
}

TEST_F(PathCameraTest, APathThatDidNotLoadStandsStill)
{
    cPathCamera camera("/nonexistent/center.pth");
    // The view from construction is kept for an exact comparison. At the usual speed the 1.5 s
    // that follow would move a working camera by 1.5 points.
    const _sMatrix34 before = camera.view;
    for (int i = 0; i < 3; ++i) {
        clock.step(500);
        camera.update(false);
    }
    EXPECT_EQ(camera.pathPosition, 0.0f);
    expectVectorNear(camera.position, {0, 0, 1});
    cameratest::expectMatrixEq(camera.view, before);
}

} // namespace
