// The particle kinds on scripted seeds: each kind's stream, one simulation step and its vertices.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/render/gl/sViewport.h"
#include "engine/scene/scene/sCamera.h"
#include "ui/race/particles/cLightParticles.h"
#include "ui/race/particles/cPlanes.h"
#include "ui/race/particles/cRainParticles.h"
#include "ui/race/particles/cSmokeParticles.h"
#include "ui/race/particles/cSparkParticles.h"
#include "ui/race/particles/cWaysideParticles.h"

namespace {

using _sSerial::_sMatrix34;
using _sSerial::_sMatrix44;
using _sSerial::_sVector3d;

const float kUvMin[2] = {0.5f, 0.0f};
const float kUvMax[2] = {0.75f, 0.5f};

struct View
{
    _sCamera camera;
    _sViewport viewport;
    _sMatrix44 vp;
    float tanHalf = 0.0f;
    View()
    {
        camera.vEye = {0, 2, 10};
        camera.vTarget = {0, 0, 0};
        camera.vUp = {0, 1, 0};
        camera.setLookAt();
        camera.setPerspective(0.8f, 4.0f / 3.0f, 1.0f, 1000.0f);
        camera.updateViewFrustum();
        viewport.width = 640;
        viewport.height = 480;
        vp.setMul(camera.mProjection, camera.mView);
        tanHalf = std::tan(0.4f);
    }
    _sVector3d screen(const _sVector3d& p) const
    {
        _sVector3d s;
        iParticles::getScreenPosition(p, 0.0f, vp, camera.mProjection, 640, 480, s);
        return s;
    }
};

bool smoke(cSmokeParticles& k, const _sVector3d& p, float size, float alpha, float fade,
           float growth = 0.0f, const _sVector3d& v = {0, 0, 0}, float damping = 1.0f)
{
    return k.store(p, v, damping, size, 0.0f, 0.0f, growth, alpha, fade, kUvMin, kUvMax, 0xFFFFFFFF,
                   0xFF000000);
}

TEST(SmokeParticles, OneStepMovesTurnsGrowsAndFadesAndTheFadedDie)
{
    View view;
    cSmokeParticles k;
    k.initialize(4, nullptr, &view.camera);
    ASSERT_TRUE(k.store({0, 0, 0}, {2, 0, 0}, 0.5f, 10.0f, 0.0f, 0.1f, 1.0f, 1.0f, 0.5f, kUvMin,
                        kUvMax, 1, 2));
    ASSERT_TRUE(smoke(k, {0, 0, 0}, 0.9f, 1.0f, 1.0f)); // growth 0, size below 1
    k.stream();
    k.clearSeeds();
    ASSERT_EQ(k.getParticleNumber(), 2u);
    k.update(nullptr, 0);
    EXPECT_EQ(k.getParticleNumber(), 1u) << "size below 1 dies at its first step";
    const cSmokeParticles::sParticle* p = nullptr;
    for (uint32_t i = 0; i < 4; ++i)
        if (k.getParticle(i).alive)
            p = &k.getParticle(i);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->velocity, (_sVector3d{1, 0, 0})) << "damped before the move";
    EXPECT_EQ(p->position, (_sVector3d{1, 0, 0}));
    EXPECT_FLOAT_EQ(p->rotation, 0.1f);
    EXPECT_FLOAT_EQ(p->size, 11.0f);
    EXPECT_FLOAT_EQ(p->alpha, 0.5f);
    // Alpha halves each step: 0.5^7 = 0.0078125 is below 2/255.
    for (int step = 2; step <= 6; ++step) {
        k.update(nullptr, 0);
        ASSERT_EQ(k.getParticleNumber(), 1u) << "step " << step;
    }
    k.update(nullptr, 0);
    EXPECT_EQ(k.getParticleNumber(), 0u);
    k.destroy();
}

