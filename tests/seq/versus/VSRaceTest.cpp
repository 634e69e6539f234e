// The versus race on a stepped frame clock with a scripted match interface, a scripted
// opponent's stream and scripted goal packets: the 30 s stream wait, the server ending the match
// before the start, the start 10 s after the server's time with the countdown from -3 s, the
// abort after 3 s of silence, the goal exchange with its merge or without the peer, both
// drivers' in-shop versus records, the music and the exit codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/base/cTimer.h"
#include "app/cSequenceManager.h"
#include "cabinet/cSystem.h"
#include "cabinet/cUi.h"
#include "car/cActor.h"
#include "net/cStoreMatch.h"
#include "player/cGameSession.h"
#include "player/cPlayer.h"
#include "race/base/cRace.h"
#include "seq/common/ModeScreen.h"
#include "seq/versus/seqVSRace.h"
#include "tests/seq/versus/VersusSupport.h"

namespace versus_test {
namespace {

bool g_streamOn = false;
int32_t g_streamTime = 0;
bool g_peerGoalOn = false;
battle::sGoalRecord g_peerGoal;
std::vector<battle::sGoalRecord> g_goalsOut;
std::vector<std::string> g_raceCues;

class RaceParent : public cSequence
{
public:
    int ended = 0;
    long code = -99;
    void childTerminationHandler(long, long c) override
    {
        ++ended;
        code = c;
    }
    void makeName() override { setName("RaceParent"); }
};

class VSRaceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_streamOn = g_peerGoalOn = false;
        g_streamTime = 0;
        g_goalsOut.clear();
        g_raceCues.clear();
        seq_common::setCueProbe([](const char* cue) { g_raceCues.push_back(cue); });
        seqVSRace::streamTime = [](const cRace&, int32_t* last) {
            if (g_streamOn)
                *last = g_streamTime;
            return g_streamOn;
        };
        seqVSRace::goalOutlet = [](const battle::sGoalRecord& g) { g_goalsOut.push_back(g); };
        seqVSRace::goalIntake = [](battle::sGoalRecord* out) {
            if (!g_peerGoalOn)
                return false;
            *out = g_peerGoal;
            return true;
        };
        savedRace = g_gameSessionRaceHooks;
        g_gameSessionRaceHooks = sGameSessionRaceHooks{};
        g_gameSessionRaceHooks.create = [](long code, cTextureCombiner*) { return new cRace(code); };
        g_gameSessionRaceHooks.destroy = [](cRace* made) { delete made; };
        cSystem::_pInstance = &machine;
        cSequenceManager::_pInstance = &manager;
        cTimer::_pInstance = &timer;
        cUi::pInstance = &ui;
        session.initialize();
        cGameSession::_pInstance = &session;
        ASSERT_TRUE(session.createRace(1, cGameSession::SESSION_MODE_STORE_VERSUS,
                                       cGameSession::GAME_OPTION_NONE, nullptr));
        session.setPlayerActorIndex(0);
        opponent = new cPlayer;
        session.setOpponent(opponent);
        race = session.getRace();
        own = new cActor(session.getPlayer(), nullptr);
        other = new cActor(opponent, nullptr);
        ASSERT_EQ(race->addActor(0, own), 0);
        ASSERT_EQ(race->addActor(1, other), 1);
        match = new ScriptedMatch;
        session.attachMatchInterface(match);
        parent = new RaceParent;
        parentSlot = manager.regist(parent, -1);
        frame();
        // The race clock (frame clock minus the offset) at 100 s: the server's times are positive.
        race->setClock(0, int32_t(cTimer::now()) - 100000);
    }
    void TearDown() override
    {
        manager.forceTerminate(parentSlot);
        manager.killSequence(parentSlot);
        for (int i = 0; i < 3; ++i)
            manager.routine(false);
        seq_common::setCueProbe(nullptr);
        seqVSRace::streamTime = nullptr;
        seqVSRace::goalOutlet = nullptr;
        seqVSRace::goalIntake = nullptr;
        cGameSession::_pInstance = nullptr;
        session.destroy();
        g_gameSessionRaceHooks = savedRace;
        cUi::pInstance = nullptr;
        cTimer::_pInstance = nullptr;
        cSequenceManager::_pInstance = nullptr;
        cSystem::_pInstance = nullptr;
    }
    int32_t rc() const { return int32_t(cTimer::now()) - race->getTimeOffset(); }
    void frame(uint32_t ms = 10)
    {
        clock += ms;
        cTimer::advanceFrame(clock);
        if (g_streamOn && streamFollows)
            g_streamTime = rc();
        manager.routine(false);
    }
    void start()
    {
        screen = new seqVSRace;
        manager.regist(screen, parentSlot);
        frame();
    }
    bool until(int32_t wanted, int limit = 20000)
    {
        for (int i = 0; i < limit && parent->ended == 0; ++i) {
            if (screen->state == wanted)
                return true;
            frame();
        }
        return parent->ended == 0 && screen->state == wanted;
    }
    void runOut(int limit = 20000)
    {
        for (int i = 0; i < limit && parent->ended == 0; ++i)
            frame();
    }
    // Through the start: the stream arrives, the server's start time is `serverStart`.
    void racing(int32_t serverStart)
    {
        g_streamOn = true;
        match->startTimeValue = serverStart;
        ASSERT_TRUE(until(seqVSRace::STATE_COUNTDOWN, 40000));
        race->setState(cRace::RACE_STATE_START_WAIT);
        ASSERT_TRUE(until(seqVSRace::STATE_RACING, 40000));
        race->setState(cRace::RACE_STATE_RACE);
    }
    long cue(const char* name) const { return long(std::count(g_raceCues.begin(), g_raceCues.end(), name)); }

