// The particle billboard module without GL: the set-up block it makes of its parameter block and
// the cap of the particle count, the emitter matrices and one draw per emitter, the wind
// sequence (a line, accumulation, a looping zero duration, random sources, and the bounds of one
// frame's walk), and the modules that stay without effect.
#include <gtest/gtest.h>

#include <cmath>

#include "layout/adaptor/OvEnv.h"
#include "layout/adaptor/ZrMatrix.h"
#include "layout/adaptor/ZrUtility.h"
#include "layout/momentum/vlmParticleBillboard.h"
#include "tests/layout/ModuleTestSupport.h"

namespace particlemoduletest {
namespace {

using layoutgen::ParticleParams;
using layoutgen::WindSetting;
using moduletest::EngineVertex;

// Fixture whose modules read the parameter block loaded last. A further make without a load
// therefore gets the same parameters, which the random source test uses for its second module.
class ParticleModule : public moduletest::ModuleRig
{
protected:
    // Loads the block before it makes the module, because the module takes its parameters from
    // what is loaded. Callers check the result for null before they use it.
    _vlmParticleBillboard* start(const ParticleParams& p)
    {
        load(layoutgen::paramMom(100, layoutgen::particleBlock(p)));
        return make<_vlmParticleBillboard>();
    }
};

TEST_F(ParticleModule, TheSetUpBlockTakesEveryFieldOfTheParameterBlock)
{
    // Nearly every number below differs from the others, so a field copied into the wrong place
    // shows up as a wrong value. The switches can only be told apart by being on or off.
    ParticleParams p;
    p.count = 7;
    p.birthSpan = 1.5f;
    p.endBirth = 30;
    p.life = 20;
    p.lifeRange = 2;
    p.birthType = 1;
    p.radius = 3;
    p.box[0] = 4;
    p.box[2] = 6;
    p.radial = 1;
    p.velocity[1] = 8;
    p.velocityRange[2] = 9;
    p.radialSpeed = 10;
    p.radialSpeedRange = 11;
    p.elevation = 12;
    p.elevationRange = 13;
    p.acceleration[0] = 14;
    p.resistance = 15;
    p.converge = 1;
    p.spin = 16;
    p.spinRange = 17;
    p.velocityWorld = 1;
    p.cellTable = 2;
    p.cells = 5;
    p.cellTime = 18;
    p.size = 19;
    p.sizeRange = 20;
    p.growth = 21;
    p.rotationRange = 22;
    p.rotationSpeed = 23;
    p.colourBirth[0] = 0.1f;
    p.colourIn[1] = 0.2f;
    p.colourDeath[3] = 0.3f;
    p.colourOut[2] = 0.9f; // only with the middle-2 switch
    p.fadeIn = 24;
    p.fadeOut = 25;
    _vlmParticleBillboard* m = start(p);
    ASSERT_NE(m, nullptr);
    const TzParticleBillboardParam s = m->SetupParam();
    EXPECT_EQ(s.particleNum, 7);
    EXPECT_EQ(s.birthSpan, 1.5f);
    EXPECT_EQ(s.endBirth, 30.0f);
    EXPECT_EQ(s.life, 20.0f);
    EXPECT_EQ(s.lifeRange, 2.0f);
    EXPECT_EQ(s.birthType, 1);
    EXPECT_EQ(s.birthRadius, 3.0f);
    EXPECT_EQ(s.birthBox.x, 4.0f);
    EXPECT_EQ(s.birthBox.z, 6.0f);
    // The block was given no fourth box component, so w has to come out as 0 and not as leftover
    // memory.
    EXPECT_EQ(s.birthBox.w, 0.0f);
    EXPECT_EQ(s.radially, 1u);
    EXPECT_EQ(s.velocity.y, 8.0f);
    EXPECT_EQ(s.velocityRange.z, 9.0f);
    EXPECT_EQ(s.radialSpeed, 10.0f);
    EXPECT_EQ(s.radialSpeedRange, 11.0f);
    EXPECT_EQ(s.radialElevation, 12.0f);
    EXPECT_EQ(s.radialElevationRange, 13.0f);
    EXPECT_EQ(s.acceleration.x, 14.0f);
    EXPECT_EQ(s.resistance, 15.0f);
    EXPECT_EQ(s.converge, 1u);
    EXPECT_EQ(s.spin, 16.0f);
    EXPECT_EQ(s.spinRange, 17.0f);
    EXPECT_EQ(s.velocityWorld, 1u);
    // Left unset on purpose: its neighbour velocityWorld is 1, so mixing up the two switches would
    // fail here.
    EXPECT_EQ(s.accelerationWorld, 0u);
    EXPECT_EQ(s.patternTable, 2u);
    EXPECT_EQ(s.patternNum, 5u);
    EXPECT_EQ(s.patternPeriod, 18.0f);
    EXPECT_EQ(s.size, 19.0f);
    EXPECT_EQ(s.sizeRange, 20.0f);
    EXPECT_EQ(s.scaleSpeed, 21.0f);
    EXPECT_EQ(s.rotationRange, 22.0f);
    EXPECT_EQ(s.rotationSpeed, 23.0f);
    EXPECT_EQ(s.colorStart[0], 0.1f);
    EXPECT_EQ(s.colorMiddle[1], 0.2f);
    EXPECT_EQ(s.colorEnd[3], 0.3f);
    EXPECT_EQ(s.fadeIn, 24.0f);
    EXPECT_EQ(s.fadeOut, 25.0f);

    // More particles than the shared buffer holds: capped to it.
    p.count = 1 << 20;
    // 1 << 20 asks for 1048576 particles. The cap has to hold both in the set-up block and in the
    // running system, which is looked at after a frame.
    _vlmParticleBillboard* many = start(p);
    ASSERT_NE(many, nullptr);
    EXPECT_EQ(uint32_t(many->SetupParam().particleNum), OvEnv::_particleVtxBufSize);
    frame(many, 1.0f);
    ASSERT_NE(many->_pSystem, nullptr);
    EXPECT_EQ(uint32_t(many->_pSystem->particleNum), OvEnv::_particleVtxBufSize);
}

// The order of the factors matters. Turning before scaling would send (1, 0, 0) to (0, 1, 0),
// where a scale of 2 along x does nothing, and the point would end at (1, 3, 3) instead of (1, 4,
// 3).
TEST_F(ParticleModule, EachEmitterMatrixIsTranslationTimesTurnsTimesScale)
{
    ParticleParams p;
    layoutgen::Emitter e;
    e.translate[0] = 1;
    e.translate[1] = 2;
    e.translate[2] = 3;
    e.rotate[2] = 90;
    e.scale[0] = 2;
    // The second emitter keeps its defaults, which must give an identity matrix. It also shows
    // that the first emitter's values do not leak into the next.
    p.emitters = {e, layoutgen::Emitter{}};
    _vlmParticleBillboard* m = start(p);
    ASSERT_NE(m, nullptr);
    frame(m, 1.0f);
    ASSERT_EQ(m->_emitterNum, 2u);
    // (1, 0, 0): scaled to (2, 0, 0), turned a quarter about z to (0, 2, 0), moved to (1, 4, 3).
    TzVector point{1, 0, 0, 0};
    // The point is transformed in place, so the checks below read the result from the same
    // variable.
    ZrMatrixCalcPoint(&point, &m->_pEmitterMatrices[0]);
    // x has the loosest tolerance because it carries twice the cosine of 90 degrees, which shifts
    // directly with a small angle error. y rests on the sine, which is flat there, and the turn
    // leaves z alone.
    EXPECT_NEAR(point.x, 1.0f, 1e-3f);
    EXPECT_NEAR(point.y, 4.0f, 1e-5f);
    EXPECT_NEAR(point.z, 3.0f, 1e-6f);
    TzVector same{5, 6, 7, 0};
    ZrMatrixCalcPoint(&same, &m->_pEmitterMatrices[1]);
    EXPECT_FLOAT_EQ(same.x, 5.0f);
    EXPECT_FLOAT_EQ(same.z, 7.0f);
}

TEST_F(ParticleModule, TheSameParticlesAreDrawnOncePerEmitter)
{
    ParticleParams p;
    p.count = 3;
    p.size = 0.5f;
    layoutgen::Emitter left, right;
    left.translate[0] = -1;
    right.translate[0] = 1;
    p.emitters = {left, right};
    _vlmParticleBillboard* m = start(p);
    ASSERT_NE(m, nullptr);
    // Starts the packet count afresh, so the checks below count only what the next frame draws.
    newFrame();
    frame(m, 1.0f);
    ASSERT_EQ(packetCount(), 2u) << "one particle primitive per emitter";
    // The loop indexes both packets with one counter, so their lengths must match. The check after
    // it keeps the loop from passing with nothing compared.
    ASSERT_EQ(packet(0)->ulVertexCount, packet(1)->ulVertexCount);
    ASSERT_GT(packet(0)->ulVertexCount, 0u);
    for (uint32_t i = 0; i < packet(0)->ulVertexCount; ++i) {
        // The emitters stand at x = -1 and x = 1, so matching vertices lie 1 - (-1) = 2 apart,
        // while y is the same.
        EXPECT_NEAR(vertices(1)[i].x - vertices(0)[i].x, 2.0f, 1e-4f) << i;
        EXPECT_FLOAT_EQ(vertices(1)[i].y, vertices(0)[i].y) << i;
    }
    EXPECT_EQ(g_pEnv->GetAttribute()->blendMode, 0) << "the blend byte is put back";

    // A texture index past the resource's two surfaces skips the draw.
    p.textureIndex = 2;
    // Valid indices are 0 and 1, so 2 is the first one out of range.
    _vlmParticleBillboard* beyond = start(p);
    ASSERT_NE(beyond, nullptr);
    newFrame();
    frame(beyond, 1.0f);
    EXPECT_EQ(packetCount(), 0u);
}

TEST_F(ParticleModule, EmptyEmitterOrWindListsLeaveTheModuleWithoutEffect)
{
    ParticleParams p;
    p.emitters.clear();
    _vlmParticleBillboard* m = start(p);
    ASSERT_NE(m, nullptr);
    newFrame();
    frame(m, 1.0f);
    EXPECT_TRUE(m->IsDisabled());
    EXPECT_NE(m->_state & _vlkBase::kSTATE_ENDED, 0u) << "released";
    EXPECT_EQ(m->_pSystem, nullptr);
    EXPECT_EQ(packetCount(), 0u);

    ParticleParams windless;
    windless.windMode = 1;
    _vlmParticleBillboard* w = start(windless);
    ASSERT_NE(w, nullptr);
    // Already disabled before any frame has run, since wind is switched on with an empty list of
    // settings.
    EXPECT_TRUE(w->IsDisabled());
    w->initializeState(0.0f); // a restart does not revive it
    newFrame();
    frame(w, 1.0f);
    EXPECT_EQ(w->_pSystem, nullptr);
    EXPECT_EQ(packetCount(), 0u);
}

// One setting: duration 1, target x 2, a line, loop off; steps of 0.25.
ParticleParams lineWind(uint32_t accumulate)
{
    ParticleParams p;
    p.windMode = 1;
    WindSetting w;
    w.source = 2;
    w.accumulate = accumulate;
    // Equal ends of the range leave a random draw nothing to vary, so the target is exactly 2 and,
    // likewise, the duration exactly 1.
    w.x[0] = w.x[1] = 2.0f;
    w.duration[0] = w.duration[1] = 1.0f;
    w.curve = 0;
    p.winds = {w};
    return p;
}

// Four steps of 0.25 use up the duration of 1. The frame that would show the full target of 2
// finds the setting finished, so the velocity stays at 1.5. When accumulating, the sums are 0.5 *
// 0.25 = 0.125, then 0.375, then 0.75.
TEST_F(ParticleModule, TheWindFollowsItsLineOneFrameLateAndKeepsItsLastVelocity)
{
    const struct
    {
        uint32_t accumulate;
        float velocity[6];
    } cases[] = {
        // The value 0, 0.5, 1, 1.5 on the frames that consume 0, 0.25, 0.5, 0.75 of the setting.
        {0, {0.0f, 0.5f, 1.0f, 1.5f, 1.5f, 1.5f}},
        // The same values, 0.25 of each added a frame.
        {1, {0.0f, 0.125f, 0.375f, 0.75f, 0.75f, 0.75f}},
    };
    for (const auto& c : cases) {
        _vlmParticleBillboard* m = start(lineWind(c.accumulate));
        ASSERT_NE(m, nullptr);
        for (int n = 0; n < 6; ++n) {
            frame(m, 0.25f);
            EXPECT_FLOAT_EQ(m->_windVelocity.x, c.velocity[n]) << "accumulate " << c.accumulate
                                                               << " frame " << n;
        }
        // With the loop off, the end of the only setting ends the whole sequence.
        EXPECT_NE(m->_state & _vlmParticleBillboard::kWIND_ENDED, 0u);
    }
}

// A looping list whose durations are all zero would never use up any time, so the walk has to end
// itself instead of going round for ever.
TEST_F(ParticleModule, ALoopOfZeroDurationsEndsInItsFirstFrame)
{
    const struct
    {
        float duration;
        uint32_t settings;
    } cases[] = {{0.0f, 1}, {-1.0f, 1}, {-5.0f, 3}, {NAN, 2}};
    for (const auto& c : cases) {
        ParticleParams p = lineWind(0);
        p.windLoop = 1;
        p.winds[0].duration[0] = p.winds[0].duration[1] = c.duration;
        // Fills the list with copies of the first setting, so a list of several useless durations
        // is covered as well as a single one.
        p.winds.resize(c.settings, p.winds[0]);
        _vlmParticleBillboard* m = start(p);
        ASSERT_NE(m, nullptr);
        frame(m, 1.0f);
        EXPECT_NE(m->_state & _vlmParticleBillboard::kWIND_ENDED, 0u) << c.duration;
        EXPECT_FLOAT_EQ(m->_windVelocity.x, 0.0f) << "never blown";
        // NaN compares false with everything, so it too must land on the not positive side.
        EXPECT_FLOAT_EQ(m->_windDuration, 0.0f) << "a duration not positive counts as 0";
    }

    // Tiny durations and a huge step: one frame walks one pass of the list, not the whole step.
    ParticleParams p = lineWind(0);
    p.windLoop = 1;
    p.winds[0].duration[0] = p.winds[0].duration[1] = 1e-6f;
    _vlmParticleBillboard* m = start(p);
    ASSERT_NE(m, nullptr);
    // Taking 1e-6 from 1e30 leaves a float unchanged, so a walk that ran until the step was used
    // up would never return.
    frame(m, 1e30f);
    frame(m, 1e30f);
    // The durations are tiny but positive, so the loop counts as running and must not be marked as
    // ended.
    EXPECT_EQ(m->_state & _vlmParticleBillboard::kWIND_ENDED, 0u);
}

TEST_F(ParticleModule, TheEasySourcesDrawTheSameValuesForTheSameLeafAndTime)
{
    ParticleParams p = lineWind(0);
    p.winds[0].source = 1;
    p.winds[0].x[0] = 0.0f;
    // With a range from 0 to 256, the division by 256 cancels out and each drawn value equals its
    // table entry.
    p.winds[0].x[1] = 256.0f;
    p.winds[0].y[1] = 256.0f;
    p.winds[0].duration[0] = 0.0f;
    p.winds[0].duration[1] = 256.0f;
    // The time 10 and the index 3 add up to the base entry 13.
    branch.time = 10.0f;
    leaf.makeIndex = 3;
    _vlmParticleBillboard* a = start(p);
    // Both inputs are set again so that the second module draws from the same base, whatever
    // happened while the first was made.
    branch.time = 10.0f;
    leaf.makeIndex = 3;
    // Made without a new load, so it reads the block that the first module used.
    _vlmParticleBillboard* b = make<_vlmParticleBillboard>();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Base 13: the duration at entry 13, x at 14, y at 15, each entry / 256 of the range.
    EXPECT_FLOAT_EQ(a->_windDuration, float(effrndtable[13]));
    EXPECT_FLOAT_EQ(a->_windTarget.x, float(effrndtable[14]));
    EXPECT_FLOAT_EQ(a->_windTarget.y, float(effrndtable[15]));
    EXPECT_FLOAT_EQ(b->_windTarget.x, a->_windTarget.x);
    EXPECT_FLOAT_EQ(b->_windDuration, a->_windDuration);

    // An unknown source draws 0 for everything, the duration included.
    p.winds[0].source = 7;
    _vlmParticleBillboard* c = start(p);
    ASSERT_NE(c, nullptr);
    EXPECT_FLOAT_EQ(c->_windDuration, 0.0f);
    EXPECT_FLOAT_EQ(c->_windTarget.x, 0.0f);
    EXPECT_FLOAT_EQ(c->_windValue.x, 0.0f);
}

} // namespace
} // namespace particlemoduletest
