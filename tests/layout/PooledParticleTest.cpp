// The pooled particle modules without GL (101 extended billboards, 103 particle vertices) and the
// pool machinery they share: emission timing and its count and time limits, the pre-run, the four
// pattern walks, colour keys, scale keys, the screen angle of a velocity, the quads queued at the
// particles' places in their cells' coordinates (a dying one transparent), and the blocks that set
// the error bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <climits>

#include "layout/adaptor/OvEnv.h"
#include "layout/adaptor/ZrMatrix.h"
#include "layout/momentum/vlmParticleBillboardEx.h"
#include "layout/momentum/vlmParticleBillboardPV.h"
#include "layout/momentum/vlmSparklingTail.h"
#include "tests/layout/ModuleTestSupport.h"
#include "tools/layoutgen/LayoutGenParticles.h"

namespace pooledparticletest {
namespace {

using layoutgen::ColourKey;
using layoutgen::PooledParticleParams;
using layoutgen::ScaleKey;
using moduletest::EngineVertex;

ColourKey colourKey(float time, float r, float g, float b, float a)
{
    ColourKey k;
    k.time = time;
    k.colour[0] = r;
    k.colour[1] = g;
    k.colour[2] = b;
    k.colour[3] = a;
    return k;
}

// One particle a step, born at the origin, no motion.
PooledParticleParams still()
{
    PooledParticleParams p;
    p.particleNum = 64;
    p.emitInterval = 1;
    p.emitNum = 1;
    p.deleteLimit = 1000;
    return p;
}

class PooledParticles : public moduletest::ModuleRig
{
protected:
    void SetUp() override
    {
        ModuleRig::SetUp();
        resources = std::make_unique<layoutgen::AlignedImage>(
            layoutgen::writeVlr(layoutgen::cellTextureResources()));
    }

    // The rig's load with the texture in the leaf's first resource list (the pattern check).
    void loadListed(const layoutgen::MomDesc& mom)
    {
        layoutgen::VldDesc desc = moduletest::moduleLayout(mom, _vlkLeafStatus::kKIND_QUAD);
        desc.trunks[0].branches[0].leaves[0].lists[0] = {0};
        layout = std::make_unique<layoutgen::AlignedImage>(layoutgen::writeVld(desc));
        data = std::make_unique<VlkDataInst>(layout->chunk(), layout->size, false);
        ASSERT_EQ(data->AttachResource(resources->chunk(), resources->size, 0), 1u);
        ASSERT_TRUE(data->SetCurrentTrunkData(0));
        ASSERT_TRUE(data->SetCurrentBranchData(0));
        ASSERT_TRUE(data->SetCurrentLeafData(0));
        ASSERT_TRUE(data->SetCurrentMomData(uint32_t(-1), 0));
        trunk.dataInst = data.get();
        branch.trunkStatus = &trunk;
        branch.dataInst = data.get();
        leaf.trunkStatus = &trunk;
        leaf.branchStatus = &branch;
        leaf.dataInst = data.get();
        leaf.kind = _vlkLeafStatus::kKIND_QUAD;
        leaf.texture = texture();
    }

