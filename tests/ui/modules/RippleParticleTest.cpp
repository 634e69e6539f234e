// Ripples headless on the game modules' rig (camera at (0, 0, 10) looking at the origin):
// bursts and stop rules, the pre-run's rounds, world placement, the death rules, two-key sizes
// and the size spline, the colour track with its low-byte channels, splash and ring quads, the
// pattern cells, births recomputed from both generators, and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/scene/math/sRandom.h"
#include "engine/scene/scene/sAttribute.h"
#include "engine/scene/scene/sScenePacket.h"
#include "layout/adaptor/OvEnv.h"
#include "layout/adaptor/OvTexture.h"
#include "layout/adaptor/ZrUtility.h"
#include "tests/ui/modules/GameModuleRig.h"
#include "tools/layoutgen/LayoutGenDrops.h"
#include "ui/modules/GameMomentums.h"

namespace gamemodtest {
namespace {

using layoutgen::RippleParams;
using layoutgen::rippleColourKey;
using Drop = _vlmRippleParticle::_stParticlePV;

// Base set whose fields the cases below change. The life of 100 is longer than the time these
// tests step through, so no drop dies of age unless a case lowers it, and the pool of 64 holds
// their bursts unless a case makes it smaller.
RippleParams plainRipple()
{
    RippleParams p;
    p.count = 64;
    p.interval = 0.5f;
    p.perBurst = 3;
    p.life = 100;
    return p;
}

class RippleCases : public GameModuleRig
{
protected:
    // Made over a leaf listing `entries` entries of the texture slot (two draw rings).
    _vlmRippleParticle* makeRipple(const RippleParams& p, size_t entries = 1,
                                   int32_t code = -1)
    {
        // The block is packed from p at this point, so a later change to p does not reach the
        // module; a case that needs other settings calls makeRipple again.
        layoutgen::MomDesc m = layoutgen::paramMom(_vlmRippleParticle::GetId(),
                                                   layoutgen::rippleParticleBlock(p));
        m.controlId = code;
        // The number of entries decides what is drawn: with one there is no ring texture and a
        // single packet, with two the rings get a packet of their own.
        loadWithResourceList(
            m, std::vector<int32_t>(entries, int32_t(layoutgen::kMODULE_SLOT_TEXTURE)));
        // Both generators are global, so they go back to their start for each module; otherwise
        // the sizes and places would depend on the tests run before. The births test restarts them
        // the same way and expects its first numbers to be the first drop's, so nothing between
        // here and the first burst may draw from them.
        _gVlkEasyRndFloatCounter = 0;
        _sRandom::initRandMT(5489);
        return make<_vlmRippleParticle>();
    }

