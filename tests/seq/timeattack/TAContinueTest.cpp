// The time attack's continue screen under a test parent, on a stepped frame clock, without
// layouts: each path's exit code, what it charges and counts, and its time limits.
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
#include "seq/timeattack/seqTAContinue.h"
#include "ui/layout/cVeloTimeLeft.h"

namespace ta_continue_test {

// Stands in for the coin handling: the tests set its fields and the screen reads them through the
// overrides on its next frame. The fields keep their values until a test changes them.
class ContinueCredit : public cCredit
{
public:
    bool freePlay = false;
    int32_t cost = 1;
    int32_t coins = 0;
    bool enough = false;
    bool isEnough() override { return enough; }
    bool isFreePlay() override { return freePlay; }
    // With cost 2 and one coin in, the full cost is 2 and the part still missing is 1.
    int32_t getCoinCost(bool stillMissing, CREDIT_MODE) override { return stillMissing ? cost - coins : cost; }
    int32_t getCoins() override { return coins; }
    void displayCreditInfo(unsigned long, bool) override {}
    void setCreditParam() override {}
    void execute() override {}
};

// Counts the ends instead of flagging them, so an end reported twice fails the checks for 1. The
// code starts at -99, which no case expects, so an end that never came cannot pass for code 0.
class ContinueParent : public cSequence
{
public:
    int ended = 0;
    long code = -99;
    void childTerminationHandler(long, long c) override
    {
        ++ended;
        code = c;
    }
    void makeName() override { setName("ContinueParent"); }
};

constexpr uint32_t kSTART = cUi::KEY_START;
constexpr uint32_t kRIGHT = cUi::KEY_RIGHT_SELECT;
constexpr uint32_t kVIEW = cUi::KEY_VIEW_CHANGE;

class TAContinueTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp writes the folder's real name over the X's, so this has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/ta_continue_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        ASSERT_EQ(amBackupInit(folder.c_str()), AM_BACKUP_OK);
        machine = std::make_unique<cSystem>();
        cBackup::_bResident = true;
        machine->getBackup()->create();
        auto owned = std::make_unique<ContinueCredit>();
        // The plain pointer is taken before the move, since owned is empty afterwards. It is how
        // the tests script the handler while the machine holds it.
        credit = owned.get();
        machine->setCredit(std::move(owned));
        cSystem::_pInstance = machine.get();
        machine->getBookKeeping()->inGameModePlay(1);
        cSequenceManager::_pInstance = &manager;
        cTimer::_pInstance = &timer;
        cUi::pInstance = &ui;
        session.initialize();
        cGameSession::_pInstance = &session;
        netservice::test::reset();
        wrapper.clientRunning.store(true);
        wrapper.serviceAvailable.store(true);
        cQuarnetWrapper::_pInstance = &wrapper;
        // The fixture never deletes the parent: it is handed to the manager here and taken down
        // through its slot in TearDown.
        parent = new ContinueParent;
        parentSlot = manager.regist(parent, -1);
        frame();
    }
    // The sequences are ended first, while the timer, keys, session and system they may reach for
    // are still in place. The instance pointers are cleared next, then the machine goes, and the
    // backup's folder is removed last.
    void TearDown() override
    {
        manager.forceTerminate(parentSlot);
        manager.killSequence(parentSlot);
        for (int i = 0; i < 3; ++i)
            manager.routine(false);
        cQuarnetWrapper::_pInstance = nullptr;
        cGameSession::_pInstance = nullptr;
        session.destroy();
        cUi::pInstance = nullptr;
        cTimer::_pInstance = nullptr;
        cSequenceManager::_pInstance = nullptr;
        cSystem::_pInstance = nullptr;
        machine.reset();
        netservice::test::reset();
        std::string command = "rm -rf '" + folder + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }
    // One step of the world: the timer moves first so that the sequences see the new time in the
    // same pass. The keys are cleared after the pass, which makes a press last exactly one frame.
    // The first call takes the clock from 1000 to 1100.
    void frame(uint32_t pressed = 0, uint32_t ms = 100)
    {
        clock += ms;
        cTimer::advanceFrame(clock);
        ui._ulTrigger = pressed;
        manager.routine(false);
        ui._ulTrigger = 0;
    }
    // The screen's first frame has already run when this returns, so anything that frame reads
    // must be set up before the call.
    seqTAContinue* start()
    {
        auto* screen = new seqTAContinue;
        manager.regist(screen, parentSlot);
        frame();
        return screen;
    }
    // Frames until the parent hears the end; the frames taken.
    int finish(int limit = 400)
    {
        int frames = 0;
        // The cap keeps a screen that never ends from hanging the test: 400 frames at 100 ms are
        // 40 s. The caller's check of ended then reports the failure.
        while (parent->ended == 0 && frames < limit) {
            frame();
            ++frames;
        }
        return frames;
    }
    // A running total that is not cleared between the cases of one test, so a loop has to compare
    // it with its earlier value.
    uint16_t continues() const { return machine->getBookKeeping()->getGameModeContinued(1); }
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

