// Shadow clippers and the light cameras' warp and fit, without GL: which casters count, when the
// warp is skipped, and that the fitted projection holds every caster point within the map.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/database/sShapeHeader.h"
#include "render/shadow/cShadowCamera.h"

namespace {

using _sSerial::_sMatrix34;
using _sSerial::_sMatrix44;
using _sSerial::_sVector3d;
using _sSerial::_sVector4d;

// The view: at the origin looking along -z, a right angle of view, near 1, far 100.
_sCamera viewCamera()
{
    _sCamera camera;
    camera.vEye = {0, 0, 0};
    camera.vTarget = {0, 0, -1};
    camera.vDirection = {0, 0, -1};
    camera.setLookAt();
    camera.setPerspective(float(M_PI) / 2.0f, 1.0f, 1.0f, 100.0f);
    return camera;
}

// Placed as the renderer places a light camera each frame: looking along light from a unit
// away, with the small orthographic projection the fit starts from.
void placeLight(cShadowCamera& light, const _sVector3d& direction)
{
    light.vTarget = {0, 0, -10};
    light.vEye = light.vTarget - direction;
    light.vUp = direction.y * direction.y > 0.9f ? _sVector3d::unitPZ : _sVector3d::unitPY;
    light.vDirection = direction;
    light.setLookAt();
    light.setOrtho(-0.5f, 0.5f, -0.5f, 0.5f, 0.1f, 0.5f);
}

struct Box
{
    cShadowClipper clipper;
    _sMatrix34 world = _sMatrix34::unit;
    Box(const _sVector3d& centre, const _sVector3d& size) { clipper.initialize(centre, size, &world); }
    ~Box() { clipper.destroy(); }
};

bool isAffine(const _sMatrix44& m)
{
    return m.m[3][0] == 0.0f && m.m[3][1] == 0.0f && m.m[3][2] == 0.0f && m.m[3][3] == 1.0f;
}

bool isEmpty(const _sMatrix44& m)
{
    for (int i = 0; i < 16; ++i)
        if (m.m[i / 4][i % 4] != (i == 15 ? 1.0f : 0.0f))
            return false;
    return true;
}

// Every caster point of the camera's last fit lies within the map less a texel at each border,
// and the extreme points touch those limits and depths 0 and 1.
void expectFitted(const cShadowCamera& light, const Box& box)
{
    _sMatrix44 m;
    m.setMul(light.mProjection, light.mView);
    const float limit = (light.getShadowMapWidth() - 2.0f) / light.getShadowMapWidth();
    float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
    for (uint32_t i = 0; i < 8; ++i) {
        const _sVector3d& p = box.clipper.getWorldPositions()[i];
        const _sVector4d q = m.transform({p.x, p.y, p.z, 1.0f});
        const float c[3] = {q.x / q.w, q.y / q.w, q.z / q.w};
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::fmin(lo[k], c[k]);
            hi[k] = std::fmax(hi[k], c[k]);
        }
    }
    EXPECT_NEAR(lo[0], -limit, 1e-3f);
    EXPECT_NEAR(hi[0], limit, 1e-3f);
    EXPECT_NEAR(lo[1], -limit, 1e-3f);
    EXPECT_NEAR(hi[1], limit, 1e-3f);
    EXPECT_NEAR(lo[2], 0.0f, 1e-3f);
    EXPECT_NEAR(hi[2], 1.0f, 1e-3f);
}

TEST(ShadowClipper, BoxesKeepTheirCornerOrderAndFollowTheWorld)
{
    Box box({1, 2, 3}, {2, 4, 6});
    ASSERT_EQ(box.clipper.getPositionNumber(), 8u);
    const _sVector3d expected[8] = {{0, 0, 0}, {0, 4, 0}, {2, 4, 0}, {2, 0, 0},
                                    {2, 0, 6}, {2, 4, 6}, {0, 4, 6}, {0, 0, 6}};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(box.clipper.getLocalPositions()[i], expected[i]);
    box.world.setTranslation({10, 0, 0});
    box.clipper.update();
    EXPECT_EQ(box.clipper.getWorldPositions()[5], _sVector3d(12, 4, 6));

    // A header without a box gives its bounding sphere; the earlier box stays in front.
    _sSerial::_sShapeHeader header;
    header.BSphere = {5, 5, 5, 1};
    box.clipper.appendClipper(&header);
    ASSERT_EQ(box.clipper.getPositionNumber(), 16u);
    EXPECT_EQ(box.clipper.getLocalPositions()[2], _sVector3d(2, 4, 0));
    EXPECT_EQ(box.clipper.getLocalPositions()[8], _sVector3d(4, 4, 4));
    EXPECT_EQ(box.clipper.getLocalPositions()[13], _sVector3d(6, 6, 6));
    header.BBoxCenter = {0, 0, 0};
    header.BBoxSize = {0, 2, 0}; // one positive extent: the box counts
    box.clipper.appendClipper(&header);
    EXPECT_EQ(box.clipper.getLocalPositions()[17], _sVector3d(0, 1, 0));
    box.clipper.update();
    EXPECT_EQ(box.clipper.getWorldPositions()[17], _sVector3d(10, 1, 0));
}

