// The free camera: the view with roll against the look-at formula, its five manipulations and
// their limits, and the mouse-and-keyboard rules of the steered free camera through the engine's
// key table and pointer.
#include "race/camera/cPellCamera.h"
#include "race/camera/cXsiCamera.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>
#include <cmath>

#include "engine/system/sSystem.h"
#include "tests/race/camera/CameraTestSupport.h"
#include "tests/race/camera/DevInput.h"

using _sSerial::_sVector3d;
using cameratest::expectMatrixNear;
using cameratest::expectVectorNear;
using cameratest::referenceLookAt;

namespace {

// Tests the manipulations of cPellCamera directly, then the mapping from input to manipulation in
// cXsiCamera. The expected views come from rolledUp and referenceLookAt, which work in double and
// apart from the camera's code. The steered tests script keys, buttons and pointer through
// DevInput, let one update act on them, and compare the pose with a cPellCamera on which the same
// manipulation was called by hand. Manipulations along or about the view axes need a view that
// matches the pose, so cameras are posed and updated before they are manipulated. kDEG converts
// degrees to radians.
constexpr float kDEG = 0.017453292f;

// The un-rolled up vector turned by roll about the line of sight, in double.
_sVector3d rolledUp(const _sVector3d& eye, const _sVector3d& at, float roll)
{
    // Points from the target back to the eye, the same direction as the back row of the view, so a
    // positive roll turns counterclockwise as seen from the eye's side.
    const double n[3] = {double(eye.x) - at.x, double(eye.y) - at.y, double(eye.z) - at.z};
    const double ln = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    const double z[3] = {n[0] / ln, n[1] / ln, n[2] / ln};
    // A line of sight along the vertical makes this vector zero and the division below yields NaN,
    // so callers must pass poses that are not straight up or down.
    double s[3] = {z[2], 0.0, -z[0]}; // Y x z
    const double ls = std::sqrt(s[0] * s[0] + s[2] * s[2]);
    s[0] /= ls;
    s[2] /= ls;
    // u = z x s is the up vector without roll, at right angles to the line of sight. For an eye at
    // (0, 0, 10) looking at the origin, z = (0, 0, 1), s = (1, 0, 0) and u = (0, 1, 0).
    const double u[3] = {z[1] * s[2] - z[2] * s[1], z[2] * s[0] - z[0] * s[2],
                         z[0] * s[1] - z[1] * s[0]};
    // nu = z x u is u turned a quarter about z; the roll mixes the two by cosine and sine. In the
    // same example nu = (-1, 0, 0), so a roll of pi / 2 lays the up vector along -X.
    const double nu[3] = {z[1] * u[2] - z[2] * u[1], z[2] * u[0] - z[0] * u[2],
                          z[0] * u[1] - z[1] * u[0]};
    const double c = std::cos(double(roll)), sn = std::sin(double(roll));
    // u is perpendicular to z, so d is zero up to rounding; the term completes the general formula
    // for turning a vector about an axis.
    const double d = z[0] * u[0] + z[1] * u[1] + z[2] * u[2];
    return {float(u[0] * c + nu[0] * sn + z[0] * d * (1 - c)),
            float(u[1] * c + nu[1] * sn + z[1] * d * (1 - c)),
            float(u[2] * c + nu[2] * sn + z[2] * d * (1 - c))};
}

// The update is part of the setup: without it the view would still show the starting pose, and a
// test reading the right, up and back axes from its rows would get the wrong ones.
cPellCamera makeCamera(const _sVector3d& eye, const _sVector3d& at)
{
    cPellCamera camera;
    camera.position = eye;
    camera.interest = at;
    camera.update(false);
    return camera;
}

TEST(FreeCamera, IsOfTheFreeKindWithNoRoll)
{
    cPellCamera camera;
    EXPECT_EQ(camera.kind, cCamera::KIND_FREE);
    EXPECT_EQ(camera.roll, 0.0f);
    cXsiCamera steered;
    EXPECT_EQ(steered.kind, cCamera::KIND_FREE);
}

TEST(FreeCamera, TheViewWithRollFollowsTheFormula)
{
    struct Case
    {
        const char* name;
        _sVector3d eye, at;
        float roll;
    };
    // The cases cover both signs of roll, an eye below its target, and a quarter turn, where the
    // cosine term vanishes and the up vector lies wholly along the sideways axis.
    const Case cases[] = {
        {"no_roll", {3, 2, 8}, {0, 1, 0}, 0.0f},
        {"quarter_turn", {3, 2, 8}, {0, 1, 0}, 1.5707964f},
        {"small_roll_low_eye", {-10, -1, 4}, {2, 0.5f, -3}, 0.3f},
        {"negative_roll", {0, 5, -20}, {0, 0, 0}, -2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cPellCamera camera;
        camera.position = c.eye;
        camera.interest = c.at;
        camera.roll = c.roll;
        camera.update(false);
        expectMatrixNear(camera.view, referenceLookAt(c.eye, c.at, rolledUp(c.eye, c.at, c.roll)));
    }
}

TEST(FreeCamera, RollZeroGivesThePlainCameraViewAndPiTurnsItUpsideDown)
{
    const _sVector3d eye{4, 3, 9}, at{1, 0.5f, -2};
    cCamera plain;
    plain.position = eye;
    plain.interest = at;
    plain.update(false);
    cPellCamera camera = makeCamera(eye, at);
    expectMatrixNear(camera.view, plain.view);

    // A roll of pi negates the up vector, so X = up x Z and Y = Z x X both change sign while Z
    // does not. The translation of a row is minus its axis dotted with the eye, so it changes sign
    // with the axis and all four columns can be compared alike.
    camera.roll = _sMath::PI;
    camera.update(false);
    // Upside down: right and up reversed, the line of sight unchanged.
    for (int c = 0; c < 4; ++c) {
        EXPECT_NEAR(camera.view.m[0][c], -plain.view.m[0][c], 1e-5f) << c;
        EXPECT_NEAR(camera.view.m[1][c], -plain.view.m[1][c], 1e-5f) << c;
        EXPECT_NEAR(camera.view.m[2][c], plain.view.m[2][c], 1e-5f) << c;
    }
}

TEST(FreeCamera, LookingStraightDownKeepsThePreviousUp)
{
    // The slanted first pose gives an up vector that leans towards -Z, roughly (0, 0.45, -0.89).
    // Once the camera looks straight down, the part of it across the line of sight is (0, 0, -1),
    // which still fixes a frame where the world up cannot.
    cPellCamera camera = makeCamera({0, 10, 5}, {0, 0, 0});
    // Copied before the second update, which overwrites the row it is read from.
    const _sVector3d up{camera.view.m[1][0], camera.view.m[1][1], camera.view.m[1][2]};
    camera.position = {0, 10, 0};
    camera.update(false);
    for (const auto& row : camera.view.m)
        for (float f : row)
            EXPECT_TRUE(std::isfinite(f));
    // The previous up stands in: the eye is on the line and looks down -y.
    expectMatrixNear(camera.view, referenceLookAt({0, 10, 0}, {0, 0, 0}, up));
}

TEST(FreeCamera, DollyMovesAlongTheLineAndStopsShortOfTheInterest)
{
    struct Case
    {
        const char* name;
        float f;
        float distance;
    };
    // f is the fraction of the distance to cover, so 10 becomes 10 * (1 - f), with a floor of 0.1:
    // 0.5 gives 5 and -1 gives 20. At 3 the formula gives -20, which would put the eye behind the
    // interest, and the floor holds it at 0.1 on its own side.
    const Case cases[] = {
        {"all_the_way", 1.0f, 0.1f},
        {"past_the_interest", 3.0f, 0.1f},
        {"back_doubles", -1.0f, 20.0f},
        {"half", 0.5f, 5.0f},
        {"none", 0.0f, 10.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cPellCamera camera = makeCamera({0, 0, 10}, {0, 0, 0});
        camera.doDolly(c.f);
        expectVectorNear(camera.position, {0, 0, c.distance});
        expectVectorNear(camera.interest, {0, 0, 0});
    }
    cPellCamera onTop = makeCamera({1, 2, 3}, {0, 0, 0});
    // With the eye on the interest there is no direction to move along; the eye must stay put
    // instead of turning into NaN from a division by a zero distance.
    onTop.position = onTop.interest;
    onTop.doDolly(0.5f);
    expectVectorNear(onTop.position, {0, 0, 0});
}

TEST(FreeCamera, ZoomStaysWithinOneAndOneHundredSeventyNineDegrees)
{
    struct Case
    {
        const char* name;
        float from, by, to;
    };
    // The limits apply to the sum: 178 + 5 = 183 stops at 179 and 2 - 5 = -3 stops at 1, while 40
    // + 10 = 50 passes unchanged.
    const Case cases[] = {
        {"up_to_179", 178 * kDEG, 5 * kDEG, cPellCamera::kMAX_FOV},
        {"down_to_1", 2 * kDEG, -5 * kDEG, cPellCamera::kMIN_FOV},
        {"inside", 40 * kDEG, 10 * kDEG, 50 * kDEG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cPellCamera camera;
        camera.fov = c.from;
        // Construction leaves this flag set, so it is cleared first to prove that doZoom raises
        // it.
        camera.projectionChanged = false;
        camera.doZoom(c.by);
        EXPECT_NEAR(camera.fov, c.to, 1e-6f);
        EXPECT_TRUE(camera.projectionChanged);
    }
    cPellCamera camera;
    // NaN compares false with both limits, so limiting alone would let it through into fov and
    // from there into the projection.
    camera.doZoom(std::nanf(""));
    EXPECT_FLOAT_EQ(camera.fov, cCamera::kDEFAULT_FOV);
}

TEST(FreeCamera, MoveShiftsBothPointsAlongTheViewAxes)
{
    cPellCamera camera = makeCamera({3, 2, 8}, {0, 1, 0});
    const auto& v = camera.view.m;
    // The axes are copied out before the move, from the rows right, up and back. Back points from
    // the interest to the eye, so a positive third argument draws both points backwards.
    const _sVector3d r{v[0][0], v[0][1], v[0][2]}, u{v[1][0], v[1][1], v[1][2]},
        b{v[2][0], v[2][1], v[2][2]};
    camera.doMove(1.5f, -2.0f, 0.5f);
    // Both points take the same offset, so the direction of view and the distance between them
    // stay as they were.
    const _sVector3d offset = r * 1.5f + u * -2.0f + b * 0.5f;
    expectVectorNear(camera.position, _sVector3d{3, 2, 8} + offset);
    expectVectorNear(camera.interest, _sVector3d{0, 1, 0} + offset);
}

TEST(FreeCamera, OrbitTurnsTheEyeAroundTheInterest)
{
    cPellCamera still = makeCamera({3, 2, 8}, {0, 1, 0});
    // Zero angles must leave both points in place, so a held button without mouse movement does
    // not make the camera creep.
    still.doOrbit(0, 0);
    still.doTurn(0, 0);
    expectVectorNear(still.position, {3, 2, 8});
    expectVectorNear(still.interest, {0, 1, 0});

    // A turn about the vertical by a: the eye at -a around the interest, the same height.
    cPellCamera camera = makeCamera({0, 1, 10}, {0, 1, 0});
    // With a = 0.5 the eye goes from (0, 1, 10) to about (-4.79, 1, 8.78): a positive angle
    // carries it towards -X.
    camera.doOrbit(0.5f, 0.0f);
    expectVectorNear(camera.position, {10 * std::sin(-0.5f), 1, 10 * std::cos(-0.5f)});
    expectVectorNear(camera.interest, {0, 1, 0});

    cPellCamera tilted = makeCamera({3, 2, 8}, {0, 1, 0});
    tilted.doOrbit(0.7f, 0.4f);
    // With both angles set only the invariants are checked: the radius, the length of (3, 1, 8) or
    // about 8.6, and the fixed interest.
    EXPECT_NEAR((tilted.position - tilted.interest).length(),
                (_sVector3d{3, 1, 8}).length(), 1e-4f);
    expectVectorNear(tilted.interest, {0, 1, 0});
}

TEST(FreeCamera, TurnSwingsTheInterestAroundTheEye)
{
    cPellCamera camera = makeCamera({0, 0, 10}, {0, 0, 0});
    // Looking down -z, up +y: a turn about the up axis by a swings the interest by -a.
    camera.doTurn(0.25f, 0.0f);
    // The roles are the reverse of an orbit: the eye is the pivot and the interest moves, here to
    // about (2.47, 0, 0.31).
    expectVectorNear(camera.position, {0, 0, 10});
    expectVectorNear(camera.interest, {-10 * std::sin(-0.25f), 0, 10 - 10 * std::cos(-0.25f)});
    camera.update(false);
    camera.doTurn(0.3f, -0.6f);
    // Two turns in a row must not stretch or shrink the line of sight, since the distance sets the
    // scale of later dollies and moves.
    EXPECT_NEAR((camera.interest - camera.position).length(), 10.0f, 1e-4f);
}

class SteeredFreeCamera : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The move rule divides by the window height, so the expected pixel scale holds only at
        // 480; TearDown puts the same value back for later tests.
        _sSystem::ulWindowSizeY = 480;
        camera.position = {0, 0, 10};
        camera.interest = {0, 0, 0};
        // The qualified call bypasses the override in cXsiCamera, so the view is built from the
        // pose without applying any mouse or keyboard input.
        camera.cPellCamera::update(false);
    }
    void TearDown() override { _sSystem::ulWindowSizeY = 480; }

    // One frame: the keys and buttons held, the mouse moved by (mx, my).
    void frame(std::initializer_list<unsigned> keys, std::initializer_list<int> buttons, int mx,
               int my)
    {
        // The tables keep their state between frames, so keys and buttons of the last frame are
        // released first; otherwise one case's keys would choose the rule in the next.
        input.releaseAll();
        for (unsigned k : keys)
            input.key(k, true);
        for (int b : buttons)
            input.button(b, true);
        // The poll must come before update, because it produces the pointer movement that update
        // reads.
        input.poll(mx, my);
        camera.update(false);
    }

    cameratest::DevInput input;
    cXsiCamera camera;
};

TEST_F(SteeredFreeCamera, EachRuleAppliesItsManipulation)
{
    struct Case
    {
        const char* name;
        std::initializer_list<unsigned> keys;
        std::initializer_list<int> buttons;
        int mx, my;
        // The same manipulation made by hand on a copy.
        void (*expected)(cPellCamera&, float mx, float my);
    };
    const float h = 480.0f;
    // The expected calls spell out the scale per pixel: 0.3 degrees for an orbit, 0.1 for a zoom
    // and -0.15 for a turn. A dolly uses -0.005 of the distance, so 40 pixels give f = -0.2 and
    // the eye backs off from 10 to 12.
    const Case cases[] = {
        {"orbit", {XK_O}, {0}, 12, -5,
         [](cPellCamera& c, float mx, float my) { c.doOrbit(mx * kDEG * 0.3f, my * kDEG * 0.3f); }},
        {"dolly", {XK_P}, {0}, 40, 0,
         [](cPellCamera& c, float mx, float) { c.doDolly(mx * -0.005f); }},
        {"zoom", {XK_Z}, {2}, 30, 0,
         [](cPellCamera& c, float mx, float) { c.doZoom(mx * kDEG * 0.1f); }},
        {"turn", {XK_T}, {0}, -8, 6,
         [](cPellCamera& c, float mx, float my) {
             c.doTurn(mx * kDEG * -0.15f, my * kDEG * -0.15f);
         }},
        // Z with both buttons: only the move.
        {"move_with_both_buttons", {XK_Z}, {0, 2}, 10, 4,
         [](cPellCamera& c, float mx, float my) {
             // The back row applied to the interest gives its depth in view space, -10 for an eye
             // 10 units away.
             const float depth = c.view.m[2][0] * c.interest.x + c.view.m[2][1] * c.interest.y
                                 + c.view.m[2][2] * c.interest.z + c.view.m[2][3];
             // Half the height over tan(fov / 2) is the focal length in pixels; depth divided by
             // it gives world units per pixel at the interest. The negative sign carries into x,
             // while y is negated again because pointer y grows downwards.
             const float k = depth / (480.0f * 0.5f / std::tan(c.fov * 0.5f));
             c.doMove(mx * k, -k * my, 0.0f);
         }},
        // O and P with the left button: only the orbit.
        {"orbit_before_dolly", {XK_O, XK_P}, {0}, 12, 3,
         [](cPellCamera& c, float mx, float my) { c.doOrbit(mx * kDEG * 0.3f, my * kDEG * 0.3f); }},
        {"no_button", {XK_O}, {}, 12, 3, [](cPellCamera&, float, float) {}},
    };
    (void)h;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the pose back for each case. The fov is not reset, so the 3 degrees added by the
        // zoom case remain for those after it.
        SetUp();
        cPellCamera reference;
        reference.position = camera.position;
        reference.interest = camera.interest;
        // Takes over the current fov instead of the default, as an earlier case may have changed
        // it and the move scale depends on it.
        reference.fov = camera.fov;
        reference.update(false);
        c.expected(reference, float(c.mx), float(c.my));
        frame(c.keys, c.buttons, c.mx, c.my);
        expectVectorNear(camera.position, reference.position, 1e-4f);
        expectVectorNear(camera.interest, reference.interest, 1e-4f);
        EXPECT_NEAR(camera.fov, reference.fov, 1e-6f);
    }
}

TEST_F(SteeredFreeCamera, AMoveKeepsTheInterestUnderThePointer)
{
    // At the interest's depth one pixel is k world units: a move of 20 pixels right shifts both
    // points left in the picture's terms by 20 k along the right axis (k is negative: the back
    // row gives the depth in front of the camera as a negative number).
    frame({XK_Z}, {0}, 20, 0);
    // At a fov of 45 degrees k is about -0.0173, so 20 pixels shift both points by about -0.345
    // along x.
    const float k = -10.0f / (240.0f / std::tan(camera.fov * 0.5f));
    expectVectorNear(camera.position, {20 * k, 0, 10}, 1e-4f);
    expectVectorNear(camera.interest, {20 * k, 0, 0}, 1e-4f);
}

} // namespace
