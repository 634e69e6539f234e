// The per-car effect box: its drive records, the splash and glare rules, and the boxes of a dry
// day and a wet night race on an actor without a model (no mufflers, no lamps).
#include <cmath>

#include "car/cActor.h"
#include "carmodel/state/cCarState.h"
#include "layout/momentum/VlmList.h"
#include "tests/ui/race/effects/CarEffectsRig.h"
#include "ui/modules/vlmCustomParticle.h"
#include "ui/race/cVeloEffectBox.h"
#include "ui/race/cVeloGush.h"
#include "ui/race/cVeloSplashLarge.h"
#include "ui/race/particles/cTireMarkManager.h"

namespace careffects {
namespace {

using _sSerial::_sVector3d;

// The result is 100 * (value / reference) ^ power, held at 100. For instance 100 / 200 squared is
// 0.25, giving 25; 81 / 100 to the power 0.5 is 0.9, giving 90; 400 / 200 squared would give 400
// and is capped.
TEST(DriveRecord, NonlinearMixIsAPowerCurveCappedAtAHundred)
{
    const struct
    {
        float value, reference, power, expected;
    } rows[] = {
        {0.0f, 200.0f, 2.0f, 0.0f},     {100.0f, 200.0f, 2.0f, 25.0f},
        {200.0f, 200.0f, 2.0f, 100.0f}, {400.0f, 200.0f, 2.0f, 100.0f},
        {50.0f, 100.0f, 1.0f, 50.0f},   {81.0f, 100.0f, 0.5f, 90.0f},
    };
    for (const auto& r : rows)
        EXPECT_FLOAT_EQ(cVeloDriveperf::NonlinearMix(r.value, r.reference, r.power), r.expected)
            << r.value << " / " << r.reference << " ^ " << r.power;
}

// One record for wheel 2 is carried through the whole test, so each update also depends on the
// tyre position and densities left by the steps before it.
TEST(DriveRecord, DensityModesAndTheSmokingWallAndSkidRules)
{
    cActor car(nullptr, nullptr);
    cVeloDriveperf d;
    d.initialize(&car, 2);
    d.setDensity(3, 0.1f);
    EXPECT_EQ(d.getDensity(1), 0.1f);
    EXPECT_EQ(d.getDensity(2), 0.1f);
    d.setDensity(2, 0.2f);
    // Setting and getting treat an unknown mode differently: setDensity ignores it, while
    // getDensity falls back to the second density.
    d.setDensity(5, 9.0f); // changes nothing
    d.setDensity(1, 0.0f);
    EXPECT_EQ(d.getDensity(1), 0.0f);
    EXPECT_EQ(d.getDensity(2), 0.2f);
    EXPECT_EQ(d.getDensity(4), 0.2f) << "any mode but 1 reads the second";

    // The wheel goes from the origin to (3, 0, 4), a 3-4-5 triangle, which is where the moved
    // distance of 5 comes from.
    car.carState.tireMatrix[2].setTranslation({3.0f, 0.0f, 4.0f});
    d.setTireSpeed(100.0f);
    d.update(1.0f, true);
    EXPECT_FALSE(d.smoking) << "the second density must pass 0.2";
    EXPECT_FLOAT_EQ(d.moved, 5.0f);
    EXPECT_FLOAT_EQ(d.skidLevel, 25.0f);
    // The wheel has not moved since the previous update, so moved drops to 0: it is the travel
    // between two updates, not the distance from the start. The false argument marks a car that is
    // not the player's.
    d.update(1.0f, false);
    EXPECT_EQ(d.skidLevel, 0.0f) << "only the player's car skids";
    EXPECT_EQ(d.moved, 0.0f);
    // The two densities have different limits. The second smokes only above 0.2, so 0.2 itself
    // failed and 0.21 passes; the first needs just to be above 0. Each is tried with the other at
    // 0.
    d.setDensity(2, 0.21f);
    d.update(1.0f, false);
    EXPECT_TRUE(d.smoking);
    d.setDensity(2, 0.0f);
    d.setDensity(1, 0.01f);
    d.update(1.0f, false);
    EXPECT_TRUE(d.smoking) << "any first density smokes";

    // The contact goes into corner entry 3 although the record belongs to wheel 2, so do not take
    // the corner index and the wheel index for the same number.
    cCrsColliResult& corner = car.carState.colliResult[cCarState::kCOLLI_CORNER + 3];
    corner.bHit = true;
    corner.ulAttribute = 0x4000;
    d.update(1.0f, false);
    EXPECT_FALSE(d.wallContact) << "bit 15 marks a wall";
    // 0x8001 carries another bit beside bit 15, so the attribute has to be masked, not compared as
    // a whole. The attribute then stays set while bHit is cleared, which shows that both are
    // needed.
    corner.ulAttribute = 0x8001;
    d.update(1.0f, false);
    EXPECT_TRUE(d.wallContact);
    corner.bHit = false;
    d.update(1.0f, false);
    EXPECT_FALSE(d.wallContact);
}

TEST(EffectBoxRules, SplashColumnScaleAndDroplets)
{
    // The scale is 0.1 + speed / 100 with a ceiling of 1.2: 50 gives 0.6, 110 just reaches 1.2,
    // and 300 would give 3.1 without the ceiling.
    EXPECT_FLOAT_EQ(cVeloEffectBox::columnScale(0.0f), 0.1f);
    EXPECT_FLOAT_EQ(cVeloEffectBox::columnScale(50.0f), 0.6f);
    EXPECT_FLOAT_EQ(cVeloEffectBox::columnScale(110.0f), 1.2f);
    EXPECT_FLOAT_EQ(cVeloEffectBox::columnScale(300.0f), 1.2f);
    const _sVector3d forward{0.0f, 0.0f, 1.0f};
    // The travel is half a unit long, turned from straight ahead towards +x. The rule must divide
    // by that length: otherwise even straight travel, with a dot product of 0.5, would look like a
    // wide angle.
    auto travel = [](float degrees) {
        const float a = degrees * 3.14159265f / 180.0f;
        return _sVector3d{std::sin(a) * 0.5f, 0.0f, std::cos(a) * 0.5f};
    };
    // The limit lies between 36 and 38 degrees, whose cosines are about 0.81 and 0.79. A speed of
    // 30 is too low even when sideways, and zero travel has no direction, so it must give false
    // and not a division by zero.
    const struct
    {
        const char* name;
        float speed;
        _sVector3d moved;
        bool droplets;
    } rows[] = {
        {"straight", 80.0f, travel(0.0f), false},
        {"36 degrees off", 80.0f, travel(36.0f), false},
        {"38 degrees off", 80.0f, travel(38.0f), true},
        {"sideways", 80.0f, travel(90.0f), true},
        {"backwards sideways", 80.0f, travel(140.0f), true},
        {"at 30", 30.0f, travel(90.0f), false},
        {"standing still", 80.0f, {0.0f, 0.0f, 0.0f}, false},
    };
    for (const auto& r : rows)
        EXPECT_EQ(cVeloEffectBox::throwsDroplets(r.speed, forward, r.moved), r.droplets) << r.name;
}

TEST(EffectBoxRules, TheSplashSitsBelowEachWheelAlongTheBodysUp)
{
    _sSerial::_sMatrix34 body = _sSerial::_sMatrix34::unit;
    // Rolled a quarter turn: the body's up is world -x.
    body.m[0][0] = 0.0f;
    body.m[0][1] = -1.0f;
    body.m[1][0] = 1.0f;
    body.m[1][1] = 0.0f;
    body.setTranslation({10.0f, 1.0f, 0.0f});
    const _sSerial::_sMatrix34 m = cVeloEffectBox::splashMatrix(body, {11.0f, 0.5f, 2.0f});
    // The up axis is the second column, (-1, 0, 0), and the splash sits 0.34 against it, so x
    // grows to 11.34 and the height stays. The position starts from the wheel centre; the body's
    // own translation of (10, 1, 0) plays no part.
    EXPECT_FLOAT_EQ(m.m[0][3], 11.0f + 0.34f);
    EXPECT_FLOAT_EQ(m.m[1][3], 0.5f);
    EXPECT_FLOAT_EQ(m.m[2][3], 2.0f);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(m.m[r][c], body.m[r][c]);
}

TEST(EffectBoxRules, GlareColoursByLampKind)
{
    EXPECT_EQ(cVeloEffectBox::glareColour(1), 0xFFFFF2CCu);
    EXPECT_EQ(cVeloEffectBox::glareColour(2), 0xFFCCF2FFu);
    EXPECT_EQ(cVeloEffectBox::glareColour(3), 0xFFFFE54Cu);
    // Kinds on both sides of the three coloured ones, a negative one included, fall back to white,
    // so a table lookup in its place would need both bounds checked.
    EXPECT_EQ(cVeloEffectBox::glareColour(0), 0xFFFFFFFFu);
    EXPECT_EQ(cVeloEffectBox::glareColour(4), 0xFFFFFFFFu);
    EXPECT_EQ(cVeloEffectBox::glareColour(-1), 0xFFFFFFFFu);
}

using EffectBox = CarEffectsRig;

TEST_F(EffectBox, ADryDayBoxHasFourRingsAndNoSplashNorGlare)
{
    cActor car(nullptr, nullptr);
    cVeloEffectBox box;
    EXPECT_FALSE(box.auraEnabled);
    EXPECT_TRUE(box.glareEnabled);
    EXPECT_EQ(box.auraSizeFactor, 1.0f);
    // The two flags are wet and night, in that order. glareEnabled is true by default, yet no
    // sprites are made by day: the switch alone does not create them.
    box.initialize(&car, false, false);
    for (uint32_t w = 0; w < 4; ++w) {
        EXPECT_NE(box.getTireMarkRing(w), nullptr) << w;
        // This one is an assertion because the record is dereferenced on the next line.
        ASSERT_NE(box.getDrivePerf(w), nullptr) << w;
        EXPECT_EQ(box.getDrivePerf(w)->wheel, long(w));
    }
    EXPECT_EQ(box.getSplash(), nullptr);
    EXPECT_EQ(box.getGlareSprites(), nullptr);
    EXPECT_TRUE(box.getAfterFires().empty()) << "no muffler locators";
    ASSERT_NE(box.getAura(), nullptr);
    EXPECT_EQ(box.getAura()->loaded, 1);
    EXPECT_EQ(box.getAura()->active, 0);
    box.setTireSpeed(1, 120.0f);
    box.setTireSpeed(4, 5.0f); // not a wheel: nothing
    box.setDensity(3, cVeloEffectBox::SMOKE_MODE_2, 0.5f);
    EXPECT_EQ(box.getDrivePerf(1)->getTireSpeed(), 120.0f);
    EXPECT_EQ(box.getDrivePerf(3)->getDensity(2), 0.5f);
    // Update, frame and draw run here with no splash, glare or flame present, so each step has to
    // cope with those parts being absent.
    box.update(1.0f);
    frame();
    box.draw();
    box.destroy();
    EXPECT_EQ(box.getTireMarkRing(0), nullptr);
    EXPECT_EQ(box.getAura(), nullptr);
}

TEST_F(EffectBox, AWetNightBoxHasTheSplashOnFourWheelsAndNoRings)
{
    cActor car(nullptr, nullptr);
    car.carState.speed = 120.0f;
    // The box places its effects from the car's matrices, so they are rebuilt after the speed is
    // set and before the box sees the car.
    car.carState.updateMatrix();
    cVeloEffectBox box;
    box.initialize(&car, true, true);
    ASSERT_NE(box.getSplash(), nullptr);
    EXPECT_EQ(box.getSplash()->getEmitterNumber(), 4u);
    // Rings and splash exclude each other: a wet box has the splash and no tyre marks, a dry one
    // the reverse.
    for (uint32_t w = 0; w < 4; ++w)
        EXPECT_EQ(box.getTireMarkRing(w), nullptr);
    EXPECT_EQ(box.getGlareSprites(), nullptr) << "no head-lamp locators";

    box.update(1.0f);
    cVeloSplashLarge* splash = box.getSplash();
    VlkDataInst* inst = splash->getDataInst();
    ASSERT_EQ(splash->columns.size(), 1u);
    const _vldMom* column = *splash->columns.begin();
    const _vldMom* droplet = *splash->droplets.begin();
    // At a speed of 120 the formula gives 1.3, so this is the ceiling of the column scale.
    EXPECT_FLOAT_EQ(f32(inst, column, cVeloGush::kWORD_SCALE), 1.2f);
    EXPECT_EQ(u32(inst, column, cVeloGush::kWORD_EMIT), 1u);
    // The speed is high enough for droplets, but the wheels have not moved between updates, and
    // without travel there is no direction to compare with the car's front.
    EXPECT_EQ(u32(inst, droplet, cVeloGush::kWORD_EMIT), 0u) << "no travel this frame";
    for (uint32_t w = 0; w < 4; ++w) {
        const _sVector3d c = car.carState.tireMatrix[w].getTranslation();
        const _sSerial::_sMatrix34& m = splash->getEmitter(w)->getMatrix();
        // m[1][1] is the vertical part of the body's up axis, so the drop below the wheel centre
        // shrinks as the body leans.
        EXPECT_FLOAT_EQ(m.m[1][3], c.y - 0.34f * car.carState.bodyMatrix.m[1][1]) << w;
    }
    car.modelHidden = 1;
    box.update(1.0f);
    EXPECT_EQ(u32(inst, column, cVeloGush::kWORD_EMIT), 0u) << "a hidden car throws nothing";
    box.destroy();
    EXPECT_EQ(box.getSplash(), nullptr);
}

TEST_F(EffectBox, TheAuraTakesItsKeyColoursFromBothColours)
{
    cActor car(nullptr, nullptr);
    car.carState.updateMatrix();
    cVeloEffectBox box;
    box.initialize(&car, false, false);
    box.setAuraColor({0.2f, 0.3f, 0.4f, 0.9f}, {0.6f, 0.7f, 0.8f, 0.1f});
    box.setAuraSizeFactor(2.0f);
    box.update(1.0f);
    EXPECT_EQ(box.getAura()->active, 0) << "off until enabled";
    box.setEnableAuraEffect(true);
    // The order matters: the first update switches the aura on, the frame creates its emitter, and
    // only the second update finds an emitter whose colour keys it can write.
    box.update(1.0f);
    frame(); // the aura's emitter is made in its first step
    box.update(1.0f);
    EXPECT_EQ(box.getAura()->active, 1);
    EXPECT_EQ(box.getAura()->visible, 1);
    EXPECT_FLOAT_EQ(box.getAura()->getMatrix().m[0][0], 2.0f * car.carState.bodyMatrix.m[0][0]);
    _vlkMomBase* emitter = box.getAura()->getMomOfKind(1, 2001);
    ASSERT_NE(emitter, nullptr);
    const VlmList keys = VlmList::at(emitter->param(), cVeloEffectBox::kWORD_COLOUR_KEYS);
    // An empty list would let the loop below pass without comparing a colour.
    ASSERT_GT(keys.count(), 0u);
    for (uint32_t i = 0; i < keys.count(); ++i) {
        const float* k = keys.item<float>(i, 11);
        ASSERT_NE(k, nullptr);
        // The two colours are interleaved by channel: red of the first, red of the second, then
        // green and blue alike. They fill floats 5 to 10 of each key, and the alphas 0.9 and 0.1
        // are not among them.
        const float expected[6] = {0.2f, 0.6f, 0.3f, 0.7f, 0.4f, 0.8f};
        for (int j = 0; j < 6; ++j)
            EXPECT_EQ(k[5 + j], expected[j]) << "key " << i << " value " << j;
    }
    box.setEnableAuraEffect(false);
    // The switch takes effect in an update, so one has to follow before the flags are read.
    box.update(1.0f);
    EXPECT_EQ(box.getAura()->active, 0);
    EXPECT_EQ(box.getAura()->visible, 0);
    box.destroy();
}

// Every live particle of an effect's emitter with that unique code was born under `turn` (the
// emitter's matrix at birth, its translation cleared); the count of those checked.
size_t bornUnder(cVeloEffect* effect, long code, const _sSerial::_sMatrix34& turn)
{
    // The lookup asks for the particle emitter's own type id, which is what makes the downcast
    // valid. A null effect and a missing emitter both lead to a count of 0, so callers must check
    // that the count is above 0.
    auto* emitter = static_cast<cVlmParticleEmitter*>(
        effect != nullptr ? effect->getMomOfKind(code, _vlmCustomParticle::GetId()) : nullptr);
    if (emitter == nullptr)
        return 0;
    size_t n = 0;
    // The checks in here are non-fatal, so the walk goes on after a mismatch and the count still
    // covers the whole live list.
    for (const _stParticlePV* p = emitter->liveHead(); p != nullptr; p = p->next, ++n)
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(p->rotation.m[r][c], turn.m[r][c], 1e-5f)
                    << "particle " << n << " row " << r << " column " << c;
    return n;
}

TEST_F(EffectBox, TheAuraAndTheSplashTakeTheBodysTurn)
{
    // A car turned 143 degrees round, so that the course's back is nearly its front, and
    // pitched a little: the aura's particles are born under the body's turn times the size
    // factor, the splash's under the body's turn, so the glow grows with the driver's class and
    // the water is thrown back behind the car.
    cActor car(nullptr, nullptr);
    car.carState.yaw = 2.5f;
    car.carState.pitch = 0.1f;
    car.carState.position = {5.0f, 1.0f, -3.0f};
    car.carState.speed = 60.0f;
    car.carState.updateMatrix();
    cVeloEffectBox box;
    box.initialize(&car, true, false);
    box.setAuraSizeFactor(1.5f);
    box.setEnableAuraEffect(true);
    // The update hands over the matrices before the frame in which particles are born. The car
    // stands still, so particles from different frames share one turn and can be held against a
    // single matrix.
    for (int i = 0; i < 6; ++i) {
        box.update(1.0f);
        frame();
    }
    // Only the 3x3 part is scaled and later compared; the translation left in both matrices is not
    // looked at.
    _sSerial::_sMatrix34 body = car.carState.bodyMatrix, aura = body;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            aura.m[r][c] *= 1.5f;
    EXPECT_GT(bornUnder(box.getAura(), cVeloEffectBox::kAURA_EMITTER, aura), 0u) << "the aura";
    ASSERT_NE(box.getSplash(), nullptr);
    // The third column is the car's front in world axes.
    const _sVector3d forward{body.m[0][2], body.m[1][2], body.m[2][2]};
    for (unsigned long w = 0; w < 4; ++w) {
        SCOPED_TRACE(w);
        cRawVeloEffect* wheel = box.getSplash()->getEmitter(w);
        EXPECT_GT(bornUnder(wheel, 1, body), 0u) << "the columns";
        // Thrown up and back along the car's own axes, not the course's.
        auto* columns = static_cast<cVlmParticleEmitter*>(
            wheel->getMomOfKind(1, _vlmCustomParticle::GetId()));
        ASSERT_NE(columns, nullptr);
        for (const _stParticlePV* p = columns->liveHead(); p != nullptr; p = p->next) {
            const _sVector3d v{p->startVelocity.x, p->startVelocity.y, p->startVelocity.z};
            // With a yaw of 2.5 the front's z is about -0.8, so water thrown along the course's
            // own -z would give a positive product and fail here.
            EXPECT_LT(v.dot(forward), 0.0f) << "behind the wheel";
            EXPECT_GT(v.y, 0.0f) << "up";
        }
    }
    box.destroy();
}

} // namespace
} // namespace careffects
