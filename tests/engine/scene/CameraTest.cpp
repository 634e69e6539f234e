// The camera: its defaults, the view matrix from eye, target and up, the four projections against
// matrices worked out by hand, and the frustum planes culling spheres around an axis-aligned, a
// rotated and a singular camera.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/scene/scene/sCamera.h"
#include "tests/engine/math/MathTestUtil.h"

namespace cameratest {
namespace {

using _sSerial::_sMatrix34;
using _sSerial::_sMatrix44;
using _sSerial::_sVector3d;
using _sSerial::_sVector4d;

// An absolute tolerance, suited to the matrix elements and plane terms here, which range up to
// about 100.
constexpr float kEps = 1e-5f;
constexpr float kHalfPi = float(std::numbers::pi / 2.0);

// Taking the arrays by reference fixes their size in the type, so a matrix of another shape does
// not compile. EXPECT lets the loop go on and report each wrong element with its row and column.
void expectRows(const float (&got)[4][4], const float (&want)[4][4])
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(got[r][c], want[r][c], kEps) << "m[" << r << "][" << c << "]";
}

void expectRows(const float (&got)[3][4], const float (&want)[3][4])
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(got[r][c], want[r][c], kEps) << "m[" << r << "][" << c << "]";
}

// A plane is stored as a normal in x, y, z and an offset in w. The normals point into the frustum,
// so n . p + w is positive inside.
void expectPlane(const _sVector4d& got, const _sVector4d& want, const char* name)
{
    EXPECT_NEAR(got.x, want.x, kEps) << name;
    EXPECT_NEAR(got.y, want.y, kEps) << name;
    EXPECT_NEAR(got.z, want.z, kEps) << name;
    EXPECT_NEAR(got.w, want.w, kEps) << name;
}

// A camera at eye looking at target with +Y up, a 90 degree square frustum from 1 to 100.
_sCamera lookingCamera(const _sVector3d& eye, const _sVector3d& target)
{
    // vUp is left at zero, which setLookAt treats as +Y. updateViewFrustum has to come last: it
    // builds the planes from the view rotation, the eye, the near and far distances and the field
    // of view set before it.
    _sCamera camera;
    camera.vEye = eye;
    camera.vTarget = target;
    camera.setLookAt();
    camera.setPerspective(kHalfPi, 1.0f, 1.0f, 100.0f);
    camera.updateViewFrustum();
    return camera;
}

TEST(Camera, ConstructionGivesTheDocumentedDefaults)
{
    const _sCamera camera;
    expectRows(camera.mView.m, _sMatrix34::unit.m);
    expectRows(camera.mProjection.m, _sMatrix44::unit.m);
    EXPECT_EQ(camera.isOrtho, 0);
    EXPECT_EQ(camera.vEye, _sVector3d::zero);
    EXPECT_EQ(camera.vTarget, _sVector3d::zero);
    EXPECT_EQ(camera.vUp, _sVector3d::zero);
    EXPECT_EQ(camera.vDirection, _sVector3d::unitNZ);
    EXPECT_EQ(camera.fNear, 0.0f);
    EXPECT_EQ(camera.fFar, 0.0f);
    EXPECT_EQ(camera.fOffsetX, 0.0f);
    EXPECT_EQ(camera.fOffsetY, 0.0f);
    // The planes start as all zeros, which decides what a camera sees before its first
    // updateViewFrustum.
    for (const _sVector4d& plane : camera.vPlane) {
        EXPECT_EQ(plane.x, 0.0f);
        EXPECT_EQ(plane.y, 0.0f);
        EXPECT_EQ(plane.z, 0.0f);
        EXPECT_EQ(plane.w, 0.0f);
    }
    // -1 means that no perspective setter has run yet; setOrtho leaves both values as they are.
    EXPECT_EQ(camera.fFovY, -1.0f);
    EXPECT_EQ(camera.fAspect, -1.0f);
}

TEST(Camera, LookAtAlongMinusZIsTheTranslatedIdentity)
{
    // The target keeps its default, the origin. The camera's z axis points from target to eye,
    // here (0, 0, 1), and the translation is minus the eye measured along each axis, so only the
    // last row gets -10.
    _sCamera camera;
    camera.vEye = {0.0f, 0.0f, 10.0f};
    camera.vUp = {0.0f, 1.0f, 0.0f};
    camera.setLookAt();
    const float want[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, -10}};
    expectRows(camera.mView.m, want);
}

