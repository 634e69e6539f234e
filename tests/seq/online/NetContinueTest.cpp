// The online continue under a test parent, on a stepped frame clock, without layouts: the server
// update with its retries, the winner's road, the question and the coin wait, the win-limit bonus,
// the update error, and what each exit bills, counts and leaves in the session's flags.
#include <gtest/gtest.h>
#include <unistd.h>

#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/base/cTimer.h"
#include "app/cJobThread.h"
#include "app/cSequenceManager.h"
#include "cabinet/amBackup.h"
#include "cabinet/cBackup.h"
#include "cabinet/cBackup_eeprom.h"
#include "cabinet/cBookKeeping.h"
#include "cabinet/cCredit.h"
#include "cabinet/cSystem.h"
#include "cabinet/cUi.h"
#include "net/cNetStatMonitor.h"
#include "net/cQuarnetWrapper.h"
#include "platform/netservice/TestHooks.h"
#include "player/cCardIF.h"
#include "player/cGameSession.h"
#include "player/cPlayer.h"
#include "player/cPlayerDB.h"
#include "player/database/cGameDB.h"
#include "race/base/cRace.h"
#include "seq/common/ModeScreen.h"
#include "seq/online/seqNetContinue.h"
#include "ui/layout/cVeloTimeLeft.h"
#include "ui/screens/cVeloErrorDialog.h"

namespace net_continue_test {

using C = seqNetContinue;

// Stands in for the cabinet's credit so that a test decides what the player can pay. The tests
// change its plain fields between frames through the fixture's credit pointer, and the display and
// parameter hooks do nothing.
class Credit : public cCredit
{
public:
    bool freePlay = false;
    int32_t cost = 1;
    int32_t coins = 0;
    bool enough = false;
    bool isEnough() override { return enough; }
    bool isFreePlay() override { return freePlay; }
    // With stillMissing it gives what is left to insert: a cost of 2 with 1 coin in gives 1.
    // Otherwise it gives the full price, whatever has been inserted.
    int32_t getCoinCost(bool stillMissing, CREDIT_MODE) override { return stillMissing ? cost - coins : cost; }
    int32_t getCoins() override { return coins; }
    void displayCreditInfo(unsigned long, bool) override {}
    void setCreditParam() override {}
    void execute() override {}
};

// The database server: each update answers at once with the next scripted result (the last
// repeats; 0 is success).
class DB : public cPlayerDB
{
public:
    // The list must not be empty, since update() reads its front unconditionally. {4, 4, 0} fails
    // the first two calls and succeeds on the third and on each later one.
    std::vector<int32_t> updates{0};
    int updateCalls = 0;
    std::vector<uint8_t> counters; // the power-off counter each update carried

