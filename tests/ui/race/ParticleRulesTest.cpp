// The cars' particle emission rules on scripted car states, with a seeded generator: sparks at
// walls, under the car and between the cars, smoke by surface, leaves, tyre-mark strengths,
// rain, lamp trails, the developer keys, side path names and the collision planes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "app/cPathUtil.h"
#include "tools/coursegen/CourseGen.h"
#include "cabinet/sInterface.h"
#include "carmodel/state/cCarState.h"
#include "engine/scene/scene/sCamera.h"
#include "engine/system/sSystem.h"
#include "player/database/cCourseDB.h"
#include "ui/race/particles/cLightParticles.h"
#include "ui/race/particles/cParticleConfig.h"
#include "ui/race/particles/cParticleExecutor.h"
#include "ui/race/particles/cParticleManager.h"
#include "ui/race/particles/cRainParticles.h"
#include "ui/race/particles/cSmokeParticles.h"
#include "ui/race/particles/cSparkParticles.h"
#include "ui/race/particles/cWaysideParticles.h"

namespace {

using _sSerial::_sMatrix34;
using _sSerial::_sVector3d;

constexpr uint32_t kNIGHT = 1u << 20, kWET = 1u << 24;

cCarState carAt(const _sVector3d& position, float yaw, float speed)
{
    cCarState s;
    s.init();
    const float x[4] = {0.75f, -0.75f, 0.75f, -0.75f}, z[4] = {1.3f, 1.3f, -1.3f, -1.3f};
    for (int i = 0; i < 4; ++i)
        s.tireMountOffset[i] = {x[i], 0.3f, z[i]};
    s.position = position;
    s.yaw = yaw;
    s.pitch = s.roll = 0.0f;
    s.updateMatrix();
    s.speed = speed;
    return s;
}

void contact(cCrsColliResult& r, uint32_t attribute, float gap = 0.0f)
{
    r.bHit = true;
    r.ulAttribute = attribute;
    r.fDistance = gap;
    r.vNormal = {0, 1, 0};
}

struct Rules : ::testing::Test
{
    cParticleExecutor executor;
    cParticleConfig config;
    cParticleManager manager;
    cCarState now[2], prev[2];
    uint32_t savedCount = 0;

