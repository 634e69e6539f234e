// The layout runtime's particle billboard system without GL: the block and its set-up with the
// random values in their order, the cell tables and their bounds, the accessors, the orbit step
// (births, cycles, end of birth, motion with and without resistance, spin and converge, wind,
// the birth matrix, cells, size, angle and colour phases), values from data that would not fit
// an integer, and the draw through the shared particle vertex buffer of a headless environment.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <vector>

#include "engine/scene/math/sMatrixStack.h"
#include "engine/scene/math/sRandom.h"
#include "engine/scene/scene/sCamera.h"
#include "engine/scene/scene/sPrimitive.h"
#include "engine/scene/scene/sSceneManager.h"
#include "engine/scene/scene/sScenePacket.h"
#include "layout/adaptor/OvAttribute.h"
#include "layout/adaptor/OvEnv.h"
#include "layout/adaptor/OvPrimitive.h"
#include "layout/adaptor/TzParticleBillboard.h"
#include "layout/adaptor/ZrBase.h"
#include "layout/adaptor/ZrMatrix.h"

namespace particletest {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A set-up block with one predictable particle: born at 0, life 10, a point birth, no spread.
TzParticleBillboardParam plainParam(int32_t count = 1)
{
    TzParticleBillboardParam p;
    std::memset(&p, 0, sizeof p);
    p.particleNum = count;
    p.life = 10.0f;
    p.birthType = 2;
    p.patternTable = 0;
    p.patternNum = 1;
    p.patternPeriod = -1.0f;
    p.size = 1.0f;
    for (int c = 0; c < 4; ++c)
        p.colorStart[c] = p.colorMiddle[c] = p.colorEnd[c] = 1.0f;
    return p;
}

// A system block owned by the test, sized by TzParticleBillboardCalcSize.
struct System
{
    explicit System(const TzParticleBillboardParam& param, uint32_t flags = 0)
        : bytes(TzParticleBillboardCalcSize(&param)),
          storage(static_cast<unsigned char*>(::operator new(bytes)))
    {
        std::memset(storage.get(), 0xCD, bytes);
        TzParticleBillboardInit(get(), &param, flags);
    }
    TzParticleBillboard* get() { return reinterpret_cast<TzParticleBillboard*>(storage.get()); }
    TzParticleBillboard* operator->() { return get(); }
    TzParticleBillboardSub& particle(int i) { return get()->particles[i]; }
    OvParticleVertex& vertex(int i) { return get()->vertices[i]; }
    const unsigned char* end() const { return storage.get() + bytes; }

    struct Free
    {
        void operator()(unsigned char* p) const { ::operator delete(p); }
    };
    size_t bytes;
    std::unique_ptr<unsigned char, Free> storage;
};

class ParticleTest : public ::testing::Test
{
protected:
    void SetUp() override { _sRandom::initRandMT(5489); }
};

// ---- Block and set-up ----

TEST_F(ParticleTest, TheBlockHoldsTheHeaderThenRecordsThenVertices)
{
    // 25 and 12 words a particle: 148 bytes as in the 32-bit layout; our header holds native
    // pointers, so it is the header's own size rather than 284.
    EXPECT_EQ(sizeof(TzParticleBillboardSub) + sizeof(OvParticleVertex), 148u);
    EXPECT_EQ(TzParticleBillboardCalcSize(nullptr), 0u);
    struct Row
    {
        const char* name;
        int32_t count;
        size_t particles;
    };
    const Row rows[] = {{"none", 0, 0}, {"one", 1, 1}, {"many", 512, 512}, {"negative", -7, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const TzParticleBillboardParam param = plainParam(row.count);
        EXPECT_EQ(TzParticleBillboardCalcSize(&param),
                  sizeof(TzParticleBillboard) + 148u * row.particles);
        System s(param);
        EXPECT_EQ(s->particleNum, int32_t(row.particles));
        EXPECT_EQ(reinterpret_cast<unsigned char*>(s->particles),
                  s.storage.get() + sizeof(TzParticleBillboard));
        EXPECT_EQ(reinterpret_cast<unsigned char*>(s->vertices),
                  reinterpret_cast<unsigned char*>(s->particles + row.particles));
        EXPECT_EQ(reinterpret_cast<const unsigned char*>(s->vertices + row.particles), s.end());
        EXPECT_EQ(s->liveNum, 0);
        TzParticleBillboardCalculateOrbit(s.get(), 1.0f, nullptr);
        EXPECT_EQ(s->liveNum, int32_t(row.particles));
    }
}

TEST_F(ParticleTest, SetUpCopiesConvertsAndSetsTheDefaults)
{
    TzParticleBillboardParam p = plainParam(2);
    p.birthSpan = 3.0f, p.endBirth = 7.0f, p.lifeRange = 0.5f, p.birthRadius = 4.0f;
    p.radialElevation = 45.0f, p.radialElevationRange = -10.0f, p.rotationSpeed = 10.0f;
    p.resistance = 0.25f, p.converge = 1, p.velocityWorld = 1, p.accelerationWorld = 0;
    p.colorMiddle[0] = 0.25f, p.colorMiddle[3] = 0.5f, p.fadeIn = 1.5f, p.fadeOut = 2.5f;
    p.scaleSpeed = -0.5f, p.patternPeriod = 0.25f;
    System s(p);
    EXPECT_FLOAT_EQ(s->birthSpan, 3.0f);
    EXPECT_FLOAT_EQ(s->endBirth, 7.0f);
    EXPECT_FLOAT_EQ(s->birthRadius, 4.0f);
    EXPECT_EQ(s->radialElevation, 8192.0f);       // trunc(45 * 182.04445)
    EXPECT_EQ(s->radialElevationRange, -1820.0f); // trunc toward zero
    EXPECT_FLOAT_EQ(s->rotationSpeed, 1820.4445f);
    EXPECT_FLOAT_EQ(s->resistance, 0.25f);
    EXPECT_EQ(s->converge, 1u);
    EXPECT_EQ(s->velocityWorld, 1u);
    EXPECT_FLOAT_EQ(s->patternSpeed, 4.0f);
    EXPECT_FLOAT_EQ(s->scaleSpeed, -0.5f);
    EXPECT_EQ(s->birthEndFade, 1u);
    EXPECT_EQ(s->accelerationPlusV0, 0.0f);
    EXPECT_EQ(s->rotationPatternStep, 0);
    EXPECT_EQ(s->rotationPatternSpeed, 0.0f);
    EXPECT_EQ(s->scaleRatioY, 1.0f);
    EXPECT_EQ(s->colorMiddle2On, 0u);
    EXPECT_EQ(std::memcmp(s->colorMiddle2, p.colorMiddle, sizeof p.colorMiddle), 0);
    for (float c : s->baseColor)
        EXPECT_EQ(c, 1.0f);
    EXPECT_FLOAT_EQ(s->fadeIn, 1.5f);
    EXPECT_FLOAT_EQ(s->fadeOut, 2.5f);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(s.particle(i).ready, 0u);
        EXPECT_EQ(s.particle(i).cycle, 0);
    }

    p.patternPeriod = -3.0f;
    System once(p);
    EXPECT_EQ(once->patternSpeed, -1.0f);
}

TEST_F(ParticleTest, SetUpDrawsEachParticlesValuesInItsOrder)
{
    TzParticleBillboardParam p = plainParam(3);
    p.birthRadius = 5.0f, p.spin = 30.0f, p.spinRange = 20.0f, p.lifeRange = 2.0f;
    p.birthSpan = 4.0f, p.size = 2.0f, p.sizeRange = 1.0f, p.rotationRange = 90.0f;
    System s(p);

    // The same sequence again, drawn in the order radius, angle, spin, life, birth, size,
    // rotation for each particle.
    _sRandom::initRandMT(5489);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const float radius = _sRandom::getRandMT_F32() * 5.0f;
        const int32_t angle = int32_t(_sRandom::getRandMT_F32() * 65536.0f);
        const int32_t spin =
            int32_t((30.0f - 20.0f + 2.0f * 20.0f * _sRandom::getRandMT_F32()) * 182.04445f);
        const float life = 10.0f - 2.0f + 2.0f * 2.0f * _sRandom::getRandMT_F32();
        const float birth = _sRandom::getRandMT_F32() * 4.0f;
        const float size = 2.0f - 1.0f + 2.0f * 1.0f * _sRandom::getRandMT_F32();
        const float rotation = (2.0f * _sRandom::getRandMT_F32() * 90.0f - 90.0f) * 182.04445f;
        const TzParticleBillboardSub& q = s.particle(i);
        EXPECT_EQ(q.radius, radius);
        EXPECT_EQ(q.angle, angle);
        EXPECT_EQ(q.spin, spin);
        EXPECT_EQ(q.life, life);
        EXPECT_EQ(q.birthTime, birth);
        EXPECT_EQ(q.size, size);
        EXPECT_EQ(q.rotation, rotation);
        EXPECT_GE(q.angle, 0);
        EXPECT_LE(q.angle, 65536);
    }
    // Nothing else was drawn: the next value continues the sequence.
    const float next = _sRandom::getRandMT_F32();
    _sRandom::initRandMT(5489);
    for (int i = 0; i < 21; ++i)
        _sRandom::getRandMT_F32();
    EXPECT_EQ(next, _sRandom::getRandMT_F32());
}