    int32_t update(cJobDesc* job, cPlayerData* record) override
    {
        ++updateCalls;
        // The counter is copied during the call, so the list shows what was sent even if the
        // record is changed again afterwards.
        counters.push_back(record->powerOffCounter);
        const int32_t answer = updates.front();
        // The last entry is left in place; this is what makes it repeat and keeps front() valid.
        if (updates.size() > 1)
            updates.erase(updates.begin());
        // The result goes in before the state turns to done, so whoever sees a finished job also
        // finds its answer there. A scripted failure travels only in this result, as the call
        // itself returns 0 either way.
        cCardIF::setJobResult(job, answer);
        job->state.store(cJobDesc::STATE_DONE);
        return 0;
    }
    // From here on the requests answer 1 and leave both the job and updateCalls untouched, so only
    // update() can move the counts the tests check.
    int32_t get(cJobDesc*, cPlayerData*) override { return 1; }
    int32_t getEnemy(cJobDesc*, cPlayerData*, long) override { return 1; }
    int32_t create(cJobDesc*, cPlayerData*) override { return 1; }
    int32_t checkTARanking(cJobDesc*, cPlayerData*, unsigned long) override { return 1; }
    int32_t checkLocalTARanking(cJobDesc*, cPlayerData*, unsigned long) override { return 1; }
    int32_t updateCarBestRecord(cJobDesc*) override { return 1; }
    int32_t updateTenBestRecord(cJobDesc*) override { return 1; }
    int32_t updateLocalCarBestRecord(cJobDesc*) override { return 1; }
    int32_t updateLocalTenBestRecord(cJobDesc*) override { return 1; }
    int32_t inherit(cJobDesc*, unsigned long*, unsigned long*) override { return 1; }
    int32_t reissue(cJobDesc*, unsigned long) override { return 1; }
    int32_t reissueCheck(cJobDesc*, unsigned long, cPlayerData*) override { return 1; }
    int32_t garageUpdate(cJobDesc*, cPlayerData*) override { return 1; }
    int32_t getRecover(cJobDesc*, unsigned long, cPlayerData*) override { return 1; }
    int32_t getConfig(cJobDesc*, long*, long*) override { return 1; }
    int32_t updateUserVersion(cJobDesc*, cPlayerData*) override { return 1; }
};

// The rules without their own preparation: prepare() does nothing, and SetUp supplies the setting
// object that the bonus test writes to.
class Rules : public cGameDB
{
public:
    void prepare() override {}
};

// The listening end of each test: it notes that a child ended and with which code. start() resets
// ended but not code, so code belongs to the current screen only once ended is non-zero.
class Parent : public cSequence
{
public:
    int ended = 0;
    // Starts at a value that no test expects as an exit code, so a screen that never reported
    // cannot pass for one that did.
    long code = -99;
    void childTerminationHandler(long, long c) override
    {
        ++ended;
        code = c;
    }
    void makeName() override { setName("Parent"); }
};

// At namespace scope because the probe that fills it is a lambda without captures and cannot reach
// the fixture. SetUp empties it for each test.
std::vector<std::string> g_cues;
// The rank the race hook reports, 0 being the winner in these tests. SetUp does not reset it, so a
// test whose road depends on the rank sets it first.
int32_t g_rank = 0;

constexpr uint32_t kSTART = cUi::KEY_START;
constexpr uint32_t kRIGHT = cUi::KEY_RIGHT_SELECT;
constexpr uint32_t kVIEW = cUi::KEY_VIEW_CHANGE;
// The step of the frame clock. Frame counts in the tests convert through it: 25 frames are 2.5 s,
// 30 frames are 3 s.
constexpr uint32_t kFRAME_MS = 100;

// Builds a small cabinet around the screen. Most of the global instance pointers are aimed at
// members of this fixture, so they are valid only between SetUp and TearDown. The clock moves only
// through frame(), which makes durations repeatable to within a few frames.
class NetContinueTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A writable array is needed here, because mkdtemp replaces the X's in place with the name
        // it made.
        char pattern[] = "/tmp/net_continue_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        ASSERT_EQ(amBackupInit(folder.c_str()), AM_BACKUP_OK);
        machine = std::make_unique<cSystem>();
        cBackup::_bResident = true;
        machine->getBackup()->create();
        auto owned = std::make_unique<Credit>();
        // The raw pointer is taken before ownership moves to the machine. It stays usable until
        // TearDown resets the machine.
        credit = owned.get();
        machine->setCredit(std::move(owned));
        machine->_config._nStrWinLimitQuarnet = 3;
        cSystem::_pInstance = machine.get();
        // Counts a play of mode 1, the same mode whose continues are read by continues().
        machine->getBookKeeping()->inGameModePlay(1);
        g_cues.clear();
        seq_common::setCueProbe([](const char* cue) { g_cues.push_back(cue); });
        // The previous hooks are kept for TearDown, since the structure is global and outlives the
        // fixture.
        savedRace = g_gameSessionRaceHooks;
        g_gameSessionRaceHooks = sGameSessionRaceHooks{};
        // The race comes from new here and goes through delete in the hook below, so the two have
        // to be changed together. They are installed before createRace() is called.
        g_gameSessionRaceHooks.create = [](long code, cTextureCombiner*) { return new cRace(code); };
        g_gameSessionRaceHooks.destroy = [](cRace* race) { delete race; };
        g_gameSessionRaceHooks.getPlayerRank = [](const cRace*, int32_t) { return g_rank; };
        cSequenceManager::_pInstance = &manager;
        cTimer::_pInstance = &timer;
        cJobThread::_pInstance = &queue;
        cUi::pInstance = &ui;
        cPlayerDB::_pInstance = &db;
        rules.setting = std::make_unique<sGameSetting>();
        cGameDB::_pInstance = &rules;
        session.initialize();
        cGameSession::_pInstance = &session;
        session.setPlayerActorIndex(0);
        ASSERT_TRUE(session.createRace(0, cGameSession::SESSION_MODE_ONLINE_BATTLE,
                                       cGameSession::GAME_OPTION_NONE, nullptr));
        session.getRace()->setAbortReason(cRace::ABORT_REASON_GOAL);
        netservice::test::reset();
        wrapper.clientRunning.store(true);
        wrapper.serviceAvailable.store(true);
        cQuarnetWrapper::_pInstance = &wrapper;
        // Link, database and match server all start as up. A test that wants an outage takes one
        // of them down itself.
        monitor.setLinkUp(true);
        monitor.bStoreNotConfirmed = false;
        monitor.bDBServerAlive = true;
        monitor.bMatchServerAlive = true;
        cNetStatMonitor::_pInstance = &monitor;
        // Nothing here deletes the parent; it is handed to the manager, and TearDown ends it
        // through its slot.
        parent = new Parent;
        parentSlot = manager.regist(parent, -1);
        frame();
    }
    // Ends the sequences first, while the instances they may use are still in place, then clears
    // the pointers, and only then removes the backup folder.
    void TearDown() override
    {
        manager.forceTerminate(parentSlot);
        manager.killSequence(parentSlot);
        // The manager is run directly, not through frame(), so these passes let the terminated
        // sequences go without moving the clock.
        for (int i = 0; i < 3; ++i)
            manager.routine(false);
        queue.cancelQueuedJobs();
        cNetStatMonitor::_pInstance = nullptr;
        cQuarnetWrapper::_pInstance = nullptr;
        // The race is destroyed while the test's destroy hook is still installed; restoring the
        // saved hooks first would pass a race made here to another destroyer.
        session.destroyRace();
        cGameSession::_pInstance = nullptr;
        session.destroy();
        cGameDB::_pInstance = nullptr;
        cPlayerDB::_pInstance = nullptr;
        cUi::pInstance = nullptr;
        // The lamp mask is static and would carry over into the next test, unlike the ui member.
        cUi::lightPatternMask[0] = 0;
        cJobThread::_pInstance = nullptr;
        cTimer::_pInstance = nullptr;
        cSequenceManager::_pInstance = nullptr;
        g_gameSessionRaceHooks = savedRace;
        seq_common::setCueProbe(nullptr);
        cSystem::_pInstance = nullptr;
        machine.reset();
        netservice::test::reset();
        std::string command = "rm -rf '" + folder + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }
    // One step of the program: the clock moves first, so the sequences run with the new time. The
    // pressed keys last for this single pass and are cleared after it, so a press is never seen
    // twice.
    void frame(uint32_t pressed = 0)
    {
        clock += kFRAME_MS;
        cTimer::advanceFrame(clock);
        ui._ulTrigger = pressed;
        manager.routine(false);
        ui._ulTrigger = 0;
    }
    // Registers a new screen under the parent and runs its first frame, so a test sees the state
    // after that frame and not the one from construction. Time measured by the callers after this
    // excludes that frame.
    C* start(long afterRace, bool winLimit)
    {
        parent->ended = 0;
        screen = new C(afterRace, winLimit);
        manager.regist(screen, parentSlot);
        states.clear();
        frame();
        return screen;
    }
    // Frames until the parent hears the end, noting each state seen; the ms taken.
    int32_t finish(int limit = 600)
    {
        // Counts from the call, not from the start of the screen. The default limit of 600 frames
        // is 60 s, so a screen that never ends fails its checks instead of hanging the test.
        const uint32_t from = clock;
        for (int i = 0; i < limit && parent->ended == 0; ++i) {
            // Only changes are noted, and the state is read before each frame. A state entered and
            // left within one frame would not show up in the list.
            if (states.empty() || states.back() != screen->state)
                states.push_back(screen->state);
            frame();
        }
        return int32_t(clock - from);
    }
    // Frames until the screen is in state s (at most limit).
    bool runTo(int32_t s, int limit = 300)
    {
        // The state is checked before a frame is run, so a screen already in s costs no time. The
        // parent is asked first, and once it has heard the end the screen is no longer read.
        for (int i = 0; i < limit && parent->ended == 0; ++i) {
            if (screen->state == s)
                return true;
            frame();
        }
        // The last frame of the loop may have been the one that reached s, so the state is checked
        // once more.
        return parent->ended == 0 && screen->state == s;
    }
    // This count and the network errors below add up over the whole test, so callers that run
    // several screens compare differences.
    uint16_t continues() const { return machine->getBookKeeping()->getGameModeContinued(1); }
    uint16_t netErrors() const { return machine->getBookKeeping()->getNetError(C::kUPDATE_NET_ERROR); }
    // Starts again from zero after netservice::test::reset(), unlike the bookkeeping counts.
    size_t billing() const { return netservice::test::calls().reportItems.size(); }
    int count(const char* cue) const
    {
        int n = 0;
        for (const std::string& c : g_cues)
            n += c == cue ? 1 : 0;
        return n;
    }
    bool flag(uint32_t bit) const { return (session.getFlags() & bit) != 0; }

    std::string folder;
    std::unique_ptr<cSystem> machine;
    Credit* credit = nullptr;
    cSequenceManager manager;
    cTimer timer;
    cJobThread queue;
    cUi ui;
    DB db;
    Rules rules;
    cGameSession session;
    sGameSessionRaceHooks savedRace;
    cQuarnetWrapper wrapper;
    cNetStatMonitor monitor;
    Parent* parent = nullptr;
    int32_t parentSlot = -1;
    C* screen = nullptr;
    std::vector<int32_t> states;
    // Runs on across the screens of one test; start() does not set it back.
    uint32_t clock = 1000;
};