    SessionHooksScope sessionHooks;
    sGameSessionRaceHooks savedRace;
    cSystem machine;
    cSequenceManager manager;
    cTimer timer;
    cUi ui;
    cGameSession session;
    cRace* race = nullptr;
    cPlayer* opponent = nullptr;
    cActor* own = nullptr;
    cActor* other = nullptr;
    ScriptedMatch* match = nullptr;
    seqVSRace* screen = nullptr;
    RaceParent* parent = nullptr;
    int32_t parentSlot = -1;
    uint32_t clock = 1000;
    bool streamFollows = true; // the opponent's stream is as fresh as the frame
};

TEST_F(VSRaceTest, NoStreamWithin30sOrTheServerEndingTheMatchIsMinusOne)
{
    struct Case
    {
        const char* name;
        bool stream;
        int32_t failAfter; // ms from the first frame to the failure state
    } cases[] = {{"no stream", false, 30000 + 20}, {"the match ended before the start time", true, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        g_streamOn = c.stream;
        if (c.stream)
            match->resultWord = seqVSRace::kRESULT_ENDED;
        start();
        const uint32_t t0 = clock;
        ASSERT_TRUE(until(seqVSRace::STATE_SYNC_FAILED, 40000));
        if (!c.stream) {
            EXPECT_EQ(int32_t(clock - t0), c.failAfter);
        }
        runOut();
        EXPECT_EQ(parent->code, seqVSRace::EXIT_NOT_SYNCHRONISED);
        EXPECT_EQ(match->leaves, 1);
        EXPECT_EQ(match->raceStartReady, c.stream ? 1 : 0);
    }
}

TEST_F(VSRaceTest, TheRaceStarts10sAfterTheServersTime)
{
    start();
    g_streamOn = true;
    match->startTimeValue = rc() + 500;
    ASSERT_TRUE(until(seqVSRace::STATE_START_SCREEN));
    EXPECT_EQ(race->getStartTime(), match->startTimeValue + 10000);
    EXPECT_EQ(race->getState(), cRace::RACE_STATE_READY);
    EXPECT_GT(rc(), match->startTimeValue) << "begun once the race clock passed the server's time";
    ASSERT_TRUE(until(seqVSRace::STATE_COUNTDOWN, 20000));
    EXPECT_EQ(rc() - race->getStartTime(), -3000 + 10) << "the standing start from -3 s";
    EXPECT_EQ(cUi::lightPatternMask[1], seqVSRace::kLAMP_COUNTDOWN) << "set from -2999 ms: at -2990 here";
    race->setState(cRace::RACE_STATE_START_WAIT);
    ASSERT_TRUE(until(seqVSRace::STATE_RACING));
    EXPECT_EQ(rc() - race->getStartTime(), 10) << "at race time 0";
}

// The opponent's record as this cabinet received it through the in-shop match client (its login
// record and the entry's carried online counts), shown beside the player's from the first tick of
// the start screen; the module list 1 only for one team.
TEST_F(VSRaceTest, TheStartScreenShowsBothOnlineRecordsAsTheMatchReceivedThem)
{
    struct Case
    {
        const char* name;
        int32_t ownTeam, peerTeam, momlist;
    } cases[] = {{"one team", 812, 812, 1}, {"two teams", 812, 813, 0}, {"no teams", -1, -1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        cPlayerData& mine = session.getPlayer()->data;
        std::snprintf(mine.name, sizeof mine.name, "Mika");
        std::snprintf(mine.shopName, sizeof mine.shopName, "Shop East");
        mine.driverClass.classNo = 16;
        mine.battleCounters[0] = 12;
        mine.battleCounters[1] = 7;
        mine.teamId = c.ownTeam;
        // The paired cabinet's record, a cardless player at the even seat, as it logged in.
        cPlayerData peer;
        std::snprintf(peer.name, sizeof peer.name, "PLAYER2");
        std::snprintf(peer.shopName, sizeof peer.shopName, "Shop East");
        peer.driverClass.classNo = 0;
        peer.teamId = c.peerTeam;
        cStoreMatchClient client;
        std::memcpy(client.opponentLogin.record, static_cast<const void*>(&peer), sSMLoginBlock::kRECORD_BYTES);
        const uint32_t counts[5] = {17, 12, 1, 4, 2};
        std::memcpy(client.opponentEntry.values, counts, sizeof counts);
        client.setOpponentInfo(&opponent->data);

        start();
        g_streamOn = true;
        match->startTimeValue = rc() + 500;
        ASSERT_TRUE(until(seqVSRace::STATE_WAIT_START));
        EXPECT_EQ(screen->startMomlist, -1) << "not before the start screen";
        EXPECT_EQ(screen->startScreen.count, 0);
        ASSERT_TRUE(until(seqVSRace::STATE_START_SCREEN));
        frame();
        ASSERT_EQ(screen->state, seqVSRace::STATE_START_SCREEN);
        EXPECT_EQ(screen->startMomlist, c.momlist);
        const battle::sStartWrites& w = screen->startScreen;
        ASSERT_EQ(w.count, 2 * battle::sStartWrites::kPER_DRIVER);
        const battle::sStartDriver& p = w.drivers[0];
        const battle::sStartDriver& r = w.drivers[1];
        EXPECT_STREQ(p.name, "Mika");
        EXPECT_EQ(p.emblem, 15);
        EXPECT_TRUE(p.topLayer);
        EXPECT_EQ(p.winRate, 583);
        EXPECT_EQ(p.losses, 5);
        EXPECT_STREQ(p.store, machine.isEnglish() ? " " : "Shop East");
        EXPECT_STREQ(r.name, "PLAYER2");
        EXPECT_EQ(r.emblem, 17) << "class 0";
        EXPECT_FALSE(r.topLayer);
        EXPECT_EQ(r.battles, 17) << "the online counts the entry carried";
        EXPECT_EQ(r.wins, 12);
        EXPECT_EQ(r.losses, 5);
        EXPECT_EQ(r.winRate, 705);
        EXPECT_STREQ(r.store, "Shop East");
        EXPECT_EQ(w.writes[battle::sStartWrites::kPER_DRIVER].kind, battle::WRITE_RIVAL_NAME);
    }
}

TEST_F(VSRaceTest, ThreeSecondsOfSilenceAbortWithReasonFiveAndMinusTwo)
{
    start();
    racing(rc() + 100);
    streamFollows = false;
    const int32_t lastHeard = g_streamTime;
    ASSERT_TRUE(until(seqVSRace::STATE_BROKEN_OFF));
    EXPECT_EQ(int32_t(race->getAbortReason()), seqVSRace::kABORT_SILENT);
    EXPECT_GT(screen->lag, seqVSRace::kSILENCE_MS);
    // The first frame more than 3 s after the last state aborts after its race tick; the next
    // breaks off, the one after shows it.
    EXPECT_EQ(rc() - lastHeard, 3000 + 10 + 10 + 10);
    EXPECT_EQ(cue("SONG:TIME_UP"), 1);
    session.incMatchingLostCounterBackground();
    EXPECT_FALSE(session.isEnableRematching()) << "the broken race counted one background loss";
    const uint32_t at = clock;
    runOut();
    EXPECT_EQ(parent->code, seqVSRace::EXIT_BROKEN_OFF);
    EXPECT_GE(clock - at, 3000u);
    EXPECT_LE(clock - at, 3040u);
    EXPECT_EQ(opponent->data.battleCounters[seqVSRace::kSTORE_BATTLES], 0u) << "no record for a broken race";
}

// The peer's frames that came during a long frame of ours wait for the cars, which take them in
// the race's tick: the lag is judged after it, so our own 3.5 s frame is no silence of the peer.
int32_t g_queuedTo = 0;

TEST_F(VSRaceTest, ALongFrameOfOursWithThePeersFramesWaitingIsNoSilence)
{
    start();
    racing(rc() + 100);
    streamFollows = false;
    const sRaceFrameHooks saved = g_raceFrameHooks;
    g_raceFrameHooks.pTick = [](cRace*) { g_streamTime = g_queuedTo; };
    for (uint32_t ms : {10u, 10u, 3500u, 10u, 10u}) {
        g_queuedTo = rc() + int32_t(ms); // the peer sent through the frame
        frame(ms);
        EXPECT_EQ(screen->state, seqVSRace::STATE_RACING) << "after a frame of " << ms << " ms";
        EXPECT_LE(screen->lag, 0) << "after a frame of " << ms << " ms";
    }
    EXPECT_EQ(int32_t(race->getAbortReason()), int32_t(cRace::ABORT_REASON_NONE));
    // The peer falls silent: the frame clock runs on, nothing is queued any more.
    ASSERT_TRUE(until(seqVSRace::STATE_BROKEN_OFF));
    EXPECT_EQ(int32_t(race->getAbortReason()), seqVSRace::kABORT_SILENT);
    g_raceFrameHooks = saved;
}

TEST_F(VSRaceTest, TheGoalIsExchangedAndBothRecordsUpdated)
{
    struct Case
    {
        const char* name;
        bool peerGoal;
        bool playerFirst;
        cRace::ABORT_REASON reason;
        cRace::RACE_STATE raceState;
        float ownDifference;
        float settledDifference;
        bool won;
    } cases[] = {
        {"won, merged", true, true, cRace::ABORT_REASON_GOAL, cRace::RACE_STATE_GOAL, 10.0f, 11.0f, true},
        {"won, the peer's goal missing: ours stand", false, true, cRace::ABORT_REASON_GOAL,
         cRace::RACE_STATE_GOAL, 10.0f, 10.0f, true},
        {"lost", true, false, cRace::ABORT_REASON_GOAL, cRace::RACE_STATE_GOAL, -4.0f, -3.0f, false},
        {"time up: a loss for both", true, true, cRace::ABORT_REASON_TIME_UP, cRace::RACE_STATE_END, 2.0f, 3.0f,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        session.getPlayer()->data.battleCounters[seqVSRace::kSTORE_STREAK] = 2;
        session.getPlayer()->data.battleCounters[seqVSRace::kSTORE_BEST_STREAK] = 2;
        opponent->data.battleCounters[seqVSRace::kSTORE_STREAK] = 4;
        start();
        racing(rc() + 100);
        own->rank = c.playerFirst ? 0 : 1;
        other->rank = c.playerFirst ? 1 : 0;
        race->setDifference(c.ownDifference);
        if (c.raceState == cRace::RACE_STATE_END)
            race->abort(c.reason, c.raceState);
        else
            race->setState(c.raceState);
        g_peerGoal.difference = c.ownDifference + 2.0f; // the peer's measurement, actor 0's view
        g_peerGoalOn = c.peerGoal;
        ASSERT_TRUE(until(seqVSRace::STATE_GOAL_EXCHANGE));
        const uint32_t from = clock;
        ASSERT_TRUE(until(seqVSRace::STATE_RESULT));
        EXPECT_EQ(clock - from, 3010u) << "the 3 s exchange";
        // Sent every tick until the peer's is merged (here in the first tick).
        if (c.peerGoal)
            EXPECT_EQ(g_goalsOut.size(), 1u);
        else
            EXPECT_EQ(g_goalsOut.size(), 301u) << "every tick of the 3 s";
        EXPECT_FLOAT_EQ(g_goalsOut.back().difference, c.ownDifference);
        EXPECT_FLOAT_EQ(race->getDifference(), c.settledDifference);
        EXPECT_EQ(screen->won, c.won);
        const uint32_t* mine = session.getPlayer()->data.battleCounters;
        const uint32_t* theirs = opponent->data.battleCounters;
        EXPECT_EQ(mine[seqVSRace::kSTORE_BATTLES], 1u);
        EXPECT_EQ(theirs[seqVSRace::kSTORE_BATTLES], 1u) << "the opponent's copy too";
        const bool theyWon = c.reason == cRace::ABORT_REASON_GOAL && !c.playerFirst;
        EXPECT_EQ(mine[seqVSRace::kSTORE_WINS], c.won ? 1u : 0u);
        EXPECT_EQ(mine[seqVSRace::kSTORE_STREAK], c.won ? 3u : 0u);
        EXPECT_EQ(mine[seqVSRace::kSTORE_BEST_STREAK], c.won ? 3u : 2u);
        EXPECT_EQ(theirs[seqVSRace::kSTORE_WINS], theyWon ? 1u : 0u);
        EXPECT_EQ(theirs[seqVSRace::kSTORE_STREAK], theyWon ? 5u : 0u);
        EXPECT_EQ(cue(c.won ? "SONG:WIN" : "SONG:LOSE"), 1);
        const uint32_t shown = clock;
        runOut();
        EXPECT_EQ(parent->code, seqVSRace::EXIT_RESULT);
        EXPECT_GE(clock - shown, 9000u);
        EXPECT_LE(clock - shown, 9040u);
    }
}

// Each cabinet grants the time's extensions as it sees the cars cross, and near the limit one may
// time up while the other has extended. The peer's goal packet naming no finisher (both totals 0)
// times ours up at once; one with a finisher is held for the exchange while our race runs on to
// its own goal.
TEST_F(VSRaceTest, ThePeersGoalWhileWeRaceIsHeldAndItsTimeUpIsOurs)
{
    const struct
    {
        const char* name;
        uint32_t peerTotals[2];
        bool timesUp;
    } cases[] = {
        {"the peer timed up", {0, 0}, true},
        {"the peer's car finished", {0, 56800}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        start();
        racing(rc() + 100);
        race->setDifference(2.0f);
        g_peerGoal = battle::sGoalRecord{};
        g_peerGoal.total[0] = c.peerTotals[0];
        g_peerGoal.total[1] = c.peerTotals[1];
        g_peerGoal.difference = 4.0f;
        g_peerGoalOn = true;
        frame();
        g_peerGoalOn = false; // the one packet, taken while racing
        if (c.timesUp) {
            EXPECT_EQ(race->getState(), cRace::RACE_STATE_END);
            EXPECT_EQ(race->getAbortReason(), cRace::ABORT_REASON_TIME_UP);
        } else {
            for (int i = 0; i < 100; ++i)
                frame();
            EXPECT_EQ(screen->state, seqVSRace::STATE_RACING) << "our race runs on";
            EXPECT_EQ(race->getAbortReason(), cRace::ABORT_REASON_NONE);
            race->setState(cRace::RACE_STATE_GOAL); // our copy of the peer's car crosses
        }
        ASSERT_TRUE(until(seqVSRace::STATE_GOAL_EXCHANGE));
        ASSERT_TRUE(until(seqVSRace::STATE_RESULT));
        EXPECT_EQ(g_goalsOut.size(), 1u) << "the held packet merged in the exchange's first tick";
        EXPECT_EQ(screen->goalState, seqVSRace::GOAL_MERGED);
        EXPECT_FLOAT_EQ(race->getDifference(), 3.0f) << "the mean of 2 and 4";
        EXPECT_EQ(screen->settled.total[1], c.peerTotals[1]) << "ours has none: the peer's stands";
        EXPECT_FALSE(screen->won);
        runOut();
        EXPECT_EQ(parent->code, seqVSRace::EXIT_RESULT);
    }
}

TEST_F(VSRaceTest, TheStoreRecordRule)
{
    uint32_t counters[10] = {0, 0, 0, 0, 0, 7, 3, 0, 2, 2};
    seqVSRace::updateStoreRecord(counters, true);
    EXPECT_EQ(counters[5], 8u);
    EXPECT_EQ(counters[6], 4u);
    EXPECT_EQ(counters[9], 3u);
    EXPECT_EQ(counters[8], 3u) << "the best raised to the run";
    seqVSRace::updateStoreRecord(counters, false);
    EXPECT_EQ(counters[5], 9u);
    EXPECT_EQ(counters[6], 4u);
    EXPECT_EQ(counters[9], 0u);
    EXPECT_EQ(counters[8], 3u);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(counters[i], 0u) << "the online record stays";
}

} // namespace
} // namespace versus_test