TEST_F(ParticleTest, EvenSpacingPlacesTheFirstBirthsWithoutDraws)
{
    TzParticleBillboardParam p = plainParam(4);
    p.birthSpan = 2.0f;
    System s(p, 1u);
    const float want[] = {0.0f, 0.5f, 1.0f, 1.5f};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(s.particle(i).birthTime, want[i]) << i;
    // Six draws a particle instead of seven.
    const float next = _sRandom::getRandMT_F32();
    _sRandom::initRandMT(5489);
    for (int i = 0; i < 24; ++i)
        _sRandom::getRandMT_F32();
    EXPECT_EQ(next, _sRandom::getRandMT_F32());
}

TEST_F(ParticleTest, TheCellTableAndCountAreBounded)
{
    struct Row
    {
        const char* name;
        uint32_t table, count;
        uint32_t wantTable, wantCount;
    };
    const Row rows[] = {
        {"one_cell", 0, 1, 0, 1},
        {"one_cell_cut", 0, 9, 0, 1},
        {"sixteen", 1, 12, 1, 12},
        {"sixteen_cut", 1, 40, 1, 16},
        {"thirty_two_cut", 2, 33, 2, 32},
        {"count_zero", 1, 0, 1, 0},
        {"table_beyond_is_one_cell", 3, 7, 0, 1},
        {"table_huge", 0xFFFFFFFFu, 99, 0, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TzParticleBillboardParam p = plainParam();
        p.patternTable = row.table;
        p.patternNum = row.count;
        System s(p);
        EXPECT_EQ(s->patternTable, row.wantTable);
        EXPECT_EQ(s->patternNum, row.wantCount);
        ASSERT_NE(s->patternUV, nullptr);
    }
}

TEST_F(ParticleTest, TheCellTablesRunAlongRowsDownwardsInV)
{
    struct Row
    {
        const char* name;
        uint32_t table, cell;
        TzParticleUV want;
    };
    const Row rows[] = {
        {"whole", 0, 0, {0, 0, 1, 1}},
        {"sixteen_first", 1, 0, {0, 0, 0.25f, 0.25f}},
        {"sixteen_fifth", 1, 5, {0.25f, 0.25f, 0.5f, 0.5f}},
        {"sixteen_last", 1, 15, {0.75f, 0.75f, 1, 1}},
        {"thirty_two_ninth", 2, 9, {0.125f, 0.25f, 0.25f, 0.5f}},
        {"thirty_two_last", 2, 31, {0.875f, 0.75f, 1, 1}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TzParticleBillboardParam p = plainParam();
        p.patternTable = row.table;
        p.patternNum = 32;
        System s(p);
        const TzParticleUV& cell = s->patternUV[row.cell];
        EXPECT_FLOAT_EQ(cell.leftU, row.want.leftU);
        EXPECT_FLOAT_EQ(cell.topV, row.want.topV);
        EXPECT_FLOAT_EQ(cell.rightU, row.want.rightU);
        EXPECT_FLOAT_EQ(cell.bottomV, row.want.bottomV);
    }
}

// ---- Accessors ----

TEST_F(ParticleTest, AccessorsCopyInAndOutAndIgnoreNull)
{
    TzParticleBillboardParam p = plainParam();
    p.birthType = 1;
    p.radially = 1;
    System s(p);
    const float colour[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    float out[4] = {};
    TzParticleBillboard_SetBaseColor(s.get(), colour);
    TzParticleBillboard_GetBaseColor(s.get(), out);
    EXPECT_EQ(std::memcmp(out, colour, sizeof out), 0);

    TzParticleBillboard_ChengeEndBirth(s.get(), 6.5f);
    EXPECT_EQ(TzParticleBillboard_GetEndBirth(s.get()), 6.5f);
    EXPECT_EQ(TzParticleBillboard_GetBirthType(s.get()), 1);
    EXPECT_EQ(TzParticleBillboard_CheckRadially(s.get()), 1u);

    const float box[4] = {1, 2, 3, 4};
    TzParticleBillboard_ChengeBirthBox(s.get(), box);
    TzParticleBillboard_GetBirthBox(s.get(), out);
    EXPECT_EQ(std::memcmp(out, box, sizeof out), 0);

    const float v[4] = {5, 6, 7, 8}, r[4] = {0.5f, 0.25f, 0.125f, 0};
    float outRange[4] = {};
    TzParticleBillboard_ChengeV0_direct(s.get(), v, nullptr);
    TzParticleBillboard_ChengeV0_direct(s.get(), nullptr, r);
    TzParticleBillboard_GetV0_direct(s.get(), out, outRange);
    EXPECT_EQ(std::memcmp(out, v, sizeof out), 0);
    EXPECT_EQ(std::memcmp(outRange, r, sizeof outRange), 0);

    TzParticleBillboard_ChengeV0_radially(s.get(), 3, 1, 8192, 100);
    float speed = 0, speedRange = 0, elevation = 0, elevationRange = 0;
    TzParticleBillboard_GetV0_radially(s.get(), &speed, &speedRange, &elevation, &elevationRange);
    EXPECT_EQ(speed, 3.0f);
    EXPECT_EQ(speedRange, 1.0f);
    EXPECT_EQ(elevation, 8192.0f);
    EXPECT_EQ(elevationRange, 100.0f);
    speed = -1;
    TzParticleBillboard_GetV0_radially(s.get(), &speed, nullptr, &elevation, &elevationRange);
    EXPECT_EQ(speed, -1.0f) << "a getter with a null output wrote anyway";

    const float a[4] = {0, -9.8f, 0, 1};
    TzParticleBillboard_ChengeAcceleration(s.get(), a);
    TzParticleBillboard_GetAcceleration(s.get(), out);
    EXPECT_EQ(std::memcmp(out, a, sizeof out), 0);

    TzParticleBillboard_BirthEndFadeOFF(s.get());
    EXPECT_EQ(s->birthEndFade, 0u);
    TzParticleBillboard_SetAccelerationPlusV0(s.get(), 2.5f);
    EXPECT_EQ(s->accelerationPlusV0, 2.5f);
    TzParticleBillboard_SetScaleRatioY(s.get(), 3.0f);
    EXPECT_EQ(s->scaleRatioY, 3.0f);
    TzParticleBillboard_SetColorMiddle2(s.get(), colour);
    EXPECT_EQ(std::memcmp(s->colorMiddle2, colour, sizeof colour), 0);
    EXPECT_EQ(s->colorMiddle2On, 1u);

    // Null systems and outputs.
    EXPECT_EQ(TzParticleBillboard_GetEndBirth(nullptr), 0.0f);
    EXPECT_EQ(TzParticleBillboard_GetBirthType(nullptr), 3);
    EXPECT_EQ(TzParticleBillboard_GetBirthRadius(nullptr), 0.0f);
    EXPECT_EQ(TzParticleBillboard_CheckRadially(nullptr), 0u);
    TzParticleBillboard_SetBaseColor(s.get(), nullptr);
    TzParticleBillboard_GetBaseColor(s.get(), out);
    EXPECT_EQ(std::memcmp(out, colour, sizeof out), 0);
    TzParticleBillboard_SetBaseColor(nullptr, colour);
    TzParticleBillboard_ChengeBirthRadius(nullptr, 2.0f);
    TzParticleBillboard_SetColorMiddle2(nullptr, colour);
    TzParticleBillboardInit(nullptr, &p, 0);
    TzParticleBillboardInit(s.get(), nullptr, 0);
    EXPECT_EQ(s->particleNum, 1);
}

TEST_F(ParticleTest, TheRotationPatternSetterBoundsItsIndex)
{
    struct Row
    {
        const char* name;
        uint32_t index;
        float period;
        int32_t step;
        float speed;
    };
    const Row rows[] = {
        {"zero", 0, 1.0f, 0, 1.0f},
        {"45", 1, 0.5f, 8192, 2.0f},
        {"90", 2, 4.0f, 16384, 0.25f},
        {"180", 3, 1.0f, 32768, 1.0f},
        {"270", 4, 1.0f, 49152, 1.0f},
        {"315", 5, 1.0f, 57344, 1.0f},
        {"beyond_is_step_0", 6, 1.0f, 0, 1.0f},
        {"huge_is_step_0", 0xFFFFFFFFu, 1.0f, 0, 1.0f},
        {"period_0_keeps_step", 2, 0.0f, 16384, 0.0f},
        {"negative_period", 3, -2.0f, 32768, 0.0f},
    };
    System s(plainParam());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TzParticleBillboard_SetRotationPatternAnimation(s.get(), row.index, row.period);
        EXPECT_EQ(s->rotationPatternStep, row.step);
        EXPECT_EQ(s->rotationPatternSpeed, row.speed);
    }
}

TEST_F(ParticleTest, ChangingTheBirthRadiusRedrawsEveryRadiusOnly)
{
    TzParticleBillboardParam p = plainParam(3);
    p.birthRadius = 1.0f;
    System s(p);
    std::vector<TzParticleBillboardSub> before(s->particles, s->particles + 3);
    _sRandom::initRandMT(77);
    TzParticleBillboard_ChengeBirthRadius(s.get(), 6.0f);
    EXPECT_EQ(TzParticleBillboard_GetBirthRadius(s.get()), 6.0f);
    _sRandom::initRandMT(77);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(s.particle(i).radius, _sRandom::getRandMT_F32() * 6.0f) << i;
        EXPECT_EQ(s.particle(i).life, before[i].life);
        EXPECT_EQ(s.particle(i).angle, before[i].angle);
    }
}

// ---- Orbit step ----

TEST_F(ParticleTest, TheExponentialIsTheFifthOrderSeriesInvertedBelowZero)
{
    EXPECT_EQ(TzPaticleBillboardExp(0.0f), 1.0f);
    const float one = 1.0f + 1.0f + 0.5f + 0.16666667f + 0.041666668f + 0.008333334f;
    EXPECT_FLOAT_EQ(TzPaticleBillboardExp(1.0f), one);
    EXPECT_FLOAT_EQ(TzPaticleBillboardExp(-1.0f), 1.0f / one);
    for (float x : {-0.5f, -0.1f, 0.25f, 0.75f})
        EXPECT_NEAR(TzPaticleBillboardExp(x), std::exp(x), 2e-3f) << x;
}

TEST_F(ParticleTest, ParticlesShowFromTheirBirthUntilTheEndOfBirth)
{
    struct Row
    {
        const char* name;
        float life, birthTime, endBirth, time;
        bool shown;
    };
    const Row rows[] = {
        {"not_born_yet", 1, 2, 0, 1.5f, false},
        {"born_now", 1, 2, 0, 2.0f, true},
        {"born_forever", 1, 0, 0, 1000.5f, true},
        {"end3_life1_first", 1, 0, 3, 0.0f, true},
        {"end3_life1_third_cycle", 1, 0, 3, 2.99f, true},
        {"end3_life1_at_end", 1, 0, 3, 3.0f, false},
        {"end3_life1_after", 1, 0, 3, 7.5f, false},
        {"end3_life2_cycle_at_2_still_born", 2, 0, 3, 3.5f, true},
        {"end3_life2_at_4", 2, 0, 3, 4.0f, false},
        {"end3_cycle_count_beyond_2_31_stays_hidden", 1, 0, 3, 3e9f, false},
        {"zero_life_never", 0, 0, 0, 0.5f, false},
        {"negative_life_never", -1, 0, 0, 0.5f, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        System s(plainParam(2));
        s->endBirth = row.endBirth;
        s.particle(0).life = 1e10f; // in its first cycle throughout: the row is the second
        s.particle(1).life = row.life;
        s.particle(1).birthTime = row.birthTime;
        TzParticleBillboardCalculateOrbit(s.get(), row.time, nullptr);
        EXPECT_EQ(s->liveNum, row.shown ? 2 : 1);
    }
}

TEST_F(ParticleTest, LiveVerticesArePackedInParticleOrder)
{
    TzParticleBillboardParam p = plainParam(4);
    p.velocity = TzVector{1, 0, 0, 0};
    System s(p);
    const float births[] = {0.0f, 5.0f, 1.0f, 9.0f};
    for (int i = 0; i < 4; ++i)
        s.particle(i).birthTime = births[i];
    TzParticleBillboardCalculateOrbit(s.get(), 3.0f, nullptr);
    ASSERT_EQ(s->liveNum, 2);
    EXPECT_FLOAT_EQ(s.vertex(0).x, 3.0f); // particle 0
    EXPECT_FLOAT_EQ(s.vertex(1).x, 2.0f); // particle 2
}

TEST_F(ParticleTest, MotionFollowsUniformAccelerationOrAirResistance)
{
    struct Row
    {
        const char* name;
        float resistance;
        TzVector velocity, acceleration;
        float time;
        TzVector want;
        float tolerance;
    };
    const float k = 2.0f, u = 0.5f;
    const float q = (1.0f - TzPaticleBillboardExp(-k * u)) / (k * k);
    const Row rows[] = {
        {"uniform", 0, {1, 0, 0, 0}, {0, -2, 0, 0}, 1.0f, {1, -1, 0, 0}, 1e-6f},
        {"underflowing_resistance_is_uniform",
         1e-30f,
         {1, 0, 0, 0},
         {0, -2, 0, 0},
         1.0f,
         {1, -1, 0, 0},
         1e-6f},
        {"resistance_closed_form",
         k,
         {4, 0, -2, 0},
         {0, 1, 0, 0},
         u,
         {k * 4 * q, (u / k) * 1 - q, -k * 2 * q, 0},
         1e-5f},
        {"resistance_tends_to_v_over_k", k, {4, 0, 0, 0}, {0, 0, 0, 0}, 40.0f, {2, 0, 0, 0}, 1e-3f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TzParticleBillboardParam p = plainParam();
        p.life = 100.0f;
        p.resistance = row.resistance;
        p.velocity = row.velocity;
        p.acceleration = row.acceleration;
        System s(p);
        TzParticleBillboardCalculateOrbit(s.get(), row.time, nullptr);
        ASSERT_EQ(s->liveNum, 1);
        EXPECT_NEAR(s.vertex(0).x, row.want.x, row.tolerance);
        EXPECT_NEAR(s.vertex(0).y, row.want.y, row.tolerance);
        EXPECT_NEAR(s.vertex(0).z, row.want.z, row.tolerance);
    }
}

TEST_F(ParticleTest, SpinTurnsAboutThePivotAndConvergeShrinksTowardsIt)
{
    struct Row
    {
        const char* name;
        float spinDegrees;
        uint32_t converge;
        float time;
        TzVector want;
    };
    // Velocity (1, 1, 0): the y part runs along the pivot and is never turned or shrunk.
    const Row rows[] = {
        {"no_spin", 0, 0, 2.0f, {2, 2, 0, 0}},
        {"quarter_turn_right_handed", 90, 0, 1.0f, {0, 1, -1, 0}},
        {"half_turn", 90, 0, 2.0f, {-2, 2, 0, 0}},
        {"converge_half_life", 0, 1, 2.0f, {1, 2, 0, 0}},
        {"converge_and_quarter_turn", 45, 1, 2.0f, {0, 2, -1, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TzParticleBillboardParam p = plainParam();
        p.life = 4.0f;
        p.velocity = TzVector{1, 1, 0, 0};
        p.spin = row.spinDegrees;
        p.converge = row.converge;
        System s(p);
        TzParticleBillboardCalculateOrbit(s.get(), row.time, nullptr);
        ASSERT_EQ(s->liveNum, 1);
        EXPECT_NEAR(s.vertex(0).x, row.want.x, 1e-3f);
        EXPECT_NEAR(s.vertex(0).y, row.want.y, 1e-3f);
        EXPECT_NEAR(s.vertex(0).z, row.want.z, 1e-3f);
    }
}

TEST_F(ParticleTest, ARingBirthStepsItsAngleEachCycleAndRadialVelocityLeavesTheCentre)
{
    TzParticleBillboardParam p = plainParam();
    p.life = 1.0f;
    p.birthType = 0;
    System s(p);
    s.particle(0).radius = 3.0f;
    s.particle(0).angle = 16384; // a quarter turn: cycle c is born at (c + 1) quarters
    struct Row
    {
        float time;
        float x, z;
    };
    const Row rows[] = {{0.0f, 0, 3}, {1.0f, -3, 0}, {2.0f, 0, -3}, {3.0f, 3, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.time);
        TzParticleBillboardCalculateOrbit(s.get(), row.time, nullptr);
        ASSERT_EQ(s->liveNum, 1);
        EXPECT_NEAR(s.vertex(0).x, row.x, 1e-4f);
        EXPECT_NEAR(s.vertex(0).z, row.z, 1e-4f);
        EXPECT_EQ(s.particle(0).birthPos.w, 1.0f);
    }

    // Radial form: speed 2 at elevation 0 points along the ring's radius, at 90 straight up.
    s->radially = 1;
    s->radialSpeed = 2.0f;
    struct Elevation
    {
        float units;
        TzVector want;
    };
    const Elevation elevations[] = {{0.0f, {0, 0, 2, 1}}, {16384.0f, {0, 2, 0, 1}}};
    for (const Elevation& e : elevations) {
        SCOPED_TRACE(e.units);
        s->radialElevation = e.units;
        TzPaticleBillboardSetUpSub(&s.particle(0), s.get(), 0, nullptr);
        EXPECT_NEAR(s.particle(0).velocity.x, e.want.x, 1e-4f);
        EXPECT_NEAR(s.particle(0).velocity.y, e.want.y, 1e-4f);
        EXPECT_NEAR(s.particle(0).velocity.z, e.want.z, 1e-4f);
        EXPECT_EQ(s.particle(0).velocity.w, 1.0f);
    }
}

TEST_F(ParticleTest, ABirthHappensOncePerCycleAndAgainWhenTimeGoesBack)
{
    TzParticleBillboardParam p = plainParam();
    p.life = 1.0f;
    p.birthType = 1;
    p.birthBox = TzVector{10, 10, 10, 0};
    System s(p);
    TzParticleBillboardCalculateOrbit(s.get(), 0.25f, nullptr);
    const TzVector first = s.particle(0).birthPos;
    EXPECT_EQ(s.particle(0).ready, 1u);
    EXPECT_EQ(s.particle(0).cycle, 0);
    for (float c : {first.x, first.y, first.z}) {
        EXPECT_GE(c, -5.0f);
        EXPECT_LE(c, 5.0f);
    }

    TzParticleBillboardCalculateOrbit(s.get(), 0.75f, nullptr);
    EXPECT_EQ(std::memcmp(&s.particle(0).birthPos, &first, sizeof first), 0)
        << "a step within the cycle made a new birth";

    TzParticleBillboardCalculateOrbit(s.get(), 5.5f, nullptr);
    EXPECT_EQ(s.particle(0).cycle, 5) << "a jump over several cycles sets up once, for the last";
    const TzVector fifth = s.particle(0).birthPos;
    EXPECT_NE(std::memcmp(&fifth, &first, sizeof first), 0);

    TzParticleBillboardCalculateOrbit(s.get(), 0.5f, nullptr);
    EXPECT_EQ(s.particle(0).cycle, 0);
    EXPECT_NE(std::memcmp(&s.particle(0).birthPos, &fifth, sizeof fifth), 0);
}

TEST_F(ParticleTest, WindShiftsWithinACycleAndIsGoneAtTheNextBirth)
{
    TzParticleBillboardParam p = plainParam();
    p.life = 2.0f;
    System s(p);
    const TzVector wind{0.1f, 0, 0, 0};
    TzParticleBillboardCalculateOrbit_WithWind(s.get(), 0.0f, &wind, nullptr); // the birth
    EXPECT_EQ(s.vertex(0).x, 0.0f) << "wind was added on the birth step";
    for (int i = 1; i <= 10; ++i)
        TzParticleBillboardCalculateOrbit_WithWind(s.get(), 0.1f * float(i), &wind, nullptr);
    EXPECT_NEAR(s.vertex(0).x, 1.0f, 1e-5f);

    TzParticleBillboardCalculateOrbit_WithWind(s.get(), 2.5f, &wind, nullptr);
    EXPECT_EQ(s.vertex(0).x, 0.0f) << "the next birth kept the wind";

    // A null wind does nothing at all.
    s->liveNum = 1;
    s.vertex(0).x = 42.0f;
    TzParticleBillboardCalculateOrbit_WithWind(s.get(), 100.0f, nullptr, nullptr);
    EXPECT_EQ(s->liveNum, 1);
    EXPECT_EQ(s.vertex(0).x, 42.0f);
    TzParticleBillboardCalculateOrbit(nullptr, 1.0f, nullptr);
    TzParticleBillboardCalculateOrbit_WithWind(nullptr, 1.0f, &wind, nullptr);
}

TEST_F(ParticleTest, TheBirthMatrixPlacesAndTurnsByTheWorldFlags)
{
    // A quarter turn about z (x to y) and a move by (10, 0, 0).
    ZrMatrix m;
    ZrMatrixInit(&m);
    m.m[0][0] = 0, m.m[0][1] = -1, m.m[1][0] = 1, m.m[1][1] = 0;
    m.m[0][3] = 10;
    struct Row
    {
        const char* name;
        uint32_t velocityWorld, accelerationWorld;
        float plusV0;
        TzVector velocity, acceleration;
    };
    const Row rows[] = {
        {"both_turned", 0, 0, 0, {0, 1, 0, 1}, {-3, 0, 0, 0}},
        {"velocity_world", 1, 0, 0, {1, 0, 0, 1}, {-3, 0, 0, 0}},
        {"acceleration_world", 0, 1, 0, {0, 1, 0, 1}, {0, 3, 0, 0}},
        {"plus_v0_after_turning", 0, 0, 2, {0, 1, 0, 1}, {-3, 2, 0, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TzParticleBillboardParam p = plainParam();
        p.velocity = TzVector{1, 0, 0, 0};
        p.acceleration = TzVector{0, 3, 0, 0};
        p.velocityWorld = row.velocityWorld;
        p.accelerationWorld = row.accelerationWorld;
        System s(p);
        TzParticleBillboard_SetAccelerationPlusV0(s.get(), row.plusV0);
        TzParticleBillboardCalculateOrbit(s.get(), 0.0f, &m);
        const TzParticleBillboardSub& q = s.particle(0);
        EXPECT_NEAR(q.birthPos.x, 10.0f, 1e-6f);
        EXPECT_NEAR(q.birthPos.y, 0.0f, 1e-6f);
        EXPECT_EQ(q.birthPos.w, 1.0f);
        EXPECT_NEAR(q.pivot.x, -1.0f, 1e-6f) << "the pivot is always turned";
        EXPECT_NEAR(q.pivot.y, 0.0f, 1e-6f);
        EXPECT_NEAR(q.velocity.x, row.velocity.x, 1e-6f);
        EXPECT_NEAR(q.velocity.y, row.velocity.y, 1e-6f);
        EXPECT_EQ(q.velocity.w, 1.0f);
        EXPECT_NEAR(q.acceleration.x, row.acceleration.x, 1e-6f);
        EXPECT_NEAR(q.acceleration.y, row.acceleration.y, 1e-6f);
        EXPECT_FLOAT_EQ(s.vertex(0).x, 10.0f);
    }
}

TEST_F(ParticleTest, TheCellFollowsThePatternSpeedOrTheLife)
{
    struct Row
    {
        const char* name;
        uint32_t table, count;
        float period, life, time;
        uint32_t cell;
    };
    const Row rows[] = {
        {"once_over_life_half", 1, 16, -1, 10, 5.0f, 8},
        {"once_over_life_start", 1, 16, -1, 10, 0.0f, 0},
        {"once_over_life_near_end", 2, 32, -1, 1, 0.99999994f, 31},
        {"speed_2", 1, 4, 0.5f, 10, 1.6f, 3},
        {"speed_2_wraps", 1, 4, 0.5f, 10, 2.6f, 1},
        {"period_0_cell_0", 1, 16, 0, 10, 3.3f, 0},
        {"count_0_cell_0", 1, 0, 0.5f, 10, 3.3f, 0},
        {"count_0_over_life_cell_0", 2, 0, -1, 10, 9.0f, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TzParticleBillboardParam p = plainParam();
        p.patternTable = row.table;
        p.patternNum = row.count;
        p.patternPeriod = row.period;
        p.life = row.life;
        System s(p);
        TzParticleBillboardCalculateOrbit(s.get(), row.time, nullptr);
        ASSERT_EQ(s->liveNum, 1);
        const TzParticleUV& want = s->patternUV[row.cell];
        EXPECT_EQ(s.vertex(0).leftU, want.leftU);
        EXPECT_EQ(s.vertex(0).topV, want.topV);
        EXPECT_EQ(s.vertex(0).rightU, want.rightU);
        EXPECT_EQ(s.vertex(0).bottomV, want.bottomV);
    }
}

TEST_F(ParticleTest, SizeGrowsNeverBelowZeroAndAngleAddsSteppedAndContinuousTurns)
{
    struct Row
    {
        const char* name;
        float scaleSpeed, ratio, time;
        float width, height;
    };
    const Row rows[] = {
        {"grows", 0.5f, 1.0f, 2.0f, 2.0f, 2.0f},
        {"ratio", 0.0f, 2.5f, 1.0f, 1.0f, 2.5f},
        {"shrinks_to_zero", -1.0f, 1.0f, 3.0f, 0.0f, 0.0f},
        {"negative_ratio_is_zero_height", 0.0f, -1.0f, 1.0f, 1.0f, 0.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TzParticleBillboardParam p = plainParam();
        p.scaleSpeed = row.scaleSpeed;
        System s(p);
        TzParticleBillboard_SetScaleRatioY(s.get(), row.ratio);
        TzParticleBillboardCalculateOrbit(s.get(), row.time, nullptr);
        EXPECT_FLOAT_EQ(s.vertex(0).width, row.width);
        EXPECT_FLOAT_EQ(s.vertex(0).height, row.height);
        EXPECT_EQ(s.vertex(0).extra, 0);
    }

    TzParticleBillboardParam p = plainParam();
    p.rotationSpeed = 10.0f; // 1820.4445 a time unit
    System s(p);
    TzParticleBillboard_SetRotationPatternAnimation(s.get(), 2, 0.5f); // 90 degrees twice a unit
    TzParticleBillboardCalculateOrbit(s.get(), 1.25f, nullptr);
    EXPECT_EQ(s.vertex(0).angle, 2 * 16384 + int32_t(1.25f * (10.0f * 182.04445f)));
}

TEST_F(ParticleTest, ColourRunsThroughItsThreePhasesTimesTheBaseColour)
{
    TzParticleBillboardParam p = plainParam();
    p.life = 10.0f;
    p.fadeIn = 2.0f;
    p.fadeOut = 2.0f;
    const float start[4] = {0, 0, 0, 0}, middle[4] = {1, 1, 1, 1}, end[4] = {1, 0, 0, 0};
    std::memcpy(p.colorStart, start, sizeof start);
    std::memcpy(p.colorMiddle, middle, sizeof middle);
    std::memcpy(p.colorEnd, end, sizeof end);
    const float middle2[4] = {0, 0, 1, 0.5f};
    struct Row
    {
        const char* name;
        bool setMiddle2;
        float base, time;
        uint32_t want;
    };
    const Row rows[] = {
        {"fade_in_half", true, 1, 1.0f, 0x7F7F7F7Fu},
        {"middle_starts", true, 1, 2.0f, 0xFFFFFFFFu},
        {"middle_half", true, 1, 5.0f, 0xBF7F7FFFu},
        {"fade_out_half", true, 1, 9.0f, 0x3F7F007Fu},
        {"holds_without_middle2", false, 1, 5.0f, 0xFFFFFFFFu},
        {"base_half", false, 0.5f, 5.0f, 0x7F7F7F7Fu},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        System s(p);
        if (row.setMiddle2)
            TzParticleBillboard_SetColorMiddle2(s.get(), middle2);
        const float base[4] = {row.base, row.base, row.base, row.base};
        TzParticleBillboard_SetBaseColor(s.get(), base);
        TzParticleBillboardCalculateOrbit(s.get(), row.time, nullptr);
        EXPECT_EQ(s.vertex(0).colour.color, row.want) << std::hex << s.vertex(0).colour.color;
    }

    // Only the low 8 bits of each channel: a value of 256 shows as 0.
    TzParticleBillboardParam over = plainParam();
    for (float& c : over.colorStart)
        c = 1.006f;
    std::memcpy(over.colorMiddle, over.colorStart, sizeof over.colorStart);
    std::memcpy(over.colorEnd, over.colorStart, sizeof over.colorStart);
    System s(over);
    TzParticleBillboardCalculateOrbit(s.get(), 1.0f, nullptr);
    EXPECT_EQ(s.vertex(0).colour.color, 0u);
}

TEST_F(ParticleTest, ValuesThatDoNotFitAnIntegerStayBounded)
{
    struct Row
    {
        const char* name;
        void (*edit)(TzParticleBillboardParam&);
        void (*poke)(TzParticleBillboard&);
        float time;
    };
    const Row rows[] = {
        {"huge_spin", [](TzParticleBillboardParam& p) { p.spin = 1e30f; }, nullptr, 1.0f},
        {"nan_spin", [](TzParticleBillboardParam& p) { p.spin = kNaN; }, nullptr, 1.0f},
        {"huge_elevation",
         [](TzParticleBillboardParam& p) {
             p.birthType = 0, p.radially = 1, p.radialElevation = 1e35f;
             p.radialElevationRange = -kInf;
         },
         nullptr, 1.0f},
        {"infinite_rotation", [](TzParticleBillboardParam& p) { p.rotationSpeed = kInf; }, nullptr,
         1.0f},
        {"nan_rotation_range", [](TzParticleBillboardParam& p) { p.rotationRange = kNaN; }, nullptr,
         1.0f},
        {"huge_colour", [](TzParticleBillboardParam& p) { p.colorStart[0] = 1e20f; }, nullptr,
         0.0f},
        {"tiny_life_huge_cycle", [](TzParticleBillboardParam& p) { p.life = 1e-30f; }, nullptr,
         1e30f},
        {"nan_time", nullptr, nullptr, kNaN},
        {"infinite_time", nullptr, nullptr, kInf},
        {"nan_life", [](TzParticleBillboardParam& p) { p.life = kNaN; }, nullptr, 1.0f},
        {"huge_pattern_speed",
         [](TzParticleBillboardParam& p) {
             p.patternTable = 2, p.patternNum = 32, p.patternPeriod = 1e-38f;
         },
         nullptr, 5.0f},
        {"nan_pattern_period",
         [](TzParticleBillboardParam& p) {
             p.patternTable = 1, p.patternNum = 16, p.patternPeriod = kNaN;
         },
         nullptr, 5.0f},
        {"pattern_count_poked_beyond_table", nullptr,
         [](TzParticleBillboard& s) { s.patternNum = 0xFFFFFFFFu, s.patternSpeed = 1e9f; }, 3.0f},
        {"rotation_pattern_speed_infinite", nullptr,
         [](TzParticleBillboard& s) {
             s.rotationPatternSpeed = kInf, s.rotationPatternStep = 8192;
         },
         2.0f},
        {"zero_fades", [](TzParticleBillboardParam& p) { p.fadeIn = 0, p.fadeOut = 0; }, nullptr,
         3.0f},
        {"negative_count", [](TzParticleBillboardParam& p) { p.particleNum = -100; }, nullptr,
         1.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TzParticleBillboardParam p = plainParam(3);
        if (row.edit)
            row.edit(p);
        System s(p);
        if (row.poke)
            row.poke(*s.get());
        TzParticleBillboardCalculateOrbit(s.get(), row.time, nullptr);
        TzParticleBillboardCalculateOrbit(s.get(), row.time, nullptr);
        ASSERT_GE(s->liveNum, 0);
        ASSERT_LE(s->liveNum, s->particleNum);
        for (int i = 0; i < s->liveNum; ++i) {
            const OvParticleVertex& v = s.vertex(i);
            // The cell always comes from the table.
            EXPECT_GE(v.leftU, 0.0f);
            EXPECT_LE(v.rightU, 1.0f);
            EXPECT_GE(v.topV, 0.0f);
            EXPECT_LE(v.bottomV, 1.0f);
            EXPECT_FALSE(v.width < 0.0f);
            EXPECT_FALSE(v.height < 0.0f);
        }
    }
}

// ---- Draw through a headless environment ----

class ParticleDrawTest : public ParticleTest
{
protected:
    void SetUp() override
    {
        ParticleTest::SetUp();
        m_oldBufferSize = OvEnv::_particleVtxBufSize;
        _sPrimitive::initializeWorkBuffer(1 << 20, 4096);
        scenePacket::rewind();
        OvContainer::Init(64);
        ASSERT_TRUE(m_scene.initialize(7));
        ASSERT_TRUE(m_scene.createPacketList(2048));
        m_camera.vEye = {0, 0, 10};
        m_camera.vTarget = {0, 0, 0};
        m_camera.setLookAt();
        m_camera.setPerspective(1.5707964f, 640.0f / 480.0f, 1.0f, 100.0f);
        m_scene.attachCamera(&m_camera);
        m_scene.beginPacketList();
    }
    void startEnvironment(uint32_t bufferVertices)
    {
        OvEnv::_particleVtxBufSize = bufferVertices;
        OvEnv::createOvEnv(&m_scene, true, 0);
        ASSERT_NE(g_pEnv, nullptr);
        ASSERT_NE(OvEnv::_pParticleVertexBuffer, nullptr);
    }
    void TearDown() override
    {
        OvEnv::TerminateOvEnv();
        OvEnv::_particleVtxBufSize = m_oldBufferSize;
        OvContainer::Terminate();
        m_scene.terminate();
        _sPrimitive::terminateWorkBuffer();
        _sPrimitive::resetCurrentState();
        scenePacket::rewind();
        OvPrimitive::uCurrentPrimitiveType = 4;
        OvPrimitive::bCurrentTransparent = 1;
        _sMatrixStack::initialize();
    }

    uint32_t m_oldBufferSize = 0;
    _sCamera m_camera;
    _sSceneManager m_scene;
};

TEST_F(ParticleDrawTest, ADrawCapturesTheEnvironmentAndSubmitsTheLiveParticles)
{
    startEnvironment(512);
    System s(plainParam(3));
    s.particle(2).birthTime = 50.0f; // not born: two live particles
    TzParticleBillboardCalculateOrbit(s.get(), 1.0f, nullptr);
    ASSERT_EQ(s->liveNum, 2);
    s.vertex(0).extra = 0;
    OvAttribute* attribute = g_pEnv->GetAttribute();
    attribute->blendMode = 4;
    OvParticleVertex& shared0 = OvEnv::_pParticleVertexBuffer[0];
    shared0.extra = 1234;

    OvParticleBillboardDraw(s.get());
    EXPECT_EQ(s->texture, g_pEnv->GetTexture());
    EXPECT_EQ(s->blendMode, 4u);
    EXPECT_EQ(attribute->blendMode, 4) << "the blend byte was not restored";
    EXPECT_EQ(g_pEnv->GetPoolCount(), 1u);
    EXPECT_EQ(g_pEnv->GetVertexBudgetBytes(), 2u * 6u * 24u);
    EXPECT_EQ(OvPrimitive::uCurrentPrimitiveType, uint32_t(kOV_PRIMITIVE_PARTICLE));
    EXPECT_EQ(OvPrimitive::bCurrentTransparent, 1u);
    // Every word but the last was copied into the shared buffer.
    EXPECT_EQ(shared0.extra, 1234);
    EXPECT_EQ(std::memcmp(&shared0, &s.vertex(0), offsetof(OvParticleVertex, extra)), 0);
    EXPECT_EQ(std::memcmp(&OvEnv::_pParticleVertexBuffer[1], &s.vertex(1),
                          offsetof(OvParticleVertex, extra)),
              0);

    // Drawing again with what was captured, after the environment changed its blend byte.
    attribute->blendMode = 0;
    EXPECT_EQ(_DrawParticleNow(s.get()), 1);
    EXPECT_EQ(attribute->blendMode, 0);
    EXPECT_EQ(s->blendMode, 4u);
    EXPECT_EQ(g_pEnv->GetPoolCount(), 2u);
}

TEST_F(ParticleDrawTest, NothingLiveCapturesButSubmitsNothing)
{
    startEnvironment(512);
    struct Row
    {
        const char* name;
        int32_t count;
    };
    for (const Row& row : {Row{"no_particles", 0}, Row{"none_born", 2}}) {
        SCOPED_TRACE(row.name);
        System s(plainParam(row.count));
        for (int i = 0; i < row.count; ++i)
            s.particle(i).birthTime = 9.0f;
        TzParticleBillboardCalculateOrbit(s.get(), 1.0f, nullptr);
        EXPECT_EQ(s->liveNum, 0);
        g_pEnv->GetAttribute()->blendMode = 7;
        s->blendMode = 0;
        OvParticleBillboardDraw(s.get());
        EXPECT_EQ(s->blendMode, 7u);
        EXPECT_EQ(s->texture, g_pEnv->GetTexture());
        EXPECT_EQ(_DrawParticleNow(s.get()), 0);
        EXPECT_EQ(g_pEnv->GetPoolCount(), 0u);
    }
    OvParticleBillboardDraw(nullptr);
    EXPECT_EQ(_DrawParticleNow(nullptr), 0);
}

TEST_F(ParticleDrawTest, ADrawSubmitsAtMostTheSharedBuffersVertices)
{
    startEnvironment(4);
    System s(plainParam(10));
    TzParticleBillboardCalculateOrbit(s.get(), 1.0f, nullptr);
    ASSERT_EQ(s->liveNum, 10);
    OvParticleBillboardDraw(s.get());
    EXPECT_EQ(g_pEnv->GetVertexBudgetBytes(), 4u * 6u * 24u);

    // A live count poked beyond the system's own particles is bounded by them too.
    System small(plainParam(2));
    TzParticleBillboardCalculateOrbit(small.get(), 1.0f, nullptr);
    small->liveNum = 1000;
    const uint32_t before = g_pEnv->GetVertexBudgetBytes();
    EXPECT_EQ(_DrawParticleNow(small.get()), 1);
    EXPECT_EQ(g_pEnv->GetVertexBudgetBytes() - before, 2u * 6u * 24u);

    // The setting raised once the buffer exists leaves the buffer, and so the bound, as made.
    OvEnv::_particleVtxBufSize = 4096;
    const uint32_t again = g_pEnv->GetVertexBudgetBytes();
    OvParticleBillboardDraw(s.get());
    EXPECT_EQ(g_pEnv->GetVertexBudgetBytes() - again, 4u * 6u * 24u);
}

TEST_F(ParticleDrawTest, WithoutAnEnvironmentADrawDoesNothing)
{
    ASSERT_EQ(g_pEnv, nullptr);
    System s(plainParam(2));
    TzParticleBillboardCalculateOrbit(s.get(), 1.0f, nullptr);
    s->blendMode = 0xAB;
    OvParticleBillboardDraw(s.get());
    EXPECT_EQ(s->blendMode, 0xABu);
    EXPECT_EQ(_DrawParticleNow(s.get()), 0);
}

} // namespace
} // namespace particletest