TEST(Camera, LookAtFromPlusXTurnsTheAxes)
{
    _sCamera camera;
    camera.vEye = {10.0f, 2.0f, 0.0f};
    camera.vTarget = {0.0f, 2.0f, 0.0f};
    camera.vUp = {0.0f, 3.0f, 0.0f}; // not normalised: only its direction counts
    camera.setLookAt();
    // z = (1, 0, 0), x = up x z = (0, 0, -1), y = z x x = (0, 1, 0).
    const float want[3][4] = {{0, 0, -1, 0}, {0, 1, 0, -2}, {1, 0, 0, -10}};
    expectRows(camera.mView.m, want);
}

TEST(Camera, ZeroUpMeansPlusY)
{
    _sCamera zeroUp;
    zeroUp.vEye = {3.0f, 4.0f, 5.0f};
    zeroUp.vTarget = {-1.0f, 0.5f, 2.0f};
    zeroUp.setLookAt();
    // The copy keeps eye and target, so the explicit up vector is the only difference between the
    // two cameras. Substituting +Y must lead to the same arithmetic, hence the exact comparison
    // below.
    _sCamera plusY = zeroUp;
    plusY.vUp = _sVector3d::unitPY;
    plusY.setLookAt();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(zeroUp.mView.m[r][c], plusY.mView.m[r][c]) << "m[" << r << "][" << c << "]";
    EXPECT_EQ(zeroUp.vUp, _sVector3d::zero) << "the member itself stays as the owner wrote it";
}

TEST(Camera, PerspectiveMatchesTheHandComputedMatrix)
{
    _sCamera camera;
    // This sets isOrtho to 1 first, so the later check shows that setPerspective clears the flag
    // and not merely that it starts at 0.
    camera.setOrtho(-1, 1, -1, 1, 1, 2);
    camera.setPerspective(kHalfPi, 2.0f, 1.0f, 3.0f);
    // f = 1: m00 = 1/2, m22 = (1 + 3)/(1 - 3), m23 = 2*1*3/(1 - 3).
    const float want[4][4] = {{0.5f, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -2, -3}, {0, 0, -1, 0}};
    expectRows(camera.mProjection.m, want);
    EXPECT_EQ(camera.isOrtho, 0);
    EXPECT_EQ(camera.fNear, 1.0f);
    EXPECT_EQ(camera.fFar, 3.0f);
    EXPECT_EQ(camera.fFovY, kHalfPi);
    EXPECT_EQ(camera.fAspect, 2.0f);
}

TEST(Camera, FrustumTakesTheVerticalPairFirstAndKeepsFieldOfView)
{
    _sCamera camera;
    camera.setPerspective(1.0f, 1.5f, 0.5f, 50.0f);
    // The arguments are bottom -1, top 3, left -2, right 2. The window is off centre only
    // vertically, so (3 - 1) / (3 + 1) = 0.5 must land in m[1][2]; reading the pairs the other way
    // round would put it in m[0][2].
    camera.setFrustum(-1.0f, 3.0f, -2.0f, 2.0f, 1.0f, 5.0f);
    const float want[4][4] = {
        {0.5f, 0, 0, 0}, {0, 0.5f, 0.5f, 0}, {0, 0, -1.5f, -2.5f}, {0, 0, -1, 0}};
    expectRows(camera.mProjection.m, want);
    EXPECT_EQ(camera.isOrtho, 0);
    EXPECT_EQ(camera.fNear, 1.0f);
    EXPECT_EQ(camera.fFar, 5.0f);
    // These are still the values from setPerspective. The planes are later built from them, not
    // from the window given to setFrustum.
    EXPECT_EQ(camera.fFovY, 1.0f);
    EXPECT_EQ(camera.fAspect, 1.5f);
}

