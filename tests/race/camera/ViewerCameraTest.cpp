// The viewer and orbit cameras with the development mouse scripted: placement by length and
// angles, the 88-degree pitch stop, the minimum length, Home, focus; the orbit's placement, its
// spin, and the roll stop.
#include "race/camera/cViewerCamera.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>
#include <cmath>

#include "tests/race/camera/CameraTestSupport.h"
#include "tests/race/camera/DevInput.h"

using _sSerial::_sVector3d;
using cameratest::expectMatrixNear;
using cameratest::expectVectorNear;
using cameratest::referenceLookAt;

namespace {

// The bracketed direction has unit length, so the result is exactly the given length away from the
// interest. With both angles at 0 the eye is on the +z side; yaw carries it towards +x and a
// positive pitch raises it.
_sVector3d placed(const _sVector3d& interest, float length, float pitch, float yaw)
{
    return interest + _sVector3d{std::sin(yaw) * std::cos(pitch), std::sin(pitch),
                                 std::cos(yaw) * std::cos(pitch)}
                          * length;
}

class ViewerCameraTest : public ::testing::Test
{
protected:
    // Everything is released first, so each call gives the complete set of held keys and buttons,
    // and two empty lists mean that nothing is held. A poll has to follow before the next update.
    void hold(std::initializer_list<unsigned> keys, std::initializer_list<int> buttons)
    {
        input.releaseAll();
        for (unsigned k : keys)
            input.key(k, true);
        for (int b : buttons)
            input.button(b, true);
    }
    cameratest::DevInput input;
};

TEST_F(ViewerCameraTest, PlacesItselfByLengthAndAngles)
{
    cViewerCamera camera;
    // The two points only supply the distance, 13 - 3 = 10 along z. The eye given here is not
    // where the camera ends up: the two angles decide that.
    camera.reset({1, 2, 3}, {1, 2, 13}, 0.3f, -0.7f);
    EXPECT_FLOAT_EQ(camera.length, 10.0f);
    input.poll(0, 0);
    camera.update(false);
    const _sVector3d eye = placed({1, 2, 3}, 10.0f, 0.3f, -0.7f);
    expectVectorNear(camera.position, eye, 1e-4f);
    expectMatrixNear(camera.view, referenceLookAt(eye, {1, 2, 3}));
    expectVectorNear(camera.viewDirection, (_sVector3d{1, 2, 3} - eye).normalized());
}

TEST_F(ViewerCameraTest, PitchStopsAtEightyEightDegrees)
{
    cViewerCamera camera;
    // 88 degrees is 1.5358897 rad. The first loop feeds 200 units up to the upper stop. The second
    // feeds 400 the other way, since it has to cross the whole range between the stops.
    hold({XK_Control_L}, {0});
    for (int i = 0; i < 20; ++i) {
        input.poll(0, 10);
        camera.update(false);
    }
    EXPECT_NEAR(camera.pitch, 1.5358897f, 1e-6f);
    for (int i = 0; i < 40; ++i) {
        input.poll(0, -10);
        camera.update(false);
    }
    EXPECT_NEAR(camera.pitch, -1.5358897f, 1e-6f);
    // Without Ctrl the mouse does nothing.
    hold({}, {0});
    input.poll(5, 50);
    camera.update(false);
    EXPECT_NEAR(camera.pitch, -1.5358897f, 1e-6f);
}

TEST_F(ViewerCameraTest, LengthNeverDropsBelowTheMinimum)
{
    cViewerCamera camera;
    camera.setMinLength(2.5f);
    hold({XK_Control_L}, {2});
    // A drag this large would take the length far below the minimum, so the result must be exactly
    // 2.5 and not merely near it.
    input.poll(200, 200);
    camera.update(false);
    EXPECT_FLOAT_EQ(camera.length, 2.5f);
    hold({XK_Control_L}, {4}); // the wheel turned down
    for (int i = 0; i < 5; ++i) {
        input.poll(0, 0);
        camera.update(false);
    }
    EXPECT_FLOAT_EQ(camera.length, 2.5f);
    // The interest is the origin and both angles are 0, so the eye lies on the z axis at the
    // minimum length.
    expectVectorNear(camera.position, {0, 0, 2.5f});
}

TEST_F(ViewerCameraTest, CtrlAndHomeReleasedPutTheInterestTwentyAhead)
{
    cViewerCamera camera;
    camera.reset({0, 0, 0}, {0, 0, 5}, 0.0f, 0.0f);
    input.poll(0, 0);
    camera.update(false);
    const _sVector3d eye = camera.position;
    // Three polls make up the gesture: both keys down, then Home up with Ctrl still held. The
    // checks come after the release.
    hold({XK_Control_L, XK_Home}, {});
    input.poll(0, 0);
    camera.update(false);
    hold({XK_Control_L}, {});
    input.poll(0, 0);
    camera.update(false);
    EXPECT_FLOAT_EQ(camera.length, 20.0f);
    // The eye is at (0, 0, 5) looking along -z, so the interest lands at (0, 0, -15). The eye must
    // keep its place while the length grows from 5 to 20.
    expectVectorNear(camera.interest, eye + _sVector3d{0, 0, -20}, 1e-4f);
    // The next update places the camera from the new interest: it has not moved.
    camera.update(false);
    expectVectorNear(camera.position, eye, 1e-4f);
}

TEST_F(ViewerCameraTest, FocusFramesASphere)
{
    cViewerCamera camera;
    // The first three components are the centre and the fourth is the radius. A radius of 1 gives
    // a length of 1, and a null sphere leaves that length as it was.
    const _sSerial::_sVector4d sphere{4, 5, 6, 1};
    camera.focus(&sphere);
    EXPECT_NEAR(camera.length, 1.0f, 1e-6f);
    expectVectorNear(camera.interest, {4, 5, 6});
    camera.focus(nullptr);
    EXPECT_NEAR(camera.length, 1.0f, 1e-6f);
}

TEST_F(ViewerCameraTest, OrbitPlacementFollowsHeadingAngleAndElevation)
{
    struct Case
    {
        const char* name;
        float heading, angle, elevation;
    };
    // The heading and the orbit angle are simply added: -0.4 + 2.0 places the eye at a yaw of 1.6.
    // The default elevation is 30 degrees, and a negative one puts the eye below the interest.
    const Case cases[] = {
        {"defaults", 0.0f, 0.0f, 0.5235988f},
        {"heading", 1.2f, 0.0f, 0.5235988f},
        {"angle_and_heading", -0.4f, 2.0f, 0.2f},
        {"below", 0.5f, 0.5f, -0.8f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cOrbitCamera camera;
        camera.interest = {1, 0.5f, -2};
        camera.heading = c.heading;
        camera.orbitAngle = c.angle;
        camera.elevation = c.elevation;
        camera.update(false);
        const _sVector3d eye = placed({1, 0.5f, -2}, 8.0f, c.elevation, c.angle + c.heading);
        expectVectorNear(camera.position, eye, 1e-4f);
        expectMatrixNear(camera.view, referenceLookAt(eye, {1, 0.5f, -2}));
    }
}

TEST_F(ViewerCameraTest, OrbitSpinsAndADragKeepsItSpinning)
{
    cOrbitCamera camera;
    // The spin is added once per update without regard to time, so ten updates give 10 x 0.002 =
    // 0.02.
    camera.spin = 0.002f;
    for (int i = 0; i < 10; ++i)
        camera.update(false);
    EXPECT_NEAR(camera.orbitAngle, 0.02f, 1e-6f);

    hold({XK_Control_L}, {0});
    // A drag sets the spin with the opposite sign, at 0.05 degrees a unit: -20 units give about
    // 0.01745 rad per update. After the release the next update turns by the same amount.
    input.poll(-20, 0);
    camera.update(false);
    EXPECT_NEAR(camera.spin, 20 * 0.0008726646f, 1e-7f);
    hold({}, {});
    input.poll(0, 0);
    const float before = camera.orbitAngle;
    camera.update(false);
    EXPECT_NEAR(camera.orbitAngle - before, 20 * 0.0008726646f, 1e-6f);
}

TEST_F(ViewerCameraTest, OrbitRollStopsAtPointFortyNinePi)
{
    cOrbitCamera camera;
    hold({}, {3}); // the wheel turned up, no Ctrl needed
    // The wheel is polled anew in each round. A hundred rounds are enough to reach the stop, 0.49
    // pi or about 1.539 rad.
    for (int i = 0; i < 100; ++i) {
        input.poll(0, 0);
        camera.update(false);
    }
    EXPECT_NEAR(camera.roll, 1.5393804f, 1e-6f);
    // The view is the look-at turned about its own z by the roll.
    const _sVector3d eye = placed({0, 0, 0}, 8.0f, 0.5235988f, 0.0f);
    _sSerial::_sMatrix34 expected = referenceLookAt(eye, {0, 0, 0});
    const float c = std::cos(camera.roll), s = std::sin(camera.roll);
    // Roll mixes rows 0 and 1 only, so the viewing direction in row 2 is untouched. Both old
    // values are read before either row is written.
    for (int k = 0; k < 4; ++k) {
        const float r0 = expected.m[0][k], r1 = expected.m[1][k];
        expected.m[0][k] = c * r0 - s * r1;
        expected.m[1][k] = s * r0 + c * r1;
    }
    expectMatrixNear(camera.view, expected);
}

TEST_F(ViewerCameraTest, AnOrbitAxisAlongXKeepsTheLastPlane)
{
    cOrbitCamera camera;
    // This update with the default axis has to come first: it gives the camera a valid plane to
    // keep when the axis along x yields none. A division by a zero length would show up as a value
    // that is not finite.
    camera.update(false);
    camera.orbitAxis = {1, 0, 0};
    camera.update(false);
    for (const auto& row : camera.view.m)
        for (float f : row)
            EXPECT_TRUE(std::isfinite(f));
    EXPECT_NEAR((camera.position - camera.interest).length(), 8.0f, 1e-4f);
}

} // namespace
