// The card unit's boot step against keshdaemon (a second process, a mailbox key of its own) with
// the real card interface on real job threads, the game's layouts for the message dialog, the
// machine services' bookkeeping and backup in a folder of their own, and the keys set by the test
// each frame on the stepped game clock.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/base/cTimer.h"
#include "app/cJobThread.h"
#include "app/cSequenceManager.h"
#include "app/main/cApplication.h"
#include "app/main/seqInitCard.h"
#include "cabinet/amBackup.h"
#include "cabinet/cBackup.h"
#include "cabinet/cBookKeeping.h"
#include "cabinet/cSystem.h"
#include "cabinet/cUi.h"
#include "platform/cardunit/CardUnitMailbox.h"
#include "player/card/cRealCardIF.h"
#include "player/card/sKeshLib.h"
#include "tests/app/main/AppMainTestSupport.h"
#include "tests/player/KeshDaemonProcess.h"
#include "tests/ui/screens/ScreenTestSupport.h"
#include "ui/layout/cVeloManager.h"
#include "ui/screens/cVeloMessageDialog.h"

namespace card_step_test {

constexpr uint32_t kFRAME = 16;

// From the tick that starts a wait of `delayMs` to the tick that runs the next state: the first
// frame at or past the wait, then one more, as a state change takes effect at the next tick.
constexpr uint32_t toNextState(uint32_t delayMs)
{
    return (delayMs + kFRAME - 1) / kFRAME * kFRAME + kFRAME;
}

class CardStepTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        layouts = std::make_unique<screentest::GameLayoutScope>();
        cVeloManager::get()->createMessageDialog();
        ASSERT_EQ(amBackupInit(state.path.c_str()), 0);
        machine = std::make_unique<cSystem>();
        cSystem::_pInstance = machine.get();
        machine->getBackup()->create();
        jobs.initialize(2);
        cJobThread::_pInstance = &jobs;
        daemon = std::make_unique<kesh_test::DaemonProcess>(cards.path);
        ASSERT_TRUE(daemon->started) << "keshdaemon did not start";
        sKeshLib::setMailboxKey(daemon->key);
        cApplication::pInst = &app;
        cSequenceManager::_pInstance = &manager;
        cUi::pInstance = &input;
        cUi::lightPatternMask[0] = cUi::lightPatternMask[1] = 0;
    }
    void TearDown() override
    {
        for (int i = 0; i < 8 && manager.orderCount > 0; ++i)
            manager.routine(false);
        cUi::pInstance = nullptr;
        cUi::lightPatternMask[0] = cUi::lightPatternMask[1] = 0;
        cSequenceManager::_pInstance = nullptr;
        cApplication::pInst = &gApp;
        if (card)
            card->terminate();
        cCardIF::pInstance = nullptr;
        card.reset();
        daemon.reset();
        sKeshLib::setMailboxKey(cardunit::kMAILBOX_KEY);
        cJobThread::_pInstance = nullptr;
        cSystem::_pInstance = nullptr;
        machine.reset();
        amBackupExit();
        cVeloManager::get()->disposeMessageDialog();
        layouts.reset();
    }

    // Cleaning countdowns of the bookkeeping: 0 makes a cleaning due.
    void countdowns(uint16_t roller, uint16_t stocker)
    {
        cBookKeeping* record = machine->getBookKeeping();
        sBookKeepingRecord copy{};
        ASSERT_TRUE(record->copyRecord(copy));
        copy.rollerCountdown = roller;
        copy.stockerCountdown = stocker;
        record->attach(&copy, &machine->getMutex());
    }
    sBookKeepingRecord stored()
    {
        sBookKeepingRecord copy{};
        machine->getBookKeeping()->copyRecord(copy);
        return copy;
    }
    void startCard()
    {
        card = std::make_unique<cRealCardIF>();
        cCardIF::pInstance = card.get();
        card->initialize();
    }
    // One frame: the clock moved by 16 ms, the keys of the frame, the pass; the daemon gets a
    // moment to answer.
    void frame(uint32_t held = 0, uint32_t pressed = 0, bool test = false)
    {
        input._ulStatus = held;
        input._ulTrigger = pressed;
        input._ucSystem = test ? cUi::SYSTEM_TEST : 0;
        ms += kFRAME;
        cTimer::advanceFrame(uint32_t(cTimer::_nFrameTime) + kFRAME);
        manager.routine(false);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Frames until the step is on `state` (or gone), at most `limit` frames.
    void until(seqInitCard* step, int32_t slot, int32_t wanted, int limit = 2000)
    {
        for (int i = 0; i < limit && manager.get(slot) && step->state != wanted; ++i)
            frame();
    }
    cVeloMessageDialog& dialog() { return *cVeloManager::get()->messageDialog; }
    std::vector<std::string> cleaningCommands()
    {
        std::vector<std::string> out;
        for (const std::string& c : daemon->commands())
            if (c.find("cmd 0x8b") == 0 || c.find("cmd 0x1d") == 0)
                out.push_back(c.substr(0, 8));
        return out;
    }

    std::unique_ptr<screentest::GameLayoutScope> layouts;
    appmaintest::TempFolder state;
    appmaintest::TempFolder cards;
    std::unique_ptr<cSystem> machine;
    cJobThread jobs;
    std::unique_ptr<kesh_test::DaemonProcess> daemon;
    std::unique_ptr<cRealCardIF> card;
    cApplication app;
    cSequenceManager manager;
    cUi input;
    uint32_t ms = 0;
};