TEST(NetContinueRules, TheBonusCountsDownIntoTheTotal)
{
    struct Case
    {
        // The part moved is elapsed x bonus / span, rounded down, with elapsed held between 0 and
        // span. At 9999 of 10000 a bonus of 1000 has moved 999, leaving 1 and a total of 500 + 999
        // = 1499. At 12000 everything has moved, at -5 nothing.
        int32_t elapsed, span, bonus, before, after, shownBonus, shownTotal;
    } cases[] = {
        {0, 10000, 1000, 500, 1500, 1000, 500},
        {2500, 10000, 1000, 500, 1500, 750, 750},
        {9999, 10000, 1000, 500, 1500, 1, 1499},
        {10000, 10000, 1000, 500, 1500, 0, 1500},
        {12000, 10000, 1000, 500, 1500, 0, 1500},
        {-5, 10000, 1000, 500, 1500, 1000, 500},
        // The total stops at the cap the record was clamped to.
        {5000, 10000, 1000, 999999500, 999999999, 500, 999999999},
        // 64 bits: elapsed x bonus beyond 32 bits.
        {9000, 10000, 2000000, 0, 2000000, 200000, 1800000},
        {5000, 10000, 0, 42, 42, 0, 42},
    };
    for (const Case& c : cases) {
        const C::sCount n = C::countBonus(c.elapsed, c.span, c.bonus, c.before, c.after);
        EXPECT_EQ(n.bonus, c.shownBonus) << c.elapsed << " of " << c.bonus;
        EXPECT_EQ(n.total, c.shownTotal) << c.elapsed << " of " << c.bonus;
    }
}

