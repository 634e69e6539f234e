// The online result headless on a stepped frame clock: the points of a win, a loss and a time-up
// counted onto the total, the avatar points and their wrap into the slot machine (8 + 5 gives
// 3), the consecutive-win limit, the car's battle counts, the saturated total and the start
// button that skips the wait and counts ten times faster.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/base/cTimer.h"
#include "app/cSequenceManager.h"
#include "cabinet/cSystem.h"
#include "cabinet/cUi.h"
#include "car/cActor.h"
#include "carmodel/spec/cCarSpec.h"
#include "player/cGameSession.h"
#include "player/cPlayer.h"
#include "player/database/cCourseDB.h"
#include "player/database/cGameDB.h"
#include "player/sSessionHooks.h"
#include "race/base/cRace.h"
#include "seq/common/ModeScreen.h"
#include "seq/online/seqNetResult.h"

namespace net_result_test {

std::vector<std::string> g_cues;
int32_t g_rank = 0;

struct Rules : cGameDB
{
    void prepare() override {}
};

class Parent : public cSequence
{
public:
    int ended = 0;
    long code = -99;
    void childTerminationHandler(long, long c) override
    {
        ++ended;
        code = c;
    }
    void makeName() override { setName("Parent"); }
};

class NetResultTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_cues.clear();
        g_rank = 0;
        seq_common::setCueProbe([](const char* cue) { g_cues.push_back(cue); });
        rules.setting = std::make_unique<sGameSetting>();
        sGameSetting& s = *rules.setting;
        s.raceBonus = 1000;
        s.netWinnerBonus = 3000;
        s.netStrWinBonusBase = 500;
        s.netStrWinBonusMax = 2000;
        s.vsAdvantageBonusRate = 10.0f;
        s.vsAdvantageBonusMax = 1500.0f;
        s.avatarPointWin = 5;
        s.avatarPointLose = 1;
        s.avatarPointRetire = 0;
        s.avatarPointStrWin = 7;
        cGameDB::_pInstance = &rules;
        savedRace = g_gameSessionRaceHooks;
        g_gameSessionRaceHooks = sGameSessionRaceHooks{};
        g_gameSessionRaceHooks.create = [](long code, cTextureCombiner*) { return new cRace(code); };
        g_gameSessionRaceHooks.destroy = [](cRace* race) { delete race; };
        g_gameSessionRaceHooks.getPlayerRank = [](const cRace*, int32_t) { return g_rank; };
        machine._config._nStrWinLimitQuarnet = 3;
        cSystem::_pInstance = &machine;
        cSequenceManager::_pInstance = &manager;
        cTimer::_pInstance = &timer;
        cUi::pInstance = &ui;
        session.initialize();
        cGameSession::_pInstance = &session;
        ASSERT_TRUE(session.createRace(0, cGameSession::SESSION_MODE_ONLINE_BATTLE,
                                       cGameSession::GAME_OPTION_NONE, nullptr));
        session.setPlayerActorIndex(0);
        actor = new cActor(nullptr, nullptr);
        ASSERT_EQ(session.getRace()->addActor(0, actor), 0);
        cCarSpec car;
        car.init();
        car.carId = 0x0101;
        car.vsCount = 10;
        car.vsWin = 4;
        player().garage.cars[0] = car;
        player().garage.carCount = 1;
        player().garage.currentCar = 0;
        parent = new Parent;
        parentSlot = manager.regist(parent, -1);
        frame();
    }
    void TearDown() override
    {
        manager.forceTerminate(parentSlot);
        manager.killSequence(parentSlot);
        for (int i = 0; i < 3; ++i)
            manager.routine(false);
        seq_common::setCueProbe(nullptr);
        session.destroyRace();
        cGameSession::_pInstance = nullptr;
        session.destroy();
        cUi::pInstance = nullptr;
        cTimer::_pInstance = nullptr;
        cSequenceManager::_pInstance = nullptr;
        cSystem::_pInstance = nullptr;
        g_gameSessionRaceHooks = savedRace;
        cGameDB::_pInstance = nullptr;
    }
    cPlayerData& player() { return session.getPlayer()->data; }
    void frame(uint32_t held = 0)
    {
        clock += 10;
        cTimer::advanceFrame(clock);
        ui._ulStatus = held;
        manager.routine(false);
        ui._ulStatus = 0;
    }
    // The battle as the race left it: the player first or not, the abort reason, the
    // difference and the current run of online wins (this one included).
    void battle(bool first, cRace::ABORT_REASON reason, float difference, uint32_t streak)
    {
        g_rank = first ? 0 : 1;
        cRace* race = session.getRace();
        race->setAbortReason(reason);
        race->setDifference(difference);
        player().battleCounters[cPlayerData::kONLINE_WIN_STREAK] = streak;
    }
    // The screen settled: its figures are read before it counts.
    seqNetResult* settled()
    {
        screen = new seqNetResult;
        manager.regist(screen, parentSlot);
        startedAt = clock;
        for (int i = 0; i < 10 && screen->state != seqNetResult::STATE_COUNT; ++i)
            frame();
        return screen;
    }
    // Runs the screen to its end; the ms since it was made.
    int32_t runOut(uint32_t held = 0)
    {
        for (int i = 0; i < 3000 && parent->ended == 0; ++i)
            frame(held);
        screen = nullptr;
        return int32_t(clock - startedAt);
    }
    long cue(const char* name) const { return long(std::count(g_cues.begin(), g_cues.end(), name)); }

    Rules rules;
    sGameSessionRaceHooks savedRace;
    cSystem machine;
    cSequenceManager manager;
    cTimer timer;
    cUi ui;
    cGameSession session;
    cActor* actor = nullptr;
    seqNetResult* screen = nullptr;
    uint32_t startedAt = 0;
    Parent* parent = nullptr;
    int32_t parentSlot = -1;
    uint32_t clock = 1000;
};

