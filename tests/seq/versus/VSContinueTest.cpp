// The versus continue on a stepped frame clock: continues switched off, the winner rule for the
// limits 1, 3 and 0 (and none after a background game), the streak bonus paid before its screen
// with its golden count-down, the question's answers, free play and the coin wait that each coin
// restarts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "app/base/cTimer.h"
#include "app/cSequenceManager.h"
#include "cabinet/amBackup.h"
#include "cabinet/cBackup.h"
#include "cabinet/cBookKeeping.h"
#include "cabinet/cCredit.h"
#include "cabinet/cSystem.h"
#include "cabinet/cUi.h"
#include "car/cActor.h"
#include "player/cGameSession.h"
#include "player/cPlayerData.h"
#include "player/cPlayerDataManager.h"
#include "player/database/cGameDB.h"
#include "race/base/cRace.h"
#include "seq/versus/seqVSContinue.h"
#include "ui/layout/cVeloTimeLeft.h"

namespace versus_test {
namespace {

class VSCredit : public cCredit
{
public:
    bool freePlay = false;
    int32_t cost = 1;
    int32_t coins = 0;
    bool enough = false;
    bool isEnough() override { return enough; }
    bool isFreePlay() override { return freePlay; }
    int32_t getCoinCost(bool stillMissing, CREDIT_MODE) override { return stillMissing ? cost - coins : cost; }
    int32_t getCoins() override { return coins; }
    void displayCreditInfo(unsigned long, bool) override {}
    void setCreditParam() override {}
    void execute() override {}
};

struct ContinueRules : cGameDB
{
    void prepare() override {}
};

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
constexpr uint32_t kLEFT = cUi::KEY_LEFT_SELECT;
constexpr uint32_t kVIEW = cUi::KEY_VIEW_CHANGE;

class VSContinueTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/vs_continue_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        ASSERT_EQ(amBackupInit(folder.c_str()), AM_BACKUP_OK);
        machine = std::make_unique<cSystem>();
        cBackup::_bResident = true;
        machine->getBackup()->create();
        auto owned = std::make_unique<VSCredit>();
        credit = owned.get();
        machine->setCredit(std::move(owned));
        cSystem::_pInstance = machine.get();
        machine->getBookKeeping()->inGameModePlay(1);
        rules.setting = std::make_unique<sGameSetting>();
        rules.setting->netStrWinLimitBonus = 1000;
        cGameDB::_pInstance = &rules;
        savedRace = g_gameSessionRaceHooks;
        g_gameSessionRaceHooks = sGameSessionRaceHooks{};
        g_gameSessionRaceHooks.create = [](long code, cTextureCombiner*) { return new cRace(code); };
        g_gameSessionRaceHooks.destroy = [](cRace* race) { delete race; };
        cSequenceManager::_pInstance = &manager;
        cTimer::_pInstance = &timer;
        cUi::pInstance = &ui;
        session.initialize();
        cGameSession::_pInstance = &session;
        parent = new ContinueParent;
        parentSlot = manager.regist(parent, -1);
        frame();
    }
    void TearDown() override
    {
        manager.forceTerminate(parentSlot);
        manager.killSequence(parentSlot);
        for (int i = 0; i < 3; ++i)
            manager.routine(false);
        cGameSession::_pInstance = nullptr;
        session.destroy();
        g_gameSessionRaceHooks = savedRace;
        cGameDB::_pInstance = nullptr;
        cUi::pInstance = nullptr;
        cTimer::_pInstance = nullptr;
        cSequenceManager::_pInstance = nullptr;
        cSystem::_pInstance = nullptr;
        machine.reset();
        std::string command = "rm -rf '" + folder + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }
    // A versus race with the player's actor: first or not, aborted or not.
    void versusRace(bool first, cRace::ABORT_REASON reason = cRace::ABORT_REASON_GOAL)
    {
        session.destroyRace();
        ASSERT_TRUE(session.createRace(1, cGameSession::SESSION_MODE_STORE_VERSUS,
                                       cGameSession::GAME_OPTION_NONE, nullptr));
        session.setPlayerActorIndex(0);
        auto* actor = new cActor(nullptr, nullptr);
        ASSERT_EQ(session.getRace()->addActor(0, actor), 0);
        actor->rank = first ? 0 : 1;
        session.getRace()->setAbortReason(reason);
    }
    void frame(uint32_t pressed = 0, uint32_t ms = 100)
    {
        clock += ms;
        cTimer::advanceFrame(clock);
        ui._ulTrigger = pressed;
        manager.routine(false);
        ui._ulTrigger = 0;
    }
    seqVSContinue* start(long kind, bool limit)
    {
        parent->ended = 0;
        auto* screen = new seqVSContinue(kind, limit);
        manager.regist(screen, parentSlot);
        frame();
        return screen;
    }
    int finish(int limit = 400)
    {
        int frames = 0;
        while (parent->ended == 0 && frames < limit) {
            frame();
            ++frames;
        }
        return frames;
    }
    uint16_t continues() const { return machine->getBookKeeping()->getGameModeContinued(1); }
    cPlayerData& record() { return *session.getPlayerDataManager()->current; }

