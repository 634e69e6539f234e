// The configurable particle emitter in both its forms, played headless on the game modules' rig:
// construction and start (disabling lists, pool bounds, the shared record's writes), the burst
// and stop rules, births recomputed from the two generators in their order, motion, key
// sequences, facing and the vertices queued, and a short golden trace of a seeded emitter.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/scene/math/sRandom.h"
#include "layout/adaptor/ZrUtility.h"
#include "tests/ui/modules/GameModuleRig.h"
#include "tools/layoutgen/LayoutGenEmitters.h"
#include "ui/modules/GameMomentums.h"
#include "ui/modules/cMomPrimitive.h"

namespace gamemodtest {
namespace {

using layoutgen::EmitterParams;

// Both generators back at their test start: the easy-random index and the Mersenne Twister.
void resetRandom(uint32_t seed = 5489)
{
    _gVlkEasyRndFloatCounter = 0;
    _sRandom::initRandMT(seed);
}

// The easy random value the n-th draw after a reset gives (n from 1).
float easyAt(uint32_t n)
{
    return _vlkGetEasyRndFloat(n & 0xFFu);
}

class EmitterCases : public GameModuleRig
{
protected:
    template <class T>
    T* makeEmitter(const EmitterParams& p)
    {
        const layoutgen::ParamBlock block = T::GetId() == 2001 ? layoutgen::customParticleBlock(p)
                                                               : layoutgen::particleSystemBlock(p);
        loadWithResources(layoutgen::paramMom(T::GetId(), block));
        resetRandom();
        return make<T>();
    }
    // n frames of step dt at matrix m; returns the vertices of the last frame's first packet.
    std::vector<moduletest::EngineVertex> run(_vlkMomBase* mom, int frames, float dt,
                                              const ZrMatrix* m = nullptr)
    {
        std::vector<moduletest::EngineVertex> out;
        for (int i = 0; i < frames; ++i) {
            newFrame();
            frame(mom, dt, m);
        }
        if (packetCount() > 0) {
            const moduletest::EngineVertex* v = vertices(0);
            out.assign(v, v + packet(0)->ulVertexCount);
        }
        return out;
    }

public:
    void newFrameOf(_vlkMomBase* mom, float dt, const ZrMatrix* m)
    {
        newFrame();
        frame(mom, dt, m);
    }
    uint32_t firstVertexCount() const { return packetCount() > 0 ? packet(0)->ulVertexCount : 0u; }

protected:
    uint32_t paramWord(uint32_t index) const
    {
        return static_cast<cVlmGameMom*>(modules.back().get())->param().u32(index);
    }
};

// ---- construction and start ----

struct MissingList
{
    const char* name;
    std::vector<layoutgen::EmitterKey> EmitterParams::*list;
    bool disables;
};

TEST_F(EmitterCases, AnEmptyParticleOrEmitterScaleListDisablesBothForms)
{
    const MissingList rows[] = {
        {"particle scale", &EmitterParams::scaleKeys, true},
        {"particle colour", &EmitterParams::colourKeys, true},
        {"particle alpha", &EmitterParams::alphaKeys, true},
        {"emitter scale", &EmitterParams::emitterScaleKeys, true},
        {"brightness", &EmitterParams::brightKeys, false},
        {"emitter colour", &EmitterParams::emitterColourKeys, false},
    };
    for (const MissingList& row : rows) {
        EmitterParams p = layoutgen::plainEmitter();
        (p.*row.list).clear();
        EXPECT_EQ(makeEmitter<_vlmCustomParticle>(p)->isDisabled(), row.disables) << row.name;
        modules.clear();
        EXPECT_EQ(makeEmitter<_vlmParticleSystem>(p)->isDisabled(), row.disables) << row.name;
        modules.clear();
    }
}

TEST_F(EmitterCases, TheStartSizesThePoolWithinItsBoundsAndAllowsEmission)
{
    const struct
    {
        int32_t maxCount;
        int32_t pool;
    } rows[] = {{0, 0}, {-5, 0}, {7, 7}, {100000, cVlmParticleEmitter::kMAX_POOL}};
    for (const auto& row : rows) {
        EmitterParams p = layoutgen::plainEmitter();
        p.maxCount = row.maxCount;
        p.emitAllowed = 0;
        _vlmCustomParticle* e = makeEmitter<_vlmCustomParticle>(p);
        run(e, 1, 1.0f);
        EXPECT_FALSE(e->isDisabled());
        EXPECT_EQ(e->poolSize(), row.pool) << row.maxCount;
        EXPECT_EQ(paramWord(kVLM_CUSTOM_PARTICLE_MAP.emitAllowed), 1u) << "set at every start";
        // The idle list holds the whole pool in array order.
        int32_t idle = 0;
        for (const _stParticlePV* q = e->idleHead(); q; q = q->next)
            ++idle;
        EXPECT_EQ(idle, row.pool);
        modules.clear();
    }
}

TEST_F(EmitterCases, PatternRangesOutsideTheGridDisableAtStart)
{
    const struct
    {
        int32_t grid, first, last;
        bool disabled;
    } rows[] = {{4, 0, 15, false}, {4, 0, 16, true}, {4, -1, 3, true}, {0, 0, 0, true},
                {2, 3, 1, false}};
    for (const auto& row : rows) {
        EmitterParams p = layoutgen::plainEmitter();
        p.patternOn = 1;
        p.patternGrid = row.grid;
        p.firstCell = row.first;
        p.lastCell = row.last;
        _vlmCustomParticle* e = makeEmitter<_vlmCustomParticle>(p);
        run(e, 1, 1.0f);
        EXPECT_EQ(e->isDisabled(), row.disabled) << row.grid << " " << row.first << " " << row.last;
        if (!row.disabled) {
            EXPECT_EQ(e->frameOrder(), row.first >= row.last ? 1 : 0);
        }
        modules.clear();
    }
}

TEST_F(EmitterCases, APlaneNormalAboveFiveEndsTheStartBeforeThePool)
{
    EmitterParams p = layoutgen::plainEmitter();
    p.planeNormal = 6;
    _vlmCustomParticle* e = makeEmitter<_vlmCustomParticle>(p);
    run(e, 5, 1.0f);
    EXPECT_EQ(e->poolSize(), 0);
    EXPECT_EQ(e->liveCount(), 0);
}

// ---- bursts and stop rules ----

TEST_F(EmitterCases, NoBurstInTheFirstTwoStepsThenOneAtOnceAndByTheInterval)
{
    EmitterParams p = layoutgen::plainEmitter();
    p.interval = 2;
    p.burstMin = p.burstMax = 3;
    _vlmCustomParticle* e = makeEmitter<_vlmCustomParticle>(p);
    std::vector<int32_t> counts;
    for (int i = 0; i < 7; ++i) {
        run(e, 1, 1.0f);
        counts.push_back(e->emittedCount());
    }
    // Steps 1 and 2 only track; the start's timer bursts on step 3; then every second step.
    EXPECT_EQ(counts, (std::vector<int32_t>{0, 0, 3, 3, 6, 6, 9}));
}

TEST_F(EmitterCases, StopRulesCountTimeAndTheProgramsSwitch)
{
    {
        EmitterParams p = layoutgen::plainEmitter();
        p.interval = 0;
        p.burstMin = p.burstMax = 4;
        p.stopRule = 1;
        p.stopValue = 10.7f;
        _vlmCustomParticle* e = makeEmitter<_vlmCustomParticle>(p);
        run(e, 8, 1.0f);
        EXPECT_EQ(e->emittedCount(), 12) << "stops once 10 have been made: after a whole burst";
        modules.clear();
    }
    {
        EmitterParams p = layoutgen::plainEmitter();
        p.interval = 0;
        p.stopRule = 2;
        p.stopValue = 2.5f;
        _vlmCustomParticle* e = makeEmitter<_vlmCustomParticle>(p);
        run(e, 8, 1.0f);
        EXPECT_EQ(e->emittedCount(), 2) << "emission time 1 and 2 emit, 3 stops";
        modules.clear();
    }
    {
        EmitterParams p = layoutgen::plainEmitter();
        p.interval = 0;
        _vlmCustomParticle* e = makeEmitter<_vlmCustomParticle>(p);
        run(e, 3, 1.0f);
        ASSERT_EQ(e->emittedCount(), 1);
        e->param().setU32(kVLM_CUSTOM_PARTICLE_MAP.emitAllowed, 0);
        const float timer = e->emissionTimer();
        run(e, 3, 1.0f);
        EXPECT_EQ(e->emittedCount(), 1);
        EXPECT_EQ(e->emissionTimer(), timer) << "the timer stands while the burst count is 0";
    }
}

TEST_F(EmitterCases, TheTwinRampsItsBurstSizeUpOverTheRampTime)
{
    EmitterParams p = layoutgen::plainEmitter();
    p.interval = 0;
    p.burstMin = p.burstMax = 10;
    p.rampUp = 4;
    p.maxCount = 200;
    _vlmParticleSystem* e = makeEmitter<_vlmParticleSystem>(p);
    std::vector<int32_t> made;
    int32_t before = 0;
    for (int i = 0; i < 8; ++i) {
        run(e, 1, 1.0f);
        made.push_back(e->emittedCount() - before);
        before = e->emittedCount();
    }
    // Emitting time 1, 2, 3, 4, ...: 10 x t / 4 truncated, then full.
    EXPECT_EQ(made, (std::vector<int32_t>{0, 0, 2, 5, 7, 10, 10, 10}));
}

TEST_F(EmitterCases, TheTwinRampsDownAfterTheStopAndStopsAtOnceWithoutARamp)
{
    for (float down : {0.0f, 4.0f}) {
        EmitterParams p = layoutgen::plainEmitter();
        p.interval = 0;
        p.burstMin = p.burstMax = 8;
        p.rampDown = down;
        p.maxCount = 200;
        _vlmParticleSystem* e = makeEmitter<_vlmParticleSystem>(p);
        run(e, 3, 1.0f);
        ASSERT_EQ(e->emittedCount(), 8);
        e->param().setU32(kVLM_PARTICLE_SYSTEM_MAP.emitAllowed, 0);
        std::vector<int32_t> made;
        int32_t before = e->emittedCount();
        for (int i = 0; i < 5; ++i) {
            run(e, 1, 1.0f);
            made.push_back(e->emittedCount() - before);
            before = e->emittedCount();
        }
        // (4 - t) / 4 of 8 for stopping times 1, 2, 3, 4.
        const std::vector<int32_t> expected =
            down == 0.0f ? std::vector<int32_t>{0, 0, 0, 0, 0} : std::vector<int32_t>{6, 4, 2, 0, 0};
        EXPECT_EQ(made, expected) << down;
        modules.clear();
    }
}

// ---- births from the generators ----

TEST_F(EmitterCases, ABoxVolumeBirthTakesItsPositionFromTheTwisterAndItsVelocityFromTheTable)
{
    EmitterParams p = layoutgen::plainEmitter();
    p.shape = 2;
    p.centre[0] = 1;
    p.centre[1] = 2;
    p.centre[2] = 3;
    p.box[0] = 4;
    p.box[1] = 6;
    p.box[2] = 8;
    p.velocityMode = 0;
    const float vel[6] = {-1, 1, 2, 4, -3, -2};
    std::memcpy(p.velocity, vel, sizeof vel);
    p.interval = 0;
    _vlmCustomParticle* e = makeEmitter<_vlmCustomParticle>(p);
    ZrMatrix m;
    ZrMatrixInit(&m);
    m.m[0][3] = 10;
    run(e, 2, 0.0f, &m);
    // The third step: emitter colour 5 easy draws, scale 3, burst 1, then the birth.
    resetRandom();
    const float mt1 = _sRandom::getRandMT_F32();
    const float mt2 = _sRandom::getRandMT_F32();
    const float mt3 = _sRandom::getRandMT_F32();
    resetRandom();
    run(e, 1, 0.0f, &m);
    ASSERT_EQ(e->liveCount(), 1);
    const _stParticlePV* q = e->liveHead();
    // With step time 0 the draw pass does not move it.
    EXPECT_FLOAT_EQ(q->position.z, 3 - 4 + 8 * mt1);
    EXPECT_FLOAT_EQ(q->position.y, 2 - 3 + 6 * mt2);
    EXPECT_FLOAT_EQ(q->position.x, 10 + 1 - 2 + 4 * mt3);
    const uint32_t first = 10; // after 9 draws of the emitter sequences and the burst
    EXPECT_FLOAT_EQ(q->startVelocity.z, -3 + 1 * easyAt(first));
    EXPECT_FLOAT_EQ(q->startVelocity.y, 2 + 2 * easyAt(first + 1));
    EXPECT_FLOAT_EQ(q->startVelocity.x, -1 + 2 * easyAt(first + 2));
}

TEST_F(EmitterCases, BoxSurfaceFacesComeFromTheTwisterModuloSix)
{
    EmitterParams p = layoutgen::plainEmitter();
    p.shape = 3;
    p.box[0] = 2;
    p.box[1] = 4;
    p.box[2] = 6;
    p.interval = 0;
    p.maxCount = 64;
    _vlmCustomParticle* e = makeEmitter<_vlmCustomParticle>(p);
    run(e, 2, 0.0f);
    resetRandom();
    run(e, 1, 0.0f);
    resetRandom();
    const uint32_t face = _sRandom::getRandMT_U32() % 6u;
    const float onFace[6][2] = {{0, 1}, {0, -1}, {1, 2}, {1, -2}, {2, 3}, {2, -3}};
    const _stParticlePV* q = e->liveHead();
    const float* pos = &q->position.x;
    EXPECT_FLOAT_EQ(pos[int(onFace[face][0])], onFace[face][1]) << "face " << face;
}

TEST_F(EmitterCases, LifeSpansComeFromThePercentRangeAndTheCosineRule)
{
    EmitterParams p = layoutgen::plainEmitter();
    p.life = 20;
    p.lifeRange[0] = 50;
    p.lifeRange[1] = 150;
    p.interval = 0;
    _vlmCustomParticle* e = makeEmitter<_vlmCustomParticle>(p);
    run(e, 2, 0.0f);
    resetRandom();
    run(e, 1, 0.0f);
    // Velocity mode 2 draws nothing; acceleration 3, then the life.
    const float r = easyAt(10 + 3);
    EXPECT_FLOAT_EQ(e->liveHead()->life, (50 + 100 * r) / 100 * 20);
    EXPECT_FLOAT_EQ(e->liveHead()->lifeSpan, e->liveHead()->life - 3);
    modules.clear();

    p.lifeDistribution = 1;
    e = makeEmitter<_vlmCustomParticle>(p);
    run(e, 2, 0.0f);
    resetRandom();
    run(e, 1, 0.0f);
    const float life = e->liveHead()->life;
    // The middle of 10 .. 30 plus a term between -1 and 1.
    EXPECT_GE(life, 19.0f);
    EXPECT_LE(life, 21.0f);
    const float term = std::cos(easyAt(10 + 3) * 3.14159265f / 2);
    EXPECT_NEAR(std::fabs(life - 20.0f), term, 1e-5f);
}

// ---- motion ----

TEST_F(EmitterCases, WithoutFollowTheStepIsTheStartVelocityTimesTheStepAndAcceleration)
{
    EmitterParams p = layoutgen::plainEmitter();
    p.velocityMode = 0;
    const float vel[6] = {2, 2, 0, 0, 0, 0};
    std::memcpy(p.velocity, vel, sizeof vel);
    const float acc[6] = {0, 0, -1, -1, 0, 0};
    std::memcpy(p.acceleration, acc, sizeof acc);
    p.interval = 100;
    _vlmCustomParticle* e = makeEmitter<_vlmCustomParticle>(p);
    run(e, 3, 0.5f);
    const _stParticlePV* q = e->liveHead();
    ASSERT_NE(q, nullptr);
    // Draw pass of the birth step: s = 0.5 x 2 = 1; the acceleration grows to -1 - 0.5 and adds
    // 0.5 x -1.5 to y.
    EXPECT_FLOAT_EQ(q->position.x, 1.0f);
    EXPECT_FLOAT_EQ(q->position.y, -0.75f);
    run(e, 1, 0.5f);
    EXPECT_FLOAT_EQ(q->position.x, 2.0f);
    // The acceleration -2 adds 0.5 x -2 to this step.
    EXPECT_FLOAT_EQ(q->position.y, -0.75f - 1.0f);
}

TEST_F(EmitterCases, DeathRulesAgeAndStepLength)
{
    const struct
    {
        uint32_t rule;
        float life;
        float speed;
        int passesAlive; // draw passes after which the particle still lives (at most 8)
    } rows[] = {{0, 2.5f, 0, 2}, {0, 3.0f, 0, 2}, {1, 1.0f, 1.0f, 0}, {1, 3.0f, 1.0f, 8},
                {2, 0.5f, 1.0f, 8}, {2, 1.0f, 1.0f, 0}};
    for (const auto& row : rows) {
        EmitterParams p = layoutgen::plainEmitter();
        p.deathRule = row.rule;
        p.life = row.life;
        p.velocityMode = 0;
        p.velocity[0] = p.velocity[1] = row.speed;
        p.interval = 1000;
        _vlmCustomParticle* e = makeEmitter<_vlmCustomParticle>(p);
        run(e, 2, 1.0f);
        int alive = 0;
        for (int i = 0; i < 8; ++i) {
            run(e, 1, 1.0f);
            if (!e->liveHead() || e->liveHead()->dead)
                break;
            ++alive;
        }
        EXPECT_EQ(alive, row.passesAlive) << "rule " << row.rule << " life " << row.life;
        modules.clear();
    }
}

TEST_F(EmitterCases, AParticleBehindTheCameraDiesAtOnce)
{
    EmitterParams p = layoutgen::plainEmitter();
    p.centre[2] = 20; // the camera sits at z 10 looking down -z
    p.interval = 1000;
    _vlmCustomParticle* e = makeEmitter<_vlmCustomParticle>(p);
    run(e, 3, 1.0f);
    ASSERT_EQ(e->emittedCount(), 1);
    EXPECT_EQ(e->liveHead()->dead, 1);
    run(e, 1, 1.0f);
    EXPECT_EQ(e->liveCount(), 0);
}

TEST_F(EmitterCases, ABounceKeepsTheSpeedAndTurnsTheNormalComponentAway)
{
    EmitterParams p = layoutgen::plainEmitter();
    p.velocityMode = 0;
    const float vel[6] = {1, 1, -2, -2, 0, 0};
    std::memcpy(p.velocity, vel, sizeof vel);
    p.planeOn = 1;
    p.planeNormal = 0;
    p.planeDistance = -1;
    p.contactResponse = 2;
    p.restitution = 100;
    p.interval = 1000;
    _vlmCustomParticle* e = makeEmitter<_vlmCustomParticle>(p);
    run(e, 3, 1.0f);
    const _stParticlePV* q = e->liveHead();
    ASSERT_NE(q, nullptr);
    EXPECT_FLOAT_EQ(q->position.y, -1.0f) << "placed on the plane";
    EXPECT_FLOAT_EQ(q->localStartVelocity.x, 1.0f);
    EXPECT_FLOAT_EQ(q->localStartVelocity.y, 2.0f);
    EXPECT_FLOAT_EQ(q->startVelocity.y, 2.0f);
    EXPECT_EQ(q->contact, 1);
}

TEST_F(EmitterCases, StickingHoldsTheContactPoint)
{
    EmitterParams p = layoutgen::plainEmitter();
    p.velocityMode = 0;
    const float vel[6] = {1, 1, -2, -2, 0, 0};
    std::memcpy(p.velocity, vel, sizeof vel);
    p.planeOn = 1;
    p.planeDistance = -1;
    p.contactResponse = 1;
    p.interval = 1000;
    _vlmCustomParticle* e = makeEmitter<_vlmCustomParticle>(p);
    run(e, 3, 1.0f);
    const _stParticlePV* q = e->liveHead();
    ASSERT_NE(q, nullptr);
    const TzVector at = q->position;
    EXPECT_FLOAT_EQ(at.y, -1.0f);
    run(e, 3, 1.0f);
    EXPECT_FLOAT_EQ(q->position.x, at.x);
    EXPECT_FLOAT_EQ(q->position.y, at.y);
}

// ---- key sequences ----

TEST_F(EmitterCases, ASingleColourKeyReachesItsValueAtTheKeyTimeAndHolds)
{
    EmitterParams p = layoutgen::plainEmitter();
    p.emitterColourKeys = {
        layoutgen::emitterColourKey(1, 1, 0, 0, 1, {0, 0, 0, 0, 0, 0, 1, 1, 1, 1})};
    p.colourKeys = {layoutgen::colourKey(4, 4, 0, 0, 1, {1, 1, 0.5f, 0.5f, 0, 0})};
    p.interval = 1000;
    _vlmCustomParticle* e = makeEmitter<_vlmCustomParticle>(p);
    std::vector<uint32_t> red;
    run(e, 2, 1.0f);
    for (int i = 0; i < 6; ++i) {
        run(e, 1, 1.0f);
        red.push_back(e->liveHead()->currentColour.getR());
    }
    // From black to 255 over 4 time units, linear, then held.
    EXPECT_EQ(red, (std::vector<uint32_t>{63, 127, 191, 255, 255, 255}));
    EXPECT_EQ(e->liveHead()->currentColour.getG(), 127u);
}

TEST_F(EmitterCases, AHoldKeyKeepsTheSegmentsStartValue)
{
    EmitterParams p = layoutgen::plainEmitter();
    p.alphaKeys = {layoutgen::valueKey(4, 4, 0, 4, 1, 0, 0)};
    p.interval = 1000;
    _vlmCustomParticle* e = makeEmitter<_vlmCustomParticle>(p);
    run(e, 4, 1.0f);
    EXPECT_EQ(e->liveHead()->currentColour.getA(), 255u) << "the emitter's alpha 1 held";
}

TEST_F(EmitterCases, TheTwinUsesFifteenColourKeysTheFullFormTen)
{
    EmitterParams p = layoutgen::plainEmitter();
    p.colourKeys.clear();
    for (int i = 0; i < 15; ++i) {
        const float v = float(i) / 14.0f;
        p.colourKeys.push_back(
            layoutgen::colourKey(float(i + 1), float(i + 1), i < 14 ? 1 : 0, 0, 1,
                                 {v, v, 0, 0, 0, 0}));
    }
    // Key k is reached at clock k + 1; every key but the last goes on.
    p.interval = 1000;
    p.life = 100;
    _vlmParticleSystem* twin = makeEmitter<_vlmParticleSystem>(p);
    run(twin, 2 + 16, 1.0f);
    EXPECT_EQ(twin->liveHead()->colourKeys.size(), 15u);
    EXPECT_EQ(twin->liveHead()->colour.key, 14);
    EXPECT_EQ(twin->liveHead()->currentColour.getR(), 255u) << "the last key's red";
    modules.clear();
    _vlmCustomParticle* full = makeEmitter<_vlmCustomParticle>(p);
    run(full, 2 + 16, 1.0f);
    EXPECT_EQ(full->liveHead()->colourKeys.size(), 10u);
    // Its tenth key goes on, so it loops: clock 11 starts over at key 0, clock 16 is in key 4.
    EXPECT_EQ(full->liveHead()->colour.key, 4);
}

TEST_F(EmitterCases, PatternOrderZeroStopsOnTheLastCellOrLoops)
{
    for (uint32_t loop : {0u, 1u}) {
        EmitterParams p = layoutgen::plainEmitter();
        p.patternOn = 1;
        p.patternGrid = 4;
        p.firstCell = 1;
        p.lastCell = 3;
        p.patternLoop = loop;
        p.patternTime = 1;
        p.interval = 1000;
        _vlmCustomParticle* e = makeEmitter<_vlmCustomParticle>(p);
        run(e, 2, 1.0f);
        std::vector<int32_t> cells;
        for (int i = 0; i < 5; ++i) {
            run(e, 1, 1.0f);
            cells.push_back(e->liveHead()->cell);
        }
        const std::vector<int32_t> expected =
            loop ? std::vector<int32_t>{2, 3, 1, 2, 3} : std::vector<int32_t>{2, 3, 3, 3, 3};
        EXPECT_EQ(cells, expected) << "loop " << loop;
        modules.clear();
    }
}

// ---- drawing ----

TEST_F(EmitterCases, ThreeLiveParticlesQueueEighteenVerticesOfUnitQuads)
{
    EmitterParams p = layoutgen::plainEmitter();
    p.burstMin = p.burstMax = 3;
    p.interval = 1000;
    p.facing = 7;
    _vlmCustomParticle* e = makeEmitter<_vlmCustomParticle>(p);
    const std::vector<moduletest::EngineVertex> v = run(e, 3, 0.0f);
    ASSERT_EQ(v.size(), 18u);
    // The second live particle (the middle one) writes vertices 6 to 11: TL, BL, TR, BL, TR, BR.
    const _stParticlePV* second = e->liveHead()->next;
    EXPECT_FLOAT_EQ(v[6].x, second->position.x - 0.5f);
    EXPECT_FLOAT_EQ(v[6].y, second->position.y + 0.5f);
    EXPECT_FLOAT_EQ(v[11].x, second->position.x + 0.5f);
    EXPECT_FLOAT_EQ(v[11].y, second->position.y - 0.5f);
    EXPECT_EQ(v[6].u, 0.0f);
    EXPECT_EQ(v[11].u, 1.0f);
    EXPECT_EQ(v[11].v, 1.0f);
    EXPECT_EQ(v[6].colour, 0xFFFFFFFFu);
}

TEST_F(EmitterCases, TheCameraDistanceMovesParticlesTowardsTheCamera)
{
    EmitterParams p = layoutgen::plainEmitter();
    p.facing = 0;
    p.cameraDistance = 2;
    p.interval = 1000;
    _vlmCustomParticle* e = makeEmitter<_vlmCustomParticle>(p);
    const std::vector<moduletest::EngineVertex> v = run(e, 3, 0.0f);
    ASSERT_EQ(v.size(), 6u);
    EXPECT_FLOAT_EQ(v[0].z, 2.0f) << "camera at z 10";
}

TEST_F(EmitterCases, TheSortGroupIsTheProgramsOffsetOverTheEnvironment)
{
    EmitterParams p = layoutgen::plainEmitter();
    p.interval = 1000;
    p.untexturedCopy = 1;
    _vlmCustomParticle* e = makeEmitter<_vlmCustomParticle>(p);
    e->setPrimitiveSortGroupOffset(40);
    run(e, 3, 0.0f);
    ASSERT_EQ(packetCount(), 2u) << "textured and line copy";
    EXPECT_EQ(packet(0)->pAttribute->usSortGroup, 40u + g_pEnv->GetSortGroup());
    EXPECT_EQ(packet(1)->ulVertexCount, 6u);
}

TEST_F(EmitterCases, LineDensityIsSharedThroughTheRecord)
{
    EmitterParams p = layoutgen::plainEmitter();
    loadWithResources(layoutgen::paramMom(2001, layoutgen::customParticleBlock(p)));
    _vlmCustomParticle* a = make<_vlmCustomParticle>();
    _vlmCustomParticle* b = make<_vlmCustomParticle>();
    a->setEnableLineDensity(true, 0.5f, 3);
    EXPECT_EQ(b->param().u32(cVlmParticleEmitter::kLINE_ON), 1u);
    EXPECT_FLOAT_EQ(b->param().f32(cVlmParticleEmitter::kLINE_DENSITY), 0.5f);
    EXPECT_EQ(a->lineDensityLimit(), 3);
    EXPECT_EQ(b->lineDensityLimit(), 0);
}

TEST_F(EmitterCases, LineDensityFillsTheEmittersPathUpToItsLimit)
{
    EmitterParams p = layoutgen::plainEmitter();
    p.inheritMotion = 1;
    p.interval = 0;
    p.maxCount = 64;
    _vlmCustomParticle* e = makeEmitter<_vlmCustomParticle>(p);
    e->setEnableLineDensity(true, 1.0f, 0);
    ZrMatrix m;
    ZrMatrixInit(&m);
    run(e, 3, 1.0f, &m); // one burst at x 0
    ASSERT_EQ(e->emittedCount(), 1);
    m.m[0][3] = 6; // L 6: k = 5, four extra particles at 1.2 spacing towards the last burst
    run(e, 1, 1.0f, &m);
    EXPECT_EQ(e->emittedCount(), 1 + 4 + 1);
    e->setEnableLineDensity(true, 1.0f, 2);
    m.m[0][3] = 12;
    run(e, 1, 1.0f, &m);
    EXPECT_EQ(e->emittedCount(), 6 + 1 + 1) << "limit 2: one extra";
}

// ---- golden trace ----

// A seeded emitter of many features: a ball of radius 2 with radial speeds, acceleration, a
// turning range about Z, two-key scale and colour sequences, the emitter's own colour keys,
// facing mode 0 at a moving matrix.
EmitterParams tracedEmitter()
{
    EmitterParams p = layoutgen::plainEmitter();
    p.shape = 0;
    p.radius = 2;
    p.velocityMode = 1;
    p.radialSpeed[0] = 0.1f;
    p.radialSpeed[1] = 0.3f;
    const float acc[6] = {0, 0, -0.02f, -0.01f, 0, 0};
    std::memcpy(p.acceleration, acc, sizeof acc);
    p.turn[2].mode = 1;
    p.turn[2].angle[0] = 0;
    p.turn[2].angle[1] = 90;
    p.turn[2].speed[0] = 5;
    p.turn[2].speed[1] = 10;
    p.turn[2].loss = 50;
    p.life = 12;
    p.lifeRange[0] = 80;
    p.lifeRange[1] = 120;
    p.percentTimes = 1;
    p.scaleKeys = {layoutgen::scaleKey(20, 30, 1, 0, 1, {0.5f, 1, 0.5f, 1, 1, 1}),
                   layoutgen::scaleKey(90, 100, 0, 2, 2, {2, 3, 2, 3, 1, 1})};
    p.colourKeys = {layoutgen::colourKey(40, 50, 1, 1, 1, {1, 1, 0.2f, 0.6f, 0, 0.1f}),
                    layoutgen::colourKey(100, 100, 0, 3, 2, {0, 0.2f, 0, 0, 1, 1})};
    p.alphaKeys = {layoutgen::valueKey(50, 50, 1, 0, 1, 0.8f, 1),
                   layoutgen::valueKey(100, 100, 0, 0, 1, 0, 0)};
    p.emitterColourKeys = {
        layoutgen::emitterColourKey(3, 4, 1, 0, 1, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}),
        layoutgen::emitterColourKey(3, 4, 1, 0, 1, {0, 0.5f, 0, 0.5f, 0, 0.5f, 1, 1, 1, 2})};
    p.burstMin = 1;
    p.burstMax = 3;
    p.interval = 2;
    p.maxCount = 32;
    p.facing = 0;
    return p;
}

struct TraceRow
{
    int32_t live;
    float x, y, z;
    uint32_t colour;
    float scaleX;
    int32_t angleZ;
    uint32_t vertices;
};

template <class T>
std::vector<TraceRow> traceOf(EmitterCases& rig, T* e, int frames)
{
    std::vector<TraceRow> rows;
    ZrMatrix m;
    ZrMatrixInit(&m);
    for (int i = 0; i < frames; ++i) {
        m.m[0][3] = 0.25f * float(i);
        rig.newFrameOf(e, 1.0f, &m);
        const _stParticlePV* q = e->liveHead();
        TraceRow r{e->liveCount(), 0, 0, 0, 0, 0, 0, rig.firstVertexCount()};
        if (q) {
            r.x = q->position.x;
            r.y = q->position.y;
            r.z = q->position.z;
            r.colour = q->currentColour.color;
            r.scaleX = q->currentScale[0];
            r.angleZ = q->angle[2];
        }
        rows.push_back(r);
    }
    return rows;
}

void expectTrace(const std::vector<TraceRow>& got, const std::vector<TraceRow>& want)
{
    if (std::getenv("RC_PRINT_TRACE"))
        for (const TraceRow& r : got)
            std::printf("        {%d, %.9gf, %.9gf, %.9gf, 0x%08Xu, %.9gf, %d, %u},\n", r.live, r.x,
                        r.y, r.z, r.colour, r.scaleX, r.angleZ, r.vertices);
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].live, want[i].live) << "frame " << i;
        EXPECT_FLOAT_EQ(got[i].x, want[i].x) << "frame " << i;
        EXPECT_FLOAT_EQ(got[i].y, want[i].y) << "frame " << i;
        EXPECT_FLOAT_EQ(got[i].z, want[i].z) << "frame " << i;
        EXPECT_EQ(got[i].colour, want[i].colour) << "frame " << i;
        EXPECT_FLOAT_EQ(got[i].scaleX, want[i].scaleX) << "frame " << i;
        EXPECT_EQ(got[i].angleZ, want[i].angleZ) << "frame " << i;
        EXPECT_EQ(got[i].vertices, want[i].vertices) << "frame " << i;
    }
}