// The earliest exit: neither dialog nor background is made and no update is attempted. Since a
// race came before, its unsent record still has to be noted in the session's flags.
TEST_F(NetContinueTest, ContinuesSwitchedOffEndAtOnceWithMinusTwo)
{
    machine->_config._nContinueEnable = 0;
    start(1, false);
    EXPECT_EQ(screen->dialog, nullptr);
    EXPECT_EQ(screen->background, nullptr);
    finish(5);
    EXPECT_EQ(parent->code, -2);
    EXPECT_EQ(db.updateCalls, 0);
    EXPECT_EQ(billing(), 0u);
    EXPECT_TRUE(flag(cGameSession::FLAG_NO_SERVERS)) << "the record was not sent";
}

TEST_F(NetContinueTest, AfterARaceTheRecordIsSentThenEachRoadGivesItsCode)
{
    struct Case
    {
        const char* name;
        int32_t rank;
        int32_t abortReason;
        int32_t winLimit; // the cabinet's online setting
        bool freePlay;
        bool paid;
        bool cutOff; // the session's not-reported flag from a disconnected battle
        // One entry is one frame's keys, given only after the update state is over. Right and then
        // start answers no; start alone answers yes.
        std::vector<uint32_t> presses;
        // The states in the order seen, without repeats. Free play goes from the question straight
        // to the end, while a paying player passes through the coin state even with enough credit.
        std::vector<int32_t> road;
        long code;
        uint16_t continues;
        size_t billing;
    };
    const Case cases[] = {
        {"a winner searches again at once", 0, 0, 3, false, false, false, {}, {C::STATE_UPDATE}, 2, 0, 0},
        {"with the limit off a winner is asked", 0, 0, 1, true, false, false, {kSTART},
         {C::STATE_UPDATE, C::STATE_QUESTION}, 1, 1, 1},
        {"a winner of an aborted race is asked", 0, 6, 3, true, false, false, {kSTART},
         {C::STATE_UPDATE, C::STATE_QUESTION}, 1, 1, 1},
        {"a loser says no", 1, 0, 3, false, false, false, {kRIGHT, kSTART},
         {C::STATE_UPDATE, C::STATE_QUESTION, C::STATE_END_AFTER_WAIT}, 0, 0, 0},
        {"a loser pays", 1, 0, 3, false, true, false, {kSTART},
         {C::STATE_UPDATE, C::STATE_QUESTION, C::STATE_COINS}, 1, 1, 1},
        {"a cut-off battle's continue is not billed", 1, 0, 3, true, false, true, {kSTART},
         {C::STATE_UPDATE, C::STATE_QUESTION}, 1, 1, 0},
    };
    uint16_t before = continues();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture, so calls, counters, rank, settings and flags are all set
        // anew here. The bookkeeping count runs on, and before carries it from case to case.
        netservice::test::reset();
        db.updateCalls = 0;
        db.counters.clear();
        g_rank = c.rank;
        session.getRace()->setAbortReason(cRace::ABORT_REASON(c.abortReason));
        machine->_config._nStrWinLimitQuarnet = c.winLimit;
        credit->freePlay = c.freePlay;
        credit->enough = c.paid;
        session.setFlags(c.cutOff ? uint32_t(cGameSession::FLAG_NOT_REPORTED) : 0u);
        start(1, false);
        const uint32_t from = clock;
        ASSERT_TRUE(runTo(C::STATE_UPDATE, 2));
        // The 10 s bound ends the loop if the update never decides; the time checks below then
        // fail.
        while (parent->ended == 0 && screen->state == C::STATE_UPDATE && clock - from < 10000)
            frame();
        // One attempt, decided once its 2 s have passed.
        EXPECT_GE(clock - from, uint32_t(C::kUPDATE_WAIT_MS));
        EXPECT_LE(clock - from, uint32_t(C::kUPDATE_WAIT_MS) + 3 * kFRAME_MS);
        // The update was stepped through by hand above, without finish(), so its state is entered
        // here. finish() then appends to this list.
        states = {C::STATE_UPDATE};
        for (uint32_t keys : c.presses) {
            if (parent->ended)
                break;
            // The state is noted before the press acts on it. For the paying loser, the question
            // is noted here, start is pressed, and finish() then notes the coin state.
            if (states.back() != screen->state)
                states.push_back(screen->state);
            frame(keys);
        }
        finish();
        EXPECT_EQ(parent->ended, 1);
        EXPECT_EQ(parent->code, c.code);
        EXPECT_EQ(states, c.road);
        EXPECT_EQ(db.updateCalls, 1);
        EXPECT_EQ(db.counters, std::vector<uint8_t>{255}) << "sent without the card's counters";
        EXPECT_EQ(continues() - before, c.continues);
        before = continues();
        ASSERT_EQ(billing(), c.billing);
        // The first item is read only where one is expected; the cases without billing have an
        // empty list.
        if (c.billing) {
            EXPECT_EQ(netservice::test::calls().reportItems[0],
                      wrapper.billingItems[QUARNET_ID_BILLING_NETGAME_CONTINUE].code);
        }
        EXPECT_FALSE(flag(cGameSession::FLAG_NOT_REPORTED)) << "cleared by a free continue, or never set";
        EXPECT_FALSE(flag(cGameSession::FLAG_NO_SERVERS)) << "the record reached the server";
        EXPECT_EQ(credit->_nCreditMode, cCredit::CREDIT_MODE_NONE);
    }
}