    std::string folder;
    std::unique_ptr<cSystem> machine;
    VSCredit* credit = nullptr;
    ContinueRules rules;
    sGameSessionRaceHooks savedRace;
    cSequenceManager manager;
    cTimer timer;
    cUi ui;
    cGameSession session;
    ContinueParent* parent = nullptr;
    int32_t parentSlot = -1;
    uint32_t clock = 1000;
};

TEST_F(VSContinueTest, ContinuesSwitchedOffEndAtOnceWithMinusTwo)
{
    machine->_config._nContinueEnable = 0;
    versusRace(true);
    seqVSContinue* screen = start(1, true);
    EXPECT_EQ(screen->background, nullptr) << "nothing shown";
    finish(5);
    EXPECT_EQ(parent->code, -2);
    EXPECT_EQ(record().points, 0) << "no streak bonus";
}

TEST_F(VSContinueTest, TheWinnerRuleByLimitAndRace)
{
    struct Case
    {
        const char* name;
        int32_t limit;
        long kind;
        bool race; // a versus race exists
        bool first;
        cRace::ABORT_REASON reason;
        bool asked;
        long code; // without an answer: the question times out as no
    } cases[] = {
        {"a winner below 3 stays free", 3, 1, true, true, cRace::ABORT_REASON_GOAL, false, 2},
        {"a winner without a limit stays free", 0, 1, true, true, cRace::ABORT_REASON_GOAL, false, 2},
        {"with the limit 1 a winner is asked", 1, 1, true, true, cRace::ABORT_REASON_GOAL, true, 0},
        {"a loser is asked", 3, 1, true, false, cRace::ABORT_REASON_GOAL, true, 0},
        {"a time-up is asked", 3, 1, true, true, cRace::ABORT_REASON_TIME_UP, true, 0},
        {"after a background game (no race) everyone is asked", 3, 0, false, true, cRace::ABORT_REASON_GOAL, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        machine->_config._nStrWinLimitStorenet = c.limit;
        if (c.race)
            versusRace(c.first, c.reason);
        else
            session.destroyRace();
        seqVSContinue* screen = start(c.kind, false);
        frame();
        EXPECT_EQ(screen->dialog != nullptr, c.asked);
        if (c.asked) {
            EXPECT_EQ(cUi::lightPatternMask[0], seqVSContinue::kLAMP_ASK);
        }
        const int frames = finish();
        EXPECT_EQ(parent->code, c.code);
        if (c.asked) {
            // 10 s and the digit's last 999 ms at 100 ms a frame, then the 500 ms pause.
            EXPECT_GE(frames, 105);
            EXPECT_LE(frames, 120);
        } else {
            EXPECT_LE(frames, 3);
        }
    }
}

TEST_F(VSContinueTest, TheStreakBonusIsPaidBeforeItsScreenAndTheModeEnds)
{
    machine->_config._nStrWinLimitStorenet = 3;
    versusRace(true);
    record().points = 5000;
    seqVSContinue* screen = start(1, true);
    EXPECT_EQ(record().points, 6000) << "written at once";
    EXPECT_EQ(screen->state, seqVSContinue::STATE_BONUS);
    EXPECT_EQ(cUi::lightPatternMask[0], seqVSContinue::kLAMP_BONUS);
    // "３連勝ボーナス" in Shift-JIS, which the text setter reads.
    EXPECT_STREQ(screen->titleText, "\x82\x52\x98\x41\x8F\x9F\x83\x7B\x81\x5B\x83\x69\x83\x58");
    // 100 ms frames: 0.5 s opening, then 10 s of count-down.
    std::vector<int64_t> bonus;
    for (int i = 0; i < 12; ++i) {
        frame();
        bonus.push_back(screen->bonusShown);
    }
    EXPECT_EQ(bonus, (std::vector<int64_t>{1000, 1000, 1000, 1000, 1000, 990, 980, 970, 960, 950, 940, 930}));
    EXPECT_EQ(screen->totalShown, 6000 - 930);
    EXPECT_STREQ(screen->totalText, "5070");
    frame(kSTART);
    EXPECT_EQ(screen->bonusShown, 0) << "START ends the count";
    EXPECT_EQ(screen->totalShown, 6000);
    EXPECT_EQ(cUi::lightPatternMask[0], 0u);
    const int frames = finish();
    EXPECT_EQ(parent->code, 0) << "the mode ends without a question";
    EXPECT_LE(frames, 9) << "the 0.5 s closing";
    EXPECT_EQ(record().points, 6000);
    EXPECT_EQ(continues(), 0);
}

TEST_F(VSContinueTest, AnswersFreePlayAndCoins)
{
    struct Case
    {
        const char* name;
        bool freePlay;
        int32_t cost;
        std::vector<uint32_t> presses; // one frame each after the first
        bool paid;
        long code;
        uint16_t continues;
    } cases[] = {
        {"no", false, 1, {kRIGHT, kSTART}, false, 0, 0},
        {"right then left is yes again: free play", true, 1, {kRIGHT, kLEFT, kSTART}, false, 1, 1},
        {"a continue that costs nothing", false, 0, {kSTART}, false, 1, 1},
        {"paid", false, 1, {kSTART, 0}, true, 1, 1},
    };
    machine->_config._nStrWinLimitStorenet = 1;
    uint16_t before = continues();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        versusRace(false);
        credit->freePlay = c.freePlay;
        credit->cost = c.cost;
        credit->enough = false;
        start(1, false);
        for (size_t i = 0; i < c.presses.size(); ++i) {
            if (c.paid && i == 1)
                credit->enough = true;
            frame(c.presses[i]);
        }
        finish();
        EXPECT_EQ(parent->code, c.code);
        EXPECT_EQ(continues() - before, c.continues);
        before = continues();
        EXPECT_EQ(credit->_nCreditMode, cCredit::CREDIT_MODE_NONE);
    }
}

