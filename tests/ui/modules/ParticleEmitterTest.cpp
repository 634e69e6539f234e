// The configurable particle emitter in both its forms, played headless on the game modules' rig:
// construction and start (disabling lists, pool bounds, the shared record's writes), the burst
// and stop rules, births recomputed from the two generators in their order, motion, key
// sequences, facing and the vertices queued, and a short golden trace of a seeded emitter.
#include <gtest/gtest.h>

#include <algorithm>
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
    // Both generators are state shared by the whole test program, so the values a test draws
    // depend on what ran before it unless it resets them. A test that predicts births from the
    // generators must reset right before the step that makes the particle.
    _gVlkEasyRndFloatCounter = 0;
    _sRandom::initRandMT(seed);
}

// The easy random value the n-th draw after a reset gives (n from 1).
float easyAt(uint32_t n)
{
    // The index wraps at 256: n = 256 reads entry 0 and n = 257 reads entry 1 again. Counting
    // starts at 1 because the first draw after the counter is set to 0 reads entry 1, not entry 0.
    return _vlkGetEasyRndFloat(n & 0xFFu);
}

// Fixture of the untraced and golden cases. It builds an emitter from a plain parameter struct and
// plays it frame by frame, and its queries answer for the newest module or the current frame's
// packets. The two forms share the parameter struct but not the record layout, so a test picks the
// form by the type it passes.
class EmitterCases : public GameModuleRig
{
protected:
    // T's id picks the record layout: 2001 takes the custom particle block, any other id the
    // particle system block, so a third emitter type would silently get the second layout. The
    // reset stands after the load and before the construction, so that draws made from
    // construction on start at the first value of both generators.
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
        // Each pass opens a new frame before playing the module, so the packets read below belong
        // to the last step. The vertices are copied out, which lets a caller keep them while it
        // plays further frames. The result is empty when the last step queued nothing, as on the
        // silent steps before the first burst.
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
    // Public, unlike run, because the free templates traceOf and runFeature drive the fixture from
    // outside and cannot reach its protected members.
    void newFrameOf(_vlkMomBase* mom, float dt, const ZrMatrix* m)
    {
        newFrame();
        frame(mom, dt, m);
    }
    // Zero stands for a frame without any packet; the check comes first because packet(0) is not
    // there to be read then.
    uint32_t firstVertexCount() const { return packetCount() > 0 ? packet(0)->ulVertexCount : 0u; }
    const moduletest::EngineVertex* firstVertex() const
    {
        return packetCount() > 0 ? vertices(0) : nullptr;
    }

protected:
    uint32_t paramWord(uint32_t index) const
    {
        // Reads the record of the module made last, so it has to be called before modules.clear():
        // back() on an empty list is undefined. The cast is unchecked and holds as long as the
        // newest module is one of the cVlmGameMom family.
        return static_cast<cVlmGameMom*>(modules.back().get())->param().u32(index);
    }
};

// ---- construction and start ----

struct MissingList
{
    const char* name;
    // A pointer to member lets one row name the list to empty; (p.*row.list).clear() then applies
    // it to a fresh parameter struct, so that in each pass exactly one list is missing.
    std::vector<layoutgen::EmitterKey> EmitterParams::*list;
    bool disables;
};

// The check follows the construction with no frame played, so the lists must already be judged
// when the module is made. This differs from the pattern range, which the tests below look at
// after a first frame. Brightness and the emitter's colour are the two lists of the table that may
// be empty.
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
        // Drops the checked emitter before the other form is made, so that the two do not stand in
        // the list together. Pointers from makeEmitter are not to be used after this.
        modules.clear();
        EXPECT_EQ(makeEmitter<_vlmParticleSystem>(p)->isDisabled(), row.disables) << row.name;
        modules.clear();
    }
}

// The requested count is held between 0 and kMAX_POOL: -5 gives an empty pool, 7 gives 7 and
// 100000 gives the maximum. An empty pool is a valid state, so the emitter stays enabled with it.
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
        // Written as 0 so that the word read back as 1 further down can come only from the start,
        // which writes into the record itself.
        p.emitAllowed = 0;
        _vlmCustomParticle* e = makeEmitter<_vlmCustomParticle>(p);
        // One frame has to pass for the start to have happened. It is also early enough that no
        // burst has taken a particle, so the whole pool can still be counted in the idle list.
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

// A grid of n has n x n cells, numbered from 0: with 4, cell 15 is the last one allowed and 16
// disables, as -1 does. A grid of 0 has no cells, so even the range 0 to 0 disables. A range that
// runs downwards, 3 to 1, is accepted.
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
            // The order is 1 when the first cell is not below the last, which includes a range of
            // one cell, and 0 otherwise: 0 to 15 gives 0, 3 to 1 gives 1. It is checked on enabled
            // emitters alone.
            EXPECT_EQ(e->frameOrder(), row.first >= row.last ? 1 : 0);
        }
        modules.clear();
    }
}

// Normals are numbered from 0, and 6 is the first value refused. The start then returns before the
// pool is made, so five frames later there is neither a pool nor a live particle, although the
// first burst would have come on the third frame.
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
    // Equal bounds fix the burst size, which makes the total a plain count of bursts: 3 per burst
    // on steps 3, 5 and 7. The same device is used throughout these tests to take chance out of a
    // range.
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
        // With interval 0 the bursts of 4 come on every step from the third, so the total goes 4,
        // 8, 12. At 8 the limit is not yet reached and another whole burst is made; at 12 it is,
        // and steps 6 to 8 add nothing.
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
        // Emission time starts counting with the first emitting step, not with the first frame.
        // Times 1 and 2 lie under 2.5 and make one particle each; at time 3 the rule stops the
        // rest of the eight steps.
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
        // The switch is a word in the emitter's record, so a program can turn emission off while
        // the emitter runs. The start sets it to 1, hence it is cleared here after three steps and
        // not in the parameters.
        e->param().setU32(kVLM_CUSTOM_PARTICLE_MAP.emitAllowed, 0);
        // Taken after the switch is cleared but before another step, so the exact comparison below
        // shows that three whole steps left the timer untouched.
        const float timer = e->emissionTimer();
        run(e, 3, 1.0f);
        EXPECT_EQ(e->emittedCount(), 1);
        EXPECT_EQ(e->emissionTimer(), timer) << "the timer stands while the burst count is 0";
    }
}

// The ramp scales the burst size by the emitting time over rampUp and cuts the fraction: 10 x 1 /
// 4 = 2.5 makes 2, 10 x 3 / 4 = 7.5 makes 7. The two silent steps do not count towards the ramp,
// which begins with the third.
TEST_F(EmitterCases, TheTwinRampsItsBurstSizeUpOverTheRampTime)
{
    EmitterParams p = layoutgen::plainEmitter();
    p.interval = 0;
    p.burstMin = p.burstMax = 10;
    p.rampUp = 4;
    // Wide enough for the 44 particles the eight steps make, so that the burst sizes are not held
    // down by an exhausted pool.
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

// Without a ramp the cleared switch ends emission on the very next step. With rampDown 4 the
// bursts shrink first: the stopping time is counted from the cleared switch, and 8 x (4 - 1) / 4
// gives 6 on the first step after it.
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
    // The expected values follow from two rules the birth keeps: the twister supplies the place
    // and the easy table the velocity, and both are drawn in the order z, y, x although the record
    // stores its ranges in the order x, y, z.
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
    // The values are read ahead from the same seed and the generators are then reset once more, so
    // that the emitter draws exactly these. Without the second reset its birth would begin at the
    // fourth twister value.
    const float mt1 = _sRandom::getRandMT_F32();
    const float mt2 = _sRandom::getRandMT_F32();
    const float mt3 = _sRandom::getRandMT_F32();
    resetRandom();
    // Step time 0 still bursts because the interval is 0, and it leaves the newborn particle where
    // it was placed, so the position can be compared directly with the draws.
    run(e, 1, 0.0f, &m);
    ASSERT_EQ(e->liveCount(), 1);
    const _stParticlePV* q = e->liveHead();
    // With step time 0 the draw pass does not move it.
    EXPECT_FLOAT_EQ(q->position.z, 3 - 4 + 8 * mt1);
    // Each axis starts at the centre less half the box and adds the size times the draw: y runs
    // from 2 - 3 = -1 to 5. On x the emitter matrix adds its 10, so that axis runs from 9 to 13.
    EXPECT_FLOAT_EQ(q->position.y, 2 - 3 + 6 * mt2);
    EXPECT_FLOAT_EQ(q->position.x, 10 + 1 - 2 + 4 * mt3);
    const uint32_t first = 10; // after 9 draws of the emitter sequences and the burst
    // A velocity range is its lower bound plus its width times the draw: z lies between -3 and -2
    // and takes the tenth easy value, y between 2 and 4 the eleventh, x between -1 and 1 the
    // twelfth.
    EXPECT_FLOAT_EQ(q->startVelocity.z, -3 + 1 * easyAt(first));
    EXPECT_FLOAT_EQ(q->startVelocity.y, 2 + 2 * easyAt(first + 1));
    EXPECT_FLOAT_EQ(q->startVelocity.x, -1 + 2 * easyAt(first + 2));
}