TEST_F(NetContinueTest, TheUpdateIsTriedThreeTimesThenTheErrorEndsTheMode)
{
    // Two failures, then success: counted twice, and the player is asked.
    db.updates = {4, 4, 0};
    // A loser is asked after the update, so reaching the question shows that the third attempt
    // counted as a success. A winner would leave without it.
    g_rank = 1;
    const uint16_t first = netErrors();
    start(1, false);
    const uint32_t from = clock;
    ASSERT_TRUE(runTo(C::STATE_QUESTION, 200));
    EXPECT_EQ(db.updateCalls, 3);
    EXPECT_EQ(netErrors() - first, 2);
    EXPECT_GE(clock - from, 3u * uint32_t(C::kUPDATE_WAIT_MS)) << "attempts at least 2 s apart";
    // Moves to no and confirms. The exit code is then 0, and the two earlier failures leave no
    // trace in the session's flags.
    frame(kRIGHT);
    frame(kSTART);
    finish();
    EXPECT_EQ(parent->code, 0);
    EXPECT_FALSE(flag(cGameSession::FLAG_NO_SERVERS));

    // Three failures: error 6017, the database marked down, the update left for later.
    db.updates = {4};
    db.updateCalls = 0;
    g_cues.clear();
    const uint16_t second = netErrors();
    // A second screen in the same session, so the error count is again compared with its value
    // from just before.
    start(1, false);
    const int32_t ms = finish(400);
    EXPECT_EQ(parent->code, 3);
    EXPECT_EQ(db.updateCalls, 3);
    EXPECT_EQ(netErrors() - second, 3);
    EXPECT_EQ(states, (std::vector<int32_t>{C::STATE_UPDATE, C::STATE_UPDATE_ERROR}));
    EXPECT_EQ(count("SE:MISS"), 1);
    EXPECT_FALSE(monitor.bDBServerAlive.load());
    EXPECT_TRUE(flag(cGameSession::FLAG_NO_SERVERS));
    EXPECT_EQ(billing(), 0u);
    // 3 x 2 s of attempts, 3 s of the error, 500 ms of its closing.
    EXPECT_GE(ms, 3 * C::kUPDATE_WAIT_MS + C::kERROR_MS + 500);
    // Together with the line above this gives 9500 to 10300 ms: 6000 of attempts, 3000 of error,
    // 500 of closing, and up to eight frames for the changes between them.
    EXPECT_LE(ms, 3 * C::kUPDATE_WAIT_MS + C::kERROR_MS + 500 + 8 * int32_t(kFRAME_MS));
}

