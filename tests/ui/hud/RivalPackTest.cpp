// The rival pack's aura, flash and rain effects, and the rain layout's place ahead of the car.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <string>

#include "carmodel/state/cCarState.h"
#include "engine/scene/math/sMatrix34.h"
#include "tests/ui/LayoutTestSupport.h"
#include "tests/ui/screens/ScreenTestSupport.h"
#include "ui/layout/cVeloPackManager.h"
#include "ui/race/cVeloRain.h"
#include "ui/race/cVeloRivalPack.h"

namespace {

using screentest::GameLayoutScope;

// Drives the pack through its manager on one-trunk layouts and reads back each effect's flags and
// the translation column of its matrix. The order in the fixture matters: the layout files are
// written first, then the manager is started, the rival pack made current, and the pack
// initialised. Tests then call the pack directly, and the teardown destroys the manager. The rain
// placement is a static calculation from a car state and a view mode, so its test uses neither
// fixture nor layouts.
_sSerial::_sMatrix34 placedAt(float x)
{
    _sSerial::_sMatrix34 m = _sSerial::_sMatrix34::unit;
    m.m[0][3] = x;
    return m;
}

class RivalPackTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The effects' layouts: one trunk each, written into the scope's folder (the game's
        // layouts may have made it already for the car effects).
        ASSERT_TRUE(mkdir("./data/VELOTRA/EFX", 0755) == 0 || errno == EEXIST);
        // Each stem gets its .vld and .vlr before pack->initialize() below, after which the tests
        // expect aura and rain to exist.
        for (const char* stem :
             {cVeloRivalPack::kAURA, cVeloRivalPack::kFLASH, cVeloRivalPack::kRAIN}) {
            ASSERT_TRUE(uitest::writeFile(std::string(stem) + ".vld",
                                          layoutgen::writeVld(uitest::oneListLayout({}))));
            ASSERT_TRUE(uitest::writeFile(std::string(stem) + ".vlr", uitest::emptyVlr()));
        }
        cVeloPackManager::initialize();
        cVeloPackManager::get()->setCurrent(cVeloPackManager::AP_RIVAL);
        // The pointer is borrowed: nothing here deletes it, and it is not used after destroy() in
        // TearDown.
        pack = cVeloPackManager::get()->getRivalPack();
        ASSERT_NE(pack, nullptr);
        pack->initialize();
    }
    void TearDown() override { cVeloPackManager::destroy(); }

    GameLayoutScope scope;
    cVeloRivalPack* pack = nullptr;
};

TEST_F(RivalPackTest, AuraAndRainStartHidden)
{
    EXPECT_TRUE(pack->initialised);
    EXPECT_EQ(pack->ready, 1);
    ASSERT_NE(pack->aura, nullptr);
    ASSERT_NE(pack->rain, nullptr);
    // Unlike aura and rain, the flash has no object until flash() is called.
    EXPECT_EQ(pack->flashEffect, nullptr);
    EXPECT_FALSE(pack->aura->visible || pack->aura->active);
    EXPECT_FALSE(pack->rain->visible || pack->rain->active);
    pack->switchRain(true);
    EXPECT_TRUE(pack->rain->visible && pack->rain->active);
    pack->setRainMatrix(placedAt(3.0f));
    EXPECT_FLOAT_EQ(pack->rain->getMatrix().m[0][3], 3.0f);
    // The reset drops the effects but not the pack object, whose fields are still read below.
    cVeloPackManager::get()->resetCurrent();
    EXPECT_FALSE(pack->initialised);
    EXPECT_EQ(pack->aura, nullptr);
    EXPECT_EQ(pack->rain, nullptr);
}

TEST_F(RivalPackTest, AuraReplaysAtItsLastPlacement)
{
    const _sSerial::_sMatrix34 first = placedAt(5.0f);
    pack->startAura(&first);
    EXPECT_TRUE(pack->aura->visible && pack->aura->active);
    EXPECT_FLOAT_EQ(pack->aura->getMatrix().m[0][3], 5.0f);
    const _sSerial::_sMatrix34 moved = placedAt(7.0f);
    pack->setAuraMatrix(&moved);
    // A null matrix is ignored, so the aura stays at 7 instead of going back to the origin.
    pack->setAuraMatrix(nullptr);
    EXPECT_FLOAT_EQ(pack->aura->getMatrix().m[0][3], 7.0f);
    pack->stopAura();
    EXPECT_FALSE(pack->aura->visible || pack->aura->active);
    // Stopping only hid the aura; a start without a matrix shows it again where it last stood.
    pack->startAura(nullptr);
    EXPECT_TRUE(pack->aura->visible);
    EXPECT_FLOAT_EQ(pack->aura->getMatrix().m[0][3], 7.0f);
}

TEST_F(RivalPackTest, EachFlashReplacesThePreviousOne)
{
    const _sSerial::_sMatrix34 at = placedAt(2.0f);
    pack->flash(&at);
    ASSERT_NE(pack->flashEffect, nullptr);
    EXPECT_TRUE(pack->flashEffect->visible);
    EXPECT_FLOAT_EQ(pack->flashEffect->getMatrix().m[0][3], 2.0f);
    // Null means something else here than for the aura: x reads 0, not the earlier 2, because the
    // old flash object is not reused.
    pack->flash(nullptr);
    ASSERT_NE(pack->flashEffect, nullptr);
    EXPECT_TRUE(pack->flashEffect->visible);
    EXPECT_FLOAT_EQ(pack->flashEffect->getMatrix().m[0][3], 0.0f) << "a new flash, unplaced";
}

TEST(RainPlacement, AheadOfTheCarAlongItsForwardAxis)
{
    cCarState state;
    state.init();
    state.position = {10.0f, 1.0f, -20.0f};
    state.pitch = 0.0f;
    state.roll = 0.0f;
    state.yaw = 1.5707963f; // facing +X
    // At this yaw the 4 m ahead fall on x alone: 10 + 4 = 14, with y and z as the car's. The
    // tolerance absorbs the rounding of a quarter turn in floats.
    const _sSerial::_sMatrix34 near = cVeloRain::placement(state, 0);
    EXPECT_NEAR(near.m[0][3], 14.0f, 1e-4f);
    EXPECT_NEAR(near.m[1][3], 1.0f, 1e-4f);
    EXPECT_NEAR(near.m[2][3], -20.0f, 1e-4f);
    const _sSerial::_sMatrix34 far = cVeloRain::placement(state, 2);
    EXPECT_NEAR(far.m[0][3], 16.0f, 1e-4f) << "6 m in view mode 2";

    state.yaw = 0.0f;
    state.pitch = 0.3f;
    const _sSerial::_sMatrix34 up = cVeloRain::placement(state, 0);
    // Rx(0.3) turns the forward axis (0, 0, 1) to (0, -sin, cos).
    EXPECT_NEAR(up.m[1][3], 1.0f - 4.0f * std::sin(0.3f), 1e-4f);
    EXPECT_NEAR(up.m[2][3], -20.0f + 4.0f * std::cos(0.3f), 1e-4f);
    // The layout is turned with the car as well as moved, so the pitch shows in its rotation part.
    EXPECT_NEAR(up.m[1][1], std::cos(0.3f), 1e-6f);
}

} // namespace