    _vlmParticleBillboardEx* ex(const PooledParticleParams& p)
    {
        loadListed(layoutgen::paramMom(101, layoutgen::particleExBlock(p)));
        return make<_vlmParticleBillboardEx>();
    }
    _vlmParticleBillboardPV* pv(const PooledParticleParams& p)
    {
        loadListed(layoutgen::paramMom(103, layoutgen::particlePVBlock(p)));
        return make<_vlmParticleBillboardPV>();
    }
    // Frames with the packets of each frame dropped.
    void run(_vlkMomBase* m, int frames, float step = 1.0f)
    {
        for (int i = 0; i < frames; ++i) {
            newFrame();
            frame(m, step);
        }
    }
};

TEST_F(PooledParticles, EmissionStartsAtOnceAndItsLimitsCountBirths)
{
    // The first frame emits at once; every interval a batch; a count limit counts births over
    // the module's life: 101 tests it before each attempt, 103 once per batch.
    const struct
    {
        int module;
        uint32_t limitMode;
        float limit;
        int32_t emitNum;
        float deleteLimit;
        int frames;
        int32_t births;
    } cases[] = {
        {101, 0, 0, 2, 1000, 3, 6},
        {101, 1, 10, 4, 1000, 5, 10},
        {103, 1, 10, 4, 1000, 5, 12}, // batches of 4 while fewer than 10: 4, 8, 12
        {101, 1, 10, 1, 1.5f, 30, 10}, // particles die, births still end at 10
        {101, 1, 2.5f, 1, 1000, 5, 2}, // the frame hook truncates the limit
        {101, 2, 2.5f, 1, 1000, 5, 2}, // time limit: frames at elapsed 1 and 2
        {103, 2, 2.5f, 1, 1000, 5, 2},
        {101, 0, 0, 0, 1000, 3, 0},    // emitNum 0 emits nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.module << " limit mode " << c.limitMode << " "
                                        << c.limit << " emitNum " << c.emitNum);
        PooledParticleParams p = still();
        p.emitLimitMode = c.limitMode;
        p.emitLimit = c.limit;
        p.emitNum = c.emitNum;
        p.deleteLimit = c.deleteLimit;
        _vlkMomBase* m = c.module == 101 ? static_cast<_vlkMomBase*>(ex(p)) : pv(p);
        ASSERT_NE(m, nullptr);
        VlmParticlePool& pool = c.module == 101 ? static_cast<_vlmParticleBillboardEx*>(m)->pool
                                                : static_cast<_vlmParticleBillboardPV*>(m)->pool;
        newFrame();
        frame(m, 1.0f);
        EXPECT_EQ(pool.emitCount, std::min(c.emitNum, c.limitMode == 1 ? int32_t(c.limit) : 99))
            << "the first frame's batch";
        run(m, c.frames - 1);
        EXPECT_EQ(pool.emitCount, c.births);
    }
}

TEST_F(PooledParticles, ThePreRunTakesItsStepsBeforeTheFirstDraw)
{
    const struct
    {
        float interval, preRun;
        uint32_t limitMode;
        float limit;
        uint32_t steps;
        int32_t births;
    } cases[] = {
        {1, 3, 0, 0, 3, 3},
        {1, 2.5f, 0, 0, 3, 3},    // ceil(2.5 / 1)
        {1, 0.5f, 0, 0, 1, 1},    // at least one step
        {1, 1e-4f, 0, 0, 0, 0},   // too short: none
        {1e-4f, 5, 0, 0, 0, 0},   // interval too short: none
        {1, 6, 1, 2.5f, 6, 3},    // the pre-run compares the limit as a float: 3 births
        {1, 4, 2, 1, 4, 4},       // the time limit is not applied
        {1e-3f, 1e30f, 0, 0, VlmParticlePool::kMAX_PRERUN_STEPS, 64}, // cut, the pool full
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "interval " << c.interval << " pre-run " << c.preRun);
        PooledParticleParams p = still();
        p.emitInterval = c.interval;
        p.preRunTime = c.preRun;
        p.emitLimitMode = c.limitMode;
        p.emitLimit = c.limit;
        p.velocityRange[0] = p.velocityRange[1] = 1.0f; // (1, 0, 0) a time unit
        _vlmParticleBillboardEx* m = ex(p);
        ASSERT_NE(m, nullptr);
        ZrMatrix leafMatrix = identity;
        m->ExecCalling1st(&leafMatrix, 0.0f);
        ASSERT_FALSE(m->IsFailed());
        EXPECT_EQ(m->pool.preRunSteps, c.steps);
        EXPECT_EQ(m->pool.emitCount, c.births);
        EXPECT_EQ(m->pool.emitElapsed, 0.0f);
        if (c.steps == 3 && c.births == 3) {
            // The oldest, born in the first step, has moved three steps.
            const VlmParticle* oldest = m->pool.active();
            while (oldest->next)
                oldest = oldest->next;
            EXPECT_FLOAT_EQ(oldest->position.x, 3.0f);
            EXPECT_FLOAT_EQ(m->pool.active()->position.x, 1.0f);
        }
    }
    // With the limit reached by the pre-run the frame hook emits no more.
    PooledParticleParams p = still();
    p.preRunTime = 6;
    p.emitLimitMode = 1;
    p.emitLimit = 2.5f;
    _vlmParticleBillboardEx* m = ex(p);
    run(m, 3);
    EXPECT_EQ(m->pool.emitCount, 3);
}

TEST_F(PooledParticles, WorldSpacePreRunBirthsTakeTheLeafMatrixOfTheOpeningWindow)
{
    PooledParticleParams p = still();
    p.worldPosition = 1;
    p.preRunTime = 1;
    _vlmParticleBillboardEx* m = ex(p);
    ZrMatrix leafMatrix = identity;
    leafMatrix.m[0][3] = 5.0f;
    m->ExecCalling1st(&leafMatrix, 0.0f);
    ASSERT_EQ(m->pool.activeCount(), 1u);
    EXPECT_FLOAT_EQ(m->pool.active()->position.x, 5.0f);
    m->pool.runPreRun(nullptr); // without a matrix: at the origin
    EXPECT_FLOAT_EQ(m->pool.active()->position.x, 0.0f);
}