TEST(Camera, OffsetCentreShiftsBothEdgesByTheHalfExtent)
{
    _sCamera camera;
    camera.setPerspectiveOffsetCenter(kHalfPi, 1.0f, 1.0f, 3.0f, 0.5f, -0.5f);
    // Half extents 1: top' = 0.5, bottom' = -1.5, right' = 1.5, left' = -0.5.
    const float want[4][4] = {{1, 0, 0.5f, 0}, {0, 1, -0.5f, 0}, {0, 0, -2, -3}, {0, 0, -1, 0}};
    expectRows(camera.mProjection.m, want);
    EXPECT_EQ(camera.fOffsetX, 0.5f);
    EXPECT_EQ(camera.fOffsetY, -0.5f);
    EXPECT_EQ(camera.fFovY, kHalfPi);
    EXPECT_EQ(camera.fAspect, 1.0f);
    EXPECT_EQ(camera.isOrtho, 0);

    // With both offsets zero the result must equal the plain perspective matrix. An aspect other
    // than 1 makes this cover the horizontal scale too.
    _sCamera centred;
    centred.setPerspectiveOffsetCenter(kHalfPi, 1.25f, 1.0f, 3.0f, 0.0f, 0.0f);
    _sCamera plain;
    plain.setPerspective(kHalfPi, 1.25f, 1.0f, 3.0f);
    expectRows(centred.mProjection.m, plain.mProjection.m);
}

TEST(Camera, OrthoMatchesTheHandComputedMatrixAndSetsTheFlag)
{
    _sCamera camera;
    // Here too the vertical pair comes first: bottom -2, top 2, left 0, right 8. That gives m00 =
    // 2 / 8, m03 = -(8 + 0) / 8 = -1, m11 = 2 / 4, m22 = -2 / 10 and m23 = -(11 + 1) / 10.
    camera.setOrtho(-2.0f, 2.0f, 0.0f, 8.0f, 1.0f, 11.0f);
    const float want[4][4] = {
        {0.25f, 0, 0, -1}, {0, 0.5f, 0, 0}, {0, 0, -0.2f, -1.2f}, {0, 0, 0, 1}};
    expectRows(camera.mProjection.m, want);
    EXPECT_EQ(camera.isOrtho, 1);
    EXPECT_EQ(camera.mProjection.m[3][3], 1.0f);
    EXPECT_EQ(camera.fFovY, -1.0f);
    EXPECT_EQ(camera.fAspect, -1.0f);
    // Going back to a frustum must clear the flag again.
    camera.setFrustum(-1, 1, -1, 1, 1, 2);
    EXPECT_EQ(camera.isOrtho, 0);
}

TEST(Camera, FreshCameraSeesEverySphereWithAPositiveRadius)
{
    const _sCamera camera;
    // A sphere is its centre in x, y, z and its radius in w. Against all-zero planes the distance
    // is 0 wherever the centre lies, so only the radius decides. The comparison is strict: 0.001
    // passes, while 0 and -1 do not.
    const _sVector4d big{1e6f, -1e6f, 3.0f, 0.001f};
    const _sVector4d point{0.0f, 0.0f, 0.0f, 0.0f};
    const _sVector4d negative{0.0f, 0.0f, 0.0f, -1.0f};
    EXPECT_TRUE(camera.isVisible(&big));
    EXPECT_FALSE(camera.isVisible(&point));
    EXPECT_FALSE(camera.isVisible(&negative));
}

TEST(Camera, AxisCameraPlanesAreTheViewPlanes)
{
    const _sCamera camera = lookingCamera({0, 0, 0}, {0, 0, -1});
    // At a 90 degree field of view the sides lean 45 degrees, so their unit normals have two
    // components of size sqrt(0.5). The point (-10, 0, -10) lies on the left plane: -10h + 10h =
    // 0.
    const float h = std::sqrt(0.5f);
    expectPlane(camera.vPlane[_sCamera::kPLANE_NEAR], {0, 0, -1, -1}, "near");
    expectPlane(camera.vPlane[_sCamera::kPLANE_FAR], {0, 0, 1, 100}, "far");
    expectPlane(camera.vPlane[_sCamera::kPLANE_LEFT], {h, 0, -h, 0}, "left");
    expectPlane(camera.vPlane[_sCamera::kPLANE_RIGHT], {-h, 0, -h, 0}, "right");
    expectPlane(camera.vPlane[_sCamera::kPLANE_BOTTOM], {0, h, -h, 0}, "bottom");
    expectPlane(camera.vPlane[_sCamera::kPLANE_TOP], {0, -h, -h, 0}, "top");
}

// One row of a culling table, shared by the axis-aligned and the rotated camera.
struct SphereRow
{
    const char* name;
    _sVector4d sphere;
    bool visible;
};

