// The story's continue screen in its four query modes under a test parent, on a stepped frame
// clock, without layouts: each path's exit code, the billing report, the time limits and the
// closing-time notice.
#include <gtest/gtest.h>
#include <unistd.h>

#include <ctime>
#include <memory>
#include <string>

#include "app/base/cTimer.h"
#include "app/cSequenceManager.h"
#include "cabinet/amBackup.h"
#include "cabinet/cBackup.h"
#include "cabinet/cBackup_eeprom.h"
#include "cabinet/cBookKeeping.h"
#include "cabinet/cCredit.h"
#include "cabinet/cSystem.h"
#include "cabinet/cUi.h"
#include "net/cQuarnetWrapper.h"
#include "platform/netservice/TestHooks.h"
#include "player/cGameSession.h"
#include "seq/story/seqStoryContinue.h"
#include "ui/layout/cVeloTimeLeft.h"

namespace story_continue_test {

// Drives the continue screen through its query modes and checks exit code, billing reports, lamps
// and timing. The credit handler here answers from plain fields, so a test decides when coins
// arrive and when the credit is enough. The fixture builds a machine over a temporary backup
// folder, along with a session, a network wrapper marked as available and a parent sequence that
// records the exit. A test calls start(), which runs the first frame, feeds key presses one frame
// at a time, and lets finish() step until the parent hears the end.
class ContinueCredit : public cCredit
{
public:
    bool freePlay = false;
    int32_t cost = 1;
    int32_t coins = 0;
    bool enough = false;
    bool isEnough() override { return enough; }
    bool isFreePlay() override { return freePlay; }
    // With cost 2 and one coin in, the missing amount is 2 - 1 = 1, while the full price stays 2.
    // Coins and enough are independent: adding a coin does not make isEnough() true.
    int32_t getCoinCost(bool stillMissing, CREDIT_MODE) override { return stillMissing ? cost - coins : cost; }
    int32_t getCoins() override { return coins; }
    void displayCreditInfo(unsigned long, bool) override {}
    void setCreditParam() override {}
    void execute() override {}
};

class ContinueParent : public cSequence
{
public:
    int ended = 0;
    // Outside the codes the tests expect, so it shows that no exit was reported.
    long code = -99;
    void childTerminationHandler(long, long c) override
    {
        // Counted, not flagged, so that the tests can require exactly one exit per screen.
        ++ended;
        code = c;
    }
    void makeName() override { setName("ContinueParent"); }
};

constexpr uint32_t kSTART = cUi::KEY_START;
constexpr uint32_t kRIGHT = cUi::KEY_RIGHT_SELECT;
constexpr uint32_t kVIEW = cUi::KEY_VIEW_CHANGE;
constexpr uint32_t kLEFT = cUi::KEY_LEFT_SELECT;

class StoryContinueTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp writes the generated name over the X characters, so this has to be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/story_continue_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        // The backup is directed to the temporary folder before the machine is built and its
        // backup created, so the files land where TearDown removes them.
        ASSERT_EQ(amBackupInit(folder.c_str()), AM_BACKUP_OK);
        machine = std::make_unique<cSystem>();
        cBackup::_bResident = true;
        machine->getBackup()->create();
        auto owned = std::make_unique<ContinueCredit>();
        // The raw pointer is taken before ownership moves to the machine. It stays usable for the
        // tests because the machine lives until TearDown.
        credit = owned.get();
        machine->setCredit(std::move(owned));
        cSystem::_pInstance = machine.get();
        machine->getBookKeeping()->inGameModePlay(1);
        cSequenceManager::_pInstance = &manager;
        cTimer::_pInstance = &timer;
        cUi::pInstance = &ui;
        session.initialize();
        cGameSession::_pInstance = &session;
        // Clears the calls recorded by an earlier test, since billingReports() counts everything
        // recorded since the last reset.
        netservice::test::reset();
        wrapper.clientRunning.store(true);
        wrapper.serviceAvailable.store(true);
        cQuarnetWrapper::_pInstance = &wrapper;
        parent = new ContinueParent;
        parentSlot = manager.regist(parent, -1);
        frame();
    }
    void TearDown() override
    {
        manager.forceTerminate(parentSlot);
        manager.killSequence(parentSlot);
        // The manager needs further runs to finish the kill, and the wrapper, session and UI
        // pointers must outlast them.
        for (int i = 0; i < 3; ++i)
            manager.routine(false);
        cQuarnetWrapper::_pInstance = nullptr;
        cGameSession::_pInstance = nullptr;
        session.destroy();
        cUi::pInstance = nullptr;
        cTimer::_pInstance = nullptr;
        cSequenceManager::_pInstance = nullptr;
        // The global pointer is cleared before the machine is freed, so it never points at a
        // destroyed system.
        cSystem::_pInstance = nullptr;
        machine.reset();
        netservice::test::reset();
        std::string command = "rm -rf '" + folder + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }
    // At the default 100 ms, ten frames make one second, which is how the tests turn frame counts
    // into the screen's time limits. The trigger is cleared after the run, so holding a key takes
    // a press in every frame.
    void frame(uint32_t pressed = 0, uint32_t ms = 100)
    {
        clock += ms;
        cTimer::advanceFrame(clock);
        ui._ulTrigger = pressed;
        manager.routine(false);
        ui._ulTrigger = 0;
    }
    // The screen has already run one frame on return, so its first state can be checked and 100 ms
    // have passed. The pointer is for use until the parent hears the end; the tests do not delete
    // the screen.
    seqStoryContinue* start(int32_t queryMode)
    {
        auto* screen = new seqStoryContinue(queryMode);
        manager.regist(screen, parentSlot);
        frame();
        return screen;
    }
    // Frames until the parent hears the end; the frames taken.
    int finish(int limit = 400)
    {
        int frames = 0;
        while (parent->ended == 0 && frames < limit) {
            frame();
            ++frames;
        }
        return frames;
    }
    size_t billingReports() const { return netservice::test::calls().reportItems.size(); }

    std::string folder;
    std::unique_ptr<cSystem> machine;
    ContinueCredit* credit = nullptr;
    cSequenceManager manager;
    cTimer timer;
    cUi ui;
    cGameSession session;
    cQuarnetWrapper wrapper;
    ContinueParent* parent = nullptr;
    int32_t parentSlot = -1;
    uint32_t clock = 1000;
};