TEST_F(PooledParticles, TheFourPatternWalksWithAndWithoutLoop)
{
    const struct
    {
        uint32_t direction;
        int32_t start, end;
        uint32_t loop;
        int32_t walk;
        std::vector<int32_t> cells; // the cell before each step, then after it
    } cases[] = {
        {0, 2, 5, 0, 0, {2, 3, 4, 5, 5, 5}},
        {0, 2, 5, 1, 0, {2, 3, 4, 5, 2, 3}},
        {0, 14, 1, 1, 1, {14, 15, 0, 1, 14, 15}},
        {0, 14, 1, 0, 1, {14, 15, 0, 1, 1, 1}},
        {0, 5, 2, 0, 1, {5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 2}},
        {1, 1, 14, 1, 2, {1, 0, 15, 14, 1, 0}},
        {1, 1, 14, 0, 2, {1, 0, 15, 14, 14, 14}},
        {1, 5, 2, 1, 3, {5, 4, 3, 2, 5, 4}},
        {1, 5, 2, 0, 3, {5, 4, 3, 2, 2, 2}},
        {2, 5, 2, 1, -1, {5, 5, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "direction " << c.direction << " from " << c.start
                                        << " to " << c.end << " loop " << c.loop);
        PooledParticleParams p = still();
        p.patternOn = 1;
        p.patternDivision = 4;
        p.patternStart = c.start;
        p.patternEnd = c.end;
        p.patternLoop = c.loop;
        p.patternDirection = c.direction;
        p.patternFrameTime = 1;
        _vlmParticleBillboardEx* m = ex(p);
        ASSERT_NE(m, nullptr);
        newFrame();
        frame(m, 0.0f); // born on its start cell, not moved
        ASSERT_FALSE(m->IsFailed());
        EXPECT_EQ(m->pool.patternWalk, c.walk);
        VlmParticle* particle = m->pool.active();
        ASSERT_NE(particle, nullptr);
        EXPECT_EQ(particle->pattern, c.cells[0]);
        for (size_t i = 1; i < c.cells.size(); ++i) {
            float uv[4];
            m->pool.stepPattern(*particle, 1.0f, uv); // the cell's time has run out: one step
            EXPECT_EQ(particle->pattern, c.cells[i]) << "step " << i;
            EXPECT_FLOAT_EQ(uv[0], float(c.cells[i] % 4) * 0.25f);
            EXPECT_FLOAT_EQ(uv[3], float(c.cells[i] / 4 + 1) * 0.25f);
        }
    }
}

TEST_F(PooledParticles, RandomStartCellsLieOnTheWalk)
{
    const struct
    {
        uint32_t direction;
        int32_t start, end;
        std::vector<int32_t> allowed;
    } cases[] = {
        {0, 2, 5, {2, 3, 4, 5}},
        {0, 14, 1, {14, 15, 0, 1}},
        {1, 1, 14, {1, 0, 15, 14}},
        {1, 5, 2, {5, 4, 3, 2}},
    };
    for (const auto& c : cases) {
        PooledParticleParams p = still();
        p.patternOn = 1;
        p.patternDivision = 4;
        p.patternStart = c.start;
        p.patternEnd = c.end;
        p.patternDirection = c.direction;
        p.patternRandomStart = 1;
        p.emitNum = 64;
        _vlmParticleBillboardEx* m = ex(p);
        ASSERT_NE(m, nullptr);
        newFrame();
        frame(m, 0.0f);
        std::vector<int> seen(16, 0);
        for (const VlmParticle* q = m->pool.active(); q; q = q->next) {
            EXPECT_NE(std::find(c.allowed.begin(), c.allowed.end(), q->pattern), c.allowed.end())
                << q->pattern;
            EXPECT_LE(q->patternTimer, p.patternFrameTime);
            seen[size_t(q->pattern) & 15] = 1;
        }
        int distinct = 0;
        for (int s : seen)
            distinct += s;
        EXPECT_EQ(distinct, 4) << "64 draws reach every cell of the walk";
    }
}

TEST_F(PooledParticles, ColourKeysAndTheirWrap)
{
    PooledParticleParams p = still();
    p.colorKeys = {colourKey(0, 0, 0, 0, 0), colourKey(10, 1, 0, 0, 1), colourKey(10, 0, 0, 1, 1)};
    _vlmParticleBillboardEx* m = ex(p);
    ASSERT_NE(m, nullptr);
    frame(m, 0.0f);
    const VlmParticlePool& pool = m->pool;
    EXPECT_EQ(pool.colorEndTime, 20.0f);
    const struct
    {
        float t;
        uint32_t colour;
    } cases[] = {
        {0, 0x00000000u},
        {5, 0x7F7F0000u},   // halfway between the first two
        {15, 0xFF7F007Fu},  // halfway between the last two
        {20, 0xFF0000FFu},  // the last key's
        {25, 0xFF0000FFu},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pool.colourAt(c.t), c.colour) << c.t;

    // Channels above 1 keep their low 8 bits (1.1: 280 & 255 = 24).
    p.colorKeys = {colourKey(0, 1.1f, 0, 0, 1)};
    _vlmParticleBillboardEx* bright = ex(p);
    frame(bright, 0.0f);
    EXPECT_EQ(bright->pool.colourAt(3.0f), 0xFF180000u);

    // Looping colour time takes the remainder; held without the loop; a huge time ends at once.
    p.colorKeys = {colourKey(0, 0, 0, 0, 0), colourKey(10, 1, 1, 1, 1)};
    p.colorLoop = 1;
    _vlmParticleBillboardEx* looped = ex(p);
    frame(looped, 0.0f);
    VlmParticle q{};
    looped->pool.stepColourTime(q, 10.0f);
    EXPECT_EQ(q.colorTime, 0.0f) << "a time of exactly the length wraps to 0";
    looped->pool.stepColourTime(q, 1e30f);
    EXPECT_GE(q.colorTime, 0.0f);
    EXPECT_LT(q.colorTime, 10.0f);
}

TEST_F(PooledParticles, ScaleKeysGiveASlopeOrASpline)
{
    PooledParticleParams p = still();
    p.scaleKeyOn = 1;
    ScaleKey k0, k1, k2;
    k0.time = 2;
    k0.scale[0] = 1;
    k0.scale[1] = 2;
    k1.time = 4;
    k1.scale[0] = 3;
    k1.scale[1] = 2;
    p.scaleKeys = {k0, k1};
    _vlmParticleBillboardEx* two = ex(p);
    frame(two, 0.0f);
    ASSERT_FALSE(two->IsFailed());
    EXPECT_EQ(two->pool.scaleSpline, nullptr);
    EXPECT_EQ(two->pool.scaleEndTime, 6.0f);
    float sx, sy;
    VlmParticle q{};
    two->pool.stepScale(q, 4.0f, &sx, &sy);
    EXPECT_FLOAT_EQ(sx, 3.0f);
    EXPECT_FLOAT_EQ(sy, 2.0f);
    two->pool.stepScale(q, 3.0f, &sx, &sy); // past the end without loop: the end held
    EXPECT_EQ(q.scaleTime, 6.0f);
    EXPECT_FLOAT_EQ(sx, 1.0f + 6.0f * 0.5f);

    k1.time = 0; // a second key of time 0: slope 0
    p.scaleKeys = {k0, k1};
    _vlmParticleBillboardEx* flat = ex(p);
    frame(flat, 0.0f);
    EXPECT_EQ(flat->pool.scaleSlope[0], 0.0f);

    k1.time = 4;
    k2.time = 4;
    k2.scale[0] = 5;
    p.scaleKeys = {k0, k1, k2};
    p.scaleLoop = 1;
    _vlmParticleBillboardEx* spline = ex(p);
    frame(spline, 0.0f);
    ASSERT_NE(spline->pool.scaleSpline, nullptr);
    EXPECT_EQ(spline->pool.scaleEndTime, 10.0f);
    spline->pool.scaleAt(6.0f, &sx, &sy);
    EXPECT_NEAR(sx, 3.0f, 1e-4f);
    VlmParticle r{};
    spline->pool.stepScale(r, 11.0f, &sx, &sy);
    EXPECT_EQ(r.scaleTime, 0.0f) << "looped";
}

TEST_F(PooledParticles, TheScreenAngleOfAVelocityAndItsBands)
{
    PooledParticleParams p = still();
    p.rotateMode = 2;
    _vlmParticleBillboardEx* m = ex(p);
    frame(m, 0.0f);
    const VlmParticlePool& pool = m->pool; // camera on +z looking at the origin: right x, up y
    const struct
    {
        TzVector v;
        int32_t exact, banded;
    } cases[] = {
        {{0, 1, 0, 0}, 0, 0},
        {{0, -1, 0, 0}, 32768, 32768},
        {{1, 0, 0, 0}, 16384, 16384},
        {{-1, 0, 0, 0}, 16384, 16384},
        {{0, 0, 1, 0}, 0, 0}, // along the view: no screen direction
        // 45 degrees: |c| = 0.707 in the 0.6 band, a x b > 0 for (1, 1) and <= 0 for (-1, 1).
        {{1, 1, 0, 0}, 24576, int32_t((1.0f + 0.70710677f) * 14200.0f)},
        {{-1, 1, 0, 0}, 8192, int32_t((1.0f - 0.70710677f) * 27000.0f)},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(pool.vector2Angle(c.v, true), c.exact, 1) << c.v.x << " " << c.v.y;
        EXPECT_NEAR(pool.vector2Angle(c.v, false), c.banded, 1) << c.v.x << " " << c.v.y;
    }
}

TEST_F(PooledParticles, QuadsAreQueuedWhereTheParticlesAreInTheirCells)
{
    // One particle of 2 x 1 moving (1, 0, 0) a step, on cell 6 of the 4 x 4 grid; the camera
    // looks along -z, so the billboard adds no turn.
    PooledParticleParams p = still();
    p.widthMin = p.widthMax = 2;
    p.heightMin = p.heightMax = 1;
    p.velocityRange[0] = p.velocityRange[1] = 1;
    p.emitInterval = 100;
    p.deleteLimit = 2.5f;
    p.patternOn = 1;
    p.patternDivision = 4;
    p.patternStart = p.patternEnd = 6;
    p.patternFrameTime = 100;
    p.colorKeys = {colourKey(0, 1, 0, 0, 1)};
    _vlmParticleBillboardEx* m = ex(p);
    ASSERT_NE(m, nullptr);
    for (int f = 1; f <= 3; ++f) {
        SCOPED_TRACE(f);
        newFrame();
        frame(m, 1.0f);
        ASSERT_EQ(packetCount(), 1u);
        ASSERT_GE(packet(0)->ulVertexCount, 4u);
        const EngineVertex* v = vertices(0);
        // Born and moved by the whole step before its first quad.
        const float x = float(f);
        EXPECT_NEAR(v[0].x, x - 1.0f, 1e-5f);
        EXPECT_NEAR(v[0].y, 0.5f, 1e-5f);
        EXPECT_NEAR(v[3].x, x + 1.0f, 1e-5f);
        EXPECT_NEAR(v[3].y, -0.5f, 1e-5f);
        EXPECT_FLOAT_EQ(v[0].u, 0.5f);
        EXPECT_FLOAT_EQ(v[0].v, 0.25f);
        EXPECT_FLOAT_EQ(v[3].u, 0.75f);
        EXPECT_FLOAT_EQ(v[3].v, 0.5f);
        // Life 2.5: it dies in the third draw and is drawn once more, transparent.
        EXPECT_EQ(v[0].colour, f < 3 ? 0xFFFF0000u : 0u);
    }
    newFrame();
    frame(m, 1.0f);
    EXPECT_EQ(packetCount(), 0u) << "swept";
    EXPECT_EQ(m->pool.activeCount(), 0u);

    // A second draw without an exec stores the particle where it is.
    PooledParticleParams q = still();
    q.velocityRange[0] = q.velocityRange[1] = 1;
    _vlmParticleBillboardEx* again = ex(q);
    newFrame();
    frame(again, 1.0f);
    const float x0 = again->pool.active()->position.x;
    ZrMatrix local = identity;
    again->_serverDraw(&local, 1.0f);
    EXPECT_EQ(again->pool.active()->position.x, x0);
}

TEST_F(PooledParticles, FaceModesTurnTheCorners)
{
    PooledParticleParams p = still();
    p.widthMin = p.widthMax = 2;
    p.heightMin = p.heightMax = 2;
    // Upright, the camera moved to +x: the quad turns about y to face it (its width along z).
    p.faceMode = 1;
    _vlmParticleBillboardEx* up = ex(p);
    camera.vEye = {10, 0, 0};
    camera.setLookAt();
    newFrame();
    frame(up, 0.0f);
    const EngineVertex* v = vertices(0);
    ASSERT_NE(v, nullptr);
    EXPECT_NEAR(v[0].x, 0.0f, 1e-5f);
    EXPECT_NEAR(std::fabs(v[0].z), 1.0f, 1e-5f);
    EXPECT_NEAR(v[0].z, -v[2].z, 1e-5f);
    EXPECT_NEAR(v[0].y, 1.0f, 1e-5f);

    // Random direction drawn along -z: a half turn about y.
    p.faceMode = 2;
    p.directionRange[4] = p.directionRange[5] = -1;
    _vlmParticleBillboardEx* back = ex(p);
    newFrame();
    frame(back, 0.0f);
    v = vertices(0);
    EXPECT_NEAR(v[0].x, 1.0f, 1e-5f) << "x mirrored";
    EXPECT_NEAR(v[0].y, 1.0f, 1e-5f);
    // Along +z: the identity.
    p.directionRange[4] = p.directionRange[5] = 1;
    _vlmParticleBillboardEx* front = ex(p);
    newFrame();
    frame(front, 0.0f);
    v = vertices(0);
    EXPECT_NEAR(v[0].x, -1.0f, 1e-5f);

    // Rotation mode 1 turns the corners at birth: a quarter turn.
    p.faceMode = 0;
    p.rotateMode = 1;
    p.rotationMin = p.rotationMax = 90;
    camera.vEye = {0, 0, 10};
    camera.setLookAt();
    _vlmParticleBillboardEx* turned = ex(p);
    newFrame();
    frame(turned, 0.0f);
    v = vertices(0);
    EXPECT_NEAR(v[0].x, -1.0f, 1e-3f);
    EXPECT_NEAR(v[0].y, -1.0f, 1e-3f);
}

TEST_F(PooledParticles, ParticleVerticesCarryTheCellAndTheSurface)
{
    PooledParticleParams p = still();
    p.widthMin = p.widthMax = 2;
    p.heightMin = p.heightMax = 1;
    p.velocityRange[2] = p.velocityRange[3] = 1; // up the screen
    p.rotateMode = 1;                             // velocity rotation: exact
    p.patternOn = 1;
    p.patternDivision = 4;
    p.patternStart = p.patternEnd = 5;
    _vlmParticleBillboardPV* m = pv(p);
    ASSERT_NE(m, nullptr);
    newFrame();
    frame(m, 1.0f);
    ASSERT_EQ(packetCount(), 1u);
    const VlmParticle* q = m->pool.active();
    ASSERT_NE(q, nullptr);
    EXPECT_FLOAT_EQ(q->position.y, 1.0f);
    EXPECT_EQ(q->rotation, 0);
    EXPECT_EQ(packet(0)->ulVertexCount, 6u) << "one quad of two triangles";
    float minU = 1, maxU = 0, minY = 9, maxY = -9;
    for (uint32_t i = 0; i < 6; ++i) {
        minU = std::min(minU, vertices(0)[i].u);
        maxU = std::max(maxU, vertices(0)[i].u);
        minY = std::min(minY, vertices(0)[i].y);
        maxY = std::max(maxY, vertices(0)[i].y);
    }
    EXPECT_FLOAT_EQ(minU, 0.25f);
    EXPECT_FLOAT_EQ(maxU, 0.5f);
    EXPECT_NEAR(minY, 0.5f, 1e-4f);
    EXPECT_NEAR(maxY, 1.5f, 1e-4f);
}

TEST_F(PooledParticles, BlocksThatCannotRunSetTheErrorBit)
{
    const struct
    {
        const char* what;
        void (*change)(PooledParticleParams&);
    } cases[] = {
        {"no particles", [](PooledParticleParams& p) { p.particleNum = 0; }},
        {"negative particles", [](PooledParticleParams& p) { p.particleNum = -5; }},
        {"one scale key", [](PooledParticleParams& p) {
             p.scaleKeyOn = 1;
             p.scaleKeys = {ScaleKey{}};
         }},
        {"scale keys that do not advance", [](PooledParticleParams& p) {
             p.scaleKeyOn = 2;
             p.scaleKeys = {ScaleKey{}, ScaleKey{}, ScaleKey{}};
         }},
        {"no colour key", [](PooledParticleParams& p) { p.colorKeys.clear(); }},
        {"negative colour time", [](PooledParticleParams& p) {
             p.colorKeys = {colourKey(0, 1, 1, 1, 1), colourKey(-1, 1, 1, 1, 1)};
         }},
        {"pattern division 0", [](PooledParticleParams& p) {
             p.patternOn = 1;
             p.patternDivision = 0;
         }},
        {"pattern end outside", [](PooledParticleParams& p) {
             p.patternOn = 1;
             p.patternDivision = 2;
             p.patternEnd = 4;
         }},
        {"pattern start negative", [](PooledParticleParams& p) {
             p.patternOn = 1;
             p.patternDivision = 2;
             p.patternStart = -1;
         }},
        {"resource index past the list", [](PooledParticleParams& p) {
             p.patternOn = 1;
             p.resourceIndex = 1;
         }},
    };
    for (const auto& c : cases) {
        for (int module : {101, 103}) {
            SCOPED_TRACE(testing::Message() << c.what << " " << module);
            PooledParticleParams p = still();
            c.change(p);
            _vlkMomBase* m = module == 101 ? static_cast<_vlkMomBase*>(ex(p)) : pv(p);
            ASSERT_NE(m, nullptr);
            newFrame();
            frame(m, 1.0f);
            EXPECT_NE(m->_state & _vlkBase::kSTATE_FAILED, 0u);
            EXPECT_EQ(packetCount(), 0u);
        }
    }
    // A pool larger than one run holds is capped to it; a short block is refused.
    PooledParticleParams big = still();
    big.particleNum = 1 << 30;
    _vlmParticleBillboardEx* capped = ex(big);
    frame(capped, 1.0f);
    EXPECT_EQ(capped->pool.size(), _vlmParticleBillboardEx::kMAX_PARTICLES);
    _vlmParticleBillboardPV* cappedPV = pv(big);
    frame(cappedPV, 1.0f);
    EXPECT_EQ(cappedPV->pool.size(), _vlmParticleBillboardPV::kMAX_PARTICLES);
    layoutgen::ParamBlock shortBlock = layoutgen::particleExBlock(still());
    shortBlock.words.resize(64);
    shortBlock.pointers.clear();
    loadListed(layoutgen::paramMom(101, shortBlock));
    EXPECT_EQ(make<_vlmParticleBillboardEx>(), nullptr);
}

TEST_F(PooledParticles, AFullPoolLosesAttemptsUntilTheSweep)
{
    // Four records, all born in the first frame and all dying in the second draw: the third
    // frame's batch finds no idle record (the sweep comes after it); the fourth emits again.
    PooledParticleParams p = still();
    p.particleNum = 4;
    p.emitNum = 4;
    p.emitInterval = 0;
    p.deleteLimit = 1.5f;
    _vlmParticleBillboardEx* m = ex(p);
    run(m, 2);
    EXPECT_EQ(m->pool.emitCount, 4);
    run(m, 1);
    EXPECT_EQ(m->pool.emitCount, 4);
    EXPECT_EQ(m->pool.activeCount(), 0u);
    run(m, 1);
    EXPECT_EQ(m->pool.emitCount, 8);
    // A restart sets up again over the earlier pool (the leak checker sees a lost one).
    m->initializeState(0.0f);
    run(m, 1);
    EXPECT_FALSE(m->IsFailed());
    EXPECT_EQ(m->pool.activeCount(), 4u);
}

} // namespace
} // namespace pooledparticletest