TEST_F(NetContinueTest, TheWinLimitBonusIsStoredAtOnceCountedThenTheModeEnds)
{
    // 500 points and a bonus of 1000 give 1500, and the first frame already stores this. The
    // count-up that follows only moves the shown numbers, so skipping or cutting it short cannot
    // lose points.
    rules.setting->netStrWinLimitBonus = 1000;
    session.getPlayer()->data.points = 500;
    start(1, true);
    EXPECT_EQ(screen->state, C::STATE_BONUS);
    EXPECT_EQ(session.getPlayer()->data.points, 1500) << "stored before the count-up";
    EXPECT_EQ(cUi::lightPatternMask[0], C::kBONUS_LAMP_MASK);
    EXPECT_EQ(screen->bonusPhase, 0);
    // 500 ms in, then 10 s of counting: a quarter through, a quarter moved.
    while (screen->bonusPhase == 0)
        frame();
    // 25 frames are 2500 of the 10000 ms, so 250 has moved: the bonus shows 1000 - 250 and the
    // total 500 + 250, both 750.
    for (int i = 0; i < 25; ++i)
        frame();
    EXPECT_EQ(screen->shownBonus, 750);
    EXPECT_EQ(screen->shownTotal, 750);
    frame(kSTART);
    EXPECT_EQ(screen->bonusPhase, 2) << "start skips the count";
    EXPECT_EQ(screen->shownBonus, 0);
    EXPECT_EQ(screen->shownTotal, 1500);
    EXPECT_EQ(cUi::lightPatternMask[0], 0u);
    // The update comes after the bonus, so the one record sent already holds the raised points.
    finish();
    EXPECT_EQ(parent->code, 0) << "the mode ends at the limit";
    EXPECT_EQ(db.updateCalls, 1);
    EXPECT_EQ(billing(), 0u);
    EXPECT_EQ(session.getPlayer()->data.points, 1500);

    // At the cap the total is held, and without a press the count runs its 10 s.
    session.getPlayer()->data.points = 999999500;
    start(1, true);
    EXPECT_EQ(session.getPlayer()->data.points, 999999999);
    const int32_t ms = finish();
    EXPECT_EQ(parent->code, 0);
    // With no press each phase runs its full length, and the one update attempt adds its own wait
    // at the end.
    EXPECT_GE(ms, C::kBONUS_IN_MS + C::kBONUS_COUNT_MS + C::kBONUS_OUT_MS + C::kUPDATE_WAIT_MS);
    EXPECT_LE(ms, C::kBONUS_IN_MS + C::kBONUS_COUNT_MS + C::kBONUS_OUT_MS + C::kUPDATE_WAIT_MS
                      + 6 * int32_t(kFRAME_MS));
}