TEST_F(TAContinueTest, ContinuesSwitchedOffEndAtTheFirstTickWithZero)
{
    machine->_config._nContinueEnable = 0;
    seqTAContinue* screen = start();
    EXPECT_EQ(screen->dialog, nullptr) << "nothing shown";
    EXPECT_EQ(screen->background, nullptr);
    // The small cap is part of the check: with continues switched off the end must arrive within
    // these few frames.
    finish(5);
    EXPECT_EQ(parent->ended, 1);
    EXPECT_EQ(parent->code, 0);
    EXPECT_EQ(continues(), 0);
    EXPECT_EQ(billingReports(), 0u);
}

TEST_F(TAContinueTest, EachAnswerGivesItsCodeAndChargesOnlyABoughtContinue)
{
    struct Case
    {
        const char* name;
        bool freePlay;
        int32_t cost;
        bool card;
        std::vector<uint32_t> presses; // one frame each, after the screen's first frame
        bool paid;                     // the credit handler reports enough from the start
        long code;
        uint16_t continues;
        size_t billing;
    };
    // A press of 0 is a frame without a key, which lets the screen move on to its next state. The
    // paid row has two of them because it also passes through the credit wait, which free play and
    // a zero cost skip.
    const Case cases[] = {
        {"no", false, 1, true, {kRIGHT, kSTART}, false, 0, 0, 0},
        {"free play, yes, retry", true, 1, true, {kSTART, 0, kSTART}, false, 1, 1, 1},
        {"free play, yes, new course", true, 1, true, {kSTART, 0, kRIGHT, kSTART}, false, 2, 1, 1},
        {"a continue that costs nothing", false, 0, true, {kSTART, 0, kSTART}, false, 1, 1, 1},
        {"without a card nothing is billed", true, 1, false, {kSTART, 0, kSTART}, false, 1, 1, 0},
        {"paid, then new course", false, 1, true, {kSTART, 0, 0, kRIGHT, kSTART}, true, 2, 1, 1},
    };
    uint16_t continuesBefore = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        netservice::test::reset();
        // Without this, finish() would return at once for every case after the first, since ended
        // still holds the count of the case before.
        parent->ended = 0;
        credit->freePlay = c.freePlay;
        credit->cost = c.cost;
        credit->enough = c.paid;
        session.setCardMode(c.card ? cGameSession::CARD_MODE_IN_PLAY : cGameSession::CARD_MODE_NONE);
        seqTAContinue* screen = start();
        EXPECT_EQ(screen->state, seqTAContinue::STATE_YES_NO);
        EXPECT_EQ(cUi::lightPatternMask[0], seqTAContinue::kLAMP_MASK);
        for (uint32_t keys : c.presses)
            frame(keys);
        finish();
        EXPECT_EQ(parent->ended, 1);
        EXPECT_EQ(parent->code, c.code);
        // The difference to the case before: the second row takes the total from 0 to 1, the third
        // from 1 to 2, and each must show 1.
        EXPECT_EQ(continues() - continuesBefore, c.continues);
        continuesBefore = continues();
        EXPECT_EQ(billingReports(), c.billing);
        if (c.billing) {
            EXPECT_EQ(netservice::test::calls().reportItems[0],
                      wrapper.billingItems[QUARNET_ID_BILLING_NORMALGAME_CONTINUE].code);
        }
        EXPECT_EQ(cUi::lightPatternMask[0], 0u) << "lamps off on the decision";
        EXPECT_EQ(credit->_nCreditMode, cCredit::CREDIT_MODE_NONE);
    }
}