    // Copies the live list from its head, which is the newest drop, to the oldest. The copies keep
    // their values when the module steps on, but their next pointers still lead into the module's
    // own list.
    static std::vector<Drop> drops(const _vlmRippleParticle* r)
    {
        std::vector<Drop> out;
        for (const Drop* d = r->liveHead(); d; d = d->next)
            out.push_back(*d);
        return out;
    }
    // newFrame comes first so that packetCount() and vertices() afterwards speak of this step
    // alone: the case without a camera expects 0 packets right after a step that ran with one.
    void step(_vlkMomBase* m, float dt, const ZrMatrix* matrix = nullptr)
    {
        newFrame();
        frame(m, dt, matrix);
    }
};

// The timer starts at the interval, grows by the step, and is set to 0 by a burst, with no
// remainder carried over. The first step takes it from 0.5 to 0.75 and emits; were 0.25 kept, the
// second step would reach 0.5 and emit too, but the count stays at 3 until the third.
TEST_F(RippleCases, BurstsComeAtTheirIntervalWhileThePoolLasts)
{
    RippleParams p = plainRipple();
    p.count = 10;
    _vlmRippleParticle* r = makeRipple(p);
    step(r, 0.25f);
    EXPECT_EQ(r->liveCount(), 3) << "the first execution step emits";
    step(r, 0.25f);
    EXPECT_EQ(r->liveCount(), 3);
    step(r, 0.25f);
    EXPECT_EQ(r->liveCount(), 6) << "0.5 time units later";
    step(r, 0.5f);
    EXPECT_EQ(r->liveCount(), 9);
    step(r, 0.5f);
    // The burst of 3 finds one free place left, so it adds one drop. A burst cut short still sets
    // the timer back to 0.
    EXPECT_EQ(r->liveCount(), 10) << "the pool of 10 is used up";
    EXPECT_EQ(r->emittedCount(), 10);
    EXPECT_EQ(r->emissionTimer(), 0.0f);
}

TEST_F(RippleCases, StopRulesEndTheBurstsByCountOrTime)
{
    {
        RippleParams p = plainRipple();
        p.stopRule = 1;
        // Rule 1 compares the number made so far before a burst begins. At 9 the limit of 10.5 is
        // not reached, so a whole burst of 3 follows and the count ends at 12, above the limit.
        p.stopValue = 10.5f;
        _vlmRippleParticle* r = makeRipple(p);
        for (int i = 0; i < 20; ++i)
            step(r, 0.5f);
        EXPECT_EQ(r->emittedCount(), 12) << "bursts at 0, 3, 6 and 9 made";
        // The fourth step makes the last burst and sets the timer to 0; the 16 steps of 0.5 after
        // it would bring it to 8.
        EXPECT_GT(r->emissionTimer(), 5.0f) << "the timer keeps growing while stopping";
        modules.clear();
    }
    {
        RippleParams p = plainRipple();
        p.stopRule = 1;
        p.stopValue = 10.5f;
        // In the pre-run the count is tested inside a burst as well: 9, 10, then 11 is the first
        // number past 10.5 and the fourth burst stops there. The execution step that follows adds
        // nothing.
        p.preRun = 10;
        _vlmRippleParticle* r = makeRipple(p);
        step(r, 0.0f);
        EXPECT_EQ(r->emittedCount(), 11) << "the pre-run ends a burst once 11 are made";
        modules.clear();
    }
    {
        RippleParams p = plainRipple();
        // Rule 2 compares the emission time, which grows by 0.5 a step: 0.5 and 1.0 lie below 1.2
        // and give two bursts of 3, 1.5 does not. That clock runs on after the stop, so ten steps
        // leave it at 5.
        p.stopRule = 2;
        p.stopValue = 1.2f;
        _vlmRippleParticle* r = makeRipple(p);
        for (int i = 0; i < 10; ++i)
            step(r, 0.5f);
        // Bursts at emission times 0.5 and 1.0 (timer reached), none from 1.5 on.
        EXPECT_EQ(r->emittedCount(), 6);
        EXPECT_FLOAT_EQ(r->emissionTime(), 5.0f);
        modules.clear();
    }
}

// A round emits a burst and then steps all drops by the interval, so even the last burst is one
// step old when the pre-run ends. The rounds go on while their sum is below 1: after 0.9 a fourth
// is needed, and it overshoots to 1.2.
TEST_F(RippleCases, ThePreRunTakesRoundsOfABurstAndAStep)
{
    RippleParams p = plainRipple();
    p.preRun = 1;
    p.interval = 0.3f;
    p.perBurst = 2;
    _vlmRippleParticle* r = makeRipple(p);
    // Called directly, not through step(), so that no execution step adds a burst or ages the
    // drops before they are read.
    r->ExecCalling1st(&identity, 0.0f);
    EXPECT_EQ(r->preRunRounds(), 4u) << "the sum reaches 0.3, 0.6, 0.9 and 1.2";
    EXPECT_EQ(r->emittedCount(), 8);
    // The colour clocks tell each burst's age: 4, 3, 2 and 1 steps of 0.3.
    const std::vector<Drop> d = drops(r);
    ASSERT_EQ(d.size(), 8u);
    const float ages[4] = {0.3f, 0.6f, 0.9f, 1.2f};
    // The list runs from newest to oldest with two drops to a burst, so i / 2 is the burst counted
    // from the newest: drops 0 and 1 have aged one step, drops 6 and 7 four.
    for (size_t i = 0; i < d.size(); ++i) {
        float want = 0.0f;
        for (size_t k = 0; k <= i / 2; ++k)
            want += 0.3f;
        EXPECT_FLOAT_EQ(d[i].colourClock, want) << i;
        EXPECT_FLOAT_EQ(d[i].life, 100.0f - ages[i / 2]) << i;
    }
    EXPECT_FLOAT_EQ(r->emissionTimer(), 0.3f) << "so that the first execution step emits";
}

TEST_F(RippleCases, ThePreRunEndsOnAStepTooSmallToMoveItsSum)
{
    RippleParams p = plainRipple();
    p.count = 4;
    // A float sum of such steps stalls at 2048, where neighbouring floats lie about 0.000244
    // apart: adding 0.00011 is less than half of that and rounds away. The sum could then never
    // reach 1e9, so the limit on the rounds has to end the loop.
    p.interval = 0.00011f;
    p.preRun = 1e9f;
    _vlmRippleParticle* r = makeRipple(p);
    r->ExecCalling1st(&identity, 0.0f);
    EXPECT_EQ(r->preRunRounds(), _vlmRippleParticle::kMAX_PRERUN_ROUNDS);
    // The pool of 4 is full in the second round, 3 drops and then 1; the remaining rounds run with
    // no place free.
    EXPECT_EQ(r->liveCount(), 4);
}

TEST_F(RippleCases, WorldPlacementTakesTheEmittersTranslationOnlyOutsideThePreRun)
{
    RippleParams p = plainRipple();
    p.worldPlacement = 1;
    p.perBurst = 1;
    // With the interval also 0.5, the pre-run is a single round and makes one drop. The execution
    // step makes the second, even at a step of 0, because the pre-run leaves the timer at the
    // interval.
    p.preRun = 0.5f;
    ZrMatrix m = identity;
    // 16384 is a quarter of the 65536 units of a turn. The turn and the scale of 2 are there to
    // show in the result if either were applied to a position.
    ZrMatrixRotateY(&m, 16384);
    cVlmGameMom::mulScale(&m, 2, 2, 2);
    m.m[0][3] = 5;
    m.m[1][3] = 6;
    m.m[2][3] = 7;
    _vlmRippleParticle* r = makeRipple(p);
    step(r, 0.0f, &m);
    std::vector<Drop> d = drops(r);
    ASSERT_EQ(d.size(), 2u);
    // Box of size 0 at the origin: the pre-run's particle stands at 0, the exec's at the
    // translation, neither turned nor scaled.
    EXPECT_EQ(d[1].position.x, 0.0f);
    EXPECT_EQ(d[1].position.y, 0.0f);
    EXPECT_EQ(d[1].position.z, 0.0f);
    EXPECT_EQ(d[0].position.x, 5.0f);
    EXPECT_EQ(d[0].position.y, 6.0f);
    EXPECT_EQ(d[0].position.z, 7.0f);
    // And drawn in world coordinates: the splash stands on (5, 6, 7).
    ASSERT_GE(packetCount(), 1u);
    // The first six vertices belong to the newest drop, and their lowest y is the foot of its
    // splash. Had the emitter's matrix been applied again while drawing, the foot would be at 2 x
    // 6 + 6 = 18.
    const moduletest::EngineVertex* v = vertices(0);
    float minY = 1e9f;
    for (int i = 0; i < 6; ++i)
        minY = std::fmin(minY, v[i].y);
    EXPECT_NEAR(minY, 6.0f, 1e-5f);
}

// The rows fit drops standing still, with a speed of 0: rule 1 kills at a speed equal to or above
// the limit, so 0 dies at limit 0 and lives at 0.5; rule 2 kills at a speed equal to or below it,
// so 0 dies at both 0 and 3. An unknown rule kills nothing.
TEST_F(RippleCases, DeathRulesByAgeAndBySpeed)
{
    const struct
    {
        const char* name;
        int32_t rule;
        float limit;
        bool dies;
    } rows[] = {
        {"rule 2 with a limit of 0", 2, 0.0f, true},
        {"rule 2 with a limit of 3", 2, 3.0f, true},
        {"rule 1 with a limit above 0", 1, 0.5f, false},
        {"rule 1 with a limit of 0", 1, 0.0f, true},
        {"age: life 0.25 over a step of 0.5", 0, 0.25f, true},
        {"age: life 1 over a step of 0.5", 0, 1.0f, false},
        {"rule 7 never", 7, 0.0f, false},
    };
    for (const auto& row : rows) {
        RippleParams p = plainRipple();
        p.deathRule = row.rule;
        // The life field doubles as the speed limit under rules 1 and 2.
        p.life = row.limit;
        _vlmRippleParticle* r = makeRipple(p);
        // Drops are aged in the same step that emits them: a life of 0.25 less 0.5 is already used
        // up, while a life of 1 has 0.5 left.
        step(r, 0.5f);
        const std::vector<Drop> d = drops(r);
        ASSERT_EQ(d.size(), 3u) << row.name;
        for (const Drop& x : d)
            EXPECT_EQ(x.dead != 0, row.dies) << row.name;
        if (row.dies) {
            // A dead particle is still written, every channel 0, and released next step.
            ASSERT_GE(packetCount(), 1u);
            EXPECT_EQ(vertices(0)[0].colour, 0u) << row.name;
            ZrMatrix m = identity;
            // A step of 0 leaves the timer below the interval, so no new burst fills the list and
            // the count shows the release alone.
            r->ExecCallingNow(&m, 0.0f);
            EXPECT_EQ(r->liveCount(), 0) << row.name;
        }
        modules.clear();
    }
}

// The line is divided by key 1's duration alone, although the total also holds key 0's. With
// durations 1 and 2, a clock of 3 gives a factor of 3 / 2, so the size runs past key 1: 1 + 2 x
// 1.5 = 4 and 1 + 4 x 1.5 = 7.
TEST_F(RippleCases, TwoSizeKeysAreAStraightLine)
{
    const struct
    {
        const char* name;
        float firstDuration;
        float clock;
        float sx, sy;
    } rows[] = {
        {"half way", 0, 1, 2, 3},
        {"at the end", 0, 2, 3, 5},
        {"held past the end", 0, 7, 3, 5},
        {"key 0's duration adds to the total", 1, 3, 4, 7},
    };
    for (const auto& row : rows) {
        RippleParams p = plainRipple();
        p.perBurst = 1;
        p.sizeKeysOn = 1;
        p.sizeKeys = {{row.firstDuration, 1, 1}, {2, 3, 5}};
        // Equal limits take the chance out of a size, and a splash of 1 x 1 makes the drawn height
        // equal to the y scale.
        p.splashWidth[0] = p.splashWidth[1] = 1;
        p.splashHeight[0] = p.splashHeight[1] = 1;
        _vlmRippleParticle* r = makeRipple(p);
        step(r, 0.0f);
        EXPECT_EQ(r->totalSizeTime(), row.firstDuration + 2) << row.name;
        TzVector s{0, 0, 0, 0};
        // The clock is limited to the total before the call, which is what holds the size at the
        // last key: 7 becomes 2 and gives 3 and 5.
        r->_GetLinearScale(&s, std::fmin(row.clock, r->totalSizeTime()));
        EXPECT_FLOAT_EQ(s.x, row.sx) << row.name;
        EXPECT_FLOAT_EQ(s.y, row.sy) << row.name;
        // Through the draw: the size clock runs with the steps.
        step(r, row.clock);
        const moduletest::EngineVertex* v = vertices(0);
        ASSERT_NE(v, nullptr);
        float minY = 1e9f, maxY = -1e9f;
        for (int i = 0; i < 6; ++i) {
            minY = std::fmin(minY, v[i].y);
            maxY = std::fmax(maxY, v[i].y);
        }
        // The first particle drawn is the newest; with an interval of 0.5 a step of 1 or more
        // makes one more, so read the oldest (the last six vertices).
        const uint32_t n = packet(0)->ulVertexCount;
        minY = 1e9f;
        maxY = -1e9f;
        for (uint32_t i = n - 6; i < n; ++i) {
            minY = std::fmin(minY, v[i].y);
            maxY = std::fmax(maxY, v[i].y);
        }
        EXPECT_NEAR(maxY - minY, row.sy, 1e-4f) << row.name << ": splash height 1 x sy";
        modules.clear();
    }
}

TEST_F(RippleCases, MoreSizeKeysMakeASplineAtTheirRunningTimes)
{
    RippleParams p = plainRipple();
    p.sizeKeysOn = 1;
    // The durations 0, 1 and 2 add up to key times 0, 1 and 3. The spline is looked at after a
    // step because its keys are judged then and not at construction, as the refusals show.
    p.sizeKeys = {{0, 1, 1}, {1, 2, 4}, {2, 3, 2}};
    _vlmRippleParticle* r = makeRipple(p);
    step(r, 0.0f);
    ASSERT_NE(r->sizeSpline(), nullptr);
    EXPECT_EQ(r->totalSizeTime(), 3.0f);
    float x = 0, y = 0, z = 0;
    r->sizeSpline()->GetPosition(x, y, z, 1.0f);
    EXPECT_FLOAT_EQ(x, 2.0f) << "key 1 at its running time 1";
    EXPECT_FLOAT_EQ(y, 4.0f);
    r->sizeSpline()->GetPosition(x, y, z, 0.0f);
    EXPECT_FLOAT_EQ(x, 1.0f);
}

TEST_F(RippleCases, TheColourTrackRunsKeyToKeyInLowBytes)
{
    RippleParams p = plainRipple();
    p.colourKeys = {rippleColourKey(0, {0, 0, 0, 1}, {0.5f, 0, 0, 1}),
                    rippleColourKey(1, {1, 0, 0, 1}, {1.2f, 0, 0, 1}),
                    rippleColourKey(1, {0, 0, 0, 1}, {-0.5f, 0, 0, 1})};
    _vlmRippleParticle* r = makeRipple(p);
    step(r, 0.0f);
    EXPECT_EQ(r->totalColourTime(), 2.0f);
    // Selector 1 gives the splash and 2 the ring. Channels are interpolated as floats, multiplied
    // by 255 and cut, not rounded: at 0.5 the ring is halfway from 0.5 to 1.2, so 0.85 x 255 =
    // 216.75 gives 216. Nothing is limited to 0 to 255 before the low byte is taken, so 306
    // becomes 50 and -127 becomes 129. Past the total time of 2 the last key holds.
    const struct
    {
        float t;
        uint8_t splashRed, ringRed;
    } rows[] = {
        {0.0f, 0, 127},
        {0.5f, 127, 216},  // ring 0.85 x 255
        {1.0f, 255, 50},   // 1.2 x 255 = 306: its low 8 bits
        {1.5f, 127, 89},   // ring 0.35
        {2.0f, 0, 129},    // -127: its low 8 bits
        {9.0f, 0, 129},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(r->_getParticleColor(row.t, 1).getR(), row.splashRed) << row.t;
        EXPECT_EQ(r->_getParticleColor(row.t, 2).getR(), row.ringRed) << row.t;
        EXPECT_EQ(r->_getParticleColor(row.t, 1).getA(), 255) << row.t;
    }
    modules.clear();
    // The time asked for, 3, lies inside the key's duration of 5, yet there is no second key to
    // run towards. The channels are 0.2, 0.4, 0.6 and 0.8 times 255.
    p.colourKeys = {rippleColourKey(5, {0.2f, 0.4f, 0.6f, 0.8f}, {0, 0, 0, 0})};
    r = makeRipple(p);
    step(r, 0.0f);
    const _sSerial::_sColor8 one = r->_getParticleColor(3.0f, 1);
    EXPECT_EQ(one.getR(), 51);
    EXPECT_EQ(one.getG(), 102);
    EXPECT_EQ(one.getB(), 153);
    EXPECT_EQ(one.getA(), 204) << "one key: always key 0's";
}

TEST_F(RippleCases, ALeafWithTwoResourcesAlsoDrawsFlatRings)
{
    RippleParams p = plainRipple();
    p.perBurst = 1;
    // Both limits are 2, so the ring's size does not depend on the random number, and the centre's
    // y of 1 lifts the drop so that its height shows in both quads.
    p.ringSize[0] = p.ringSize[1] = 2;
    p.centre[1] = 1;
    {
        _vlmRippleParticle* r = makeRipple(p, 1);
        step(r, 0.0f);
        EXPECT_EQ(r->ringTexture(), nullptr);
        EXPECT_EQ(packetCount(), 1u) << "splashes only";
        modules.clear();
    }
    _vlmRippleParticle* r = makeRipple(p, 2);
    step(r, 0.0f);
    ASSERT_NE(r->ringTexture(), nullptr);
    ASSERT_EQ(packetCount(), 2u);
    // The splashes come first and the rings second, in a packet with the ring texture's own
    // surface.
    EXPECT_EQ(packet(1)->pAttribute->pTexture, r->ringTexture()->GetSurface(0));
    EXPECT_EQ(packet(1)->ulVertexCount, 6u);
    const moduletest::EngineVertex* ring = vertices(1);
    float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f;
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(ring[i].y, 1.0f, 1e-5f) << "flat at the particle's height";
        minX = std::fmin(minX, ring[i].x);
        maxX = std::fmax(maxX, ring[i].x);
        minZ = std::fmin(minZ, ring[i].z);
        maxZ = std::fmax(maxZ, ring[i].z);
    }
    EXPECT_NEAR(maxX - minX, 2.0f, 1e-5f);
    EXPECT_NEAR(maxZ - minZ, 2.0f, 1e-5f);
    // The splash stands on the particle, facing the camera on +z.
    const moduletest::EngineVertex* splash = vertices(0);
    float minY = 1e9f, maxY = -1e9f;
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(splash[i].z, 0.0f, 1e-5f);
        minY = std::fmin(minY, splash[i].y);
        maxY = std::fmax(maxY, splash[i].y);
    }
    // The particle is the foot of the splash, not its middle: from y 1 the quad rises by the
    // default height of 1. The ring, in contrast, is centred on it and lies in the x-z plane.
    EXPECT_NEAR(minY, 1.0f, 1e-5f);
    EXPECT_NEAR(maxY, 2.0f, 1e-5f);
}