TEST(SmokeParticles, QuadsAreWrittenFarthestFirstAndTheTooNearFadeUndrawn)
{
    View view;
    cSmokeParticles k;
    k.initialize(8, nullptr, &view.camera);
    smoke(k, {0, 0, 5}, 4.0f, 1.0f, 0.5f);    // depth 5
    smoke(k, {0, 0, -20}, 4.0f, 1.0f, 0.5f);  // depth 30
    smoke(k, {0, 0, 0}, 4.0f, 1.0f, 0.5f);    // depth 10
    smoke(k, {0, 2, 9.5f}, 4.0f, 1.0f, 0.5f); // 0.5 in front of the eye: nearer than near
    k.stream();
    k.clearSeeds();
    k.chain(view.camera, {0, -1, 0}, view.viewport, false);
    ASSERT_EQ(k.getValidVertexNumber(), cPCTStrip::verticesForQuads(3));
    const sPCTVertex* v = k.getStrip().getVertexArray();
    // Corners 0 and 1 of each quad (vertices 0-1, 6-7, 12-13): farthest first means the smallest
    // quads on the screen first.
    const float w0 = std::fabs(v[1].x - v[0].x), w1 = std::fabs(v[7].x - v[6].x),
                w2 = std::fabs(v[13].x - v[12].x);
    EXPECT_LT(w0, w1);
    EXPECT_LT(w1, w2);
    // The near one faded a step (1 x 0.5) but lives; a second pass fades it again.
    uint32_t nearSlot = 0;
    for (uint32_t i = 0; i < 8; ++i)
        if (k.getParticle(i).alive && k.getParticle(i).position.y == 2.0f)
            nearSlot = i;
    EXPECT_FLOAT_EQ(k.getParticle(nearSlot).alpha, 0.5f);
    // The quad's size: k = (W / 240) x 0.5 x size / (tan x depth); corners at k(cx c - cy n A).
    const _sMatrix34& V = view.camera.mView;
    const float depth = -(V.m[2][0] * 0 + V.m[2][1] * 0 + V.m[2][2] * -20.0f + V.m[2][3]);
    const float s = 0.5f * 4.0f / (view.tanHalf * depth);
    const float kk = (640.0f / 240.0f) * s;
    EXPECT_NEAR(w0, 2.0f * kk, 1e-3f);
    const _sVector3d centre = view.screen({0, 0, -20});
    EXPECT_NEAR((v[0].x + v[3].x) * 0.5f, centre.x, 1e-3f);
    EXPECT_NEAR((v[0].y + v[3].y) * 0.5f, centre.y, 1e-3f);
    EXPECT_EQ(v[0].colour >> 24, 255u);
    EXPECT_EQ(v[0].u, 0.5f);
    EXPECT_EQ(v[1].v, 0.5f);
    EXPECT_EQ(v[2].u, 0.75f);
}

TEST(SmokeParticles, TheLitSideTakesTheLightFromAbove)
{
    // Camera looking down -z with no rotation: the corner normal is its view-space value.
    _sMatrix34 view = _sMatrix34::unit;
    const float q = 0.70710677f;
    // Upper corner (0, q, 0.5) lit from straight above: -(N . L) = N.y.
    const float up = cSmokeParticles::getLuminance(view, {0, -1, 0}, 0.0f, q, 0.5f);
    const float n = std::sqrt(q * q + 0.25f);
    EXPECT_NEAR(up, q / n, 1e-5f);
    // A lower corner lit from above gets the floor term: max(0, -0.1 x Ny x Ly) x 10 = -Ny x ... 0.
    const float down = cSmokeParticles::getLuminance(view, {0, -1, 0}, 0.0f, -q, 0.5f);
    EXPECT_NEAR(down, 0.0f, 1e-5f);
    // Light from below-front: the plain dot product.
    const float front = cSmokeParticles::getLuminance(view, {0, 0, -1}, 0.0f, 0.0f, 1.0f);
    EXPECT_NEAR(front, 1.0f, 1e-5f);
}