// The presses only bring the screen to the state under test; after them no key is touched, so the
// end can come from the time limit alone. The choice then takes whatever the cursor stands on.
TEST_F(TAContinueTest, TimeLimitsDecideForThePlayer)
{
    struct Case
    {
        const char* name;
        bool freePlay;
        std::vector<uint32_t> presses;
        long code;
    };
    const Case cases[] = {
        {"the question times out as no", false, {}, 0},
        {"the credit wait times out", false, {kSTART}, 0},
        {"the choice times out on the cursor: retry", true, {kSTART}, 1},
        {"the choice times out on the cursor: new course", true, {kSTART, 0, kRIGHT}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        parent->ended = 0;
        credit->freePlay = c.freePlay;
        credit->enough = false;
        start();
        for (uint32_t keys : c.presses)
            frame(keys);
        const int frames = finish();
        EXPECT_EQ(parent->ended, 1);
        EXPECT_EQ(parent->code, c.code);
        // 10 s and the digit's last 999 ms at 100 ms a frame, then the 500 ms leave.
        EXPECT_GE(frames, 105);
        // By the sum above about 115 frames are due. The upper bound also shows that only one
        // limit ran: two in a row would take more than 200 frames.
        EXPECT_LE(frames, 120);
    }
}

TEST_F(TAContinueTest, CoinsRestartTheCreditWaitAndViewChangeShortensOnlyLate)
{
    // A cost of 2 lets a single coin go in below without paying for the continue.
    credit->cost = 2;
    seqTAContinue* screen = start();
    ASSERT_NE(screen->timeLeft, nullptr);
    // In the question a VIEW CHANGE counts only once the seconds shown are 3 below the start.
    frame(kVIEW);
    EXPECT_EQ(screen->timeLeft->getLeftTime(), 10);
    // 30 frames of 100 ms take the display from 10 to 7, the first value at which the key counts.
    for (int i = 0; i < 30; ++i)
        frame();
    const long before = screen->timeLeft->getLeftTime();
    EXPECT_EQ(before, 7);
    frame(kVIEW);
    EXPECT_EQ(screen->timeLeft->getLeftTime(), before - 1);
    frame(kSTART);
    frame();
    ASSERT_EQ(screen->state, seqTAContinue::STATE_CREDIT);
    EXPECT_EQ(credit->_nCreditMode, cCredit::CREDIT_MODE_CONTINUE);
    // 5 s of the credit wait, from 10 down to 5, so that the restart by the coin is plain to see.
    for (int i = 0; i < 50; ++i)
        frame();
    EXPECT_EQ(screen->timeLeft->getLeftTime(), 5);
    credit->coins = 1;
    frame();
    EXPECT_EQ(screen->timeLeft->getLeftTime(), 10) << "a coin restarts the 10 s";
    frame(kSTART);
    EXPECT_EQ(screen->timeLeft->getLeftTime(), 10) << "START shortens only in the last 6 s";
    // About 4.6 s have passed since the coin by the end of this loop. Taken from 10 s and the
    // digit's 999 ms that leaves some 6.4 s, shown as 6: just inside the range where START
    // shortens.
    for (int i = 0; i < 45; ++i)
        frame();
    const long late = screen->timeLeft->getLeftTime();
    EXPECT_LE(late, 6);
    frame(kSTART);
    EXPECT_EQ(screen->timeLeft->getLeftTime(), late - 1);
    // Only the handler's answer changes here, no key is pressed: the screen must notice the
    // payment by itself and reach the choice within two frames.
    credit->enough = true;
    frame();
    frame();
    EXPECT_EQ(screen->state, seqTAContinue::STATE_CHOICE);
    EXPECT_TRUE(screen->continueBought);
    frame(kSTART);
    finish();
    EXPECT_EQ(parent->code, 1);
}

TEST_F(TAContinueTest, WithinTwentyMinutesOfClosingItOnlySaysSoAndEndsWithMinusOne)
{
    trv::cBackup_eeprom record;
    record.setDefaultData();
    // A daily closing 15 minutes after the current local minute (business-day minutes).
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ASSERT_NE(localtime_r(&now, &local), nullptr);
    int32_t minutes = local.tm_hour * 60 + local.tm_min;
    // The business day runs on past midnight: 02:30 is 150 + 1440 = 1590 minutes, or 26:30, and
    // its closing time becomes 26:45.
    if (local.tm_hour < 7)
        minutes += 24 * 60;
    const int32_t close = minutes + 15;
    if (close / 60 > trv::cBackup_eeprom::kCLOSE_HOUR_MAX)
        GTEST_SKIP() << "skipped case: no closing time can be set 15 minutes from now";
    record.setByte(trv::cBackup_eeprom::OFS_CLOSE_TYPE, trv::cBackup_eeprom::CLOSE_DAILY);
    // Hour and minute go into two neighbouring bytes: 1605 minutes are stored as 26 and 45.
    record.setByte(trv::cBackup_eeprom::OFS_CLOSE_TIMES, uint8_t(close / 60));
    record.setByte(trv::cBackup_eeprom::OFS_CLOSE_TIMES + 1, uint8_t(close % 60));
    g_pBackup_eeprom = &record;
    // An upper bound and not an exact 15, because the clock may pass into the next minute after
    // the time was taken above.
    ASSERT_LE(machine->getMinutesTillCloseTime(), seqTAContinue::kCLOSING_MINUTES);
    seqTAContinue* screen = start();
    EXPECT_EQ(screen->state, seqTAContinue::STATE_CLOSING);
    EXPECT_EQ(screen->dialog, nullptr) << "nothing is asked";
    const int frames = finish();
    g_pBackup_eeprom = nullptr;
    EXPECT_EQ(parent->ended, 1);
    EXPECT_EQ(parent->code, -1);
    EXPECT_LE(frames, 5) << "without a message dialog there is nothing to wait for";
    EXPECT_EQ(continues(), 0);
    EXPECT_EQ(billingReports(), 0u);
}

} // namespace ta_continue_test