// The place is drawn from one generator in the order z, y, x, the sizes from the other in the
// order width, ring, height. Changing the order, or adding a draw between them, changes the drops
// that follow.
TEST_F(RippleCases, BirthsFollowBothGeneratorsInTheirOrder)
{
    RippleParams p = plainRipple();
    p.perBurst = 2;
    p.box[0] = 4;
    p.box[1] = 2;
    p.box[2] = 6;
    p.centre[0] = 1;
    p.splashWidth[0] = 1;
    p.splashWidth[1] = 3;
    p.splashHeight[0] = 2;
    p.splashHeight[1] = 5;
    p.ringSize[0] = 0.5f;
    p.ringSize[1] = 1.5f;
    _vlmRippleParticle* r = makeRipple(p);
    step(r, 0.0f);
    // Brings both generators back to where makeRipple left them, so that the loop draws the same
    // numbers again.
    _gVlkEasyRndFloatCounter = 0;
    _sRandom::initRandMT(5489);
    auto between = [](float a, float b) {
        const float u = _vlkGetEasyRndFloatAuto();
        return a + (b - a) * u;
    };
    const std::vector<Drop> d = drops(r);
    ASSERT_EQ(d.size(), 2u);
    // Counts down because the list begins with the newest drop: index 1 was born first and took
    // the first numbers.
    for (int i = 1; i >= 0; --i) {
        const float m1 = _sRandom::getRandMT_F32();
        const float m2 = _sRandom::getRandMT_F32();
        const float m3 = _sRandom::getRandMT_F32();
        // Centre less half the box plus box times the random number, in this order of operations,
        // because the comparison is exact and another order could round differently. For z the box
        // of 6 spans -3 to 3 if the number runs from 0 to 1.
        EXPECT_EQ(d[size_t(i)].position.z, 0.0f - 3.0f + 6.0f * m1);
        EXPECT_EQ(d[size_t(i)].position.y, 0.0f - 1.0f + 2.0f * m2);
        EXPECT_EQ(d[size_t(i)].position.x, 1.0f - 2.0f + 4.0f * m3);
        const float w = between(1, 3);
        const float ring = between(0.5f, 1.5f);
        const float h = between(2, 5);
        EXPECT_EQ(d[size_t(i)].splashWidth, w);
        EXPECT_EQ(d[size_t(i)].ringSize, ring);
        EXPECT_EQ(d[size_t(i)].splashHeight, h);
        EXPECT_EQ(d[size_t(i)].cell, 0);
        EXPECT_EQ(d[size_t(i)].frameCountdown, 1.0f);
    }
}