TEST_F(NetContinueTest, AfterABackgroundGameItAsksAtOnceOnlyWithTheServersUp)
{
    credit->freePlay = true;
    // The 0 says that no race came before, so no record is due and the question is there after the
    // first frame. With free play a single start is enough to continue and be billed.
    start(0, false);
    EXPECT_EQ(screen->state, C::STATE_QUESTION) << "no update after a background game";
    frame();
    EXPECT_EQ(cUi::lightPatternMask[0], C::kLAMP_MASK);
    frame(kSTART);
    finish();
    EXPECT_EQ(parent->code, 1);
    EXPECT_EQ(db.updateCalls, 0);
    EXPECT_EQ(billing(), 1u);

    for (int down = 0; down < 3; ++down) {
        SCOPED_TRACE(down);
        // Each pass takes down exactly one part: the database at 0, the match server at 1, the
        // link at 2. Any one of them is enough to end with the error.
        monitor.bDBServerAlive = down != 0;
        monitor.bMatchServerAlive = down != 1;
        monitor.setLinkUp(down != 2);
        // Drops the billing entry from the continue above, so the zero checked below belongs to
        // this pass alone.
        netservice::test::reset();
        session.setFlags(0);
        start(0, false);
        EXPECT_EQ(screen->state, C::STATE_UPDATE_ERROR);
        // A start press closes the error early, long before its 3 s; it ends 500 ms later.
        frame(kSTART);
        const int32_t ms = finish();
        EXPECT_EQ(parent->code, 3);
        EXPECT_GE(ms, cVeloErrorDialog::kCLOSE_MS);
        EXPECT_LE(ms, cVeloErrorDialog::kCLOSE_MS + 4 * int32_t(kFRAME_MS));
        EXPECT_FALSE(flag(cGameSession::FLAG_NO_SERVERS)) << "nothing was due";
        EXPECT_EQ(billing(), 0u);
        // Everything is brought up again, leaving no outage behind for what follows.
        monitor.bDBServerAlive = true;
        monitor.bMatchServerAlive = true;
        monitor.setLinkUp(true);
    }
}