// Both cleanings due: only the roller's runs; its countdown restarts at 200 and the backup is
// written; the stocker's waits for the next boot. "Finished" shows 1 s, then "Initializing ...".
TEST_F(CardStepTest, RollerCleaningGoesFirstAndRestartsItsCountdown)
{
    countdowns(0, 0);
    startCard();
    auto* step = new seqInitCard;
    const int32_t slot = manager.regist(step, -1);
    until(step, slot, seqInitCard::CleanPrinter);
    ASSERT_EQ(step->state, seqInitCard::CleanPrinter);
    frame();
    EXPECT_EQ(dialog().kind, 3);
    EXPECT_STREQ(dialog().title, "カードユニットクリーニング");
    EXPECT_STREQ(dialog().message1, "前面挿入口からクリーニングカードを挿入してください");
    const uint64_t writesBefore = machine->getBackup()->getWriteCount();
    uint32_t finishedAt = 0;
    uint32_t endedAt = 0;
    for (int i = 0; i < 2000 && manager.get(slot); ++i) {
        frame();
        if (!finishedAt && step->stateCount == 3)
            finishedAt = ms;
        if (!endedAt && step->state == seqInitCard::Exit)
            endedAt = ms;
        if (step->nextLife == cSequence::LIFE_EXITING)
            break;
    }
    ASSERT_NE(finishedAt, 0u);
    EXPECT_EQ(endedAt - finishedAt, toNextState(1000)) << "1 s of \"Finished\", then Exit";
    EXPECT_EQ(step->result, 1);
    EXPECT_EQ(stored().rollerCountdown, 200);
    EXPECT_EQ(stored().stockerCountdown, 0) << "the stocker waits for the next boot";
    EXPECT_GT(machine->getBackup()->getWriteCount(), writesBefore);
    EXPECT_EQ(cleaningCommands(), (std::vector<std::string>{"cmd 0x8b"}));
    EXPECT_EQ(dialog().kind, 2);
    EXPECT_STREQ(dialog().title, "Initializing ...");
}

// The stocker screen: View Change and Start with TEST count only from 500 ms on; TEST alone
// starts nothing; Start with TEST starts it; "Finished" stays 5 s with the lamp still set.
TEST_F(CardStepTest, StockerCleaningArmsAfter500MsAndNeedsStartWithTest)
{
    machine->_config._nLanguage = cSystem::LANGUAGE_ENGLISH;
    countdowns(200, 0);
    startCard();
    auto* step = new seqInitCard;
    const int32_t slot = manager.regist(step, -1);
    until(step, slot, seqInitCard::CleanStocker);
    ASSERT_EQ(step->state, seqInitCard::CleanStocker);
    frame(); // the guide
    const uint32_t shownAt = ms;
    EXPECT_EQ(dialog().kind, 5);
    EXPECT_STREQ(dialog().title, "Card Stocker Cleaning");
    EXPECT_STREQ(dialog().message2,
                 "　$x[12]the cleaning card and weight. Holding Start button and Press TEST$x");
    EXPECT_EQ(cUi::lightPatternMask[0], 0x40u);
    // Within 500 ms nothing counts, not even View Change.
    while (ms - shownAt < 480) {
        frame(cUi::KEY_START, cUi::KEY_VIEW_CHANGE, true);
        ASSERT_EQ(step->stateCount, 1) << "at " << ms - shownAt;
    }
    for (int i = 0; i < 10; ++i)
        frame(0, 0, true); // TEST without Start
    for (int i = 0; i < 10; ++i)
        frame(cUi::KEY_START, cUi::KEY_START, false); // Start without TEST
    EXPECT_EQ(step->stateCount, 1);
    EXPECT_TRUE(cleaningCommands().empty());
    frame(cUi::KEY_START, 0, true);
    EXPECT_EQ(step->stateCount, 2);
    EXPECT_STREQ(dialog().title, "Cleaning...");
    uint32_t finishedAt = 0;
    for (int i = 0; i < 2000 && manager.get(slot); ++i) {
        frame();
        if (!finishedAt && step->stateCount == 3) {
            finishedAt = ms;
            EXPECT_STREQ(dialog().title, "Finished");
            EXPECT_STREQ(dialog().message1, "Restock the IC cards.");
        }
        if (step->state == seqInitCard::Exit)
            break;
    }
    ASSERT_NE(finishedAt, 0u);
    EXPECT_EQ(ms - finishedAt, toNextState(5000));
    EXPECT_EQ(stored().stockerCountdown, 200);
    EXPECT_EQ(cleaningCommands(), (std::vector<std::string>{"cmd 0x1d"}));
    EXPECT_EQ(cUi::lightPatternMask[0], 0x40u) << "kept on this road";
}