TEST(ParticleSeeds, AFullSeedListRefusesAndTheStreamPlacesFromAfterTheLastSlot)
{
    View view;
    cSmokeParticles k;
    k.initialize(3, nullptr, &view.camera);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(smoke(k, {float(i), 0, 0}, 5.0f, 1.0f, 1.0f));
    EXPECT_FALSE(smoke(k, {9, 0, 0}, 5.0f, 1.0f, 1.0f));
    EXPECT_EQ(k.getSeedNumber(), 3u);
    k.stream();
    k.clearSeeds();
    // Slots 1, 2, 0 in that order from the cursor at 0.
    EXPECT_EQ(k.getParticle(1).position.x, 0.0f);
    EXPECT_EQ(k.getParticle(2).position.x, 1.0f);
    EXPECT_EQ(k.getParticle(0).position.x, 2.0f);
    smoke(k, {7, 0, 0}, 5.0f, 1.0f, 1.0f);
    k.stream();
    EXPECT_EQ(k.getParticleNumber(), 3u) << "no free slot: the seed is lost";
}

cSparkParticles::sSeed sparkSeed(uint32_t car, const _sVector3d& p, const _sVector3d& v)
{
    return {car,  p,    v,     {0, -0.026f, 0}, 2.0f,       0.5f,
            0.9f, 0.8f, 0.99f, 0.95f,           0xFFFFFF7E, 0xFFDB0000};
}

void storeSpark(cSparkParticles& k, const cSparkParticles::sSeed& s)
{
    ASSERT_TRUE(k.store(s.carIndex, s.position, s.velocity, s.acceleration, s.size, s.restitution,
                        s.bounceSizeFactor, s.bounceAlphaFactor, s.sizeDecay, s.alphaDecay,
                        s.headColour, s.tailColour));
}

TEST(SparkParticles, ASparkBouncesOffItsCarsPlanesOnly)
{
    View view;
    cSparkParticles k;
    k.initialize(4, nullptr, &view.camera);
    cPlanes sets[2];
    sets[0].initialize(1);
    ASSERT_TRUE(sets[0].setPlane(0, {-10, 0, -10}, {-10, 0, 10}, {10, 0, -10})); // normal up
    sets[1].initialize(0);
    storeSpark(k, sparkSeed(0, {0, 0.05f, 0}, {0, -0.1f, 0}));
    storeSpark(k, sparkSeed(1, {1, 0.05f, 0}, {0, -0.1f, 0}));
    k.stream(view.viewport, view.camera.mView, view.vp, view.camera.mProjection, view.tanHalf);
    k.clearSeeds();
    k.update(sets, 2);
    const cSparkParticles::sParticle& a = k.getParticle(1);
    const cSparkParticles::sParticle& b = k.getParticle(2);
    ASSERT_TRUE(a.alive && b.alive);
    // Moved to 0.05 - 0.126 = -0.076: put back on the plane, 0.005 on the side it came from.
    EXPECT_NEAR(a.position.y, 0.005f, 1e-6f);
    // Velocity (0, -0.126, 0) reflected, x 0.5, minus the acceleration once.
    EXPECT_NEAR(a.velocity.y, 0.126f * 0.5f + 0.026f, 1e-6f);
    EXPECT_NEAR(a.alpha, 0.95f * 0.8f, 1e-6f);
    EXPECT_NEAR(a.size, 2.0f * 0.99f * 0.9f, 1e-6f);
    EXPECT_FLOAT_EQ(a.previousAlpha, 1.0f);
    // Car 1's set has no plane: it falls through.
    EXPECT_NEAR(b.position.y, 0.05f - 0.126f, 1e-6f);
    EXPECT_NEAR(b.alpha, 0.95f, 1e-6f);
    // Decay to death: alpha 0.95 a step stays above 2/255 for 94 steps without bounces.
    k.destroy();
}