namespace pooledparticletest {
namespace {

class SparklingTail : public PooledParticles
{
protected:
    _vlmSparklingTail* tail(const layoutgen::SparklingParams& s)
    {
        loadListed(layoutgen::paramMom(105, layoutgen::sparklingBlock(s)));
        return make<_vlmSparklingTail>();
    }
    // A frame with the leaf at (x, 0, 0).
    void at(_vlkMomBase* m, float x, float step = 1.0f)
    {
        ZrMatrix leafMatrix = identity;
        leafMatrix.m[0][3] = x;
        newFrame();
        frame(m, step, &leafMatrix);
    }
    static std::vector<float> xs(const VlmParticlePool& pool)
    {
        std::vector<float> v;
        for (const VlmParticle* p = pool.active(); p; p = p->next)
            v.push_back(p->position.x);
        std::sort(v.begin(), v.end());
        return v;
    }
};

TEST_F(SparklingTail, ParticlesLieAlongThePathOfTheLeaf)
{
    layoutgen::SparklingParams s;
    s.particles = still();
    s.emitNumMin = s.emitNumMax = 4;
    _vlmSparklingTail* m = tail(s);
    ASSERT_NE(m, nullptr);
    at(m, 0.0f);
    ASSERT_FALSE(m->IsFailed());
    EXPECT_EQ(xs(m->pool), std::vector<float>{0.0f}) << "the first frame: one at the point";
    at(m, 4.0f);
    // Four at t = 0, 0.25, 0.5, 0.75 from the newest (4) toward the previous (0): 4, 3, 2, 1.
    EXPECT_EQ(xs(m->pool), (std::vector<float>{0, 1, 2, 3, 4}));
    EXPECT_EQ(m->historyFilled, 2u);

    // A paused frame: one at the current point, the history not shifted; then nothing more.
    at(m, 5.0f, 0.0f);
    EXPECT_EQ(m->pool.emitCount, 6);
    EXPECT_FLOAT_EQ(m->history[1].x, 0.0f);
    EXPECT_FLOAT_EQ(m->history[0].x, 5.0f);
    at(m, 6.0f, 0.0f);
    EXPECT_EQ(m->pool.emitCount, 6);
    at(m, 8.0f);
    EXPECT_EQ(m->pool.emitCount, 10);
    EXPECT_FLOAT_EQ(m->history[1].x, 5.0f);
}

TEST_F(SparklingTail, CurvesStartOnceTheirPositionsAreCounted)
{
    for (uint32_t mode : {1u, 2u}) {
        SCOPED_TRACE(mode);
        layoutgen::SparklingParams s;
        s.interpolationMode = mode;
        s.particles = still();
        s.emitNumMin = s.emitNumMax = 2;
        _vlmSparklingTail* m = tail(s);
        ASSERT_NE(m, nullptr);
        const uint32_t n = mode == 1 ? 3u : 5u;
        for (uint32_t f = 0; f < n + 1; ++f)
            at(m, float(f) * 2.0f);
        ASSERT_FALSE(m->IsFailed());
        EXPECT_EQ(m->historyFilled, n);
        // The newest two: the positions 2n and 2n - 2; the newest frame's pair lies from the
        // newest point toward the previous one, the first exactly on it.
        std::vector<float> v = xs(m->pool);
        const float newest = float(n) * 2.0f;
        EXPECT_EQ(v.back(), newest);
        const VlmParticle* latest = m->pool.active();
        ASSERT_NE(latest->next, nullptr);
        EXPECT_GT(latest->position.x, newest - 2.0f);
        EXPECT_LT(latest->position.x, newest);
    }
}

TEST_F(SparklingTail, CountsDelaysAndLimits)
{
    layoutgen::SparklingParams s;
    s.particles = still();
    s.emitNumMin = 3;
    s.emitNumMax = 1; // below the minimum: the minimum
    EXPECT_EQ(tail(s)->drawCount(), 3u);
    s.emitNumMin = -2;
    EXPECT_EQ(tail(s)->drawCount(), 0u);
    s.emitNumMin = 2;
    s.emitNumMax = 5;
    _vlmSparklingTail* ranged = tail(s);
    for (int i = 0; i < 50; ++i) {
        const uint32_t c = ranged->drawCount();
        EXPECT_GE(c, 2u);
        EXPECT_LE(c, 5u);
    }
    s.emitNumMin = 0;
    s.emitNumMax = INT32_MAX; // a huge count ends with the pool
    s.particles.particleNum = 16;
    _vlmSparklingTail* huge = tail(s);
    at(huge, 0.0f);
    at(huge, 1.0f);
    EXPECT_LE(huge->pool.activeCount(), 16u);

    // The start delay; the time limit counts it as well.
    s.emitNumMin = s.emitNumMax = 1;
    s.particles.particleNum = 64;
    s.startDelay = 2.5f;
    s.particles.emitLimitMode = 2;
    s.particles.emitLimit = 4.5f;
    _vlmSparklingTail* delayed = tail(s);
    for (int f = 0; f < 6; ++f)
        at(delayed, float(f));
    EXPECT_EQ(delayed->pool.emitCount, 2) << "at elapsed 3 and 4";

    // Follows a node's offset in world axes without a model.
    layoutgen::SparklingParams o;
    o.particles = still();
    o.nodeIndex = 3;
    o.nodeOffset[1] = 2.0f;
    _vlmSparklingTail* offset = tail(o);
    at(offset, 1.0f);
    EXPECT_FLOAT_EQ(offset->pool.active()->position.y, 2.0f);
    EXPECT_FLOAT_EQ(offset->pool.active()->position.x, 1.0f);

    layoutgen::SparklingParams bad;
    bad.particles = still();
    bad.interpolationMode = 3;
    _vlmSparklingTail* refused = tail(bad);
    at(refused, 0.0f);
    EXPECT_TRUE(refused->IsFailed());
}

TEST_F(SparklingTail, KeyColoursSaturate)
{
    layoutgen::SparklingParams s;
    s.particles = still();
    s.particles.colorKeys = {colourKey(0, 1.1f, -0.5f, 0.5f, 1)};
    _vlmSparklingTail* m = tail(s);
    at(m, 0.0f);
    EXPECT_EQ(m->pool.colourAt(0.0f), 0xFFFF007Fu);
    ASSERT_EQ(packetCount(), 1u);
    EXPECT_EQ(vertices(0)[0].colour, 0xFFFF007Fu);
}

} // namespace
} // namespace pooledparticletest