TEST_F(RippleCases, PatternCellsStepEveryFrameTime)
{
    RippleParams p = plainRipple();
    p.perBurst = 1;
    // Keeps it to one drop: the first step emits, and the eight steps after it add up to 4, far
    // below 1000.
    p.interval = 1000;
    p.patternOn = 1;
    p.grid = 2;
    p.firstCell = 0;
    p.lastCell = 3;
    p.frameTime = 1;
    p.patternLoop = 1;
    _vlmRippleParticle* r = makeRipple(p);
    step(r, 0.0f);
    EXPECT_EQ(r->frameOrder(), 0);
    EXPECT_EQ(r->patternCellCount(), 4);
    EXPECT_EQ(r->uvCellSize(), 0.5f);
    // Each step of 0.5 below the countdown shows the cell; reaching it walks one cell.
    const struct
    {
        float u, v;
        // With a frame time of 1 and steps of 0.5, the countdown goes 1, 0.5, 0 and the cell
        // changes on each second step. Cell c has its corner at u = (c % 2) x 0.5 and v = (c / 2)
        // x 0.5, so cell 3 is at (0.5, 0.5). After the last cell, 3, the loop setting leads back
        // to 0.
        int32_t cell;
    } want[] = {{0, 0, 0}, {0.5f, 0, 1}, {0.5f, 0, 1}, {0, 0.5f, 2}, {0, 0.5f, 2},
                {0.5f, 0.5f, 3}, {0.5f, 0.5f, 3}, {0, 0, 0}};
    for (const auto& w : want) {
        step(r, 0.5f);
        ASSERT_GE(packetCount(), 1u);
        const moduletest::EngineVertex* v = vertices(0);
        EXPECT_EQ(r->liveHead()->cell, w.cell);
        EXPECT_EQ(v[0].u, w.u) << w.cell;
        EXPECT_EQ(v[0].v, w.v) << w.cell;
        EXPECT_EQ(v[5].u, w.u + 0.5f) << w.cell;
    }
}

