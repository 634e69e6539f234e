// The culling camera: the copy of an engine camera with its far distance cut, the plane signs,
// and the box tests checked against a brute-force test of the box's corners and points.
#include "course/cCullingCamera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

// Named, so that nothing here meets the helpers of other files built in the same batch.
namespace cullingcameratest {

using _sSerial::_sVector3d;
using _sSerial::_sVector4d;
using Box = cCullingCamera::sAABBox;

constexpr float kPI = 3.14159265f;

// The eye and target go in before setLookAt, which takes no arguments and so reads them from the
// camera. The planes come last because updateViewFrustum builds them from the view and the
// projection; called earlier, it would leave planes of an unfinished camera. The field of view is
// in radians.
_sCamera perspectiveCamera(const _sVector3d& eye, const _sVector3d& target, float fovY,
                           float aspect, float nearZ, float farZ)
{
    _sCamera camera;
    camera.vEye = eye;
    camera.vTarget = target;
    camera.setLookAt();
    camera.setPerspective(fovY, aspect, nearZ, farZ);
    camera.updateViewFrustum();
    return camera;
}

// Positive on the inner side of a plane. With a near plane at 1 seen down -z, normal (0, 0, -1)
// and w -1, the point z = -2 gives 2 - 1 = 1 and the point z = -1 gives 0.
float planeValue(const _sVector4d& plane, const _sVector3d& p)
{
    return plane.x * p.x + plane.y * p.y + plane.z * p.z + plane.w;
}

// Brute force: the largest plane value over the eight corners, the corners made here.
float largestCornerValue(const _sVector4d& plane, const Box& box)
{
    // A start at zero would return 0 for each box wholly behind the plane, and the caller would
    // then skip the box as too close to judge.
    float best = -INFINITY;
    for (int sx = -1; sx <= 1; sx += 2)
        for (int sy = -1; sy <= 1; sy += 2)
            for (int sz = -1; sz <= 1; sz += 2) {
                // vSize is the full edge length, hence the half: centre 1 and size 2 give the
                // coordinates 0 and 2.
                const _sVector3d p{box.vCenter.x + 0.5f * float(sx) * box.vSize.x,
                                   box.vCenter.y + 0.5f * float(sy) * box.vSize.y,
                                   box.vCenter.z + 0.5f * float(sz) * box.vSize.z};
                best = std::max(best, planeValue(plane, p));
            }
    return best;
}

// A point lying on a plane counts as outside, the same side that the box tests give a largest
// value of exactly zero. The negated comparison also turns away a NaN value.
bool strictlyInside(const _sCamera& camera, const _sVector3d& p)
{
    for (const _sVector4d& plane : camera.vPlane) {
        if (!(planeValue(plane, p) > 0.0f))
            return false;
    }
    return true;
}

TEST(CullingCamera, DefaultConstructionKeepsTheEngineDefaults)
{
    const cCullingCamera camera;
    EXPECT_TRUE(camera.mView == _sSerial::_sMatrix34::unit);
    EXPECT_TRUE(camera.mProjection == _sSerial::_sMatrix44::unit);
    EXPECT_EQ(camera.fNear, 0.0f);
    EXPECT_EQ(camera.fFar, 0.0f);
    EXPECT_EQ(camera.fFovY, -1.0f);
    EXPECT_EQ(camera.fAspect, -1.0f);
    // Zero signs show that construction does not run updatePlaneSign, which would turn zero
    // normals into -0.5. With zero planes, strictlyInside refuses every finite point.
    for (int i = 0; i < _sCamera::kPLANES; ++i) {
        EXPECT_TRUE(camera.vPlane[i] == _sVector4d::zero) << i;
        EXPECT_TRUE(camera.avPlaneSign[i] == _sVector3d::zero) << i;
    }
}

TEST(CullingCamera, CopyCutsTheFarDistanceAndRecoversTheProjection)
{
    // Eye and target are off the axes, so that view and planes have no convenient zeros that could
    // hide a mixed-up component.
    const _sCamera source =
        perspectiveCamera({3, 2, 10}, {0, 1, -20}, 60.0f * kPI / 180.0f, 4.0f / 3.0f, 0.5f, 1000);
    const cCullingCamera copy(source, {200.0f});
    EXPECT_EQ(copy.fFar, 200.0f);
    EXPECT_EQ(copy.fNear, 0.5f);
    // Near rather than equal: the angle is worked back from the projection matrix and picks up
    // rounding, while the view, eye and target below are plain copies and compare exactly.
    EXPECT_NEAR(copy.fFovY, source.fFovY, 1e-6f);
    EXPECT_NEAR(copy.fAspect, source.fAspect, 1e-6f);
    EXPECT_TRUE(copy.mView == source.mView);
    EXPECT_TRUE(copy.vEye == source.vEye);
    EXPECT_TRUE(copy.vTarget == source.vTarget);

    // The planes are the source's with the far one moved in.
    _sCamera cut = source;
    // Built from the copy's own recovered angle and aspect, so that a difference in the planes can
    // come only from how the copy made them.
    cut.setPerspective(copy.fFovY, copy.fAspect, 0.5f, 200.0f);
    cut.updateViewFrustum();
    for (int i = 0; i < _sCamera::kPLANES; ++i) {
        EXPECT_NEAR(copy.vPlane[i].x, cut.vPlane[i].x, 1e-5f) << i;
        EXPECT_NEAR(copy.vPlane[i].y, cut.vPlane[i].y, 1e-5f) << i;
        EXPECT_NEAR(copy.vPlane[i].z, cut.vPlane[i].z, 1e-5f) << i;
        // w carries a distance, here about 190 for the far plane, where neighbouring floats are
        // already some 1.5e-5 apart. The 1e-5 used for the normals would be too tight.
        EXPECT_NEAR(copy.vPlane[i].w, cut.vPlane[i].w, 1e-3f) << i;
    }
    // The source does not move with the copy.
    EXPECT_EQ(source.fFar, 1000.0f);
}

// The members are changed after the matrix was built, so the matrix still holds 1.0 and 2.0. A
// copy that took the members would come out with 0.1 and 9.
TEST(CullingCamera, TheProjectionMatrixNotTheStaleMembersGivesTheFieldOfView)
{
    _sCamera source = perspectiveCamera({0, 0, 0}, {0, 0, -1}, 1.0f, 2.0f, 1, 100);
    source.fFovY = 0.1f; // stale, as after a frustum setter
    source.fAspect = 9.0f;
    const cCullingCamera copy(source, {50.0f});
    EXPECT_NEAR(copy.fFovY, 1.0f, 1e-6f);
    EXPECT_NEAR(copy.fAspect, 2.0f, 1e-6f);
}

TEST(CullingCamera, ALargerLimitLeavesTheFarDistance)
{
    const _sCamera source = perspectiveCamera({0, 0, 0}, {0, 0, -1}, 1.0f, 1.5f, 1, 800);
    // Far above, equal to and just above the source's 800: the far distance is the smaller of the
    // two values, so each limit has to give 800.
    for (float limit : {1.7014117e38f, 800.0f, 801.0f}) {
        const cCullingCamera copy(source, {limit});
        EXPECT_EQ(copy.fFar, 800.0f) << limit;
        // With the eye at the origin the far plane's w is the far distance itself, so a plane
        // built from the limit instead would show here.
        EXPECT_NEAR(copy.vPlane[_sCamera::kPLANE_FAR].w, source.vPlane[_sCamera::kPLANE_FAR].w,
                    1e-3f);
    }
}

// Each sign is +0.5 where the normal's component is above zero and -0.5 elsewhere. Box size times
// sign is the offset from the centre to the corner farthest along the normal: for the far plane
// and a depth of 6 that is +3 in z. Where the component is zero either corner gives the same plane
// value, so the choice is free but fixed.
TEST(CullingCamera, PlaneSignsFollowTheNormalsAndZeroSelectsMinusHalf)
{
    // Looking down -z from the origin: the near plane's normal is (0, 0, -1), the far one's
    // (0, 0, 1), left and right lie in the x-z plane, bottom and top in the y-z plane.
    const cCullingCamera camera(perspectiveCamera({0, 0, 0}, {0, 0, -1}, 1.0f, 1.0f, 1, 100),
                                {1000.0f});
    // The rows also fix the plane order. Near, right and top share one row of signs, so the far,
    // left and bottom rows are what reveals a swap.
    const _sVector3d expected[_sCamera::kPLANES] = {
        {-0.5f, -0.5f, -0.5f}, // near
        {-0.5f, -0.5f, +0.5f}, // far
        {+0.5f, -0.5f, -0.5f}, // left
        {-0.5f, -0.5f, -0.5f}, // right
        {-0.5f, +0.5f, -0.5f}, // bottom
        {-0.5f, -0.5f, -0.5f}, // top
    };
    for (int i = 0; i < _sCamera::kPLANES; ++i) {
        // Exact comparison needs components that are truly zero: a tiny positive rounding error
        // would select +0.5. The camera therefore looks straight along an axis.
        EXPECT_TRUE(camera.avPlaneSign[i] == expected[i])
            << "plane " << i << ": " << camera.avPlaneSign[i].x << " " << camera.avPlaneSign[i].y
            << " " << camera.avPlaneSign[i].z;
    }
}

TEST(CullingCamera, UpdatePlaneSignReadsPlanesSetByHand)
{
    cCullingCamera camera;
    // The plain zero here and the minus zero in plane 3 must both give -0.5; a choice by sign bit
    // would part them. The w of 5 has no say.
    camera.vPlane[0] = {1, -2, 0, 5};
    camera.vPlane[3] = {-0.0f, 3, -1, 0};
    // The signs are stored beside the planes, so new values in vPlane reach avPlaneSign only
    // through this call.
    camera.updatePlaneSign();
    EXPECT_TRUE(camera.avPlaneSign[0] == _sVector3d(0.5f, -0.5f, -0.5f));
    EXPECT_TRUE(camera.avPlaneSign[3] == _sVector3d(-0.5f, 0.5f, -0.5f));
}

TEST(CullingCamera, BoxOutsideAPlaneExactlyWhenAllItsCornersAre)
{
    // The seed fixes the generator's sequence, but the standard leaves the distribution's
    // arithmetic to the library, so the counts at the end are loose lower bounds.
    std::mt19937 random(20240610);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    int outside = 0;
    int inside = 0;
    for (int c = 0; c < 40; ++c) {
        const _sVector3d eye{50 * unit(random), 20 * unit(random), 50 * unit(random)};
        const _sVector3d target{eye.x + unit(random), eye.y + 0.5f * unit(random),
                                eye.z + unit(random)};
        // The ranges keep each camera valid: the angle runs from 0.4 to 2.8, below pi, and the
        // aspect from 0.5 to 1.5. The limit lies between 20 and 220, below the source's 300, so
        // each copy is really cut.
        const cCullingCamera camera(perspectiveCamera(eye, target, 0.4f + 1.2f * (unit(random) + 1),
                                                      1.0f + 0.5f * unit(random), 0.5f, 300.0f),
                                    {120.0f + 100 * unit(random)});
        for (int b = 0; b < 250; ++b) {
            // Every seventh box has no height, which puts flat boxes through the same comparison.
            const Box box{{eye.x + 150 * unit(random), eye.y + 60 * unit(random),
                           eye.z + 150 * unit(random)},
                          {20 * (unit(random) + 1), b % 7 == 0 ? 0.0f : 10 * (unit(random) + 1),
                           30 * (unit(random) + 1)}};
            // The same box in its other form, eight stored corners, so that both overloads answer
            // to one brute-force value.
            const cCullingCamera::sBBox corners(box.vCenter, box.vSize);
            bool allowedAnyway = false;
            bool bruteOutside = false;
            for (int i = 0; i < _sCamera::kPLANES; ++i) {
                const float value = largestCornerValue(camera.vPlane[i], box);
                const bool brute = value <= 0.0f;
                bruteOutside = bruteOutside || brute;
                // Within rounding of the plane the two orders of summation may differ.
                if (std::fabs(value) < 1e-3f) {
                    // One doubtful plane could tip the answer for the whole box, so the checks
                    // after the loop are dropped for it. The remaining planes are still compared
                    // one by one.
                    allowedAnyway = true;
                    continue;
                }
                EXPECT_EQ(camera.isBoxOutsidePlane(box, i), brute) << "camera " << c << " box "
                                                                   << b << " plane " << i;
                EXPECT_EQ(camera.isBoxOutsidePlane(corners, i), brute)
                    << "camera " << c << " box " << b << " plane " << i;
            }
            if (!allowedAnyway) {
                // The two calls are opposites and take different forms of the box, so together
                // they tie both forms to the same answer.
                EXPECT_EQ(camera.isBoxOutside(box), bruteOutside) << c << " " << b;
                EXPECT_EQ(camera.isBoxVisible(corners), !bruteOutside) << c << " " << b;
            }
            (bruteOutside ? outside : inside)++;
        }
    }
    // Both answers were exercised.
    EXPECT_GT(outside, 1000);
    // Of the 10000 boxes enough must fall on each side, or a test that gave one constant answer
    // could pass.
    EXPECT_GT(inside, 500);
}

// Checks the promise culling rests on: a box may be kept needlessly, but one with a point in view
// may not be dropped.
TEST(CullingCamera, NoBoxWithAPointInsideTheFrustumIsCulled)
{
    std::mt19937 random(77);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const cCullingCamera camera(perspectiveCamera({0, 5, 0}, {1, 4, -3}, 1.0f, 1.6f, 1, 500),
                                {100.0f});
    int withPointInside = 0;
    for (int b = 0; b < 3000; ++b) {
        const Box box{{200 * unit(random) - 100, 40 * unit(random) - 15, 200 * unit(random) - 100},
                      {25 * unit(random), 25 * unit(random), 25 * unit(random)}};
        bool pointInside = false;
        // s is read as three base-3 digits that pick low, middle or high on each axis. For s = 14
        // they are 2, 1, 1, giving the factors 0.5, 0, 0: the middle of the +x face. The divisions
        // are done on integers before the conversion to float.
        for (int s = 0; s < 27 && !pointInside; ++s) {
            const _sVector3d p{box.vCenter.x + box.vSize.x * (float(s % 3) * 0.5f - 0.5f),
                               box.vCenter.y + box.vSize.y * (float(s / 3 % 3) * 0.5f - 0.5f),
                               box.vCenter.z + box.vSize.z * (float(s / 9) * 0.5f - 0.5f)};
            pointInside = strictlyInside(camera, p);
        }
        // A box with no sample inside proves nothing, since the frustum may still cut it between
        // the samples.
        if (!pointInside)
            continue;
        ++withPointInside;
        EXPECT_TRUE(camera.isBoxVisible(box)) << b;
        EXPECT_TRUE(camera.isBoxVisible(cCullingCamera::sBBox(box.vCenter, box.vSize))) << b;
    }
    // Without this the test would pass when no box was ever judged.
    EXPECT_GT(withPointInside, 100);
}

TEST(CullingCamera, AStraddlingBoxPassesTheConservativeTest)
{
    // Beside the corner where the left and the far plane meet: partly inside each of them, yet
    // with no point inside both, so the box lies outside the frustum but no plane rejects it.
    const cCullingCamera camera(perspectiveCamera({0, 0, 0}, {0, 0, -1}, kPI / 2, 1.0f, 1, 100),
                                {1000.0f});
    // The box spans x from -103 to -100.5 and z from -101 to -98. Inside the left plane means x >
    // z, true at x = -100.5, z = -101, but that is beyond the far plane at -100. Within the far
    // distance x - z stays below -0.5.
    const Box box{{-101.75f, 0.0f, -99.5f}, {2.5f, 0.2f, 3.0f}};
    EXPECT_TRUE(camera.isBoxVisible(box));
    bool anyInside = false;
    // A 41 by 41 grid over the box, edges included. The height stays at 0 because neither the left
    // nor the far plane depends on y.
    for (int s = 0; s <= 40; ++s)
        for (int t = 0; t <= 40; ++t)
            anyInside = anyInside
                        || strictlyInside(camera, {box.vCenter.x + box.vSize.x * (s / 40.0f - 0.5f),
                                                   0.0f,
                                                   box.vCenter.z + box.vSize.z * (t / 40.0f - 0.5f)});
    EXPECT_FALSE(anyInside);
}

struct PointRow
{
    const char* name;
    _sVector3d point;
    bool visible;
};

TEST(CullingCamera, ABoxOfSizeZeroIsAPoint)
{
    // Looking down -z from the origin, near 1, far 100, 90 degrees: the frustum is |x|, |y| < -z,
    // 1 < -z < 100.
    const cCullingCamera camera(perspectiveCamera({0, 0, 0}, {0, 0, -1}, kPI / 2, 1.0f, 1, 100),
                                {1000.0f});
    // The row on the near plane has a plane value of 0 and so is not visible, which fixes the
    // strict side of the comparison.
    const PointRow rows[] = {
        {"inside", {0, 0, -2}, true},
        {"on the near plane", {0, 0, -1}, false},
        {"just beyond the near plane", {0, 0, -1.5f}, true},
        {"in front of the near plane", {0, 0, -0.5f}, false},
        {"behind the eye", {0, 0, 5}, false},
        {"beyond the far plane", {0, 0, -101}, false},
        {"left of the frustum", {-3, 0, -2}, false},
        {"above the frustum", {0, 3, -2}, false},
    };
    for (const PointRow& row : rows) {
        SCOPED_TRACE(row.name);
        // With no size all corners fall on the centre, so the conservative test becomes exact: a
        // point outside the frustum is behind at least one plane. That is why it can be held
        // against strictlyInside below.
        const Box box{row.point, _sVector3d::zero};
        EXPECT_EQ(camera.isBoxVisible(box), row.visible);
        EXPECT_EQ(camera.isBoxVisible(cCullingCamera::sBBox(row.point, _sVector3d::zero)),
                  row.visible);
        EXPECT_EQ(strictlyInside(camera, row.point), row.visible);
    }
}

TEST(CullingCamera, CornerBoxInTheFixedCornerOrder)
{
    // The box runs from (0, 0, 0) to (2, 4, 6). The first four corners have the high z, and corner
    // k + 4 is corner k at the low z. The halves are exact in float, so plain equality holds.
    const cCullingCamera::sBBox box({1, 2, 3}, {2, 4, 6});
    const _sVector3d expected[8] = {{2, 4, 6}, {2, 0, 6}, {0, 0, 6}, {0, 4, 6},
                                    {2, 4, 0}, {2, 0, 0}, {0, 0, 0}, {0, 4, 0}};
    for (int k = 0; k < 8; ++k)
        EXPECT_TRUE(box.avCorner[k] == expected[k]) << k;

    const cCullingCamera::sBBox point(_sVector3d::zero, _sVector3d::zero);
    for (const _sVector3d& corner : point.avCorner)
        EXPECT_TRUE(corner == _sVector3d::zero);
}

} // namespace cullingcameratest