TEST_F(EmitterCases, GoldenTraceOfASeededFullForm)
{
    _vlmCustomParticle* e = makeEmitter<_vlmCustomParticle>(tracedEmitter());
    // live, head x, y, z, colour, scale x, Z angle, vertices queued
    const std::vector<TraceRow> want = {
        {0, 0.0f, 0.0f, 0.0f, 0x00000000u, 0.0f, 0, 0},
        {0, 0.0f, 0.0f, 0.0f, 0x00000000u, 0.0f, 0, 0},
        {1, 1.41837895f, 1.08117175f, -0.999288678f, 0xFDFFBF99u, 0.732109904f, 16576, 6},
        {1, 1.48400426f, 1.11378801f, -1.07069564f, 0xFBFF8B46u, 0.505099535f, 17832, 6},
        {2, 0.436201334f, -0.289985448f, 0.185419798f, 0xFAFFAC6Cu, 0.99672693f, 10901, 12},
        {2, 0.254954815f, -0.408251882f, 0.245027423f, 0xF6FFAB2Fu, 0.993453801f, 12056, 12},
        {4, 2.3842566f, 0.900723338f, 0.910225153f, 0xF4FD3529u, 0.966568768f, 7611, 24},
        {4, 2.45279455f, 0.928085208f, 0.980775952f, 0xEAFF4B24u, 0.950510979f, 9159, 24},
        {6, 3.02570891f, 0.805694878f, 0.652283967f, 0xFCFFB280u, 0.859264433f, 3761, 36},
        {6, 3.1648016f, 0.861655593f, 0.740737796f, 0xF9FFA444u, 0.785310388f, 4759, 36},
        {7, 2.28201842f, 0.232852012f, -0.104956426f, 0xF8FFB6A9u, 0.980208993f, 9439, 42},
        {7, 2.10749865f, 0.397366971f, -0.188986331f, 0xF1FF775Fu, 0.960417986f, 11045, 42},
    };
    expectTrace(traceOf(*this, e, 12), want);
}