// The first twister value of the birth, taken modulo 6, picks the face. Faces go in pairs for x, y
// and z, the even one on the positive side: face 3 is y at minus half of 4, that is -2. Only the
// coordinate fixed by the face is compared; the other two are drawn afterwards.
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
    // Indexing from x relies on the three floats of the position lying next to each other in
    // memory.
    const float* pos = &q->position.x;
    EXPECT_FLOAT_EQ(pos[int(onFace[face][0])], onFace[face][1]) << "face " << face;
}

// The percent range applies to the base life: 50 to 150 percent of 20 gives 10 to 30, and a draw
// of 0.5 gives exactly 20. The span kept next to it is the life less 3.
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

    // The same parameters serve again with the other distribution, and e is made anew because
    // modules.clear() has just ended the emitter it pointed to.
    p.lifeDistribution = 1;
    e = makeEmitter<_vlmCustomParticle>(p);
    run(e, 2, 0.0f);
    resetRandom();
    run(e, 1, 0.0f);
    const float life = e->liveHead()->life;
    // The middle of 10 .. 30 plus a term between -1 and 1.
    EXPECT_GE(life, 19.0f);
    EXPECT_LE(life, 21.0f);
    // A draw r between 0 and 1 gives a cosine between 1 and 0, which the emitter adds to or takes
    // from the middle life of 20. The sign is not predicted here, so the distance from 20 is
    // compared instead of the life.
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
    // An interval this long leaves the first burst as the only one within the test, so the head of
    // the live list stays the same particle and q can be kept across the later steps.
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

// Under rule 0 a particle dies when its age reaches its life, so 2.5 and 3.0 both leave two passes
// at step 1. Rules 1 and 2 compare life with the length of the step instead: rule 1 keeps a step
// of 1 under a life of 3 and ends it at 1, rule 2 keeps it above 0.5 and ends it at 1.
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
            // A particle that died in this pass can still head the live list with its flag set,
            // since it is taken out on the next step. Both signs therefore count as dead, and the
            // null check has to come first.
            if (!e->liveHead() || e->liveHead()->dead)
                break;
            ++alive;
        }
        EXPECT_EQ(alive, row.passesAlive) << "rule " << row.rule << " life " << row.life;
        modules.clear();
    }
}

// Death and removal are two steps: the pass that finds the particle behind the camera sets its
// flag and leaves it in the live list, and the next step takes it out. Code that walks the live
// list must expect flagged entries.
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

// The first step would carry the particle to (1, -2, 0), below the plane at y = -1, so it is put
// on the plane. With restitution 100 the normal component keeps its size and changes sign, -2 to
// 2, while x stays 1. The local and the carried start velocity both have to turn, and the contact
// flag is set.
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
    // A copy, because q points at the living particle and would show its later position. The x
    // speed of 1 would have moved it three units by the second check if the contact did not hold
    // it.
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
    // The emitter's own colour is the value a particle's colour sequence starts from. This key
    // makes it black, so the red seen below is what the particle's key adds.
    p.emitterColourKeys = {
        layoutgen::emitterColourKey(1, 1, 0, 0, 1, {0, 0, 0, 0, 0, 0, 1, 1, 1, 1})};
    p.colourKeys = {layoutgen::colourKey(4, 4, 0, 0, 1, {1, 1, 0.5f, 0.5f, 0, 0})};
    p.interval = 1000;
    _vlmCustomParticle* e = makeEmitter<_vlmCustomParticle>(p);
    std::vector<uint32_t> red;
    // The two silent steps also give the emitter's key, one time unit long, time to reach black
    // before the particle is born on the third.
    run(e, 2, 1.0f);
    for (int i = 0; i < 6; ++i) {
        run(e, 1, 1.0f);
        red.push_back(e->liveHead()->currentColour.getR());
    }
    // From black to 255 over 4 time units, linear, then held.
    EXPECT_EQ(red, (std::vector<uint32_t>{63, 127, 191, 255, 255, 255}));
    EXPECT_EQ(e->liveHead()->currentColour.getG(), 127u);
}

// The fourth argument of the key, 4 here against 0 in the linear ones, selects the hold. After
// four steps the particle is two units into a key of four units towards alpha 0; a linear key
// would show 127 by then, the hold still shows 255.
TEST_F(EmitterCases, AHoldKeyKeepsTheSegmentsStartValue)
{
    EmitterParams p = layoutgen::plainEmitter();
    p.alphaKeys = {layoutgen::valueKey(4, 4, 0, 4, 1, 0, 0)};
    p.interval = 1000;
    _vlmCustomParticle* e = makeEmitter<_vlmCustomParticle>(p);
    run(e, 4, 1.0f);
    EXPECT_EQ(e->liveHead()->currentColour.getA(), 255u) << "the emitter's alpha 1 held";
}

// Both forms get the same fifteen keys but keep a different number of them. Cutting the list to
// ten also removes the key that ends the sequence, so the full form loops where the twin comes to
// rest on its last key.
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
    // Far longer than the sixteen steps played after the silent ones, so that the particle is
    // still the head of the live list when its keys are read.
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

// The particle has moved on by one cell at the end of its birth step, so the first cell recorded
// is 2 although the range starts at 1. At the end of the range the sequence stays on 3 without the
// loop and goes back to 1 with it.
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
    // Step time 0 keeps the particles at their places of birth, so the quads can be checked
    // against the live positions. Three particles at two triangles each make 18 vertices, in the
    // order of the live list.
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

// The quad is shifted along the line from the particle to the eye, not along a fixed axis. For a
// particle at the origin and an eye at z 10 a distance of 2 puts the corner at z 2.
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

// The program's 40 is added to the environment's group, which is read at the check and not assumed
// to be 0. The line copy is queued as a second packet after the textured one and holds the same
// six vertices for one particle.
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
    // Loaded once and made twice, so both emitters sit on one record. makeEmitter would load a
    // record for each. The switch and the density are written to that record and show up in b; the
    // limit is kept in the emitter itself, so b still has 0.
    loadWithResources(layoutgen::paramMom(2001, layoutgen::customParticleBlock(p)));
    _vlmCustomParticle* a = make<_vlmCustomParticle>();
    _vlmCustomParticle* b = make<_vlmCustomParticle>();
    a->setEnableLineDensity(true, 0.5f, 3);
    EXPECT_EQ(b->param().u32(cVlmParticleEmitter::kLINE_ON), 1u);
    EXPECT_FLOAT_EQ(b->param().f32(cVlmParticleEmitter::kLINE_DENSITY), 0.5f);
    EXPECT_EQ(a->lineDensityLimit(), 3);
    EXPECT_EQ(b->lineDensityLimit(), 0);
}

// A move of 6 between bursts at density 1 splits the path into five parts of 1.2, which gives four
// extra particles besides the burst's own. Limit 0 does not restrict them. With limit 2 the same
// length of path, from 6 to 12, adds one extra.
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
    // The golden traces and every row of kFeatures start from this record, so a change to one
    // field here makes all those numbers invalid. Most fields are true ranges, not equal pairs:
    // nearly each of them then depends on its own draw, and a draw added, dropped or moved shows
    // in what follows.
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
    // The live count and the vertex count describe the whole emitter, the fields between them the
    // head of the live list. They stay zero while no particle lives.
    int32_t live;
    float x, y, z;
    uint32_t colour;
    float scaleX;
    int32_t angleZ;
    uint32_t vertices;
};

// Plays the emitter along x, a quarter unit per frame, and records one row after each frame. The
// movement makes births depend on the current matrix. The generators are not reset here: the trace
// counts on makeEmitter having done so just before.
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