TEST_F(VSContinueTest, EachCoinRestartsTheCoinWait)
{
    machine->_config._nStrWinLimitStorenet = 1;
    versusRace(false);
    credit->cost = 3;
    seqVSContinue* screen = start(1, false);
    frame(kSTART);
    frame();
    ASSERT_EQ(screen->state, seqVSContinue::STATE_COINS);
    EXPECT_EQ(credit->_nCreditMode, cCredit::CREDIT_MODE_CONTINUE);
    // 8 s, a coin, 8 s more, a coin, 8 s more: still waiting.
    for (int coin = 1; coin <= 2; ++coin) {
        for (int i = 0; i < 80; ++i)
            frame();
        credit->coins = coin;
    }
    for (int i = 0; i < 80; ++i)
        frame();
    EXPECT_EQ(parent->ended, 0) << "every coin restarted the 10 s";
    const int frames = finish();
    EXPECT_EQ(parent->code, 0) << "the wait ran out";
    EXPECT_LE(frames, 40);
    EXPECT_EQ(credit->_nCreditMode, cCredit::CREDIT_MODE_NONE);
}

TEST_F(VSContinueTest, ViewChangeShortensTheQuestionOnlyAfterThreeSeconds)
{
    machine->_config._nStrWinLimitStorenet = 1;
    versusRace(false);
    seqVSContinue* screen = start(1, false);
    frame(kVIEW);
    const long early = screen->timeLeft->getLeftTime();
    EXPECT_GE(early, 9) << "not in the first 3 s";
    for (int i = 0; i < 35; ++i)
        frame();
    const long before = screen->timeLeft->getLeftTime();
    frame(kVIEW);
    EXPECT_EQ(screen->timeLeft->getLeftTime(), before - 1);
    finish();
}

} // namespace
} // namespace versus_test