TEST_F(EmitterCases, GoldenTraceOfASeededTwin)
{
    EmitterParams p = tracedEmitter();
    p.rampUp = 4;
    _vlmParticleSystem* e = makeEmitter<_vlmParticleSystem>(p);
    // Two frames later than the full form (the ramp's first bursts are empty); no swing draws.
    const std::vector<TraceRow> want = {
        {0, 0.0f, 0.0f, 0.0f, 0x00000000u, 0.0f, 0, 0},
        {0, 0.0f, 0.0f, 0.0f, 0x00000000u, 0.0f, 0, 0},
        {0, 0.0f, 0.0f, 0.0f, 0x00000000u, 0.0f, 0, 0},
        {0, 0.0f, 0.0f, 0.0f, 0x00000000u, 0.0f, 0, 0},
        {1, 1.91837895f, 1.08210921f, -0.999288678f, 0xF0FFAD6Eu, 0.748337388f, 9491, 6},
        {1, 1.98400426f, 1.11613166f, -1.07069564f, 0xE1FFAB36u, 0.518334389f, 10628, 6},
        {3, 1.17282498f, -0.272169232f, 0.0495779887f, 0xF9FB3C28u, 0.976964533f, 11992, 18},
        {3, 1.00345552f, -0.45197311f, 0.0752431452f, 0xF3FF5821u, 0.953929007f, 13096, 18},
        {5, 2.41115475f, 0.374120057f, 0.193001181f, 0xFCFFBB98u, 0.879320979f, 2346, 30},
        {5, 2.60866952f, 0.525246859f, 0.28571707f, 0xF9FFAD61u, 0.758641958f, 3483, 30},
        {6, 2.76889682f, 0.230933934f, -0.013095906f, 0xFDFFC894u, 0.734293222f, 12652, 36},
        {6, 2.88195515f, 0.289150119f, -0.0186021123f, 0xFCFF9D41u, 0.50691843f, 13469, 36},
    };
    expectTrace(traceOf(*this, e, 12), want);
}

} // namespace
} // namespace gamemodtest