TEST(ShadowCamera, ClippersBeyondTheCapacityAreRefused)
{
    cShadowCamera light;
    light.initialize(2, 16);
    Box a({0, 0, 0}, {1, 1, 1}), b({0, 0, 0}, {1, 1, 1}), c({0, 0, 0}, {1, 1, 1});
    EXPECT_EQ(light.appendClipper(&a.clipper), 1u);
    EXPECT_EQ(light.appendClipper(&b.clipper), 2u);
    EXPECT_EQ(light.appendClipper(&c.clipper), 2u);
    EXPECT_EQ(light.appendClipper(nullptr), 2u);
    EXPECT_EQ(light.getAppendedClipper(1), &b.clipper);
    EXPECT_EQ(light.getAppendedClipper(2), nullptr);
    light.removeClippers();
    EXPECT_EQ(light.getAppendedClipperNumber(), 0u);
}

TEST(ShadowCamera, NoCasterInViewLeavesTheEmptyProjection)
{
    _sCamera view = viewCamera();
    cShadowCamera light;
    light.initialize(8, 64);
    placeLight(light, {0, -1, 0});
    light.update(&view, true, 0.0f);
    EXPECT_TRUE(isEmpty(light.mProjection)); // no clipper at all

    Box behind({0, 1, 10}, {2, 2, 2}); // behind the eye: its shadow never reaches the view
    placeLight(light, {0, -1, 0});
    light.appendClipper(&behind.clipper);
    light.update(&view, true, 0.0f);
    EXPECT_TRUE(isEmpty(light.mProjection));
    EXPECT_EQ(light.getCasterPointNumber(), 0u);
    EXPECT_EQ(light.getAppendedClipperNumber(), 0u); // the update empties the list
    // Everything lands on one point at depth 0, outside every texel but the map's centre.
    const _sMatrix44& m = *light.getWorld2ShadowMapMatrix(false);
    EXPECT_EQ(m.m[0][3], 0.5f);
    EXPECT_EQ(m.m[0][0], 0.0f);
}

TEST(ShadowCamera, ACasterAheadIsWarpedAndFittedToTheMap)
{
    _sCamera view = viewCamera();
    cShadowCamera light;
    light.initialize(8, 64);
    placeLight(light, {0, -1, 0});
    Box box({0, 1, -10}, {2, 2, 2});
    light.appendClipper(&box.clipper);
    light.update(&view, true, 0.0f);
    EXPECT_EQ(light.getCasterPointNumber(), 8u);
    EXPECT_FALSE(isAffine(light.mProjection)); // the perspective warp divides
    expectFitted(light, box);
    // The plain matrix is the fit mapped into [0, 1].
    const _sMatrix44& plain = *light.getWorld2ShadowMapMatrix(false);
    const _sVector3d& p = box.clipper.getWorldPositions()[0];
    const _sVector4d q = plain.transform({p.x, p.y, p.z, 1.0f});
    EXPECT_GE(q.x / q.w, 0.0f);
    EXPECT_LE(q.x / q.w, 1.0f);
    EXPECT_GE(q.y / q.w, 0.0f);
    EXPECT_LE(q.y / q.w, 1.0f);
}