TEST_F(NetContinueTest, TheQuestionAndTheCoinWaitKeepTheirLimits)
{
    g_rank = 1;
    // With a price of 2, one coin restarts the wait without paying for the continue, so both
    // effects can be seen apart.
    credit->cost = 2;
    start(1, false);
    ASSERT_TRUE(runTo(C::STATE_QUESTION, 40));
    // The countdown is looked at only after one more frame in the question state; the coin wait
    // below gets the same extra frame.
    frame();
    ASSERT_NE(screen->timeLeft, nullptr);
    // Too early to count: the press falls within the first 3 s, so the display stays at 10. The
    // same key about 3 s later takes one second off.
    frame(kVIEW);
    EXPECT_EQ(screen->timeLeft->getLeftTime(), 10) << "view change waits 3 s";
    for (int i = 0; i < 30; ++i)
        frame();
    const long shown = screen->timeLeft->getLeftTime();
    EXPECT_EQ(shown, 7);
    frame(kVIEW);
    EXPECT_EQ(screen->timeLeft->getLeftTime(), shown - 1);
    // Start accepts the answer yes, but the credit is not enough, so the coin wait opens with a
    // fresh 10 s.
    frame(kSTART);
    frame();
    ASSERT_EQ(screen->state, C::STATE_COINS);
    EXPECT_EQ(credit->_nCreditMode, cCredit::CREDIT_MODE_CONTINUE);
    EXPECT_EQ(screen->timeLeft->getLeftTime(), 10);
    for (int i = 0; i < 50; ++i)
        frame();
    EXPECT_EQ(screen->timeLeft->getLeftTime(), 5);
    // One of the two coins is in and the price is still not met, so the screen goes on waiting.
    credit->coins = 1;
    frame();
    EXPECT_EQ(screen->timeLeft->getLeftTime(), 10) << "a coin restarts the 10 s";
    frame(kSTART);
    EXPECT_EQ(screen->timeLeft->getLeftTime(), 10) << "start shortens only in the last 6 s";
    // The wait runs out: no continue, nothing billed.
    const int32_t ms = finish();
    EXPECT_EQ(parent->code, 0);
    // The display has just been at 10, so the full 10 s must pass. The upper bound leaves one more
    // second and a frame for the end of the countdown.
    EXPECT_GE(ms, 10000);
    EXPECT_LE(ms, 11100);
    EXPECT_EQ(billing(), 0u);
    EXPECT_EQ(credit->_nCreditMode, cCredit::CREDIT_MODE_NONE);

    // The question itself times out as no.
    start(1, false);
    const int32_t questionMs = finish();
    EXPECT_EQ(parent->code, 0);
    EXPECT_EQ(states, (std::vector<int32_t>{C::STATE_UPDATE, C::STATE_QUESTION, C::STATE_END_AFTER_WAIT}));
    // The update wait, the 10 s of the question and the leaving time add up. The upper bound again
    // allows the extra second, plus three frames.
    EXPECT_GE(questionMs, C::kUPDATE_WAIT_MS + 10000 + C::kLEAVE_MS);
    EXPECT_LE(questionMs, C::kUPDATE_WAIT_MS + 11000 + C::kLEAVE_MS + 3 * int32_t(kFRAME_MS));
}

// Uses the real wall clock to place the closing time, unlike the other tests, so the minutes
// worked out below depend on when it runs.
TEST_F(NetContinueTest, WithinTwentyMinutesOfClosingItOnlySaysSo)
{
    trv::cBackup_eeprom record;
    record.setDefaultData();
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ASSERT_NE(localtime_r(&now, &local), nullptr);
    int32_t minutes = local.tm_hour * 60 + local.tm_min;
    // Hours before 7 belong to the previous day's opening and are counted past 24: 02:30 becomes
    // 150 + 1440 = 1590 minutes, and closing 15 minutes later is stored as 26:45.
    if (local.tm_hour < 7)
        minutes += 24 * 60;
    const int32_t close = minutes + 15;
    // Late closing times run past 24 as well, so 23:50 gives 24:05. Beyond the largest hour the
    // setting takes, the case cannot be set up and is skipped.
    if (close / 60 > trv::cBackup_eeprom::kCLOSE_HOUR_MAX)
        GTEST_SKIP() << "skipped case: no closing time can be set 15 minutes from now";
    record.setByte(trv::cBackup_eeprom::OFS_CLOSE_TYPE, trv::cBackup_eeprom::CLOSE_DAILY);
    // Hour and minute sit in neighbouring bytes, the hour first.
    record.setByte(trv::cBackup_eeprom::OFS_CLOSE_TIMES, uint8_t(close / 60));
    record.setByte(trv::cBackup_eeprom::OFS_CLOSE_TIMES + 1, uint8_t(close % 60));
    // Points at a local record, so it must be cleared before the test returns, but only after
    // finish(), while the screen no longer runs.
    g_pBackup_eeprom = &record;
    start(1, false);
    EXPECT_EQ(screen->state, C::STATE_CLOSING);
    EXPECT_TRUE(screen->serverUpdated) << "no update is due";
    finish();
    g_pBackup_eeprom = nullptr;
    EXPECT_EQ(parent->code, -1);
    EXPECT_EQ(db.updateCalls, 0);
    EXPECT_FALSE(flag(cGameSession::FLAG_NO_SERVERS));
    EXPECT_EQ(billing(), 0u);
}

} // namespace net_continue_test