TEST_F(CardStepTest, StockerCleaningCancelledWithViewChangeAfter500Ms)
{
    countdowns(200, 0);
    startCard();
    auto* step = new seqInitCard;
    const int32_t slot = manager.regist(step, -1);
    until(step, slot, seqInitCard::CleanStocker);
    frame();
    EXPECT_STREQ(dialog().title, "カードストッカーのクリーニングが必要です");
    for (int i = 0; i < 32; ++i)
        frame();
    frame(0, cUi::KEY_VIEW_CHANGE);
    EXPECT_EQ(cUi::lightPatternMask[0], 0u);
    EXPECT_EQ(step->result, 1);
    frame();
    EXPECT_EQ(step->state, seqInitCard::Exit);
    EXPECT_TRUE(cleaningCommands().empty());
    EXPECT_EQ(stored().stockerCountdown, 0) << "asked for again at the next boot";
}

// A failing cleaning shows the unit's error number in Japanese whatever the language, for 1 s;
// the countdown is not reset.
TEST_F(CardStepTest, FailedCleaningShowsTheErrorInJapanese)
{
    machine->_config._nLanguage = cSystem::LANGUAGE_ENGLISH;
    countdowns(0, 200);
    daemon->send("fail 0x8b 0x81");
    startCard();
    auto* step = new seqInitCard;
    const int32_t slot = manager.regist(step, -1);
    until(step, slot, seqInitCard::CleanError);
    ASSERT_EQ(step->state, seqInitCard::CleanError);
    const uint32_t shownAt = ms; // the state's first tick shows the error
    frame();
    char expected[64];
    seqInitCard::formatError(expected, sizeof expected, card->errorNumber);
    EXPECT_STREQ(dialog().title, expected);
    EXPECT_STREQ(dialog().message1, "キャンセルします");
    EXPECT_NE(card->errorNumber, 0);
    until(step, slot, seqInitCard::Exit);
    EXPECT_EQ(ms - shownAt, toNextState(1000));
    EXPECT_EQ(stored().rollerCountdown, 0);
}

TEST(CardStepError, ErrorLineHasThreeDigits)
{
    char line[64];
    seqInitCard::formatError(line, sizeof line, 7);
    EXPECT_STREQ(line, "エラーが発生しました(007)");
    seqInitCard::formatError(line, sizeof line, 416);
    EXPECT_STREQ(line, "エラーが発生しました(416)");
}

// Without a unit (no mailbox on the key), or in test mode, the step ends right after the
// interface's start-up even with a cleaning due.
TEST_F(CardStepTest, NoUnitOrTestModeEndsAfterTheStartUp)
{
    for (const bool testMode : {false, true}) {
        SCOPED_TRACE(testMode ? "test mode" : "no unit");
        countdowns(0, 0);
        sKeshLib::setMailboxKey(testMode ? daemon->key : daemon->key + 0x7F);
        app.testMode = testMode;
        startCard();
        EXPECT_EQ(card->unitEnabled, testMode ? 1 : 0);
        auto* step = new seqInitCard;
        const int32_t slot = manager.regist(step, -1);
        for (int i = 0; i < 2000 && manager.get(slot); ++i)
            frame();
        EXPECT_EQ(manager.get(slot), nullptr);
        EXPECT_EQ(stored().rollerCountdown, 0);
        EXPECT_TRUE(cleaningCommands().empty());
        card->terminate();
        card.reset();
        cCardIF::pInstance = nullptr;
    }
    app.testMode = false;
}

} // namespace card_step_test