TEST(ShadowCamera, TheWarpPutsTheNearestCasterAtOneAndDividesByItsDistance)
{
    // Light straight down, the view along -z from the origin: the warp's up vector is the view
    // direction, its axes x, -z (y) and y (z). The box's near face (z = -9) lands at y = 1.0
    // whatever n the warp computes.
    _sCamera view = viewCamera();
    cShadowCamera light;
    light.initialize(8, 64);
    placeLight(light, {0, -1, 0});
    Box box({0, 1, -10}, {2, 2, 2});
    light.appendClipper(&box.clipper);
    light.update(&view, true, 0.0f);
    const float expected[3][4] = {{1, 0, 0, 0}, {0, 0, -1, -8}, {0, 1, 0, 0}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(light.mView.m[r][c], expected[r][c], 1e-5f) << "view row " << r << " column " << c;
    // The projection divides by that y: its last row is (0, 1, 0, 0).
    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(light.mProjection.m[3][c], c == 1 ? 1.0f : 0.0f, 1e-6f) << "column " << c;
    // The box's centre (y = 2, between the faces at 1 and 3) after the divide and the fit: clip y
    // goes as -1 / y, so it lies three quarters of the way from the near face's to the far
    // face's, at x 0; depth -z / y, fitted between -2 and 0, is 0.75.
    _sMatrix44 m;
    m.setMul(light.mProjection, light.mView);
    const _sVector4d q = m.transform({0, 1, -10, 1});
    const float limit = 510.0f / 512.0f;
    EXPECT_NEAR(q.x / q.w, 0.0f, 1e-4f);
    EXPECT_NEAR(q.y / q.w, -limit + 2.0f * limit * 0.75f, 1e-4f);
    EXPECT_NEAR(q.z / q.w, 0.75f, 1e-4f);
}

TEST(ShadowCamera, NearPlaneCasterOrLightAlongTheViewIsOnlyCropped)
{
    struct Case
    {
        _sVector3d light, centre;
    } cases[] = {
        {{0, -1, 0}, {0, 0, -1}},   // the box straddles the near plane
        {{0, 0, -1}, {0, 0, -10}},  // light parallel to the view direction
    };
    for (const Case& k : cases) {
        _sCamera view = viewCamera();
        cShadowCamera light;
        light.initialize(8, 64);
        placeLight(light, k.light);
        const _sMatrix34 placed = light.mView;
        Box box(k.centre, {2, 2, 2});
        light.appendClipper(&box.clipper);
        light.update(&view, true, 0.0f);
        EXPECT_EQ(light.getCasterPointNumber(), 8u);
        EXPECT_TRUE(isAffine(light.mProjection));
        EXPECT_EQ(light.mView, placed); // the renderer's light view stays
        expectFitted(light, box);
    }
}

TEST(ShadowCamera, TheCropTurnsOnlyForCorrelatedPoints)
{
    cShadowCamera light;
    light.initialize(1, 8);
    // A rectangle in the light's own space: no covariance, no turn.
    const _sVector4d rectangle[8] = {{-1, -2, 1, 1}, {1, -2, 1, 1}, {1, 2, 1, 1}, {-1, 2, 1, 1},
                                     {-1, -2, 3, 1}, {1, -2, 3, 1}, {1, 2, 3, 1}, {-1, 2, 3, 1}};
    _sCamera camera;
    ASSERT_TRUE(light.clipShadowMap(rectangle, 8, camera));
    EXPECT_EQ(camera.mProjection.m[0][1], 0.0f);
    EXPECT_EQ(camera.mProjection.m[1][0], 0.0f);
    EXPECT_FLOAT_EQ(camera.mProjection.m[0][0], 510.0f / 512.0f);
    EXPECT_FLOAT_EQ(camera.mProjection.m[1][1], 0.5f * 510.0f / 512.0f);
    EXPECT_FLOAT_EQ(camera.mProjection.m[2][2], 0.5f);
    EXPECT_FLOAT_EQ(camera.mProjection.m[2][3], -0.5f);

    // Points along a diagonal band: turned.
    const _sVector4d band[4] = {{0, 0, 0, 1}, {4, 4, 1, 1}, {1, 0, 0, 1}, {5, 4, 1, 1}};
    _sCamera turned;
    ASSERT_TRUE(light.clipShadowMap(band, 4, turned));
    EXPECT_NE(turned.mProjection.m[0][1], 0.0f);
    // Equal spreads along x and y, correlated: the principal axis is the diagonal, the larger
    // root lambda = Cxx + Cxy and theta = atan(-1), a turn by -45 degrees.
    const _sVector4d diagonal[4] = {{-2, -2, 0, 1}, {2, 2, 1, 1}, {-1, 1, 0, 1}, {1, -1, 1, 1}};
    _sCamera half;
    ASSERT_TRUE(light.clipShadowMap(diagonal, 4, half));
    const _sMatrix44& d = half.mProjection;
    EXPECT_NEAR(d.m[0][1] / d.m[0][0], 1.0f, 1e-5f) << "-sin / cos of the turn";
    EXPECT_NEAR(d.m[1][0] / d.m[1][1], -1.0f, 1e-5f) << "sin / cos of the turn";
    // The turned square's corners reach +-2 sqrt 2 along the first axis: its scale 510 / 512
    // over that half width.
    EXPECT_NEAR(std::hypot(d.m[0][0], d.m[0][1]), 510.0f / 512.0f / (2.0f * std::sqrt(2.0f)), 1e-5f);

    // All points on one line across the light: no extent to fit, the projection stands.
    const _sVector4d line[3] = {{0, 0, 0, 1}, {0, 1, 1, 1}, {0, 2, 2, 1}};
    _sCamera flat;
    flat.mProjection.m[0][3] = 7.0f;
    EXPECT_FALSE(light.clipShadowMap(line, 3, flat));
    EXPECT_EQ(flat.mProjection.m[0][3], 7.0f);
    EXPECT_TRUE(light.clipShadowMap(line, 0, flat)); // no points: nothing happens
}

TEST(ShadowCamera, DepthBiasMovesOnlyTheDepthTranslation)
{
    _sCamera view = viewCamera();
    cShadowCamera plain, biased;
    Box box({0, 1, -10}, {2, 2, 2});
    for (cShadowCamera* light : {&plain, &biased}) {
        light->initialize(8, 64);
        placeLight(*light, {0.3f, -0.9539392f, 0.0f});
        light->appendClipper(&box.clipper);
    }
    plain.update(&view, true, 0.0f);
    biased.update(&view, true, 0.25f);
    for (bool correct : {false, true}) {
        const _sMatrix44& a = *plain.getWorld2ShadowMapMatrix(correct);
        const _sMatrix44& b = *biased.getWorld2ShadowMapMatrix(correct);
        for (int i = 0; i < 16; ++i) {
            if (i == 11)
                EXPECT_EQ(b.m[2][3], a.m[2][3] + 0.25f);
            else
                EXPECT_EQ(b.m[i / 4][i % 4], a.m[i / 4][i % 4]);
        }
    }
    // The corrected matrix maps depth into [0, 1] as well: its depth row is half the plain one.
    const _sMatrix44& p = *plain.getWorld2ShadowMapMatrix(false);
    const _sMatrix44& c = *plain.getWorld2ShadowMapMatrix(true);
    EXPECT_FLOAT_EQ(c.m[2][0], 0.5f * p.m[2][0] + 0.5f * p.m[3][0]);
    EXPECT_EQ(c.m[0][1], p.m[0][1]);
}

TEST(ShadowCamera, MoreCasterPointsThanRoomKeepTheLastFit)
{
    _sCamera view = viewCamera();
    cShadowCamera light;
    light.initialize(4, 8);
    Box first({0, 1, -10}, {2, 2, 2}), second({3, 1, -20}, {2, 2, 2});
    placeLight(light, {0, -1, 0});
    light.appendClipper(&first.clipper);
    light.update(&view, true, 0.0f);
    const _sMatrix44 matrix = *light.getWorld2ShadowMapMatrix(false);
    const _sMatrix44 projection = light.mProjection;
    const _sMatrix34 fitted = light.mView;

    placeLight(light, {0, -1, 0});
    light.appendClipper(&first.clipper);
    light.appendClipper(&second.clipper); // 16 points, room for 8
    light.update(&view, true, 0.0f);
    EXPECT_EQ(*light.getWorld2ShadowMapMatrix(false), matrix);
    EXPECT_EQ(light.mProjection, projection);
    EXPECT_EQ(light.mView, fitted);
    EXPECT_EQ(light.getAppendedClipperNumber(), 0u);
}

TEST(ShadowCamera, FrustumFacesPointInwards)
{
    cShadowCamera::sQuadPlane plane;
    // Bottom face of the view above: corners 1, 5, 7, 3.
    ASSERT_TRUE(cShadowCamera::calculatePlane({1, -1, -1}, {100, -100, -100}, {-100, -100, -100},
                                              {-1, -1, -1}, plane));
    EXPECT_GT(plane.vNormal.dot({0, 0, -10}) - plane.fDistance, 0.0f); // the inside is ahead
    EXPECT_TRUE(cShadowCamera::isIntersect({0, 1, -10}, {0, -1, 0}, plane));
    EXPECT_FALSE(cShadowCamera::isIntersect({0, 1, -10}, {0, 1, 0}, plane));
    EXPECT_FALSE(cShadowCamera::calculatePlane({0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, plane));
    EXPECT_FALSE(cShadowCamera::calculatePlane({0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {1, 1, 0}, plane));
}

} // namespace
