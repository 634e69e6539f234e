// The camera base: its initial values and defaults, and the one look-at rule, checked by hand on
// axis-aligned views, against the engine camera's own look-at elsewhere, and on the frames it
// cannot build (which leave the view as it was).
#include "race/camera/cCamera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/scene/scene/sCamera.h"
#include "tests/race/camera/CameraTestSupport.h"

using _sSerial::_sMatrix34;
using _sSerial::_sVector3d;
using cameratest::expectMatrixEq;

namespace {

// Exercises the two ways a cCamera view is built: the static lookAt, which writes into the matrix
// it is given and returns whether a frame existed, and update, which rebuilds the camera's own
// view from position and interest. Expected matrices come from literals packed by rows(), from an
// _sCamera given the same pose, or from a copy of the view taken beforehand. Each camera is local
// to its test or loop pass, so no pose carries over from one case to the next.
_sMatrix34 rows(const float (&values)[3][4])
{
    _sMatrix34 m;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c)
            m.m[r][c] = values[r][c];
    }
    return m;
}

TEST(CameraTest, StartsWithTheTableValuesAndItsLookAtView)
{
    // No update is called in this test, so the view read below is the one construction leaves
    // behind. The expected fov, 0.78539816, is pi / 4: angles are in radians, here 45 degrees.
    cCamera camera;
    EXPECT_EQ(camera.kind, cCamera::KIND_PLAIN);
    EXPECT_TRUE(camera.active);
    EXPECT_TRUE(camera.projectionChanged);
    EXPECT_FLOAT_EQ(camera.nearClip, 0.1f);
    EXPECT_FLOAT_EQ(camera.farClip, 10000.0f);
    EXPECT_FLOAT_EQ(camera.fov, 0.78539816f);
    EXPECT_FLOAT_EQ(camera.lens, 200.0f);
    cameratest::expectVectorEq(camera.position, {1.0f, 1.0f, 1.0f});
    cameratest::expectVectorEq(camera.interest, _sVector3d::zero);
    // The eye (1, 1, 1) maps to the view origin and the interest onto the -Z axis at sqrt(3).
    cameratest::expectVectorEq(camera.view.transformPoint(camera.position), _sVector3d::zero);
    const _sVector3d seen = camera.view.transformPoint(camera.interest);
    EXPECT_NEAR(seen.x, 0.0f, 1e-6f);
    EXPECT_NEAR(seen.y, 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(seen.z, -std::sqrt(3.0f));
}

TEST(CameraTest, DefaultSettingRestoresTheLensAndLeavesThePose)
{
    cCamera camera;
    // Each lens value is first moved off its default, so a reset that skips one is caught. The
    // active flag and the pose are moved off their starting values as well, which tells "left
    // alone" from "reset to the start".
    camera.nearClip = 2.0f;
    camera.farClip = 50.0f;
    camera.fov = 1.2f;
    camera.lens = 35.0f;
    camera.projectionChanged = false;
    camera.active = false;
    camera.position = {4.0f, 5.0f, 6.0f};
    camera.interest = {1.0f, 2.0f, 3.0f};
    camera.setDefaultCameraSetting();
    EXPECT_FLOAT_EQ(camera.nearClip, 0.1f);
    EXPECT_FLOAT_EQ(camera.farClip, 10000.0f);
    EXPECT_FLOAT_EQ(camera.fov, 0.78539816f);
    EXPECT_FLOAT_EQ(camera.lens, 200.0f);
    EXPECT_TRUE(camera.projectionChanged);
    EXPECT_FALSE(camera.active) << "the active flag is left alone";
    cameratest::expectVectorEq(camera.position, {4.0f, 5.0f, 6.0f});
    cameratest::expectVectorEq(camera.interest, {1.0f, 2.0f, 3.0f});
}

TEST(CameraTest, LookAtBuildsTheRowsOfTheRule)
{
    struct Case
    {
        const char* name;
        _sVector3d eye, at, up;
        float expected[3][4];
    };
    // The second case by hand: Z = eye - at normalized = (1, 0, 0), X = up x Z = (0, 0, -1), Y = Z
    // x X = (0, 1, 0), and the last column is minus each axis dotted with the eye, so only Z gives
    // a value, -3. With up along +X, X becomes (0, -1, 0) and Y (1, 0, 0): the picture's up is
    // then world +X.
    const Case cases[] = {
        {"looking down -Z",
         {0, 0, 5},
         {0, 0, 0},
         {0, 1, 0},
         {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, -5}}},
        {"looking down -X",
         {3, 0, 0},
         {0, 0, 0},
         {0, 1, 0},
         {{0, 0, -1, 0}, {0, 1, 0, 0}, {1, 0, 0, -3}}},
        {"zero up is the world up",
         {2, 1, 5},
         {2, 1, 0},
         {0, 0, 0},
         {{1, 0, 0, -2}, {0, 1, 0, -1}, {0, 0, 1, -5}}},
        {"up along +X rolls the view",
         {0, 0, 5},
         {0, 0, 0},
         {1, 0, 0},
         {{0, -1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, -5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        _sMatrix34 view = _sMatrix34::zero;
        ASSERT_TRUE(cCamera::lookAt(view, c.eye, c.at, c.up));
        expectMatrixEq(view, rows(c.expected));
    }
}

// The engine camera builds its view by the same rule: any pose gives the same matrix.
TEST(CameraTest, LookAtAgreesWithTheEngineCamera)
{
    // The third pose looks almost straight down, only about 0.3 off the vertical at a height of
    // 80, so X comes from a short cross product and rounding shows most there. Exactly vertical
    // poses have no frame and are tested separately.
    const std::vector<std::pair<_sVector3d, _sVector3d>> poses = {
        {{1, 1, 1}, {0, 0, 0}},
        {{-12.5f, 3.0f, 40.0f}, {2.0f, -1.0f, 7.5f}},
        {{0.3f, 80.0f, 0.1f}, {0, 0, 0}},
        {{500, 2, -300}, {498, 2.5f, -296}},
    };
    for (const auto& [eye, at] : poses) {
        SCOPED_TRACE(std::to_string(eye.x) + "," + std::to_string(eye.y));
        cCamera camera;
        camera.position = eye;
        camera.interest = at;
        camera.update(false);
        _sCamera engine;
        engine.vEye = eye;
        engine.vTarget = at;
        engine.setLookAt();
        for (int r = 0; r < 3; ++r) {
            for (int k = 0; k < 4; ++k)
                EXPECT_NEAR(camera.view.m[r][k], engine.mView.m[r][k], 1e-4f) << r << "," << k;
        }
    }
}

// No frame exists for these: the view stays as it was instead of turning into NaN.
TEST(CameraTest, LookAtWithoutAFrameKeepsTheView)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* name;
        _sVector3d eye, at, up;
    };
    // The length of up does not matter, only its direction: (0, 0, 2) is parallel to the line of
    // sight and leaves X = up x Z at zero. A zero up stands for the world up, so the straight-up
    // case fails for the same reason as the one looking down.
    const Case cases[] = {
        {"eye on its target", {3, 4, 5}, {3, 4, 5}, {0, 1, 0}},
        {"straight down along the world up", {0, 10, 0}, {0, 0, 0}, {0, 1, 0}},
        {"straight up along the world up", {0, -10, 0}, {0, 0, 0}, {0, 0, 0}},
        {"up along the view line", {0, 0, 5}, {0, 0, 0}, {0, 0, 2}},
        {"NaN eye", {nan, 0, 0}, {0, 0, 0}, {0, 1, 0}},
        {"infinite target", {0, 0, 0}, {0, 0, inf}, {0, 1, 0}},
        {"NaN up", {0, 0, 5}, {0, 0, 0}, {nan, nan, nan}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cCamera camera;
        // The view from construction is a valid one, so an exact comparison with it reveals even a
        // partly written matrix.
        const _sMatrix34 before = camera.view;
        camera.position = c.eye;
        camera.interest = c.at;
        EXPECT_FALSE(cCamera::lookAt(camera.view, c.eye, c.at, c.up));
        EXPECT_TRUE(camera.view == before);
        camera.update(false);
        // update takes no up vector and uses the world up, so it can only be held to the same
        // result where the case's up is +Y. With the NaN up, for example, the pose itself is sound
        // and update builds a new view.
        if (c.up == _sVector3d::unitPY) {
            EXPECT_TRUE(camera.view == before) << "update keeps the view too";
        }
    }
}

} // namespace