// A refusal comes either in the constructor or at the first step, and atConstruction tells which.
// Checking the flag both before and after the step pins that moment down.
TEST_F(RippleCases, RefusalsDisableTheModule)
{
    const struct
    {
        const char* name;
        void (*change)(RippleParams&);
        bool atConstruction;
    } rows[] = {
        {"size keys on with one key", [](RippleParams& p) { p.sizeKeysOn = 1; p.sizeKeys = {{1, 1, 1}}; }, true},
        {"no colour key", [](RippleParams& p) { p.colourKeys.clear(); }, true},
        {"size keys 2 with one key", [](RippleParams& p) { p.sizeKeysOn = 2; p.sizeKeys = {{1, 1, 1}}; }, false},
        {"spline keys at one time", [](RippleParams& p) { p.sizeKeysOn = 1; p.sizeKeys = {{0, 1, 1}, {0, 1, 1}, {0, 2, 2}}; }, false},
        {"grid 0", [](RippleParams& p) { p.grid = 0; }, false},
        {"grid beyond 4096", [](RippleParams& p) { p.grid = 70000; }, false},
        {"last cell outside the grid", [](RippleParams& p) { p.patternOn = 1; p.grid = 2; p.lastCell = 4; }, false},
        {"negative first cell", [](RippleParams& p) { p.patternOn = 1; p.grid = 2; p.firstCell = -1; }, false},
        {"resource index at the count", [](RippleParams& p) { p.patternOn = 1; p.resourceIndex = 1; }, false},
        {"negative colour duration", [](RippleParams& p) { p.colourKeys.push_back(rippleColourKey(-1, {0, 0, 0, 0}, {0, 0, 0, 0})); }, false},
    };
    for (const auto& row : rows) {
        RippleParams p = plainRipple();
        row.change(p);
        // One resource entry is listed, so index 1 in the table is the first one out of range. In
        // the same way a grid of 2 has cells 0 to 3, and 4 is the first outside.
        _vlmRippleParticle* r = makeRipple(p);
        EXPECT_EQ(r->isDisabled(), row.atConstruction) << row.name;
        step(r, 1.0f);
        EXPECT_TRUE(r->isDisabled()) << row.name;
        EXPECT_EQ(packetCount(), 0u) << row.name;
        modules.clear();
    }
    // A leaf without texture; and no camera: nothing drawn that frame.
    {
        loadWithResources(layoutgen::paramMom(_vlmRippleParticle::GetId(),
                                               layoutgen::rippleParticleBlock(plainRipple())));
        // Taken away after loading and before the module is made, so that the module meets a leaf
        // with resources but no texture.
        leaf.texture = nullptr;
        _vlmRippleParticle* r = make<_vlmRippleParticle>();
        step(r, 1.0f);
        EXPECT_TRUE(r->isDisabled());
        modules.clear();
    }
    _vlmRippleParticle* r = makeRipple(plainRipple());
    step(r, 0.5f);
    OvCamera* current = g_pEnv->GetCurrentCamera();
    g_pEnv->removeCamera(current);
    step(r, 0.5f);
    // The current camera is global state, so it is put back before anything else runs.
    g_pEnv->SetCamera(current);
    EXPECT_EQ(packetCount(), 0u);
    // A missing camera costs the frame's drawing but is not a refusal, so the module can draw
    // again later.
    EXPECT_FALSE(r->isDisabled());
}

TEST_F(RippleCases, RipplesAreNotFiledAndKeepCountingOverARestart)
{
    RippleParams p = plainRipple();
    p.stopRule = 1;
    p.stopValue = 3;
    _vlmRippleParticle* r = makeRipple(p, 1, 21);
    // A module made with code 21 cannot be found under that code.
    EXPECT_EQ(cVeloGlobalSpace::Find(&trunk, 21), nullptr);
    step(r, 0.5f);
    EXPECT_EQ(r->emittedCount(), 3);
    // A restart empties the live list but leaves the count of drops made. It is still 3, which
    // meets the limit of 3, so the four steps after it, long enough for new bursts, make none.
    r->ExecCalling1st(&identity, 0.0f);
    EXPECT_EQ(r->liveCount(), 0) << "a start throws every particle away";
    for (int i = 0; i < 4; ++i)
        step(r, 0.5f);
    EXPECT_EQ(r->emittedCount(), 3) << "the stop rule met stays met";
    EXPECT_EQ(r->liveCount(), 0);
}

} // namespace
} // namespace gamemodtest