TEST(SparkParticles, StreaksRunFromThePreviousScreenPointAndRestartAfterAReset)
{
    View view;
    cSparkParticles k;
    k.initialize(4, nullptr, &view.camera);
    storeSpark(k, sparkSeed(0, {0, 1, 0}, {0.1f, 0, 0}));
    storeSpark(k, sparkSeed(0, {0, 0.5f, 0}, {0, 0, 0}));
    k.stream(view.viewport, view.camera.mView, view.vp, view.camera.mProjection, view.tanHalf);
    k.clearSeeds();
    // The second spark keeps still: with no acceleration it writes no streak.
    cSparkParticles::sParticle& still = k.getParticle(2);
    still.seed.acceleration = {0, 0, 0};
    k.getParticle(1).seed.acceleration = {0, 0, 0};
    k.update(nullptr, 0);
    k.chain(view.camera, {0, -1, 0}, view.viewport, false);
    ASSERT_EQ(k.getValidVertexNumber(), 4u)
        << "one streak: the still spark has not moved on the screen";
    const sPCTVertex* v = k.getStrip().getVertexArray();
    const _sVector3d head = view.screen({0.1f, 1, 0});
    const _sVector3d tail = view.screen({0, 1, 0});
    EXPECT_NEAR((v[0].x + v[1].x) * 0.5f, head.x, 1e-3f);
    EXPECT_NEAR((v[2].x + v[3].x) * 0.5f, tail.x, 1e-3f);
    EXPECT_EQ(v[0].colour, 0xFFFEFE7Du) << "the head colour x 255 / 256";
    EXPECT_EQ(v[2].colour, 0xFFDB0000u) << "the tail ORs its alpha into an opaque colour";
    EXPECT_FLOAT_EQ(v[1].v, 0.0627451f);
    EXPECT_FLOAT_EQ(v[2].u, 0.0626223f);
    // After a reset both restart one pixel long, straight down the screen.
    k.chain(view.camera, {0, -1, 0}, view.viewport, true);
    ASSERT_EQ(k.getValidVertexNumber(), cPCTStrip::verticesForQuads(2));
    EXPECT_NEAR(v[2].y - v[0].y + (v[3].y - v[1].y), 2.0f, 1e-3f) << "tail 1 pixel below the head";
}

TEST(SparkParticles, SparksBehindTheCameraDie)
{
    View view;
    cSparkParticles k;
    k.initialize(2, nullptr, &view.camera);
    storeSpark(k, sparkSeed(0, {0, 0, 0}, {0, 0, 0}));
    k.stream(view.viewport, view.camera.mView, view.vp, view.camera.mProjection, view.tanHalf);
    k.getParticle(1).position = {0, 2, 15}; // 5 behind the eye
    k.chain(view.camera, {0, -1, 0}, view.viewport, false);
    EXPECT_EQ(k.getParticleNumber(), 0u);
}

TEST(RainParticles, DropsFallUntilTheyLeaveTheView)
{
    View view;
    cRainParticles k;
    k.initialize(4, nullptr, &view.camera);
    ASSERT_TRUE(k.store({0, 3, 0}, {0, -1.65f, 0}, 2.5f));
    k.stream(view.viewport, view.camera.mView, view.vp, view.camera.mProjection, view.tanHalf);
    k.clearSeeds();
    int steps = 0;
    while (k.getParticleNumber() != 0 && steps < 1000) {
        k.update(nullptr, 0);
        ++steps;
    }
    // In view down to about y = -3 at this distance; the step that leaves it from both ends.
    EXPECT_GT(steps, 2);
    EXPECT_LT(steps, 10);
    cRainParticles r;
    r.initialize(4, nullptr, &view.camera);
    r.store({0, 1, 0}, {0, -0.5f, 0}, 2.5f);
    r.stream(view.viewport, view.camera.mView, view.vp, view.camera.mProjection, view.tanHalf);
    r.update(nullptr, 0);
    r.chain(view.camera, {0, -1, 0}, view.viewport, false);
    ASSERT_EQ(r.getValidVertexNumber(), 4u);
    EXPECT_EQ(r.getStrip().getVertexArray()[0].colour, cRainParticles::kCOLOUR);
    EXPECT_EQ(r.getStrip().getVertexArray()[3].u, 1.0f);
    // Once the last drop is gone the strip draws nothing, not the last frame's quad.
    for (int i = 0; i < 100 && r.getParticleNumber() != 0; ++i)
        r.update(nullptr, 0);
    ASSERT_EQ(r.getParticleNumber(), 0u);
    r.chain(view.camera, {0, -1, 0}, view.viewport, false);
    EXPECT_EQ(r.getValidVertexNumber(), 0u);
}