// Eye at the origin looking along -Z; at distance 10 the frustum spans -10 to 10 both ways.
const SphereRow kAxisSpheres[] = {
    {"ahead", {0, 0, -10, 1}, true},
    {"behind the eye", {0, 0, 10, 1}, false},
    {"beyond far", {0, 0, -102, 1}, false},
    {"straddling far", {0, 0, -100.5f, 1}, true},
    {"left of the frustum", {-12, 0, -10, 1}, false},
    {"overlapping the left side", {-10.5f, 0, -10, 1}, true},
    {"right of the frustum", {12, 0, -10, 1}, false},
    {"below the frustum", {0, -12, -10, 1}, false},
    {"above the frustum", {0, 12, -10, 1}, false},
    {"touching near from outside", {0, 0, -0.5f, 0.5f}, false},
    {"just reaching past near", {0, 0, -0.5f, 0.50001f}, true},
};

TEST(Camera, AxisCameraCullsSpheresOutsideAnyPlane)
{
    // A sphere is culled once its signed distance plus radius is not positive for some plane. At
    // depth 10, x = -12 gives -2h + 1 = -0.41 and is culled, while x = -10.5 gives -0.5h + 1 =
    // 0.65 and stays. Touching near from outside gives exactly 0.5 - 1 + 0.5 = 0, which counts as
    // outside.
    const _sCamera camera = lookingCamera({0, 0, 0}, {0, 0, -1});
    for (const SphereRow& row : kAxisSpheres)
        EXPECT_EQ(camera.isVisible(&row.sphere), row.visible) << row.name;
}

// Eye at (5, 0, 0) looking along +X: the view rotation is a quarter turn about Y, and the planes
// must follow it and the eye.
const SphereRow kRotatedSpheres[] = {
    {"ahead", {15, 0, 0, 1}, true},
    {"behind the eye", {-5, 0, 0, 1}, false},
    {"between eye and near", {5.5f, 0, 0, 0.25f}, false},
    {"beyond far", {110, 0, 0, 1}, false},
    {"inside near a side", {15, 0, 8, 1}, true},
    {"outside on +Z", {15, 0, 12, 1}, false},
    {"outside on -Z", {15, 0, -12, 1}, false},
    {"outside above", {15, 12, 0, 1}, false},
    {"ahead of the world origin, not of the eye", {-15, 0, 0, 1}, false},
};

TEST(Camera, RotatedCameraCullsInItsOwnFrame)
{
    // The near plane requires x to exceed 6, so the sphere at 5.5 with radius 0.25 reaches only
    // 5.75 and is culled. At x = 15 the depth is 10, and the sides again stand 10 away from the
    // axis.
    const _sCamera camera = lookingCamera({5, 0, 0}, {10, 0, 0});
    for (const SphereRow& row : kRotatedSpheres)
        EXPECT_EQ(camera.isVisible(&row.sphere), row.visible) << row.name;
    // The near plane faces along the view direction and sits one unit in front of the eye.
    expectPlane(camera.vPlane[_sCamera::kPLANE_NEAR], {1, 0, 0, -6}, "near");
}

TEST(Camera, PlanesUseTheEyeMemberNotTheMatrixTranslation)
{
    _sCamera camera = lookingCamera({0, 0, 0}, {0, 0, -1});
    // Only the member moves; setLookAt is not called again, so mView keeps its old translation.
    // The near offset becomes -1 + 50 = 49, which shows that the position comes from vEye.
    camera.vEye = {0, 0, 50};
    camera.updateViewFrustum();
    expectPlane(camera.vPlane[_sCamera::kPLANE_NEAR], {0, 0, -1, 49}, "near");
    // 60 ahead of the old eye, 110 ahead of the new one: past far only from the new eye.
    const _sVector4d farFromNewEye{0, 0, -60, 1};
    // The far plane is now z + 50 = 0, so z = -60 with radius 1 is culled at -10 + 1. The sphere
    // at z = 40 would have been behind the old eye.
    const _sVector4d aheadOfNewEye{0, 0, 40, 1};
    EXPECT_FALSE(camera.isVisible(&farFromNewEye));
    EXPECT_TRUE(camera.isVisible(&aheadOfNewEye));
}