    void SetUp() override
    {
        savedCount = _sSystem::ulCount;
        _sSystem::ulCount = 1; // odd
        executor.initialize(2048, nullptr, 1024, nullptr, 1024, nullptr, 256, nullptr, 8, nullptr,
                            2);
        config.initialize();
        attach(0);
        for (int c = 0; c < 2; ++c)
            now[c] = prev[c] = carAt({float(c) * 10.0f, 0.5f, 0}, 0.0f, 100.0f);
    }
    void TearDown() override { _sSystem::ulCount = savedCount; }
    void attach(uint32_t code)
    {
        manager.attach(&executor, &config, code, 2);
        manager.setRandomSeed(71);
    }
    cParticleManager::sCar car(uint32_t c, int32_t kind = 2)
    {
        cParticleManager::sCar x;
        x.id = c;
        x.controllerKind = kind;
        x.now = &now[c];
        x.prev = &prev[c];
        return x;
    }
    uint32_t sparks() { return executor.getSparks()->getSeedNumber(); }
    void clear()
    {
        executor.getSparks()->clearSeeds();
        executor.getSmoke()->clearSeeds();
        executor.getWayside()->clearSeeds();
        executor.getRain()->clearSeeds();
        executor.getLights()->clearSeeds();
    }
    // A wall contact at corner k, marked when `marked`.
    void wall(cCarState& s, int k, bool marked, uint32_t kind = 0)
    {
        cCrsColliResult& r = s.colliResult[cCarState::kCOLLI_CORNER + k];
        contact(r, 0x8000 | kind);
        r.bMarkedWall = marked;
        r.vContact = s.position + _sVector3d{0.9f, 0.0f, 1.0f};
    }
};

TEST_F(Rules, AWallScrapeThrowsSixtyFourSparksThenFewerEveryOtherFrame)
{
    now[0].speed = 130.0f;
    wall(now[0], 2, true);
    EXPECT_FALSE(manager.emitSpark(car(0, 3))) << "a computer rival makes none";
    EXPECT_EQ(sparks(), 0u);
    cParticleManager::sCar hidden = car(0);
    hidden.hidden = true;
    EXPECT_FALSE(manager.emitSpark(hidden));
    EXPECT_TRUE(manager.emitSpark(car(0)));
    ASSERT_EQ(sparks(), 64u) << "a new scrape at 120 or more";
    // Around the base point: the contact's x and z, on the ground plane, lifted 0.6 when marked.
    const cSparkParticles::sSeed& s = executor.getSparks()->getSeed(0);
    EXPECT_NEAR(s.position.x, 0.9f, 0.0626f);
    EXPECT_NEAR(s.position.z, 1.0f, 0.0626f);
    EXPECT_NEAR(s.position.y, 0.5f - 0.25f + 0.6f, 0.0626f);
    EXPECT_EQ(s.acceleration, (_sVector3d{0, -0.026f, 0}));
    const cParticleConfig::sSparkConfig& k = config.getSparkConfig(cParticleConfig::SPARK_WALL);
    for (uint32_t i = 0; i < 64; ++i) {
        const cSparkParticles::sSeed& x = executor.getSparks()->getSeed(i);
        EXPECT_GE(x.size, 0.6f * k.size - 1e-5f);
        EXPECT_LT(x.size, 1.0f * k.size);
        EXPECT_GE(x.sizeDecay, 0.6f * k.sizeDecay - 1e-6f);
        EXPECT_EQ(x.alphaDecay, k.alphaDecay);
        EXPECT_EQ(x.headColour, k.headColour);
        // Spread 2.5 x spread at most 75 a step, plus 0.1 up and 0.07 back along the forward axis.
        EXPECT_NEAR(x.velocity.y, 0.1f, 75.0f * 2.5f * k.spread + 1e-5f);
        EXPECT_NEAR(x.velocity.z, -0.07f, 75.0f * 2.5f * k.spread + 1e-5f);
    }
    // Going on: 1 to 64 on odd frames, none on even ones.
    prev[0] = now[0];
    uint32_t total = 0;
    for (int f = 0; f < 40; ++f) {
        clear();
        _sSystem::ulCount = uint32_t(f);
        manager.emitSpark(car(0));
        if (f % 2 == 0) {
            EXPECT_EQ(sparks(), 0u) << "frame " << f;
        } else {
            EXPECT_GE(sparks(), 1u);
            EXPECT_LE(sparks(), 64u);
        }
        total += sparks();
    }
    EXPECT_GT(total, 20u * 16u) << "32.5 on average";
    EXPECT_LT(total, 20u * 49u);
    // Half the speed, half the sparks; an unmarked, soft wall makes none.
    clear();
    prev[0] = carAt(now[0].position, 0.0f, 60.0f);
    now[0].speed = 60.0f;
    manager.emitSpark(car(0));
    EXPECT_EQ(sparks(), 32u);
    clear();
    now[0] = carAt(now[0].position, 0.0f, 60.0f);
    wall(now[0], 1, false, 3);
    EXPECT_FALSE(manager.emitSpark(car(0)));
    wall(now[0], 1, false, 14);
    EXPECT_TRUE(manager.emitSpark(car(0))) << "a hard surface counts without the mark";
    EXPECT_NEAR(executor.getSparks()->getSeed(0).position.y, 0.5f - 0.25f + 0.2f, 0.0626f)
        << "lifted 0.2";
}

TEST_F(Rules, ALandingThrowsTwentyFourUndersideSparks)
{
    contact(prev[0].colliResult[cCarState::kCOLLI_BODY], 0x10, 0.8f);
    contact(now[0].colliResult[cCarState::kCOLLI_BODY], 0x10, 0.45f);
    EXPECT_TRUE(manager.emitSpark(car(0)));
    EXPECT_EQ(sparks(), 24u);
    clear();
    // A gap that shrinks by 0.3 or less, or stays above 0.5, throws nothing.
    contact(now[0].colliResult[cCarState::kCOLLI_BODY], 0x10, 0.55f);
    EXPECT_FALSE(manager.emitSpark(car(0)));
    contact(prev[0].colliResult[cCarState::kCOLLI_BODY], 0x10, 0.75f);
    contact(now[0].colliResult[cCarState::kCOLLI_BODY], 0x10, 0.49f);
    EXPECT_FALSE(manager.emitSpark(car(0))) << "0.26 lower";
    EXPECT_EQ(sparks(), 0u);
}

struct Keyboard
{
    uint32_t savedFlags = _sSystem::ulFlags;
    Keyboard()
    {
        std::memset(_sSystem::g_ucX11KeyTrgList, 0, sizeof _sSystem::g_ucX11KeyTrgList);
        _sSystem::ulFlags |= _sSystem::kFLAG_WINDOW_ACTIVE;
        _sInterface::reset();
    }
    ~Keyboard()
    {
        std::memset(_sSystem::g_ucX11KeyTrgList, 0, sizeof _sSystem::g_ucX11KeyTrgList);
        _sInterface::reset();
        _sSystem::ulFlags = savedFlags;
    }
    void set(unsigned key, bool down, uint32_t t)
    {
        _sSystem::g_ucX11KeyTrgList[key] = down;
        _sInterface::execute(t);
    }
};

TEST_F(Rules, KeySixtyNineBurstsOnceAPressAndKeySeventySixResetsOnceAHold)
{
    Keyboard keys;
    keys.set(69, true, 16); // 'E' went down in this frame
    EXPECT_TRUE(manager.emitSpark(car(0)));
    EXPECT_EQ(sparks(), 24u);
    clear();
    keys.set(69, true, 32); // still held
    EXPECT_FALSE(manager.emitSpark(car(0)));
    EXPECT_EQ(sparks(), 0u);
    keys.set(69, false, 48);
    keys.set(69, true, 64);
    EXPECT_TRUE(manager.emitSpark(car(0))) << "a new press";
    // Key 76 held for three frames: one reset, on the first.
    for (int f = 0; f < 3; ++f) {
        keys.set(76, true, uint32_t(100 + 16 * f));
        manager.stepResetKey(_sInterface::checkKeyboardSts(76));
        EXPECT_EQ(executor.isResetRequested(), f == 0) << "frame " << f;
        if (f == 0)
            executor.draw(99, 99, 99, {0, -1, 0}, 1); // consumes the request
    }
    EXPECT_EQ(manager.getResetCounter(), 3u);
    keys.set(76, false, 200);
    manager.stepResetKey(_sInterface::checkKeyboardSts(76));
    EXPECT_EQ(manager.getResetCounter(), 0u);
}

TEST_F(Rules, SparksBetweenTheCarsNeedTheirFlanksToCross)
{
    // Side by side, 1.4 apart between centres, the other turned in by 0.1: its near flank (half
    // track 0.75) crosses the player's at about z 1.
    now[1] = prev[1] = carAt({1.4f, 0.5f, 0.0f}, 0.1f, 80.0f);
    now[0] = prev[0] = carAt({0.0f, 0.5f, 0.0f}, 0.0f, 100.0f);
    manager.emitCarsTouching(car(0), car(1));
    EXPECT_TRUE(manager.isCarsTouched());
    // o = |100 - 80| / 20 = 1: 20 sparks at the first touch, with the player's id.
    ASSERT_EQ(sparks(), 20u);
    const cSparkParticles::sSeed& s = executor.getSparks()->getSeed(0);
    EXPECT_EQ(s.carIndex, 0u);
    EXPECT_NEAR(s.position.x, 0.75f, 0.0626f);
    EXPECT_NEAR(s.position.z, 1.04f, 0.0626f + 0.01f);
    EXPECT_NEAR(s.position.y, 0.7f, 0.126f);
    EXPECT_EQ(s.size, config.getSparkConfig(cParticleConfig::SPARK_CARS).size);
    // Equal speeds: none, but touching.
    clear();
    now[1].speed = 100.0f;
    cParticleManager fresh;
    fresh.attach(&executor, &config, 0, 2);
    fresh.emitCarsTouching(car(0), car(1));
    EXPECT_EQ(sparks(), 0u);
    EXPECT_TRUE(fresh.isCarsTouched());
    // Apart (flanks 0.1 short of each other) or one above the other: nothing, not touching.
    now[1] = carAt({1.6f, 0.5f, 0.0f}, 0.0f, 80.0f);
    fresh.emitCarsTouching(car(0), car(1));
    EXPECT_FALSE(fresh.isCarsTouched());
    now[1] = carAt({1.4f, 1.8f, 0.3f}, 0.1f, 80.0f);
    fresh.emitCarsTouching(car(0), car(1));
    EXPECT_FALSE(fresh.isCarsTouched());
    EXPECT_EQ(sparks(), 0u);
}

TEST_F(Rules, WheelSmokeTakesItsRecordFromTheSurfaceAndTheWeather)
{
    for (int w = 0; w < 4; ++w) {
        now[0].skidSmoke[w] = 0.8f;
        contact(now[0].colliResult[cCarState::kCOLLI_TIRE + w],
                w == 0 ? 0x12u : 0x10u); // wheel 0 on dead leaves
    }
    manager.emitCarSmoke(car(0));
    // Smoothed: 0.25 x 0 + 0.75 x 0.8.
    EXPECT_FLOAT_EQ(manager.getSmoothedSlip(0, 1), 0.6f);
    ASSERT_EQ(executor.getSmoke()->getSeedNumber(), 5u) << "four wheels and the cloud";
    const float speedFactor = std::min(1.0f, 0.5f + 0.125f * 100.0f);
    const cSmokeParticles::sSeed& dirt = executor.getSmoke()->getSeed(0);
    const cSmokeParticles::sSeed& road = executor.getSmoke()->getSeed(1);
    const cParticleConfig::sSmokeConfig& c2 =
        config.getSmokeConfig(cParticleConfig::SMOKE_WHEEL_DIRT);
    const cParticleConfig::sSmokeConfig& c0 =
        config.getSmokeConfig(cParticleConfig::SMOKE_WHEEL_ROAD);
    EXPECT_FLOAT_EQ(dirt.fade, speedFactor * c2.fade);
    EXPECT_EQ(dirt.litColour, c2.litColour);
    EXPECT_GE(dirt.alpha, 0.6f * 0.6f * c2.alphaScale + 0.5f - 1e-5f)
        << "alpha base 0.5 above speed 10";
    EXPECT_FLOAT_EQ(road.fade, speedFactor * c0.fade);
    EXPECT_EQ(road.uvMin[0], 0.5f);
    EXPECT_EQ(road.uvMax[1], 0.5f);
    EXPECT_LT(road.rotation, 628.0f * c0.rotationRange);
    // The wheel's centre, 0.1 to 0.24 below.
    const float wy = now[0].tireMatrix[1].getTranslation().y;
    EXPECT_LE(road.position.y, wy - 0.1f + 1e-5f);
    EXPECT_GE(road.position.y, wy - 0.24f - 1e-5f);
    const cSmokeParticles::sSeed& cloud = executor.getSmoke()->getSeed(4);
    EXPECT_EQ(cloud.litColour, config.getSmokeConfig(cParticleConfig::SMOKE_CLOUD_ROAD).litColour);
    EXPECT_NEAR(cloud.position.z, -2.0f, 1e-4f) << "2 behind the car";

    // A wet night: spray with record 4, a quarter turn, rear wheels 0.45 the size; the cloud 5.
    clear();
    attach(kNIGHT | kWET);
    for (int w = 0; w < 4; ++w)
        now[0].colliResult[cCarState::kCOLLI_TIRE + w].ulAttribute = 0x10;
    manager.emitCarSmoke(car(0));
    const cParticleConfig::sSmokeConfig& c4 =
        config.getSmokeConfig(cParticleConfig::SMOKE_WHEEL_WET);
    for (int w = 0; w < 4; ++w) {
        const cSmokeParticles::sSeed& s = executor.getSmoke()->getSeed(uint32_t(w));
        EXPECT_GE(s.rotation, 1.570796f) << w;
        EXPECT_EQ(s.uvMin[0], 0.375f);
        EXPECT_EQ(s.uvMax[1], 0.25f);
        const float factor = w < 2 ? 1.0f : 0.45f;
        EXPECT_GE(s.size, c4.baseSize * factor - 1e-4f) << w;
        EXPECT_LE(s.size, (c4.sizeRange * 0.6f + c4.baseSize) * factor + 1e-4f) << w;
        EXPECT_GE(s.alpha, 0.25f) << "alpha base 0.25";
    }
    const cSmokeParticles::sSeed& spray = executor.getSmoke()->getSeed(4);
    EXPECT_EQ(spray.uvMin[1], 0.5f);
    EXPECT_TRUE(spray.uvMin[0] == 0.0f || spray.uvMin[0] == 0.25f);
    EXPECT_EQ(spray.uvMax[0], spray.uvMin[0] + 0.25f);
    // "mizo" (kind 11) raises dust on course index 4 only.
    clear();
    attach(4);
    contact(now[0].colliResult[cCarState::kCOLLI_TIRE + 0], 0x1B);
    manager.emitCarSmoke(car(0));
    EXPECT_FLOAT_EQ(executor.getSmoke()->getSeed(0).fade, speedFactor * c2.fade);
    clear();
    attach(5);
    manager.emitCarSmoke(car(0));
    EXPECT_FLOAT_EQ(executor.getSmoke()->getSeed(0).fade, speedFactor * c0.fade);
}

TEST_F(Rules, SmokeDrawsComeInTheRulesOrder)
{
    // Each wheel draws its drop, size, rotation, spin, growth and alpha; then the cloud its
    // offset across and down, alpha, growth, spin, rotation and size: against a generator of
    // the same seed drawn in that order.
    for (int w = 0; w < 4; ++w) {
        now[0].skidSmoke[w] = 0.8f;
        contact(now[0].colliResult[cCarState::kCOLLI_TIRE + w], 0x10u);
    }
    manager.emitCarSmoke(car(0));
    ASSERT_EQ(executor.getSmoke()->getSeedNumber(), 5u);
    std::minstd_rand draws(71);
    const auto R = [&draws](uint32_t n) { return uint32_t(draws() % n); };
    const cParticleConfig::sSmokeConfig& wheel =
        config.getSmokeConfig(cParticleConfig::SMOKE_WHEEL_ROAD);
    const float slip = manager.getSmoothedSlip(0, 0);
    for (uint32_t w = 0; w < 4; ++w) {
        SCOPED_TRACE(w);
        const cSmokeParticles::sSeed& seed = executor.getSmoke()->getSeed(w);
        const float drop = 0.1f + float(R(15)) / 100.0f;
        EXPECT_FLOAT_EQ(seed.position.y, now[0].tireMatrix[w].getTranslation().y - drop);
        EXPECT_FLOAT_EQ(seed.size, float(R(1000)) / 1000.0f * wheel.sizeRange * slip + wheel.baseSize);
        EXPECT_FLOAT_EQ(seed.rotation, float(R(628)) * wheel.rotationRange);
        EXPECT_FLOAT_EQ(seed.spin, float(R(628)) * wheel.spinRange);
        EXPECT_FLOAT_EQ(seed.growth, (0.6f + float(R(400)) / 1000.0f) * wheel.growth);
        EXPECT_FLOAT_EQ(seed.alpha, (0.6f + float(R(400)) / 1000.0f) * slip * wheel.alphaScale);
    }
    const cParticleConfig::sSmokeConfig& cloud =
        config.getSmokeConfig(cParticleConfig::SMOKE_CLOUD_ROAD);
    const cSmokeParticles::sSeed& seed = executor.getSmoke()->getSeed(4);
    // The car faces +Z at the origin, 0.5 up: its side is +X.
    const float across = float(R(150)) / 100.0f - 0.75f;
    const float down = 0.01f * float(R(40));
    EXPECT_FLOAT_EQ(seed.position.x, now[0].position.x + across);
    EXPECT_FLOAT_EQ(seed.position.y, now[0].position.y - down);
    EXPECT_FLOAT_EQ(seed.alpha, (0.6f + float(R(400)) / 1000.0f) * slip * cloud.alphaScale);
    EXPECT_FLOAT_EQ(seed.growth, (0.6f + float(R(400)) / 1000.0f) * cloud.growth);
    EXPECT_FLOAT_EQ(seed.spin, float(R(628)) * cloud.spinRange);
    EXPECT_FLOAT_EQ(seed.rotation, float(R(628)) * cloud.rotationRange);
    EXPECT_FLOAT_EQ(seed.size, float(R(1000)) / 1000.0f * cloud.sizeRange * slip + cloud.baseSize);
}

TEST_F(Rules, LeavesFlyAboveSpeedTenAndFartherOnLivelyFrames)
{
    contact(now[0].colliResult[cCarState::kCOLLI_TIRE + 0], 0x12); // dead leaves
    contact(now[0].colliResult[cCarState::kCOLLI_TIRE + 2], 0x19); // grass
    _sSystem::ulCount = 16;                                        // lively for both
    manager.emitCarSmoke(car(0));
    ASSERT_EQ(executor.getWayside()->getSeedNumber(), 16u) << "eight a wheel";
    const cWaysideParticles::sSeed& leaf = executor.getWayside()->getSeed(0);
    EXPECT_EQ(leaf.bounceShrink, 0.995f);
    EXPECT_EQ(leaf.lift, 0.04f);
    EXPECT_EQ(leaf.uvMin[1], 0.0f) << "record 0 by day";
    EXPECT_EQ(leaf.uvMax[1], 0.2f);
    EXPECT_EQ(leaf.shadedColour, 0xFF1C0704u) << "both ends equal";
    EXPECT_NEAR(leaf.acceleration.y, -0.005f, 1e-7f);
    EXPECT_GE(leaf.drag, 0.03f);
    EXPECT_LT(leaf.drag, 0.033f);
    EXPECT_EQ(executor.getWayside()->getSeed(8).litColour, 0xFFE5FFD5u) << "grass takes record 2";
    // Between lively frames: no sideways throw, a weak kick, half the size at each bounce.
    clear();
    _sSystem::ulCount = 17;
    manager.emitCarSmoke(car(0));
    EXPECT_EQ(executor.getWayside()->getSeed(0).bounceShrink, 0.5f);
    EXPECT_LE(executor.getWayside()->getSeed(0).velocity.y, 349.0f * 0.00015f + 1e-6f);
    // Slow: none. By night the leaves take record 1's texture rows.
    clear();
    now[0].speed = 10.0f;
    manager.emitCarSmoke(car(0));
    EXPECT_EQ(executor.getWayside()->getSeedNumber(), 0u);
    attach(kNIGHT);
    now[0].speed = 50.0f;
    manager.emitCarSmoke(car(0));
    EXPECT_EQ(executor.getWayside()->getSeed(0).uvMin[1], 0.4f);
}

TEST_F(Rules, TyreMarkStrengthsFollowTheSurface)
{
    struct Case
    {
        const char* name;
        uint32_t course;
        bool hit;
        uint32_t kind;
        float gap, slip;
        float strength;
    };
    const Case cases[] = {
        {"road, sliding", 0, true, 0, 0.0f, 0.1f, 0.15f},
        {"road, clamped at 0.4", 0, true, 3, 0.0f, 1.0f, 0.4f},
        {"too little", 0, true, 0, 0.0f, 0.01f, 0.0f},
        {"grass", 0, true, 9, 0.0f, 1.0f, 0.0f},
        {"hard", 0, true, 14, 0.0f, 1.0f, 0.0f},
        {"mizo on course 4", 4, true, 11, 0.0f, 1.0f, 0.0f},
        {"mizo on course 5", 5, true, 11, 0.0f, 1.0f, 0.0f},
        {"mizo elsewhere", 3, true, 11, 0.0f, 1.0f, 0.4f},
        {"kind 13 on course 5", 5, true, 13, 0.0f, 1.0f, 0.0f},
        {"kind 13 elsewhere", 4, true, 13, 0.0f, 1.0f, 0.4f},
        {"airborne gap", 0, true, 0, 0.8f, 1.0f, 0.0f},
        {"no contact", 0, false, 0, 0.0f, 1.0f, 0.0f},
    };
    for (const Case& c : cases) {
        attach(c.course);
        now[0].skidSmoke[0] = c.slip;
        cCrsColliResult& r = now[0].colliResult[cCarState::kCOLLI_TIRE];
        r = cCrsColliResult();
        if (c.hit)
            contact(r, 0x10 | c.kind, c.gap);
        r.vContact = {1, 2, 3};
        clear();
        manager.emitCarSmoke(car(0)); // smooths the slip: 0.75 of it
        _sVector3d point;
        float strength = -1.0f;
        manager.getTyreMark(car(0), 0, point, strength);
        const float want = c.strength == 0.15f ? 2.0f * 0.75f * c.slip : c.strength;
        EXPECT_NEAR(strength, want, 1e-6f) << c.name;
        if (c.hit)
            EXPECT_NEAR(point.y, 2.0f - 0.01f - c.gap, 1e-5f) << c.name;
        else
            EXPECT_NEAR(point.y, now[0].tireMatrix[0].getTranslation().y - 0.23f, 1e-5f) << c.name;
    }
}

TEST_F(Rules, SixteenRainDropsFallInTheNearView)
{
    _sCamera camera;
    camera.vEye = {0, 2, 10};
    camera.vTarget = {0, 2, 0};
    camera.vUp = {0, 1, 0};
    camera.setLookAt();
    camera.setPerspective(0.8f, 4.0f / 3.0f, 1.0f, 1001.0f);
    manager.emitRain(camera);
    ASSERT_EQ(executor.getRain()->getSeedNumber(), 16u);
    for (uint32_t i = 0; i < 16; ++i) {
        const cRainParticles::sSeed& s = executor.getRain()->getSeed(i);
        EXPECT_EQ(s.velocity, (_sVector3d{0, -1.65f, 0}));
        EXPECT_EQ(s.size, 2.5f);
        // Between the near plane (z 9) and 1 + 0.01 x 1000 = 11 in front (z -1), at the top edge.
        EXPECT_LE(s.position.z, 9.0f + 1e-4f);
        EXPECT_GE(s.position.z, -1.0f - 1e-4f);
        EXPECT_GE(s.position.y, 2.0f);
    }
}

TEST_F(Rules, LampsLeaveTrailsWhileTheCarIsFarEnoughAndLit)
{
    _sCamera camera;
    camera.vEye = {0, 1, -10};
    camera.vTarget = {0, 1, 0};
    camera.vUp = {0, 1, 0};
    camera.setLookAt();
    camera.setPerspective(0.8f, 4.0f / 3.0f, 1.0f, 1000.0f);
    const _sMatrix34 heads[2] = {_sMatrix34::unit, _sMatrix34::unit};
    const int32_t colours[2] = {1, 7};
    const _sMatrix34 tails[1] = {_sMatrix34::unit};
    cParticleManager::sCar c = car(0);
    c.headLamps = heads;
    c.headLampColours = colours;
    c.headLampCount = 2;
    c.tailLamps = tails;
    c.tailLampCount = 1;
    now[0].flags = cCarState::kFLAG_HEADLAMP;
    uint32_t index = 0;
    manager.emitLightShafts(c, camera, 480.0f, index);
    EXPECT_EQ(index, 3u);
    cLightParticles* lights = executor.getLights();
    ASSERT_EQ(lights->getSeedNumber(), 3u);
    // The camera behind the car looks along its forward axis: no glare, alpha 0 for the heads.
    EXPECT_EQ(lights->getSeed(0).colour, 0x00FFF2CCu);
    EXPECT_EQ(lights->getSeed(1).colour, 0x00FFFFFFu) << "an unknown kind is white";
    const float s = 480.0f * 0.045f / (std::tan(0.4f) * 10.0f);
    EXPECT_NEAR(lights->getSeed(0).width, s, 1e-4f);
    EXPECT_NEAR(lights->getSeed(0).minSegmentSquared, 0.25f * s * s, 1e-3f);
    // The tail lamp, seen from behind and not braking: red, alpha 0.
    EXPECT_EQ(lights->getSeed(2).colour, 0x00FF0000u);
    EXPECT_EQ(lights->getSeed(2).depthBlend, -0.1f);
    // Braking: the extra 48 on top of n x brake x 512 / m (no points yet).
    lights->clearSeeds();
    now[0].brake = 0.5f;
    index = 0;
    manager.emitLightShafts(c, camera, 480.0f, index);
    EXPECT_EQ(lights->getSeed(2).colour, (48u << 24) | 0xFF0000u);
    // Lights off: the heads cut, the tail still fed.
    lights->clearSeeds();
    now[0].flags = 0;
    index = 0;
    manager.emitLightShafts(c, camera, 480.0f, index);
    EXPECT_EQ(lights->getSeedNumber(), 1u);
    EXPECT_TRUE(lights->isCutFlagged(0));
    EXPECT_TRUE(lights->isCutFlagged(1));
    EXPECT_FALSE(lights->isCutFlagged(2));
    // Nearer than 2.8: everything cut, the indices kept.
    lights->clearSeeds();
    now[0] = carAt({0, 0.5f, -8}, 0.0f, 50.0f);
    index = 5;
    cParticleManager::sCar d = c;
    d.now = &now[0];
    manager.emitLightShafts(d, camera, 480.0f, index);
    EXPECT_EQ(index, 8u);
    EXPECT_EQ(lights->getSeedNumber(), 0u);
    EXPECT_TRUE(lights->isCutFlagged(5));
    EXPECT_TRUE(lights->isCutFlagged(7));
}

TEST(ParticleManager, SidePathNamesReplaceTheExtension)
{
    cCourseData data;
    std::snprintf(data.sidePathL, sizeof data.sidePathL, "%s", "data/COURSE/KIRIMI/side.l.pa4");
    std::snprintf(data.sidePathR, sizeof data.sidePathR, "%s", "data/COURSE/KIRIMI/sideR");
    char out[64];
    EXPECT_TRUE(cParticleManager::getSidePathFileName(&data, 0, out, sizeof out));
    EXPECT_STREQ(out, "data/COURSE/KIRIMI/side.l_ptcl.pa4");
    EXPECT_TRUE(cParticleManager::getSidePathFileName(&data, 1, out, sizeof out));
    EXPECT_STREQ(out, "data/COURSE/KIRIMI/sideR") << "no '.'";
    EXPECT_FALSE(cParticleManager::getSidePathFileName(&data, 2, out, sizeof out));
    EXPECT_STREQ(out, "");
    EXPECT_FALSE(cParticleManager::getSidePathFileName(&data, 0, out, 34)) << "does not fit";
    EXPECT_TRUE(cParticleManager::getSidePathFileName(&data, 0, out, 35));
    EXPECT_FALSE(cParticleManager::getSidePathFileName(nullptr, 0, out, sizeof out));
    std::memset(data.sidePathL, 'x', sizeof data.sidePathL);
    EXPECT_FALSE(cParticleManager::getSidePathFileName(&data, 0, out, sizeof out))
        << "not terminated";
}

TEST_F(Rules, PlanesHoldTheRoadAndAWallAlongEachSidePath)
{
    // A straight road along +z, 2 a point: the centre at x 0, the side paths at x +4 and -4.
    const auto make = [](cPathUtil& p, float x, int n) {
        std::vector<PATH_POINT> points;
        for (int i = 0; i < n; ++i)
            points.push_back(PATH_POINT{x, 0.0f, 2.0f * float(i), 0.0f});
        const std::string bytes = coursegen::pathFile(points);
        return p.loadFromMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    };
    cPathUtil centre, side0, side1, empty;
    ASSERT_TRUE(make(centre, 0.0f, 50));
    ASSERT_TRUE(make(side0, 4.0f, 50));
    ASSERT_TRUE(make(side1, -4.0f, 50));
    now[0] = carAt({0, 0.25f, 20.0f}, 0.0f, 50.0f); // on the ground, heading +z
    cPlanes planes;
    planes.initialize(6);
    ASSERT_TRUE(manager.buildPlanes(car(0), 10, centre, side0, side1, false, planes));
    // The road: both triangles level at the car's ground plane (origin less 0.25).
    for (uint32_t i = 0; i < 2; ++i) {
        EXPECT_NEAR(std::fabs(planes.getNormal(i).y), 1.0f, 1e-5f) << i;
        EXPECT_NEAR(planes.getPoint(i, 0).y, 0.0f, 1e-5f);
    }
    // G1 = S0 + 10 h with h half the step to the next point: 10 ahead along z.
    EXPECT_NEAR(planes.getPoint(0, 0).z, 20.0f + 10.0f, 1e-4f);
    EXPECT_NEAR(planes.getPoint(0, 1).z, 20.0f - 15.0f, 1e-4f);
    // The walls, 0.75 high, stand along x = +4 and x = -4.
    for (uint32_t i = 2; i < 6; ++i)
        EXPECT_NEAR(std::fabs(planes.getNormal(i).x), 1.0f, 1e-5f) << i;
    EXPECT_NEAR(planes.getPoint(2, 2).y, 0.75f, 1e-5f);
    EXPECT_NEAR(planes.getPoint(4, 0).x, -4.0f, 1e-5f);
    // Heading the other way the step runs back along the path.
    now[0] = carAt({0, 0.25f, 20.0f}, 3.14159265f, 50.0f);
    ASSERT_TRUE(manager.buildPlanes(car(0), 10, centre, side0, side1, false, planes));
    EXPECT_NEAR(planes.getPoint(0, 0).z, 20.0f - 10.0f, 1e-3f);
    // Upside down, or an empty side path: the planes stay as they were.
    const cPlanes before = planes;
    now[0].bodyMatrix.m[1][1] = -1.0f;
    EXPECT_FALSE(manager.buildPlanes(car(0), 10, centre, side0, side1, false, planes));
    now[0] = carAt({0, 0.25f, 20.0f}, 0.0f, 50.0f);
    EXPECT_FALSE(manager.buildPlanes(car(0), 10, centre, empty, side1, false, planes));
    EXPECT_EQ(planes.getPoint(0, 0), before.getPoint(0, 0));
}

} // namespace
