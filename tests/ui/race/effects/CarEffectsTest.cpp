// The layout-driven car effects on the generated layouts: the smoke's two groups, the muffler
// flame's one-shot run and restart, and the wheels' splash records.
#include <cmath>

#include "engine/scene/math/sMath.h"
#include "layout/VlkTrunk.h"
#include "tests/ui/race/effects/CarEffectsRig.h"
#include "ui/modules/vlmCustomParticle.h"
#include "ui/race/cVeloAfterFire.h"
#include "ui/race/cVeloSmoke.h"
#include "ui/race/cVeloSplashLarge.h"

namespace careffects {
namespace {

using CarEffects = CarEffectsRig;

// The stems are compared as one vector, so their order counts as much as their names.
TEST_F(CarEffects, TheRowsGiveEveryCarEffectLayoutItsCodes)
{
    const std::vector<std::string> stems = layoutgen::carEffectStems();
    EXPECT_EQ(stems, (std::vector<std::string>{"car_aura_3D_m", "eff_car_afterfire_m",
                                               "eff_water_splash_large_m", "eff_smoke_onroad_m"}));
    cVeloSmoke smoke;
    smoke.initialize();
    ASSERT_TRUE(smoke.loaded);
    EXPECT_EQ(smoke.group1.size(), 1u);
    EXPECT_EQ(smoke.group2.size(), 1u);
    // This loop would pass on an empty group without checking a thing; the size expectation above
    // is what rules that out.
    for (const _vldMom* m : smoke.group1)
        EXPECT_EQ(m->typeId, 2001u);
    smoke.destroy();
}

// One smoke object runs through the whole test, so each step also checks what the earlier ones
// left behind.
TEST_F(CarEffects, SmokeDensitiesClampAndModesSelectTheGroups)
{
    cVeloSmoke smoke;
    smoke.initialize();
    EXPECT_EQ(smoke.interval, 5);
    EXPECT_FALSE(smoke.group1On);
    EXPECT_FALSE(smoke.group2On);
    // The rows build on each other. Row two sets the first density to 0 and must leave the second
    // at the 1.0 from row one; row three does the reverse. The last two rows pass 0.25, a value
    // neither density holds by then, so a stray write from mode 4 or 0 would show.
    const struct
    {
        const char* name;
        float value;
        int mode;
        float density1, density2;
    } rows[] = {
        {"above one, both", 1.5f, 3, 1.0f, 1.0f},
        {"below zero, first", -0.2f, 1, 0.0f, 1.0f},
        {"half, second", 0.5f, 2, 0.0f, 0.5f},
        {"mode 4 changes nothing", 0.25f, 4, 0.0f, 0.5f},
        {"mode 0 changes nothing", 0.25f, 0, 0.0f, 0.5f},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        smoke.setDensity(row.value, cVeloSmoke::SMOKE_MODE(row.mode));
        EXPECT_EQ(smoke.density1, row.density1);
        EXPECT_EQ(smoke.density2, row.density2);
    }
    smoke.setScale(-2.0f, cVeloSmoke::SMOKE_MODE_1);
    EXPECT_EQ(smoke.scale1, -2.0f) << "scales are not clamped";
    // Mode 1 is the first group, 2 the second and 3 both: on(3) followed by off(1) leaves just the
    // second running.
    smoke.on(2);
    EXPECT_FALSE(smoke.group1On);
    EXPECT_TRUE(smoke.group2On);
    smoke.on(3);
    smoke.off(1);
    EXPECT_FALSE(smoke.group1On);
    EXPECT_TRUE(smoke.group2On);
    // 7 contains the bits of both 1 and 2, so a plain bit test would switch the second group off
    // here. Modes have to match as whole values.
    smoke.off(7);
    EXPECT_TRUE(smoke.group2On) << "an unknown mode switches nothing";
    smoke.destroy();
}

TEST_F(CarEffects, SmokeTickWritesBothGroupsRecords)
{
    cVeloSmoke smoke;
    smoke.initialize();
    ASSERT_EQ(smoke.group1.size(), 1u);
    ASSERT_EQ(smoke.group2.size(), 1u);
    // The record pointers come out of the smoke's own groups, so keep the reads through them ahead
    // of destroy().
    VlkDataInst* inst = smoke.dataInst();
    const _vldMom* one = *smoke.group1.begin();
    const _vldMom* two = *smoke.group2.begin();
    smoke.on(3);
    smoke.setScale(1.5f, cVeloSmoke::SMOKE_MODE_1);
    smoke.setScale(0.0f, cVeloSmoke::SMOKE_MODE_2);
    smoke.setDensity(0.75f, cVeloSmoke::SMOKE_MODE_1);
    smoke.setDensity(0.25f, cVeloSmoke::SMOKE_MODE_2);
    smoke.setMixture(0.5f);
    smoke.setInterpolate(true);
    smoke.setInterval(7);
    // The smoke's records are read after a frame has run, unlike the splash's, which are read
    // straight after its setters.
    frame();
    // The rig's readers return 0xDEADBEEF or -12345 when a record or word cannot be reached, so
    // none of these expectations, not even those for 0, can pass on a missing record.
    EXPECT_EQ(u32(inst, one, cVeloGush::kWORD_EMIT), 1u);
    EXPECT_EQ(f32(inst, one, cVeloGush::kWORD_MIXTURE), 0.5f);
    EXPECT_EQ(u32(inst, one, cVeloGush::kWORD_LINE_DENSITY), 1u);
    // The interval is set as the whole number 7 but its word is read as a float, whereas the emit
    // word is an integer.
    EXPECT_EQ(f32(inst, one, cVeloGush::kWORD_INTERVAL), 7.0f);
    EXPECT_EQ(f32(inst, one, cVeloGush::kWORD_SCALE), 1.5f);
    EXPECT_EQ(f32(inst, one, cVeloGush::kWORD_ALPHA), 0.75f);
    // Mode 3 switched both groups on, yet a scale of 0 holds back the second group's emission
    // while its other words are still written.
    EXPECT_EQ(u32(inst, two, cVeloGush::kWORD_EMIT), 0u) << "on, but at scale 0";
    // The second group gets 0.66 of the mixture, here 0.33, while the first takes the full 0.5.
    EXPECT_FLOAT_EQ(f32(inst, two, cVeloGush::kWORD_MIXTURE), 0.66f * 0.5f);
    EXPECT_EQ(f32(inst, two, cVeloGush::kWORD_SCALE), 0.0f);
    EXPECT_EQ(f32(inst, two, cVeloGush::kWORD_ALPHA), 0.25f);
    // The emitters themselves take the sort group offsets.
    ASSERT_NE(smoke.getParticle(1), nullptr);
    ASSERT_NE(smoke.getParticle(2), nullptr);
    // The offset of 40 is read from a different field on each emitter: the model sort group on the
    // first, the primitive sort group on the second.
    EXPECT_EQ(smoke.getParticle(1)->modelSortGroupOffset(), 40);
    EXPECT_EQ(smoke.getParticle(2)->primitiveSortGroupOffset(), 40);
    smoke.off(1);
    frame();
    EXPECT_EQ(u32(inst, one, cVeloGush::kWORD_EMIT), 0u);
    smoke.destroy();
}

TEST_F(CarEffects, SmokeCountsTheFirstEmittersLiveParticles)
{
    cVeloSmoke smoke;
    smoke.initialize();
    smoke.on(1);
    // The group must be on and its scale other than 0 before it emits, so both are set ahead of
    // the twenty frames.
    smoke.setScale(1.0f, cVeloSmoke::SMOKE_MODE_1);
    smoke.setDensity(1.0f, cVeloSmoke::SMOKE_MODE_1);
    for (int i = 0; i < 20; ++i)
        frame();
    ASSERT_NE(smoke.getParticle(1), nullptr);
    // Counted as each step begins: the count the last frame left.
    const uint32_t live = uint32_t(smoke.getParticle(1)->liveCount());
    // Without a live particle here, a counter stuck at 0 would satisfy the comparison below.
    EXPECT_GT(live, 0u);
    frame();
    EXPECT_EQ(*smoke.getSmokePerf(), live);
    smoke.destroy();
}

TEST(CarEffectMatrix, TheFlameTurnsHalfATurnAboutYAtATenth)
{
    _sSerial::_sMatrix34 muffler = _sSerial::_sMatrix34::unit;
    muffler.setRotationY(0.5f);
    muffler.setTranslation({1.0f, 2.0f, 3.0f});
    _sSerial::_sMatrix34 local = _sSerial::_sMatrix34::unit;
    local.setTranslation({0.0f, 0.0f, -2.0f});
    const _sSerial::_sMatrix34 m = cVeloAfterFire::flameMatrix(muffler, local);
    const _sSerial::_sMatrix34 ml = muffler * local;
    // The cosine of PI is -1 and its sine nearly 0, so the first and third columns come out
    // negated at a tenth of their length, and the second is only shortened.
    const float c = std::cos(_sMath::PI), s = std::sin(_sMath::PI);
    for (int r = 0; r < 3; ++r) {
        SCOPED_TRACE(r);
        EXPECT_FLOAT_EQ(m.m[r][0], 0.1f * (c * ml.m[r][0] - s * ml.m[r][2]));
        EXPECT_FLOAT_EQ(m.m[r][1], 0.1f * ml.m[r][1]);
        EXPECT_FLOAT_EQ(m.m[r][2], 0.1f * (s * ml.m[r][0] + c * ml.m[r][2]));
        EXPECT_FLOAT_EQ(m.m[r][3], ml.m[r][3]) << "the translation stays";
    }
    // The locator's offset lies along the muffler's turned z.
    EXPECT_FLOAT_EQ(m.m[0][3], 1.0f - 2.0f * std::sin(0.5f));
}

TEST_F(CarEffects, TheFlamePlaysOnceHidesAndRestartsWithoutALimit)
{
    cVeloAfterFire flame;
    flame.initialize();
    ASSERT_TRUE(flame.loaded);
    EXPECT_EQ(flame.lifeTime, 180.0f);
    EXPECT_EQ(flame.autoRelease, 1);
    // Stepped here by whole frames (the manager is not run).
    auto play = [&flame] {
        flame.onUpdate(1.0f);
        flame.onDraw();
    };
    // This puts the flame by hand into its waiting state: no life limit, neither stepped nor
    // shown. emit() has to undo the last two.
    flame.lifeTime = -1.0f;
    flame.active = 0;
    flame.visible = 0;
    play();
    EXPECT_EQ(flame.getTrunk()->GetClock(), 0.0f) << "idle until emitted";

    flame.emit();
    EXPECT_EQ(flame.active, 1);
    EXPECT_EQ(flame.visible, 1);
    // The layout is 24 frames long: 23 whole steps, then the last one stops just short of the
    // end, so the layout holds its last frame, and the flame hides in that draw.
    int frames = 0;
    // The limit of 40 stops the loop if the flame never hides; the count below then fails instead
    // of the test hanging.
    while (flame.active && frames < 40) {
        play();
        ++frames;
    }
    EXPECT_EQ(frames, 24);
    EXPECT_EQ(flame.active, 0);
    // The clock is held at 23.999 and does not reach 24, so neither finish flag reports the end of
    // the run. isRunFinished() is the one that does.
    EXPECT_FALSE(flame.finishedThisFrame);
    EXPECT_NEAR(flame.getTrunk()->GetClock(), 24.0f - 0.001f, 1e-4f);
    EXPECT_FALSE(flame.CheckFinish()) << "the trunk itself never ends";
    EXPECT_TRUE(flame.isRunFinished());

    // An emit after the run: a fresh start, no life limit, still at the locator's offset from
    // the muffler object (the restart's initialize alone would reset it to the object's origin).
    _sSerial::_sMatrix34 offset = _sSerial::_sMatrix34::unit;
    offset.setTranslation({0.0f, 0.5f, -1.25f});
    flame.setLocalMatrix(offset);
    _sSerial::_sMatrix34 muffler = _sSerial::_sMatrix34::unit;
    muffler.setRotationY(0.5f);
    muffler.setTranslation({3.0f, 1.0f, -7.0f});
    flame.setMufflerMatrix(muffler);
    flame.emit();
    EXPECT_EQ(flame.lifeTime, -1.0f);
    EXPECT_EQ(flame.autoRelease, 1);
    EXPECT_EQ(flame.active, 1);
    EXPECT_EQ(flame.localMatrix, offset);
    EXPECT_FALSE(flame.isRunFinished());
    play();
    const _sSerial::_sVector3d placed = flame.getMatrix().getTranslation();
    const _sSerial::_sVector3d expected = (muffler * offset).getTranslation();
    EXPECT_FLOAT_EQ(placed.x, expected.x);
    // The muffler turns about y only, so the height is a plain sum: 1.0 + 0.5.
    EXPECT_FLOAT_EQ(placed.y, 1.5f);
    EXPECT_FLOAT_EQ(placed.z, expected.z);
    // The offset is sqrt(0.5² + 1.25²), about 1.35 long, and a rotation keeps that length, so the
    // limit of 1 tells the two places apart.
    EXPECT_GT((placed - muffler.getTranslation()).length(), 1.0f) << "not at the object's origin";
    play();
    EXPECT_NEAR(flame.getTrunk()->GetClock(), 2.0f, 1e-4f) << "played from the start";
    // An emit while it plays keeps it going.
    flame.emit();
    play();
    // The clock stood at 2 before this emit, so one more step gives 3; a restart would give 1.
    EXPECT_NEAR(flame.getTrunk()->GetClock(), 3.0f, 1e-4f);
    EXPECT_EQ(flame.active, 1);
    flame.destroy();
}

// The four wheels have their own emitters and matrices but one data instance, so a single write to
// a record changes the splash at all of them.
TEST_F(CarEffects, TheSplashSharesItsRecordsAcrossTheFourWheels)
{
    cVeloSplashLarge splash;
    splash.initialize(4);
    ASSERT_EQ(splash.getEmitterNumber(), 4u);
    VlkDataInst* inst = splash.getDataInst();
    ASSERT_NE(inst, nullptr);
    for (unsigned long i = 0; i < 4; ++i) {
        ASSERT_NE(splash.getEmitter(i), nullptr);
        EXPECT_EQ(splash.getEmitter(i)->getSceneManager(), 6);
        EXPECT_EQ(splash.getEmitter(i)->loaded, 1);
    }
    // Both sizes are asserted because begin() is dereferenced next, which an empty set does not
    // allow.
    ASSERT_EQ(splash.columns.size(), 1u);
    ASSERT_EQ(splash.droplets.size(), 1u);
    const _vldMom* column = *splash.columns.begin();
    const _vldMom* droplet = *splash.droplets.begin();
    // The columns' authored alpha (1) is raised by 1.75.
    EXPECT_FLOAT_EQ(f32(inst, column, cVeloGush::kWORD_ALPHA), 1.75f);
    EXPECT_FLOAT_EQ(f32(inst, droplet, cVeloGush::kWORD_ALPHA), 1.0f);
    splash.setEnableEmitColumn(false);
    splash.setEnableEmitDroplet(true);
    splash.setColumnScale(1.2f);
    splash.setDropletScale(0.5f);
    // No frame runs between the setters and these reads: the splash writes its records at once.
    EXPECT_EQ(u32(inst, column, cVeloGush::kWORD_EMIT), 0u);
    EXPECT_EQ(u32(inst, droplet, cVeloGush::kWORD_EMIT), 1u);
    EXPECT_EQ(f32(inst, column, cVeloGush::kWORD_SCALE), 1.2f);
    EXPECT_EQ(f32(inst, droplet, cVeloGush::kWORD_SCALE), 0.5f);
    _sSerial::_sMatrix34 m = _sSerial::_sMatrix34::unit;
    m.setTranslation({4.0f, 0.0f, 1.0f});
    splash.setWorldMatrix(2, m);
    splash.setWorldMatrix(9, m); // past the emitters: nothing
    EXPECT_EQ(splash.getEmitter(2)->getMatrix(), m);
    // Emitter 1 still holds the unit matrix, so the write for wheel 2 reached that wheel alone.
    EXPECT_EQ(splash.getEmitter(1)->getMatrix(), _sSerial::_sMatrix34::unit);
    splash.destroy();
    // destroy() empties the emitters and the record sets, so the pointers taken from them above
    // must not be used past this point.
    EXPECT_EQ(splash.getEmitterNumber(), 0u);
    EXPECT_TRUE(splash.columns.empty());
}

} // namespace
} // namespace careffects