TEST(Camera, SingularRotationUsesIdentityAndStillSubtractsTheEye)
{
    _sCamera camera;
    camera.setPerspective(kHalfPi, 1.0f, 1.0f, 10.0f);
    // Starting from a zero matrix leaves only the three diagonal values set below, so the
    // determinant is simply their product.
    camera.mView = _sMatrix34::zero;
    // A rotation with a tiny determinant counts as singular as well.
    camera.mView.m[0][0] = 1e-3f;
    camera.mView.m[1][1] = 1e-3f;
    camera.mView.m[2][2] = 1e-3f; // det 1e-9, below 2^-23
    camera.vEye = {1, 2, 3};
    camera.updateViewFrustum();
    // Worked for the left plane: the normal (h, 0, -h) dotted with the eye (1, 2, 3) is -2h, so
    // the offset is +2h. For the top plane it is -5h, so the offset is +5h.
    const float h = std::sqrt(0.5f);
    // d' = d - n . eye with the view-space normal n.
    expectPlane(camera.vPlane[_sCamera::kPLANE_NEAR], {0, 0, -1, -1 + 3}, "near");
    expectPlane(camera.vPlane[_sCamera::kPLANE_FAR], {0, 0, 1, 10 - 3}, "far");
    expectPlane(camera.vPlane[_sCamera::kPLANE_LEFT], {h, 0, -h, -(h - 3 * h)}, "left");
    expectPlane(camera.vPlane[_sCamera::kPLANE_TOP], {0, -h, -h, -(-2 * h - 3 * h)}, "top");
}

TEST(Camera, FrustumAndOrthoPlanesComeFromTheStoredFieldOfView)
{
    // Never a perspective setter: field of view and aspect stay -1 and the planes are built
    // from them.
    _sCamera camera;
    camera.setOrtho(-1, 1, -1, 1, 2, 20);
    camera.updateViewFrustum();
    // Half of the unset field of view, -1, gives tan(-0.5) and a negative f. The expected left
    // normal is (f, 0, -aspect) divided by its length, and with aspect -1 its z becomes +1 / s. s
    // and u are equal here because the aspect squared is 1.
    const float f = 1.0f / std::tan(-0.5f);
    const float s = std::sqrt(f * f + 1.0f);
    const float u = std::sqrt(f * f + 1.0f);
    expectPlane(camera.vPlane[_sCamera::kPLANE_NEAR], {0, 0, -1, -2}, "near");
    expectPlane(camera.vPlane[_sCamera::kPLANE_FAR], {0, 0, 1, 20}, "far");
    expectPlane(camera.vPlane[_sCamera::kPLANE_LEFT], {f / s, 0, 1 / s, 0}, "left");
    expectPlane(camera.vPlane[_sCamera::kPLANE_BOTTOM], {0, f / u, -1 / u, 0}, "bottom");

    // After a perspective setter, setFrustum keeps that field of view for the planes and
    // ignores its own window.
    _sCamera wide;
    wide.setPerspective(kHalfPi, 1.0f, 1.0f, 100.0f);
    wide.setFrustum(-0.1f, 0.1f, -0.1f, 0.1f, 1.0f, 100.0f);
    wide.updateViewFrustum();
    // This camera has the same field of view, near and far distances and eye, and looking along -Z
    // leaves its view rotation at identity, like the default of the other camera. All planes can
    // therefore be compared one by one.
    const _sCamera reference = lookingCamera({0, 0, 0}, {0, 0, -1});
    for (int i = 0; i < _sCamera::kPLANES; ++i)
        expectPlane(wide.vPlane[i], reference.vPlane[i], "plane");
}

TEST(Camera, OffsetsDoNotMoveThePlanes)
{
    _sCamera shifted;
    // The offsets skew the projection matrix only. updateViewFrustum yields the planes of the
    // centred frustum with the same field of view, so isVisible gives the same answers with and
    // without an offset.
    shifted.setPerspectiveOffsetCenter(kHalfPi, 1.0f, 1.0f, 100.0f, 0.8f, 0.8f);
    shifted.updateViewFrustum();
    const _sCamera reference = lookingCamera({0, 0, 0}, {0, 0, -1});
    for (int i = 0; i < _sCamera::kPLANES; ++i)
        expectPlane(shifted.vPlane[i], reference.vPlane[i], "plane");
}

} // namespace
} // namespace cameratest
