// The screen packs and their manager: the eight packs in type order with their timer slots, the
// typed getters, the current pack's update and draw, reset and destroy, the packs' own clock.
#include <gtest/gtest.h>

#include "app/base/cTimer.h"
#include "ui/layout/cVeloPack.h"
#include "ui/layout/cVeloPackManager.h"
#include "ui/race/cVeloGamePack.h"
#include "ui/race/cVeloRivalPack.h"
#include "ui/screens/cVeloEntryPack.h"

namespace {

// A timer pool of its own on a clock the test moves, and the pack manager.
class PackManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        cTimer::advanceFrame(100000u);
        cTimer::advanceFrame(100000u);
        pool = new cTimer;
        cTimer::_pInstance = pool;
        counterBefore = cTimer::_nCounter;
        cVeloPackManager::initialize();
        manager = cVeloPackManager::get();
        ASSERT_NE(manager, nullptr);
    }
    void TearDown() override
    {
        cVeloPackManager::destroy();
        if (cTimer::_bIsPaused)
            cTimer::resume();
        delete pool;
        cTimer::_pInstance = nullptr;
    }
    // The next frame, ms after the last one.
    static void frame(uint32_t ms) { cTimer::advanceFrame(uint32_t(cTimer::_nFrameTime) + ms); }

    cTimer* pool = nullptr;
    int32_t counterBefore = 0;
    cVeloPackManager* manager = nullptr;
};

TEST_F(PackManagerTest, MakesEightPacksInTypeOrderEachWithItsTimerSlot)
{
    ASSERT_EQ(manager->packs.size(), 8u);
    EXPECT_NE(dynamic_cast<cVeloRivalPack*>(manager->packs[4]), nullptr);
    EXPECT_NE(dynamic_cast<cVeloGamePack*>(manager->packs[5]), nullptr);
    for (size_t type = 0; type < 8; ++type)
        EXPECT_EQ(manager->packs[type]->timerId, int32_t(type)) << "pack of type " << type;
    EXPECT_EQ(manager->getCurrentType(), 0);
    EXPECT_EQ(cTimer::_nCounter - counterBefore, 8);
    // A second initialize makes no second set.
    cVeloPackManager::initialize();
    EXPECT_EQ(cVeloPackManager::get(), manager);
    EXPECT_EQ(manager->packs.size(), 8u);
}

TEST_F(PackManagerTest, TypedGettersAnswerOnlyForTheCurrentType)
{
    manager->setCurrent(cVeloPackManager::AP_ENTRY);
    EXPECT_EQ(manager->getEntryPack(), manager->packs[2]);
    EXPECT_EQ(manager->getShopPack(), nullptr);
    EXPECT_EQ(manager->getGamePack(), nullptr);
    manager->setCurrent(cVeloPackManager::AP_GAME);
    EXPECT_EQ(manager->getGamePack(), manager->packs[5]);
    EXPECT_EQ(manager->getRivalPack(), nullptr);
    EXPECT_EQ(manager->getCurrent(cVeloPackManager::AP_GAME), manager->packs[5]);
    EXPECT_EQ(manager->getCurrent(cVeloPackManager::AP_ENTRY), nullptr);
}

TEST_F(PackManagerTest, OnlyTheCurrentInitialisedPackRuns)
{
    manager->setCurrent(cVeloPackManager::AP_SHOP);
    frame(50);
    manager->update();
    EXPECT_EQ(cVeloPackManager::getTimeRate(), 0.0f) << "an uninitialised pack is not updated";
    manager->packs[6]->initialize();
    frame(50);
    manager->update();
    // (50 ms) x 0.001 x 60 frames.
    EXPECT_FLOAT_EQ(cVeloPackManager::getTimeRate(), 3.0f);
    EXPECT_FLOAT_EQ(manager->packs[6]->frameStep, 3.0f);
    EXPECT_EQ(manager->packs[1]->frameStep, 0.0f);
}

TEST_F(PackManagerTest, ResetDestroysTheCurrentAndDestroyCurrentKeepsIt)
{
    manager->setCurrent(cVeloPackManager::AP_ADV);
    cVeloPack* adv = manager->packs[1];
    adv->initialize();
    manager->resetCurrent();
    EXPECT_FALSE(adv->initialised);
    EXPECT_EQ(manager->getCurrentType(), 0);
    EXPECT_EQ(manager->getAdvPack(), nullptr);

    manager->setCurrent(cVeloPackManager::AP_SHOP);
    manager->destroyCurrent(); // not initialised: destroyed all the same
    EXPECT_FALSE(manager->packs[6]->initialised);
    EXPECT_EQ(manager->getShopPack(), manager->packs[6]);
}

TEST_F(PackManagerTest, ThePacksClockStandsWhileThePoolIsPaused)
{
    cVeloPack* pack = manager->packs[2];
    pack->initialize();
    frame(20);
    EXPECT_FLOAT_EQ(pack->onUpdate(), 1.2f);
    cTimer::pause();
    frame(500);
    EXPECT_EQ(pack->onUpdate(), 0.0f);
    frame(500);
    EXPECT_EQ(pack->onUpdate(), 0.0f);
    cTimer::resume();
    frame(16);
    EXPECT_FLOAT_EQ(pack->onUpdate(), 16 * 0.06f);
    // The step is not clamped: a long stall shows whole.
    frame(2000);
    EXPECT_FLOAT_EQ(pack->onUpdate(), 120.0f);
}

TEST_F(PackManagerTest, APackWithoutATimerSlotStepsOnThePoolsClock)
{
    // The pool's sixteen slots: eight packs hold the first eight.
    for (int i = 0; i < 8; ++i)
        ASSERT_GE(pool->createTimer(), 0);
    cVeloPack spare;
    EXPECT_EQ(spare.timerId, -1);
    frame(25);
    EXPECT_FLOAT_EQ(spare.onUpdate(), 1.5f);
}

} // namespace