cWaysideParticles::sSeed leafSeed()
{
    cWaysideParticles::sSeed s{};
    s.placement = _sMatrix34::unit;
    s.placement.setTranslation({0, 0.1f, 0});
    s.velocity = {0.1f, -0.2f, 0};
    s.halfWidth = s.halfLength = 0.05f;
    s.acceleration = {0, -0.005f, 0};
    s.spin = _sMatrix34::unit;
    s.restitution = 0.65f;
    s.drag = 0.0f;
    s.bounceShrink = 0.5f;
    s.lift = 0.04f;
    s.litColour = 0xFFCCC66C;
    s.shadedColour = 0xFF1C0704;
    return s;
}

void storeLeaf(cWaysideParticles& k, const cWaysideParticles::sSeed& s)
{
    ASSERT_TRUE(k.store(s.carIndex, s.placement, s.velocity, s.acceleration, s.spin, s.restitution,
                        s.drag, s.bounceShrink, s.uvMin, s.uvMax, s.halfWidth, s.halfLength, s.lift,
                        s.litColour, s.shadedColour));
}

TEST(WaysideParticles, LeavesBounceShrinkAndDieSmall)
{
    View view;
    cWaysideParticles k;
    k.initialize(2, nullptr, &view.camera);
    cPlanes ground;
    ground.initialize(1);
    ASSERT_TRUE(ground.setPlane(0, {-10, 0, -10}, {-10, 0, 30}, {30, 0, -10}));
    storeLeaf(k, leafSeed());
    k.stream();
    EXPECT_EQ(k.getSeed(0).accelerationDirection, (_sVector3d{0, -1, 0}));
    k.update(&ground, 1);
    const cWaysideParticles::sParticle& p = k.getParticle(1);
    ASSERT_TRUE(p.alive);
    // Moved by the old velocity to y = -0.1, put 0.0025 above the plane; its half extents halved.
    EXPECT_NEAR(p.position.y, 0.0025f, 1e-6f);
    EXPECT_NEAR(p.halfWidth, 0.025f, 1e-7f);
    // The new velocity (0.1, -0.205, 0) reflected, x 0.65.
    EXPECT_NEAR(p.velocity.y, 0.205f * 0.65f, 1e-6f);
    EXPECT_NEAR(p.velocity.x, 0.1f * 0.65f, 1e-6f);
    // 0.025 x 0.025 < 0.0001 after one more halving: the next bounce kills it.
    for (int i = 0; i < 200 && k.getParticleNumber() != 0; ++i)
        k.update(&ground, 1);
    EXPECT_EQ(k.getParticleNumber(), 0u);
}