TEST_F(NetResultTest, PointsAvatarPointsAndTheExitCode)
{
    struct Case
    {
        const char* name;
        bool first;
        cRace::ABORT_REASON reason;
        float difference;
        uint32_t streak;
        int32_t victoriesBefore, avatarBefore;
        int32_t win, advantage, earned;
        int32_t avatarAfter, victoriesAfter;
        long code;
        uint16_t wins;
    } cases[] = {
        // 1000 + 3000 + min(2 x 500, 2000) + trunc(12.34 x 10); 8 + 5 wraps to 3.
        {"a win wraps the gauge", true, cRace::ABORT_REASON_GOAL, 12.34f, 2, 0, 8, 4000, 123, 5123, 3, 1, 2, 5},
        {"a loss", false, cRace::ABORT_REASON_GOAL, -30.0f, 0, 2, 4, 0, 0, 1000, 5, 0, 0, 4},
        {"a time-up retires", true, cRace::ABORT_REASON_TIME_UP, 50.0f, 0, 1, 9, 0, 0, 1000, 9, 0, 0, 4},
        // The third win in a row at the limit 3: the streak-win avatar points, bit 0.
        {"at the win limit", true, cRace::ABORT_REASON_GOAL, 500.0f, 6, 2, 2, 5000, 1500, 7500, 9, 3, 1, 5},
        {"at the win limit with a wrap", true, cRace::ABORT_REASON_GOAL, 0.0f, 1, 2, 3, 3500, 0, 4500, 0, 3, 3, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        battle(c.first, c.reason, c.difference, c.streak);
        session.setConsecutiveVictories(c.victoriesBefore);
        player().progressA = uint16_t(c.avatarBefore);
        player().points = 20000;
        const seqNetResult* s = settled();
        ASSERT_EQ(s->state, seqNetResult::STATE_COUNT);
        EXPECT_EQ(s->racePoint, 1000);
        EXPECT_EQ(s->winPoint, c.win);
        EXPECT_EQ(s->advantageBonus, c.advantage);
        EXPECT_EQ(s->earned, c.earned);
        EXPECT_EQ(s->targetTotal, 20000 + c.earned);
        EXPECT_EQ(s->avatarNow, c.avatarBefore);
        EXPECT_EQ(s->resultKind, c.reason == cRace::ABORT_REASON_TIME_UP ? 2 : (c.first ? 1 : 0));
        runOut();
        ASSERT_EQ(parent->ended, 1);
        EXPECT_EQ(parent->code, c.code);
        EXPECT_EQ(cue("SE:TIME_EXTEND_COUNTER") > 0, true);
        EXPECT_EQ(player().points, 20000 + c.earned);
        EXPECT_EQ(player().progressA, uint16_t(c.avatarAfter)) << "stored in the record at once";
        EXPECT_EQ(session.getConsecutiveVictories(), c.victoriesAfter);
        EXPECT_EQ(player().garage.cars[0].vsCount, 11);
        EXPECT_EQ(player().garage.cars[0].vsWin, c.wins);
    }
}

TEST_F(NetResultTest, TheCountUpItsWaitsAndTheStartButton)
{
    struct Case
    {
        const char* name;
        uint32_t held;
        int32_t earned;
        int32_t minMs, maxMs;
        long counterCues;
    } cases[] = {
        // 3 s wait, 4500 points at 50 a ms (10 frames of 500, the count done on the tenth), 3 s
        // hold, then the end: every eighth count tick rings.
        {"untouched", 0, 4500, 3000 + 100 + 3000, 3000 + 100 + 3000 + 40, 2},
        // The held start button ends the wait at once, counts 500 a ms and ends the hold.
        {"start held", cUi::KEY_START, 4500, 10, 80, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        battle(true, cRace::ABORT_REASON_GOAL, 0.0f, 1);
        player().points = 100;
        const seqNetResult* s = settled();
        EXPECT_EQ(s->earned, c.earned);
        const int32_t ms = runOut(c.held);
        EXPECT_GE(ms, c.minMs);
        EXPECT_LE(ms, c.maxMs);
        EXPECT_EQ(cue("SE:TIME_EXTEND_COUNTER"), c.counterCues);
        EXPECT_EQ(player().points, 100 + c.earned);
    }
}

TEST_F(NetResultTest, TheTotalSaturatesAndABadStoredGaugeIsBounded)
{
    battle(true, cRace::ABORT_REASON_GOAL, 0.0f, 1);
    player().points = 999999000;
    player().progressA = 200; // not a value the gauge can hold: taken as 9
    const seqNetResult* s = settled();
    EXPECT_EQ(s->avatarNow, 9);
    runOut(cUi::KEY_START);
    EXPECT_EQ(player().points, 999999999);
    EXPECT_EQ(player().progressA, 4) << "9 + 5 wraps to 4";
    EXPECT_EQ(parent->code, 2);
}

} // namespace net_result_test