TEST_F(StoryContinueTest, ContinuesSwitchedOffEndAtTheFirstTick)
{
    // Needs no restoring, as SetUp builds a new machine for each test.
    machine->_config._nContinueEnable = 0;
    // Even without a question the exit code depends on the mode: 1 and 2 give -2, while 3 and 4
    // give 7, the same code as answering no.
    const struct
    {
        int32_t mode;
        long code;
    } cases[] = {{1, -2}, {2, -2}, {3, 7}, {4, 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        parent->ended = 0;
        seqStoryContinue* screen = start(c.mode);
        EXPECT_EQ(screen->dialog, nullptr) << "nothing shown";
        // start() has used one frame, so the end may come up to three frames later, far below any
        // time limit.
        EXPECT_LE(finish(5), 3);
        EXPECT_EQ(parent->code, c.code);
        EXPECT_EQ(billingReports(), 0u);
    }
}

TEST_F(StoryContinueTest, EachAnswerGivesItsCodeAndOneBillingReportPerGrantedContinue)
{
    struct Case
    {
        const char* name;
        int32_t mode;
        bool freePlay;
        bool card;
        std::vector<uint32_t> presses; // one frame each, after the screen's first frame
        bool paid;                     // the credit handler reports enough from the start
        long code;
        size_t billing;
    };
    // The cursor starts on yes, and in the later choice on rematch. Free rematch: START says yes,
    // an empty frame lets the choice open, START takes it, code 1. With payment the credit wait
    // lies in between, hence a second empty frame. Mode 2 opens on the choice itself and bills
    // without any credit wait. Modes 3 and 4 have no choice afterwards and end with 6 or 7.
    const Case cases[] = {
        {"lost: no", 1, false, true, {kRIGHT, kSTART}, false, 0, 0},
        {"lost: the cursor stops at no", 1, false, true, {kRIGHT, kRIGHT, kSTART}, false, 0, 0},
        {"lost: the cursor stops at yes", 1, true, true, {kLEFT, kSTART, 0, kSTART}, false, 1, 1},
        {"lost: free, rematch", 1, true, true, {kSTART, 0, kSTART}, false, 1, 1},
        {"lost: free, expedition", 1, true, true, {kSTART, 0, kRIGHT, kSTART}, false, 2, 1},
        {"lost: paid, rematch", 1, false, true, {kSTART, 0, 0, kSTART}, true, 1, 1},
        {"lost: paid, expedition", 1, false, true, {kSTART, 0, 0, kRIGHT, kSTART}, true, 2, 1},
        {"lost: without a card nothing is billed", 1, true, false, {kSTART, 0, kSTART}, false, 1, 0},
        {"challenge: accepted", 2, false, true, {kSTART}, false, 4, 1},
        {"challenge: expedition", 2, false, true, {kRIGHT, kSTART}, false, 5, 1},
        {"won: no", 3, false, true, {kRIGHT, kSTART}, false, 7, 0},
        {"won: free yes ends at once, no report", 3, true, true, {kSTART}, false, 6, 0},
        {"won: paid yes, no report", 3, false, true, {kSTART, 0}, true, 6, 0},
        {"conquered: no", 4, false, true, {kRIGHT, kSTART}, false, 7, 0},
        {"conquered: free yes", 4, true, true, {kSTART}, false, 6, 0},
        {"conquered: paid yes", 4, false, true, {kSTART, 0}, true, 6, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this reset the reports of earlier cases would add to the count expected for this
        // one.
        netservice::test::reset();
        parent->ended = 0;
        // Payment and card mode are set before the screen starts, so they hold from its first
        // frame.
        credit->freePlay = c.freePlay;
        credit->enough = c.paid;
        session.setCardMode(c.card ? cGameSession::CARD_MODE_IN_PLAY : cGameSession::CARD_MODE_NONE);
        seqStoryContinue* screen = start(c.mode);
        EXPECT_EQ(screen->state, c.mode == 2 ? seqStoryContinue::STATE_CHOICE : seqStoryContinue::STATE_YES_NO);
        EXPECT_EQ(cUi::lightPatternMask[0], seqStoryContinue::kLAMP_MASK);
        // A 0 in the list is a frame without keys, needed where the screen changes state before it
        // can take the next press.
        for (uint32_t keys : c.presses)
            frame(keys);
        finish();
        EXPECT_EQ(parent->ended, 1);
        EXPECT_EQ(parent->code, c.code);
        EXPECT_EQ(billingReports(), c.billing);
        if (c.billing) {
            // Compared with the wrapper's own table entry, so a changed item code needs no change
            // here.
            EXPECT_EQ(netservice::test::calls().reportItems[0],
                      wrapper.billingItems[QUARNET_ID_BILLING_NORMALGAME_CONTINUE].code);
        }
        EXPECT_EQ(cUi::lightPatternMask[0], 0u) << "lamps off at the end";
        // The screen must hand the credit handler back without a mode, or the next case would
        // start with the previous one's.
        EXPECT_EQ(credit->_nCreditMode, cCredit::CREDIT_MODE_NONE);
        EXPECT_EQ(seqStoryContinue::s_pYNSelecter, nullptr) << "the selecters go with the screen";
        EXPECT_EQ(seqStoryContinue::s_pModeSelecter, nullptr);
    }
}

TEST_F(StoryContinueTest, TimeLimitsDecideForThePlayer)
{
    struct Case
    {
        const char* name;
        int32_t mode;
        bool freePlay;
        std::vector<uint32_t> presses;
        long code;
        // Bounds for finish() alone. An unanswered question takes 10 s + 0.999 s + 0.5 s, about
        // 115 frames, inside 105 to 120. Waits without the leave drop the 0.5 s and get 100 to
        // 115.
        int minFrames, maxFrames; // 100 ms frames
    };
    const Case cases[] = {
        // 10 s and the digit's last 999 ms, then the 500 ms leave.
        {"lost: the question times out as no", 1, false, {}, 0, 105, 120},
        {"won: the question times out as no", 3, false, {}, 7, 105, 120},
        {"conquered: the question times out as no", 4, false, {}, 7, 105, 120},
        // The credit wait ends at its expiry, without the leave.
        {"lost: the credit wait runs out", 1, false, {kSTART}, 0, 100, 115},
        {"won: the credit wait runs out", 3, false, {kSTART}, 7, 100, 115},
        {"lost: the choice times out on the cursor: rematch", 1, true, {kSTART}, 1, 100, 115},
        {"lost: the choice times out on the cursor: expedition", 1, true, {kSTART, 0, kRIGHT}, 2, 100, 115},
        {"challenge: times out as accepted", 2, false, {}, 4, 100, 115},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        parent->ended = 0;
        credit->freePlay = c.freePlay;
        // Keeps the credit from ever being enough, so a paid yes can end just by running out of
        // time, with the same code as a no.
        credit->enough = false;
        start(c.mode);
        for (uint32_t keys : c.presses)
            frame(keys);
        const int frames = finish();
        EXPECT_EQ(parent->ended, 1);
        EXPECT_EQ(parent->code, c.code);
        EXPECT_GE(frames, c.minFrames);
        EXPECT_LE(frames, c.maxFrames);
    }
}

TEST_F(StoryContinueTest, CoinsRestartTheCreditWaitAndViewChangeShortensOnlyLate)
{
    // Two coins are asked for, so the single coin inserted later restarts the wait without
    // completing the payment.
    credit->cost = 2;
    seqStoryContinue* screen = start(1);
    ASSERT_NE(screen->timeLeft, nullptr);
    // Pressed about 0.2 s in, too early to count, so the display must still show 10.
    frame(kVIEW);
    EXPECT_EQ(screen->timeLeft->getLeftTime(), 10) << "VIEW counts once 3 s are gone";
    // 30 frames add 3 s, which takes the screen past the point where VIEW starts to count.
    for (int i = 0; i < 30; ++i)
        frame();
    const long before = screen->timeLeft->getLeftTime();
    EXPECT_EQ(before, 7);
    // Now the press takes one second off the display, from 7 to 6.
    frame(kVIEW);
    EXPECT_EQ(screen->timeLeft->getLeftTime(), before - 1);
    // The cursor is still on yes, so START accepts; the empty frame after it lets the screen enter
    // the credit wait.
    frame(kSTART);
    frame();
    ASSERT_EQ(screen->state, seqStoryContinue::STATE_CREDIT);
    EXPECT_EQ(credit->_nCreditMode, cCredit::CREDIT_MODE_CONTINUE);
    for (int i = 0; i < 50; ++i)
        frame();
    EXPECT_EQ(screen->timeLeft->getLeftTime(), 5);
    credit->coins = 1;
    frame();
    EXPECT_EQ(screen->timeLeft->getLeftTime(), 10) << "a coin restarts the 10 s";
    frame(kSTART);
    EXPECT_EQ(screen->timeLeft->getLeftTime(), 10) << "START shortens only in the last 6 s";
    // 4.5 s after the restart the display is down to 6 or less, the range in which START takes a
    // second off.
    for (int i = 0; i < 45; ++i)
        frame();
    const long late = screen->timeLeft->getLeftTime();
    EXPECT_LE(late, 6);
    frame(kSTART);
    EXPECT_EQ(screen->timeLeft->getLeftTime(), late - 1);
    // Set apart from the coin count: this flag is what ends the wait, and two frames later the
    // choice is open.
    credit->enough = true;
    frame();
    frame();
    EXPECT_EQ(screen->state, seqStoryContinue::STATE_CHOICE);
    EXPECT_TRUE(screen->continueBought);
    frame(kSTART);
    finish();
    EXPECT_EQ(parent->code, 1);
}

TEST_F(StoryContinueTest, WithinTwentyMinutesOfClosingOnlyTheNoticeShows)
{
    trv::cBackup_eeprom record;
    record.setDefaultData();
    // Taken from the real clock and not the stepped one, so what this test does depends on the
    // time of day it runs.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ASSERT_NE(localtime_r(&now, &local), nullptr);
    int32_t minutes = local.tm_hour * 60 + local.tm_min;
    // Hours before 7 count as part of the previous day: 01:30 becomes 90 + 1440 = 1530 minutes, so
    // closing is at 1545, stored as hour 25, minute 45.
    if (local.tm_hour < 7)
        minutes += 24 * 60;
    const int32_t close = minutes + 15;
    // Late at night the hour can exceed the largest that can be stored, and then the test is
    // skipped, not failed.
    if (close / 60 > trv::cBackup_eeprom::kCLOSE_HOUR_MAX)
        GTEST_SKIP() << "skipped case: no closing time can be set 15 minutes from now";
    record.setByte(trv::cBackup_eeprom::OFS_CLOSE_TYPE, trv::cBackup_eeprom::CLOSE_DAILY);
    record.setByte(trv::cBackup_eeprom::OFS_CLOSE_TIMES, uint8_t(close / 60));
    record.setByte(trv::cBackup_eeprom::OFS_CLOSE_TIMES + 1, uint8_t(close % 60));
    // The global points at a local record, so it has to be cleared before this function returns.
    g_pBackup_eeprom = &record;
    // Confirms the setup before any screen starts. Should the minute change meanwhile, 14 minutes
    // are left, still inside the limit.
    ASSERT_LE(machine->getMinutesTillCloseTime(), seqStoryContinue::kCLOSING_MINUTES);
    const struct
    {
        int32_t mode;
        int32_t state;
        long code;
    } cases[] = {{1, seqStoryContinue::STATE_CLOSING, -1},
                 {3, seqStoryContinue::STATE_CLOSING, 7},
                 {4, seqStoryContinue::STATE_CLOSING, 7},
                 {2, seqStoryContinue::STATE_CHOICE, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        parent->ended = 0;
        seqStoryContinue* screen = start(c.mode);
        EXPECT_EQ(screen->state, c.state) << "query mode 2 never checks the closing time";
        // Mode 2 shows its choice as usual and needs an answer, while the notice in the other
        // modes ends without a key.
        if (c.mode == 2)
            frame(kSTART);
        finish();
        EXPECT_EQ(parent->code, c.code);
    }
    g_pBackup_eeprom = nullptr;
}

} // namespace story_continue_test