TEST(WaysideParticles, ALeafAtRestLiesOnThePlaneUnlessAlreadyWithinSixtyDegrees)
{
    View view;
    for (const bool flat : {false, true}) {
        cWaysideParticles k;
        k.initialize(2, nullptr, &view.camera);
        cPlanes ground;
        ground.initialize(1);
        ASSERT_TRUE(ground.setPlane(0, {-10, 0, -10}, {-10, 0, 30}, {30, 0, -10}));
        cWaysideParticles::sSeed s = leafSeed();
        s.velocity = {0, -0.03f, 0};
        s.acceleration = {0, 0, 0};
        s.bounceShrink = 1.0f;
        s.restitution = 0.0f;
        // Its face (third column) along x, 90 degrees off the ground's normal; or the face along y
        // (columns z, x, y), already lying on it.
        _sMatrix34 o = _sMatrix34::zero;
        if (!flat) {
            o.m[2][0] = 1; // first column z
            o.m[1][1] = 1; // second column y
            o.m[0][2] = 1; // third column x
        } else {
            o.m[2][0] = 1;
            o.m[0][1] = 1;
            o.m[1][2] = 1;
        }
        o.setTranslation({0, 0.01f, 0});
        s.placement = o;
        storeLeaf(k, s);
        k.stream();
        k.update(&ground, 1);
        const cWaysideParticles::sParticle& p = k.getParticle(1);
        ASSERT_TRUE(p.alive);
        // The reflected velocity's squared length 0.0009 is below 0.001: it comes to rest.
        EXPECT_EQ(p.velocity, (_sVector3d{0, 0, 0}));
        const _sVector3d first{p.orientation.m[0][0], p.orientation.m[1][0], p.orientation.m[2][0]};
        const _sVector3d third{p.orientation.m[0][2], p.orientation.m[1][2], p.orientation.m[2][2]};
        EXPECT_NEAR(third.y, 1.0f, 1e-6f)
            << (flat ? "kept as it lay" : "laid with its face on the ground");
        EXPECT_NEAR(first.z, 1.0f, 1e-6f);
    }
}

TEST(LightParticles, ShaftsShareOneStripJoinedBetweenRuns)
{
    View view;
    cLightParticles k;
    k.initialize(2, nullptr, &view.camera);
    EXPECT_EQ(k.getStrip().getCapacity(), 198u);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(k.store(0, {float(i) * 2.0f, 0, 0}, 0xFFFFFFFF, 3.0f, 0.0f, 100.0f));
        ASSERT_TRUE(k.store(1, {0, float(i) * 2.0f, 0}, 0xFFFF0000, 3.0f, 0.0f, 100.0f));
        EXPECT_FALSE(k.store(0, {0, 0, 0}, 0, 1, 0, 0)) << "two seeds a frame for two shafts";
        k.stream(view.viewport, view.vp, view.camera.mProjection, view.camera.fAspect);
        k.clearSeeds();
    }
    EXPECT_EQ(k.getPointNumber(0), 3u);
    EXPECT_EQ(k.getPointNumber(3), 3u) << "index modulo the shafts";
    EXPECT_EQ(k.getMaxPointNumber(0), 48u);
    k.chain(view.camera, {0, -1, 0}, view.viewport, false);
    // Two runs of three ribs and the two joining vertices.
    ASSERT_EQ(k.getValidVertexNumber(), 14u);
    const sPCTVertex* v = k.getStrip().getVertexArray();
    EXPECT_EQ(v[6].x, v[5].x) << "a copy of the last vertex";
    EXPECT_EQ(v[7].x, v[8].x) << "then the next run's first";
    EXPECT_FLOAT_EQ(v[1].v, 16.0f / 255.0f);
    k.cutLightShaft(3);
    EXPECT_TRUE(k.isCutFlagged(1));
    k.stream(view.viewport, view.vp, view.camera.mProjection, view.camera.fAspect);
    EXPECT_FALSE(k.isCutFlagged(1));
    EXPECT_EQ(k.getShaft(1).getDynamicPoints().getPointNumber(), 0u);
    EXPECT_EQ(k.getShaft(1).getStaticPoints().getPointNumber(), 3u);
    cLightParticles none;
    none.initialize(0, nullptr, &view.camera);
    none.cutLightShaft(0);
    EXPECT_EQ(none.getPointNumber(0), 0u);
    EXPECT_FALSE(none.store(0, {0, 0, 0}, 0, 1, 0, 0));
}

} // namespace