// With RC_PRINT_TRACE set, the rows are printed in the form of the tables in this file before
// anything is compared, so a failing trace still prints. Nine significant digits are enough to
// bring a float back exactly.
void expectTrace(const std::vector<TraceRow>& got, const std::vector<TraceRow>& want)
{
    if (std::getenv("RC_PRINT_TRACE"))
        for (const TraceRow& r : got)
            std::printf("        {%d, %.9gf, %.9gf, %.9gf, 0x%08Xu, %.9gf, %d, %u},\n", r.live, r.x,
                        r.y, r.z, r.colour, r.scaleX, r.angleZ, r.vertices);
    // A different length ends this function before the loop, which would otherwise index past the
    // shorter list. The assertion leaves only this helper; the calling test goes on.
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

// The rows pin the order of the draws as well as the formulas. The live count grows on every
// second frame from the third, in line with interval 2 and bursts of 1 to 3, and each living
// particle queues six vertices.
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
    // Interval 2 with a ramp of 4 gives bursts at a fraction of 1 to 3, and a fraction under 1 is
    // cut to no particle. The first birth therefore waits until the fifth row.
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

// Each feature of the seeded emitter, pinned after eight frames by the head particle and the
// first vertex queued: a changed constant or draw order in any of them fails its row.
struct FeatureRow
{
    const char* name;
    bool twin;
    // A lambda without captures converts to this plain function pointer, which lets the table be
    // constant. It changes a fresh copy of the seeded record, so a row states only what differs
    // from it and rows do not influence each other.
    void (*apply)(EmitterParams&);
    int32_t live;
    float head[3];
    float vertex[3];
    uint32_t colour;
};

struct FeatureResult
{
    int32_t live;
    float head[3];
    float vertex[3];
    uint32_t colour;
};

// The emitter moves on x and y at once, so that features built on its movement see a slanted path.
// A result without a live particle or a queued vertex keeps zeros in that part, which then fails
// against its row instead of reading through a null pointer.
template <class T>
FeatureResult runFeature(EmitterCases& rig, T* e)
{
    ZrMatrix m;
    ZrMatrixInit(&m);
    for (int i = 0; i < 8; ++i) {
        m.m[0][3] = 0.25f * float(i);
        m.m[1][3] = 0.1f * float(i);
        rig.newFrameOf(e, 1.0f, &m);
    }
    FeatureResult r{e->liveCount(), {0, 0, 0}, {0, 0, 0}, 0};
    if (const _stParticlePV* q = e->liveHead()) {
        r.head[0] = q->position.x;
        r.head[1] = q->position.y;
        r.head[2] = q->position.z;
        r.colour = q->currentColour.color;
    }
    const moduletest::EngineVertex* v = rig.firstVertex();
    if (v) {
        r.vertex[0] = v->x;
        r.vertex[1] = v->y;
        r.vertex[2] = v->z;
    }
    return r;
}

// Head and vertex are both needed. Facings 1, 2, 4 and 7 share one head position, because they
// change the quad and not the motion, and differ in the vertex alone. Features that add draws at
// birth, such as the swing, move the head and the colour too, since every later value comes from
// another place in the generators.
const FeatureRow kFeatures[] = {
    {"facing 1 upright to the camera", false, [](EmitterParams& p) { p.facing = 1; },
     4, {2.45279455f, 1.52808523f, 0.980775952f}, {1.80702221f, 1.49256098f, 0.796013236f}, 0xEAFF4B24u},
    {"facing 2 about the fixed y axis", false, [](EmitterParams& p) { p.facing = 2; p.fixedAxis = 1; },
     4, {2.45279455f, 1.52808523f, 0.980775952f}, {1.80937433f, 1.49256098f, 0.787143409f}, 0xEAFF4B24u},
    {"facing 3 about the inherited movement", false, [](EmitterParams& p) { p.facing = 3; p.inheritMotion = 1; p.shareMin = 50; p.shareMax = 100; },
     5, {0.36645484f, -0.406267643f, -0.62069726f}, {0.165189117f, -0.377497375f, 0.0116348863f}, 0xF2FFA01Cu},
    {"facing 4 by the screen angle", false, [](EmitterParams& p) { p.facing = 4; },
     4, {2.45279455f, 1.52808523f, 0.980775952f}, {2.08115745f, 1.91688037f, 0.879708588f}, 0xEAFF4B24u},
    {"facing 7 without facing", false, [](EmitterParams& p) { p.facing = 7; },
     4, {2.45279455f, 1.52808523f, 0.980775952f}, {1.97753906f, 1.79942f, 0.980775952f}, 0xEAFF4B24u},
    {"camera distance 2", false, [](EmitterParams& p) { p.cameraDistance = 2; },
     4, {2.45279455f, 1.52808523f, 0.980775952f}, {1.26560283f, 1.16986978f, 2.88539743f}, 0xEAFF4B24u},
    {"follow with drag", false, [](EmitterParams& p) { p.inheritMotion = 1; p.followWeight = 60; p.followSpeed = 1; p.followDecay = 10; p.drag = 5; },
     5, {2.86467147f, 0.98819679f, -0.14295046f}, {2.47929358f, 0.692122042f, -0.14295046f}, 0xF2FFA01Cu},
    {"swing in a random plane", false, [](EmitterParams& p) { p.swing = 1; p.swingPlane = 3; p.swingJitter = 30; p.swingRedraw[0] = 1; p.swingRedraw[1] = 2; p.swingPeriod = 4; p.swingDistance = 6; p.swingAmplitude = 0.5f; p.swingGravity = 10; },
     3, {1.45885623f, -0.357434303f, -0.468933463f}, {1.19784439f, -0.842803597f, -0.468933463f}, 0xFEFFBD0Fu},
    {"plane stick with alignment", false, [](EmitterParams& p) { p.planeOn = 1; p.planeDistance = -0.5f; p.contactResponse = 1; p.alignAxis = 2; p.raise = 0.1f; },
     4, {2.45279455f, 1.52808523f, 0.980775952f}, {1.78356814f, 1.49256098f, 0.980775952f}, 0xEAFF4B24u},
    {"plane bounce", false, [](EmitterParams& p) { p.planeOn = 1; p.planeDistance = -0.5f; p.contactResponse = 2; p.restitution = 80; p.friction = 20; p.randomPart = 10; },
     4, {2.45279455f, 1.52808523f, 0.980775952f}, {1.78438878f, 1.49252057f, 0.980775952f}, 0xEAFF4B24u},
    {"sphere surface", false, [](EmitterParams& p) { p.shape = 1; },
     4, {0.352452695f, 2.09292173f, 1.55812478f}, {-0.316773713f, 2.0573976f, 1.55812478f}, 0xEAFF4B24u},
    {"box surface", false, [](EmitterParams& p) { p.shape = 3; p.box[0] = 2; p.box[1] = 3; p.box[2] = 4; },
     4, {0.291955531f, -0.715465248f, 2.25998521f}, {-0.377270877f, -0.750989437f, 2.25998521f}, 0xEAFF4B24u},
    {"box volume", false, [](EmitterParams& p) { p.shape = 2; p.box[0] = 2; p.box[1] = 3; p.box[2] = 4; },
     4, {0.676939607f, 2.21182132f, 2.23508143f}, {0.00771319866f, 2.17629719f, 2.23508143f}, 0xEAFF4B24u},
    {"velocity ranges", false, [](EmitterParams& p) { p.velocityMode = 0; p.velocity[0] = -0.1f; p.velocity[1] = 0.1f; p.velocity[2] = 0.2f; p.velocity[3] = 0.3f; p.velocity[4] = -0.05f; p.velocity[5] = 0; },
     4, {2.2396574f, 0.0237889737f, 1.37236226f}, {1.71451116f, -0.314988792f, 1.37236226f}, 0xF9FF4F17u},
    {"death by step length", false, [](EmitterParams& p) { p.deathRule = 1; p.life = 0.25f; },
     3, {2.49763298f, 1.42677641f, 0.990439057f}, {1.12816799f, 2.1709168f, 0.990439057f}, 0x001E00FFu},
    {"turning about x and y", false, [](EmitterParams& p) { p.turn[0].mode = 2; p.turn[0].speed[0] = 10; p.turn[0].speed[1] = 20; p.turn[0].speedFactor = 50; p.turn[1].mode = 1; p.turn[1].angle[1] = 45; p.turn[1].speed[1] = 30; p.facing = 1; },
     4, {2.45279455f, 1.52808523f, 0.980775952f}, {1.92510653f, 1.60670245f, 1.34667611f}, 0xEAFF4B24u},
    {"pattern backwards from a random cell", false, [](EmitterParams& p) { p.patternOn = 1; p.patternGrid = 2; p.firstCell = 3; p.lastCell = 0; p.patternBackwards = 1; p.patternRandomStart = 1; p.patternTime = 1; p.patternLoop = 1; },
     4, {2.97741365f, 0.452912241f, -1.93352616f}, {2.30818725f, 0.417388022f, -1.93352616f}, 0xEAFF4B24u},
    {"stop after three", false, [](EmitterParams& p) { p.stopRule = 1; p.stopValue = 3; },
     4, {2.45279455f, 1.52808523f, 0.980775952f}, {1.78356814f, 1.49256098f, 0.980775952f}, 0xEAFF4B24u},
    {"line density", false, [](EmitterParams& p) { p.inheritMotion = 1; p.lineDensityOn = 1; p.lineDensity = 3; },
     5, {-0.0144045055f, -0.558611393f, -0.62069726f}, {-0.399782449f, -0.854686141f, -0.62069726f}, 0xF2FFA01Cu},
    {"scale link 4", false, [](EmitterParams& p) { p.scaleLink = 4; },
     4, {2.45279455f, 1.52808523f, 0.980775952f}, {1.78356814f, 1.46586287f, 0.980775952f}, 0xEAFF4B24u},
    {"leaf colour added", false, [](EmitterParams& p) { p.useLeafColour = 1; p.blendMode = 4; },
     4, {2.45279455f, 1.52808523f, 0.980775952f}, {1.78356814f, 1.49256098f, 0.980775952f}, 0xFFFFFFFFu},
    {"life by the cosine rule", false, [](EmitterParams& p) { p.lifeDistribution = 1; },
     4, {2.97741365f, 0.452912241f, -1.93352616f}, {2.30898428f, 0.417271137f, -1.93352616f}, 0xEBFF4B24u},
    {"twin ramp down", true, [](EmitterParams& p) { p.stopRule = 2; p.stopValue = 5; p.rampDown = 3; },
     4, {2.9591732f, 2.07331204f, 1.43600416f}, {2.50738382f, 2.06152034f, 1.43600416f}, 0xFAFF6822u},
    {"twin facing 3 about its step", true, [](EmitterParams& p) { p.facing = 3; },
     5, {2.10866952f, 1.12622344f, 0.28571707f}, {1.77318132f, 1.30018401f, 0.759091914f}, 0xF6FF7311u},
    {"twin facing 4", true, [](EmitterParams& p) { p.facing = 4; },
     5, {2.10866952f, 1.12622344f, 0.28571707f}, {1.81954384f, 1.60582662f, 0.222956836f}, 0xF6FF7311u},
    {"twin fifteen colour keys", true, [](EmitterParams& p) { p.colourKeys.clear(); for (int k = 0; k < 15; ++k) p.colourKeys.push_back(layoutgen::colourKey(float(k), float(k + 1), k < 14 ? 1 : 0, uint32_t(k % 5), 2, {0, 1, 0, 1, 0, 1})); },
     4, {2.9591732f, 2.10163236f, 1.43600416f}, {2.44738865f, 1.86589766f, 1.43600416f}, 0xF7FFFF6Au},
};

TEST_F(EmitterCases, EveryFeatureOfTheSeededEmitterIsPinned)
{
    for (const FeatureRow& row : kFeatures) {
        EmitterParams p = tracedEmitter();
        row.apply(p);
        FeatureResult r;
        if (row.twin)
            r = runFeature(*this, makeEmitter<_vlmParticleSystem>(p));
        else
            r = runFeature(*this, makeEmitter<_vlmCustomParticle>(p));
        // Prints each result in the layout of its table row, with the word APPLY where the lambda
        // belongs; the lambda has to be kept from the existing row.
        if (std::getenv("RC_PRINT_TRACE"))
            std::printf("    {\"%s\", %s, %s, %d, {%.9gf, %.9gf, %.9gf}, {%.9gf, %.9gf, %.9gf}, 0x%08Xu},\n",
                        row.name, row.twin ? "true" : "false", "APPLY", r.live, r.head[0], r.head[1],
                        r.head[2], r.vertex[0], r.vertex[1], r.vertex[2], r.colour);
        EXPECT_EQ(r.live, row.live) << row.name;
        for (int i = 0; i < 3; ++i) {
            EXPECT_FLOAT_EQ(r.head[i], row.head[i]) << row.name << " head " << i;
            EXPECT_FLOAT_EQ(r.vertex[i], row.vertex[i]) << row.name << " vertex " << i;
        }
        EXPECT_EQ(r.colour, row.colour) << row.name;
        modules.clear();
    }
}

// ---- traces derived from the formulas ----
//
// One particle born on the third frame of a still emitter, both generators reset just before
// that frame as the tests above do. With one-key emitter lists the third step draws the
// emitter colour (five easy values), its scale (three) and the burst (one) before the birth, so
// the birth's easy draws start at the tenth and its twister draws at the first. Each case
// computes the head particle's place, and the first vertex queued, over the first frames from
// the record's fields.

struct V3
{
    // The defaults make V3{} the origin, which the cases below use for a sum not yet begun or a
    // centre not given.
    float x = 0, y = 0, z = 0;
};
V3 operator+(V3 a, V3 b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
V3 operator-(V3 a, V3 b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
V3 operator*(V3 a, float s)
{
    return {a.x * s, a.y * s, a.z * s};
}
float dot(V3 a, V3 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
float len(V3 a)
{
    return std::sqrt(dot(a, a));
}
V3 unit(V3 a)
{
    // A zero vector has no direction and would give infinities or NaN here, so callers must pass
    // one with a length.
    return a * (1.0f / len(a));
}
V3 cross(V3 a, V3 b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

constexpr float kPI = 3.14159265f;
// Nine easy values are spent before the birth: five for the emitter's colour, three for its scale
// and one for the burst. Emitters with longer emitter lists would not keep this count, so the
// cases below stay with one key in each.
constexpr uint32_t kBIRTH_EASY = 10;
// The easy draws of a birth with velocity mode 2 and neither swing nor inherited movement:
// acceleration 3, life 1, turning 6, colour 4, alpha 2, brightness 2, scale 4.
constexpr uint32_t kBIRTH_DRAWS = 22;

// Between a and b by the n-th easy value.
float between(float a, float b, uint32_t n)
{
    // The engine draws for a range even if its bounds are equal. A caller must therefore count n
    // on for such a field too, or every later expectation reads the wrong value.
    return a + (b - a) * easyAt(n);
}

// The twister values of a reset generator, in drawing order.
struct Twister
{
    // Resets on entry so that the values start at the first, and again on exit so that the emitter
    // draws the same ones. An instance has to be closed in its own block before the step it
    // predicts; both resets also put the easy counter back to 0.
    Twister() { resetRandom(); }
    ~Twister() { resetRandom(); }
    float f() { return _sRandom::getRandMT_F32(); }
    uint32_t u() { return _sRandom::getRandMT_U32(); }
};

// The ball's place: radius R MT1, direction (2 MT4 - 1, 2 MT3 - 1, 2 MT2 - 1).
V3 ballPlace(Twister& mt, V3 c, float radius)
{
    // Four values are used, the radius first and then the direction from its last component to its
    // first. They are drawn in separate initialisers because the order matters, and the order in
    // which function arguments are evaluated is not fixed.
    const float r = radius * mt.f();
    const float m2 = mt.f(), m3 = mt.f(), m4 = mt.f();
    return c + unit(V3{2 * m4 - 1, 2 * m3 - 1, 2 * m2 - 1}) * r;
}

V3 headOf(const _stParticlePV* q)
{
    return {q->position.x, q->position.y, q->position.z};
}

void expectNear(V3 got, V3 want, const char* what, int frame)
{
    // The tolerance allows for rounding: these cases recompute the formulas with their own order
    // of operations, while the golden traces compare nearly to the last bit.
    EXPECT_NEAR(got.x, want.x, 1e-4f) << what << " x, frame " << frame;
    EXPECT_NEAR(got.y, want.y, 1e-4f) << what << " y, frame " << frame;
    EXPECT_NEAR(got.z, want.z, 1e-4f) << what << " z, frame " << frame;
}

// Adds to the fixture what the derived cases need: a start that ends just before the birth frame,
// a single step with or without a reset, and the camera's directions for the facing cases. Frames
// are numbered from 1 there, so the birth is on frame 3.
class EmitterTraces : public EmitterCases
{
protected:
    // Makes the emitter and runs its first two (silent) frames at the matrix.
    template <class T = _vlmCustomParticle>
    T* twoFrames(const EmitterParams& p, const ZrMatrix* m = nullptr)
    {
        T* e = makeEmitter<T>(p);
        run(e, 2, 1.0f, m);
        return e;
    }
    // One frame of step 1 after the generators are reset (first) or not.
    void step(_vlkMomBase* e, const ZrMatrix* m = nullptr, bool reset = false)
    {
        // The reset belongs to the birth frame alone. Later frames must go on from where the birth
        // left the generators, because features such as the swing draw on every step.
        if (reset)
            resetRandom();
        newFrameOf(e, 1.0f, m);
    }
    V3 firstCorner() const
    {
        const moduletest::EngineVertex* v = firstVertex();
        // Without a queued vertex the origin is returned, so a missing quad shows as a wrong
        // corner where the expected one lies elsewhere.
        return v ? V3{v->x, v->y, v->z} : V3{};
    }
    V3 eye() const { return {camera.vEye.x, camera.vEye.y, camera.vEye.z}; }
    V3 cameraUp() const
    {
        // The second row of the view matrix is the camera's up direction in world space. It is
        // brought to length 1 before the facing cases cross it with the direction to the eye.
        return unit(V3{camera.mView.m[1][0], camera.mView.m[1][1], camera.mView.m[1][2]});
    }
    // The screen plane place of a point: the view rows and the projection's row sums.
    void viewTransform(V3 p, float& x, float& y) const
    {
        const auto& v = camera.mView.m;
        const auto& pr = camera.mProjection.m;
        float z = v[2][0] * p.x + v[2][1] * p.y + v[2][2] * p.z + v[2][3];
        // A point in the eye's plane would divide by zero, so its depth is taken as 1. Depth keeps
        // its sign otherwise, and y is negated below, so screen y grows downwards as seen against
        // the view's up.
        if (std::fabs(z) < 1.1920929e-7f)
            z = 1;
        const float row0 = pr[0][0] + pr[0][1] + pr[0][2] + pr[0][3];
        const float row1 = pr[1][0] + pr[1][1] + pr[1][2] + pr[1][3];
        x = 50 * row0 * (v[0][0] * p.x + v[0][1] * p.y + v[0][2] * p.z + v[0][3]) / z;
        y = -(50 / camera.fAspect) * row1
            * (v[1][0] * p.x + v[1][1] * p.y + v[1][2] * p.z + v[1][3]) / z;
    }
};

// Each shape uses up a different number of twister values: the ball four, the sphere surface
// three, the box volume three, the box surface one whole number and two fractions. The place is
// worked out around the record's centre first, and the emitter's offset is added last.
TEST_F(EmitterTraces, EachShapePlacesItsParticleFromTheTwisterCarriedByTheEmitter)
{
    const V3 c{1, 2, -3};
    const V3 b{2, 3, 4};
    ZrMatrix m;
    ZrMatrixInit(&m);
    m.m[0][3] = 0.5f;
    m.m[1][3] = -0.25f;
    const V3 shift{0.5f, -0.25f, 0};
    for (uint32_t shape : {0u, 1u, 2u, 3u}) {
        EmitterParams p = layoutgen::plainEmitter();
        p.shape = shape;
        p.centre[0] = c.x;
        p.centre[1] = c.y;
        p.centre[2] = c.z;
        p.radius = 2;
        p.box[0] = b.x;
        p.box[1] = b.y;
        p.box[2] = b.z;
        p.interval = 1000;
        _vlmCustomParticle* e = twoFrames(p, &m);
        V3 q;
        {
            Twister mt;
            if (shape == 0) {
                q = ballPlace(mt, c, 2);
            } else if (shape == 1) {
                // No radius is drawn on the surface, the direction alone is, again from its last
                // component to its first, and it is stretched to the full radius of 2.
                const float m1 = mt.f(), m2 = mt.f(), m3 = mt.f();
                q = c + unit(V3{2 * m3 - 1, 2 * m2 - 1, 2 * m1 - 1}) * 2;
            } else if (shape == 2) {
                q.z = c.z - b.z / 2 + b.z * mt.f();
                q.y = c.y - b.y / 2 + b.y * mt.f();
                q.x = c.x - b.x / 2 + b.x * mt.f();
            } else {
                const uint32_t face = mt.u() % 6u;
                const float m1 = mt.f(), m2 = mt.f();
                // Odd faces lie on the negative side. For face 3 the fixed coordinate is y = 2 -
                // 0.5 x 3 = 0.5; of the two free coordinates the first draw goes to the later
                // axis, here z, and the second to x.
                const float sign = (face & 1u) ? -0.5f : 0.5f;
                if (face < 2)
                    q = {c.x + sign * b.x, c.y - b.y / 2 + b.y * m2, c.z - b.z / 2 + b.z * m1};
                else if (face < 4)
                    q = {c.x - b.x / 2 + b.x * m2, c.y + sign * b.y, c.z - b.z / 2 + b.z * m1};
                else
                    q = {c.x - b.x / 2 + b.x * m2, c.y - b.y / 2 + b.y * m1, c.z + sign * b.z};
            }
        }
        q = q + shift;
        // The second pass shows that a particle without velocity stays put after its birth, and
        // that the emitter's offset is applied once and not on every step.
        for (int frame = 3; frame <= 4; ++frame) {
            step(e, &m, frame == 3);
            ASSERT_EQ(e->liveCount(), 1) << "shape " << shape;
            expectNear(headOf(e->liveHead()), q, "place", frame);
            EXPECT_EQ(firstVertexCount(), 6u);
            // Facing 7, scale 1: the top left corner is the place less half a unit in x.
            expectNear(firstCorner(), q + V3{-0.5f, 0.5f, 0}, "top left", frame);
            EXPECT_EQ(firstVertex()->colour, 0xFFFFFFFFu);
        }
        modules.clear();
    }
}

TEST_F(EmitterTraces, VelocityModesMoveTheParticleFrameByFrame)
{
    // Radial: the speed is drawn from the twister after the ball's four values, along q - c.
    {
        EmitterParams p = layoutgen::plainEmitter();
        p.shape = 0;
        p.radius = 2;
        p.velocityMode = 1;
        p.radialSpeed[0] = 0.1f;
        p.radialSpeed[1] = 0.3f;
        p.interval = 1000;
        _vlmCustomParticle* e = twoFrames(p);
        V3 q, v;
        {
            Twister mt;
            q = ballPlace(mt, {}, 2);
            // The fifth twister value, after the ball's four. It gives a speed between 0.1 and
            // 0.3, directed from the centre, here the origin, through the place of birth.
            const float speed = 0.1f + 0.2f * mt.f();
            v = unit(q) * speed;
        }
        for (int frame = 3; frame <= 5; ++frame) {
            step(e, nullptr, frame == 3);
            expectNear(headOf(e->liveHead()), q + v * float(frame - 2), "radial", frame);
        }
        modules.clear();
    }
    // Ranges: velocity z, y, x then acceleration z, y, x from the easy table; the acceleration
    // starts at its rate and grows by it every step before it is added.
    for (uint32_t mode : {0u, 3u}) {
        EmitterParams p = layoutgen::plainEmitter();
        p.velocityMode = mode;
        const float vel[6] = {-1, 1, 0.5f, 1, -0.2f, 0};
        std::memcpy(p.velocity, vel, sizeof vel);
        const float acc[6] = {0, 0.1f, -0.2f, -0.1f, 0.05f, 0.05f};
        std::memcpy(p.acceleration, acc, sizeof acc);
        p.interval = 1000;
        _vlmCustomParticle* e = twoFrames(p);
        // The count starts at the same place for both modes, but mode 3 draws no velocity: its
        // acceleration takes values 10 to 12, while mode 0 spends those on the velocity and gives
        // the acceleration 13 to 15.
        uint32_t n = kBIRTH_EASY;
        V3 v;
        if (mode == 0) {
            v.z = between(-0.2f, 0, n++);
            v.y = between(0.5f, 1, n++);
            v.x = between(-1, 1, n++);
        }
        V3 a;
        // Equal bounds still use up a draw; leaving this call out would shift the y and x
        // accelerations by one value.
        a.z = between(0.05f, 0.05f, n++);
        a.y = between(-0.2f, -0.1f, n++);
        a.x = between(0, 0.1f, n++);
        step(e, nullptr, true);
        // The rate has grown once before it is first added, so the first step adds twice the rate
        // and the second three times. Over two steps this makes 2v + 5a, which the next check
        // expects.
        expectNear(headOf(e->liveHead()), v + a * 2, mode == 0 ? "ranges" : "mode 3", 3);
        step(e);
        expectNear(headOf(e->liveHead()), v * 2 + a * 5, mode == 0 ? "ranges" : "mode 3", 4);
        modules.clear();
    }
}

TEST_F(EmitterTraces, FollowingPullsTheStepTowardsTheEmittersPathByTheWeight)
{
    EmitterParams p = layoutgen::plainEmitter();
    p.velocityMode = 0;
    p.velocity[0] = p.velocity[1] = 1; // x speed 1
    p.followWeight = 60;
    p.followSpeed = 1;
    p.followDecay = 10;
    p.drag = 5;
    p.centre[0] = 0.5f;
    p.interval = 1000;
    _vlmCustomParticle* e = twoFrames(p);
    const V3 v{1, 0, 0};
    const V3 dir{0, 0, 1}; // the emitter matrix's third column, without inherited movement
    V3 pos{0.5f, 0, 0};
    float followSpeed = 1; // row lengths 3 times +36 over 3
    float followDist = 0;
    V3 decaying = v, offset, drag;
    float life = 10;
    const float span = 10 - 3;
    for (int frame = 3; frame <= 6; ++frame) {
        step(e, nullptr, frame == 3);
        // Decay 10 takes one percent of the follow speed on each step, so the first step already
        // follows at 0.99. The drag value of 5 likewise takes half a percent from the drifting
        // offset below. Both shrink before they are added.
        followSpeed *= 1 - 10.0f / 1000;
        decaying = decaying * (1 - 5.0f / 1000);
        followDist += followSpeed;
        offset = offset + decaying;
        V3 s = v;
        // The birth step fixes the drag at 5 percent of its length and is itself not slowed. The
        // next one loses it, 1 - 0.05 = 0.95, and the drag then grows by half a percent of that to
        // 0.05475. A step shorter than the drag becomes zero instead of turning round.
        if (frame == 3) {
            drag = s * (5.0f / 100);
        } else {
            s = len(s) > len(drag) ? s - drag : V3{};
            drag = drag + s * (5.0f / 1000);
        }
        // The pull is strongest at birth and fades with the remaining life. The life is divided by
        // the span, which is 3 shorter, so the weight starts above the 60 percent given: 10 / 7 x
        // 0.6 = 0.857, then 9 / 7 x 0.6 = 0.771.
        const float w = life / span * 0.6f;
        // A blend of the way to the followed point and the particle's own step. On the birth frame
        // x moves by (0 - 0.5 + 0.995) x 0.857 + 1 x 0.143 = 0.567. The life must be lowered after
        // this, since the weight uses its value from before the step.
        const V3 stepVec = (dir * followDist - pos + offset) * w + s * (1 - w);
        pos = pos + stepVec;
        life -= 1;
        expectNear(headOf(e->liveHead()), pos, "follow", frame);
    }
}

TEST_F(EmitterTraces, TheSwingCirclesInItsRandomPlaneAndAddsJitterAndGravity)
{
    EmitterParams p = layoutgen::plainEmitter();
    p.velocityMode = 0;
    p.velocity[0] = p.velocity[1] = 0.5f;
    p.velocity[2] = p.velocity[3] = 0.25f;
    p.swing = 1;
    p.swingPlane = 3;
    p.swingJitter = 30;
    // With steps of 1 the swing time is 1 on the birth frame and 2 on the next, so a threshold of
    // 1.5 lets the jitter be drawn on the second frame and not on the first.
    p.swingRedraw[0] = p.swingRedraw[1] = 1.5f;
    p.swingPeriod = 4;
    p.swingDistance = 6;
    p.swingAmplitude = 0.5f;
    p.swingGravity = 10;
    p.interval = 1000;
    _vlmCustomParticle* e = twoFrames(p);
    // Easy: velocity 3, acceleration 3, then the swing's period, amplitude and distance.
    const uint32_t n = kBIRTH_EASY + 6;
    // The period is drawn between half and all of the 4 given, so the angular speed lies between a
    // quarter and a half turn per time unit. The amplitude draw is multiplied by this speed, hence
    // the order of the two.
    const float angularSpeed = 2 * kPI / between(2, 4, n);
    const float amplitude = angularSpeed * easyAt(n + 1) * 0.5f;
    const float distance = between(0.8f * 6, 6, n + 2);
    const V3 v{0.5f, 0.25f, 0};
    V3 want[2];
    {
        // The twister values have to be used up in the emitter's order. The plain emitter's ball
        // takes its four first, and at radius 0 they do not change the place, so the result is
        // dropped and the swing's phase starts at the fifth.
        Twister mt;
        (void)ballPlace(mt, {}, 0);
        // Steps of ten degrees. The draw is made signed before the remainder is taken, so a value
        // with its top bit set gives a negative offset: the range is -18 to 18 steps, not 0 to 18.
        const float phaseOffset = float(int32_t(mt.u()) % 19) * kPI / 18;
        const bool down = (mt.u() & 1u) != 0;
        float phase = 0, path = 0;
        V3 pos;
        for (int i = 0; i < 2; ++i) {
            path += len(v);
            // The swing fades with the distance travelled: k falls from 1 towards 0 as the path
            // nears the drawn distance. A first step of 0.559 with distance 6 gives k = 0.907. The
            // two factors below it grow as k falls.
            const float k = 1 - path / distance;
            const float g = 1.4f * (1 - k), ee = 1.2f * (1 - k);
            phase += (down ? -1.0f : 1.0f) * k * angularSpeed;
            const float angle = phase + phaseOffset;
            const float radius = ee * amplitude;
            // Plane setting 3 draws a new plane on every step, before any jitter: 0 swings in y
            // and z, 1 in x and z, 2 in x and y. The two indices below pick those axes for the
            // cosine and the sine.
            const uint32_t plane = (mt.u() & 0xFFFFu) % 3u;
            float o[3] = {0, 0, 0};
            const int first = plane == 0 ? 2 : 0;
            const int second = plane == 1 ? 2 : 1;
            o[first] = std::cos(angle) * radius * k;
            o[second] = std::sin(angle) * radius * k;
            if (i == 1) { // swing time 2 passes the re-draw time 1.5
                // Jitter of 30 percent adds to each axis a value between minus and plus 0.3 of the
                // speed, drawn in the order x, y, z and scaled by g.
                const float l = len(v * 0.3f);
                for (float& c : o)
                    c += (-l + 2 * l * mt.f()) * g;
            }
            o[1] += 0.1f * -0.98f;
            pos = pos + v + V3{o[0], o[1], o[2]};
            want[i] = pos;
        }
    }
    step(e, nullptr, true);
    expectNear(headOf(e->liveHead()), want[0], "swing", 3);
    step(e);
    expectNear(headOf(e->liveHead()), want[1], "swing", 4);
}

TEST_F(EmitterTraces, AStickingParticleHoldsItsContactPointTurnedOntoThePlane)
{
    for (uint32_t align : {0u, 1u, 2u}) {
        EmitterParams p = layoutgen::plainEmitter();
        p.velocityMode = 0;
        const float vel[6] = {1, 1, -2, -2, 0, 0};
        std::memcpy(p.velocity, vel, sizeof vel);
        p.planeOn = 1;
        p.planeDistance = -1;
        p.contactResponse = 1;
        p.alignAxis = align;
        // The raise applies to an aligned particle and lifts its contact point off the plane, from
        // -1 to -0.75. With alignment 0 the same setting has no effect and the particle rests at
        // -1.
        p.raise = 0.25f;
        p.interval = 1000;
        _vlmCustomParticle* e = twoFrames(p);
        // The step lands at (1, -2, 0), under the plane y = -1 (raised by +452 when aligned).
        const V3 stick{1, align ? -0.75f : -1.0f, 0};
        // Aligning X to the +Y normal is a quarter turn about Z: the top left corner (-0.5,
        // 0.5) goes to (-0.5, -0.5); aligning Y to it leaves the quad as it is.
        const V3 corner = align == 1 ? V3{-0.5f, -0.5f, 0} : V3{-0.5f, 0.5f, 0};
        for (int frame = 3; frame <= 5; ++frame) {
            step(e, nullptr, frame == 3);
            expectNear(headOf(e->liveHead()), stick, "stick", frame);
            expectNear(firstCorner(), stick + corner, "stuck corner", frame);
        }
        modules.clear();
    }
}

TEST_F(EmitterTraces, ABounceRestsOnThePlaneThenLeavesWithTheDrawnFactors)
{
    EmitterParams p = layoutgen::plainEmitter();
    p.velocityMode = 0;
    const float vel[6] = {1, 1, -2, -2, 0.5f, 0.5f};
    std::memcpy(p.velocity, vel, sizeof vel);
    p.planeOn = 1;
    p.planeDistance = -1;
    p.contactResponse = 2;
    p.restitution = 80;
    p.friction = 20;
    p.randomPart = 10;
    p.interval = 1000;
    _vlmCustomParticle* e = twoFrames(p);
    // The factors are the draw pass's first easy values, after the birth's 25.
    const uint32_t n = kBIRTH_EASY + kBIRTH_DRAWS + 3;
    // Friction 20 leaves 0.8 of the movement along the plane and restitution 80 keeps 0.8 of the
    // normal part; the random part of 10 lowers each by up to 0.1, on its own draw. The birth here
    // takes three values more than kBIRTH_DRAWS, for its velocity ranges, so these are values 35
    // and 36.
    const float f = between(0.8f - 0.1f, 0.8f, n);
    const float qf = between(0.8f - 0.1f, 0.8f, n + 1);
    step(e, nullptr, true);
    const V3 rest{1, -1, 0.5f};
    expectNear(headOf(e->liveHead()), rest, "on the plane", 3);
    // Along the plane x and z share one factor. The normal part takes the other and is made
    // positive, away from the plane. A factor of 0.75 for both would give (0.75, 1.5, 0.375), and
    // the speed then stays the same on both later frames.
    const V3 away{f, std::fabs(qf * -2), 0.5f * f};
    step(e);
    expectNear(headOf(e->liveHead()), rest + away, "bounced", 4);
    step(e);
    expectNear(headOf(e->liveHead()), rest + away * 2, "bounced", 5);
}

// Facing: a still particle at (1, 0.5, 0) with a scale key from 1 to (2, 3) over 4 time units,
// so its scale is (1.25, 1.5) on the third frame and (1.5, 2) on the fourth.
EmitterParams facingEmitter(uint32_t facing)
{
    EmitterParams p = layoutgen::plainEmitter();
    p.centre[0] = 1;
    p.centre[1] = 0.5f;
    // The key starts from scale 1 and is not yet finished on the frames checked. Different targets
    // for x and y make a swapped axis or a scale applied before the turn visible in the corner.
    p.scaleKeys = {layoutgen::scaleKey(4, 4, 0, 0, 1, {2, 2, 3, 3, 1, 1})};
    p.facing = facing;
    p.interval = 1000;
    return p;
}

TEST_F(EmitterTraces, FacingsZeroAndSevenScaleTheQuadAndOnlyZeroTurnsIt)
{
    for (uint32_t facing : {0u, 7u}) {
        // Facing 7 gets the same turn and the same camera distance as facing 0, to show that it
        // ignores both.
        for (float distance : {0.0f, 2.0f}) {
            EmitterParams p = facingEmitter(facing);
            p.turn[2].mode = 1;
            p.turn[2].angle[0] = p.turn[2].angle[1] = 90;
            p.cameraDistance = distance;
            _vlmCustomParticle* e = twoFrames(p);
            const V3 pos{1, 0.5f, 0};
            for (int frame = 3; frame <= 4; ++frame) {
                step(e, nullptr, frame == 3);
                const float sx = 1 + 0.25f * float(frame - 2), sy = 1 + 0.5f * float(frame - 2);
                // Facing 0 turns the corner a quarter about Z before the scale, and moves the
                // quad towards the camera; facing 7 does neither.
                V3 want = facing == 0 ? pos + V3{-0.5f * sx, -0.5f * sy, 0}
                                      : pos + V3{-0.5f * sx, 0.5f * sy, 0};
                if (facing == 0)
                    want = want + unit(eye() - pos) * distance;
                expectNear(firstCorner(), want, facing == 0 ? "facing 0" : "facing 7", frame);
            }
            modules.clear();
        }
    }
}

TEST_F(EmitterTraces, FacingOneTurnsTheQuadToTheEyeUprightKeepingItsSize)
{
    _vlmCustomParticle* e = twoFrames(facingEmitter(1));
    const V3 pos{1, 0.5f, 0};
    for (int frame = 3; frame <= 4; ++frame) {
        step(e, nullptr, frame == 3);
        const float s[3] = {1 + 0.25f * float(frame - 2), 1 + 0.5f * float(frame - 2), 1};
        // Up is used as it is and not made square to the direction of the eye, so only the right
        // vector is at a right angle to both. Making the three exactly orthogonal would change the
        // corner for a particle above or below the eye's height.
        const V3 u = cameraUp();
        const V3 f = unit(eye() - pos);
        const V3 r = unit(cross(u, f));
        const float col[3][3] = {{r.x, u.x, f.x}, {r.y, u.y, f.y}, {r.z, u.z, f.z}};
        const float corner[3] = {-0.5f, 0.5f, 0};
        float w[3];
        // The scale is applied after the turn, one factor for each world axis, not to the corner
        // before it. Facing 4 does it the other way round.
        for (int i = 0; i < 3; ++i)
            w[i] = s[i] * (col[i][0] * corner[0] + col[i][1] * corner[1] + col[i][2] * corner[2]);
        expectNear(firstCorner(), pos + V3{w[0], w[1], w[2]}, "facing 1", frame);
    }
}

TEST_F(EmitterTraces, FacingTwoTurnsAboutTheFixedAxisTowardsTheEye)
{
    EmitterParams p = facingEmitter(2);
    p.fixedAxis = 1;
    p.centre[0] = 4; // well off the axis, so the angle is large
    _vlmCustomParticle* e = twoFrames(p);
    const V3 pos{4, 0.5f, 0};
    for (int frame = 3; frame <= 4; ++frame) {
        step(e, nullptr, frame == 3);
        const float sx = 1 + 0.25f * float(frame - 2), sy = 1 + 0.5f * float(frame - 2);
        // The eye in the scaled frame, then the Y angle atan2(lx, lz) in 16-bit units.
        const V3 d = eye() - pos;
        // The angle is measured after dividing by the scale, since the quad is turned inside its
        // scaled frame; the z scale is 1 and needs no division. 10430.378 units make a radian,
        // 65536 a full turn. The cast drops the fraction, and the next line goes back from the
        // whole units.
        const int32_t angle = int32_t(std::atan2(d.x / sx, d.z) * 10430.378f);
        const float a = float(angle) * 2 * kPI / 65536;
        // A positive turn about Y takes +z to +x: the corner (x, y, 0) goes to (c x, y, -s x).
        const V3 want = pos + V3{std::cos(a) * -0.5f * sx, 0.5f * sy, -std::sin(a) * -0.5f};
        expectNear(firstCorner(), want, "facing 2", frame);
    }
}

TEST_F(EmitterTraces, FacingThreeTurnsAboutTheInheritedMovementByTheZAngle)
{
    EmitterParams p = layoutgen::plainEmitter();
    p.facing = 3;
    p.inheritMotion = 1;
    p.shareMin = p.shareMax = 100;
    p.turn[2].mode = 1;
    p.turn[2].angle[0] = p.turn[2].angle[1] = 90;
    p.interval = 1000;
    ZrMatrix m;
    ZrMatrixInit(&m);
    _vlmCustomParticle* e = twoFrames(p, &m);
    // Set after the two silent frames and left there: the emitter moves on the birth frame only.
    // The particle takes all of that one movement, by the share of 100, and repeats it on each
    // later frame although the emitter then stands still.
    m.m[0][3] = 1; // the emitter moves one unit along x on the birth step
    for (int frame = 3; frame <= 4; ++frame) {
        step(e, &m, frame == 3);
        // Born at the emitter (1, 0, 0), it steps by its inherited (1, 0, 0) every frame.
        const V3 pos{1 + float(frame - 2), 0, 0};
        expectNear(headOf(e->liveHead()), pos, "facing 3 place", frame);
        // A quarter turn about +X takes the corner (-0.5, 0.5, 0) to (-0.5, 0, 0.5).
        expectNear(firstCorner(), pos + V3{-0.5f, 0, 0.5f}, "facing 3", frame);
    }
}

TEST_F(EmitterTraces, FacingFourTurnsTheQuadByItsScreenMovement)
{
    EmitterParams p = facingEmitter(4);
    p.centre[0] = 0;
    p.centre[1] = 0;
    p.velocityMode = 0;
    p.velocity[0] = 1;
    p.velocity[1] = 1;
    p.velocity[2] = 0.5f;
    p.velocity[3] = 0.5f;
    _vlmCustomParticle* e = twoFrames(p);
    for (int frame = 3; frame <= 4; ++frame) {
        step(e, nullptr, frame == 3);
        // The screen movement is taken between the places before and after the step, so the birth
        // frame already has a direction: from the origin to (1, 0.5, 0).
        const V3 from = V3{1, 0.5f, 0} * float(frame - 3), to = V3{1, 0.5f, 0} * float(frame - 2);
        expectNear(headOf(e->liveHead()), to, "facing 4 place", frame);
        float ax, ay, bx, by;
        viewTransform(from, ax, ay);
        viewTransform(to, bx, by);
        const float dx = bx - ax, dy = ay - by;
        // The arc cosine covers half a turn only, from 0 to pi, so the sign of the horizontal
        // movement decides the side. Without that sign, movements to the left and to the right
        // would turn the quad alike.
        float th = std::acos(-dy / std::sqrt(dx * dx + dy * dy));
        if (dx < 0)
            th = -th;
        const float c = std::cos(th), s = std::sin(th);
        // Upright to the eye with unit rows, then each row's first two elements turned.
        const V3 u = cameraUp();
        const V3 f = unit(eye() - to);
        const V3 r = unit(cross(u, f));
        const float rot[3][2] = {{r.x, u.x}, {r.y, u.y}, {r.z, u.z}};
        const float sx = 1 + 0.25f * float(frame - 2), sy = 1 + 0.5f * float(frame - 2);
        // The corner is scaled before it is turned, so the quad keeps its proportions along its
        // direction of movement.
        const float cx = -0.5f * sx, cy = 0.5f * sy;
        float w[3];
        for (int i = 0; i < 3; ++i) {
            const float t0 = c * rot[i][0] + s * rot[i][1];
            const float t1 = -s * rot[i][0] + c * rot[i][1];
            w[i] = t0 * cx + t1 * cy;
        }
        expectNear(firstCorner(), to + V3{w[0], w[1], w[2]}, "facing 4", frame);
    }
}

TEST_F(EmitterTraces, ColourAlphaAndBrightnessFollowTheirKeysModes)
{
    EmitterParams p = layoutgen::plainEmitter();
    p.emitterColourKeys = {
        layoutgen::emitterColourKey(1, 1, 0, 0, 1, {0, 0, 0, 0, 0, 0, 1, 1, 1, 1})};
    p.colourKeys = {layoutgen::colourKey(4, 4, 0, 1, 1, {1, 1, 0.5f, 0.5f, 0, 0})};
    p.alphaKeys = {layoutgen::valueKey(4, 4, 0, 2, 2, 0, 0)};
    p.brightKeys = {layoutgen::valueKey(4, 4, 0, 0, 1, 2, 2)};
    p.interval = 1000;
    _vlmCustomParticle* e = twoFrames(p);
    for (int frame = 3; frame <= 6; ++frame) {
        step(e, nullptr, frame == 3);
        // The key is four units long and the birth frame already counts as the first, so frames 3
        // to 6 give 0.25, 0.5, 0.75 and 1.
        const float t = std::fmin(float(frame - 2) / 4, 1.0f);
        // Colour by the sine weight from black, alpha from 1 by t squared, brightness linear.
        const float wc = std::sin(t * kPI / 2);
        // The channel is cut to a whole number before the brightness is applied, and cut again
        // after it. On frame 4 green is 0.5 x 0.7071 x 255 = 90, times 1.5 = 135. Red is 180 x 1.5
        // = 270 and is held at 255; green stays below that limit even at brightness 2.
        const uint32_t r = uint32_t(wc * 255), g = uint32_t(0.5f * wc * 255);
        const float bright = 1 + t;
        const _stParticlePV* q = e->liveHead();
        EXPECT_EQ(q->currentColour.getR(), std::min(255u, uint32_t(float(r) * bright))) << frame;
        EXPECT_EQ(q->currentColour.getG(), uint32_t(float(g) * bright)) << frame;
        EXPECT_EQ(q->currentColour.getB(), 0u) << frame;
        EXPECT_EQ(q->currentColour.getA(), uint32_t((1 - t * t) * 255)) << frame;
    }
}

TEST_F(EmitterTraces, TheTwinPlacesByTheSameShapesAndSlowsByItsDragAlone)
{
    // The twin draws no swing phase after the shape, so the twister order of the shapes holds.
    for (uint32_t shape : {0u, 2u}) {
        EmitterParams p = layoutgen::plainEmitter();
        p.shape = shape;
        p.centre[0] = 1;
        p.radius = 2;
        p.box[0] = p.box[1] = p.box[2] = 3;
        p.velocityMode = 0;
        const float vel[6] = {0.5f, 1, 0.25f, 0.25f, 0, 0};
        std::memcpy(p.velocity, vel, sizeof vel);
        p.drag = 10;
        p.interval = 1000;
        _vlmParticleSystem* e = twoFrames<_vlmParticleSystem>(p);
        V3 q;
        {
            Twister mt;
            if (shape == 0) {
                q = ballPlace(mt, {1, 0, 0}, 2);
            } else {
                q.z = -1.5f + 3 * mt.f();
                q.y = -1.5f + 3 * mt.f();
                q.x = 1 - 1.5f + 3 * mt.f();
            }
        }
        // Velocity is drawn z, y, x, so x takes the third of the birth's easy values. The y and z
        // ranges have equal bounds and spend their draws without effect.
        const V3 v{between(0.5f, 1, kBIRTH_EASY + 2), 0.25f, 0};
        // The first step sets the drag to a tenth of the step; later steps lose it, and it
        // grows by a hundredth of what is left.
        V3 pos = q, drag;
        for (int frame = 3; frame <= 5; ++frame) {
            step(e, nullptr, frame == 3);
            V3 s = v;
            if (frame == 3) {
                drag = s * 0.1f;
            } else {
                s = s - drag;
                // With drag 10 the steps are v, then 0.9v, then 0.891v, because the drag grows
                // from 0.1v to 0.109v between them. The drag is subtracted before it grows; the
                // other order would shorten the second step too much.
                drag = drag + s * 0.01f;
            }
            pos = pos + s;
            expectNear(headOf(e->liveHead()), pos, shape == 0 ? "twin ball" : "twin box", frame);
        }
        modules.clear();
    }
}

// The twin's axis is the particle's own step, while the full form above takes the movement
// inherited from the emitter. Here the emitter stands still, so an axis taken from its movement
// would have no direction.
TEST_F(EmitterTraces, TheTwinsFacingThreeTurnsAboutTheParticlesOwnStep)
{
    EmitterParams p = layoutgen::plainEmitter();
    p.facing = 3;
    p.velocityMode = 0;
    const float vel[6] = {1, 1, 0.5f, 0.5f, 0, 0};
    std::memcpy(p.velocity, vel, sizeof vel);
    p.turn[2].mode = 1;
    p.turn[2].angle[0] = p.turn[2].angle[1] = 90;
    p.interval = 1000;
    _vlmParticleSystem* e = twoFrames<_vlmParticleSystem>(p);
    const V3 v{1, 0.5f, 0};
    // A quarter turn about k = v / |v|: the corner c goes to k x c + k (k . c).
    const V3 k = unit(v);
    const V3 c{-0.5f, 0.5f, 0};
    // Rotation about a unit axis by a quarter turn, where the cosine term drops out. With k =
    // (0.894, 0.447, 0) the product k . c is -0.2236 and the corner goes to (-0.2, -0.1, 0.6708),
    // out of the plane the particle moves in.
    const V3 turned = cross(k, c) + k * dot(k, c);
    for (int frame = 3; frame <= 4; ++frame) {
        step(e, nullptr, frame == 3);
        const V3 pos = v * float(frame - 2);
        expectNear(headOf(e->liveHead()), pos, "twin facing 3 place", frame);
        expectNear(firstCorner(), pos + turned, "twin facing 3", frame);
    }
}

} // namespace
} // namespace gamemodtest
