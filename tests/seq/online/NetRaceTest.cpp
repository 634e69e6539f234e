// The online race on a stepped frame clock with a scripted match interface, a scripted
// opponent's stream and the goal packets through real sockets on loopback: the 30 s stream and
// start waits, the silence watch (the match-server check at 2 s, the fault judged at 4 s, the
// opponent lost at 10 s) breaking the race off under a quarter of the course on the first
// background loss or running it on alone to a no contest, the goal exchange with the peer's
// packet or without it, both drivers' online records and the exit codes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/base/cTimer.h"
#include "app/cJobDesc.h"
#include "app/cSequenceManager.h"
#include "cabinet/amBackup.h"
#include "cabinet/cBackup.h"
#include "cabinet/cBookKeeping.h"
#include "cabinet/cSystem.h"
#include "cabinet/cUi.h"
#include "car/cActor.h"
#include "core/nuvoset/ByteOrder.h"
#include "course/cCourse.h"
#include "net/cMatchInterface.h"
#include "net/cUDPClient.h"
#include "net/cUDPSocket.h"
#include "player/cGameSession.h"
#include "player/cPlayer.h"
#include "player/sSessionHooks.h"
#include "race/base/cRace.h"
#include "seq/battle/BattlePackets.h"
#include "seq/common/ModeScreen.h"
#include "seq/online/seqNetRace.h"
#include "ui/layout/cVeloEffect.h"

namespace net_race_test {

using namespace battle;

// The hooks that read and fill these capture nothing, so their state has to sit at file scope. It
// outlives each fixture, which is why SetUp resets it.
bool g_streamOn = false;
int32_t g_streamTime = 0;
std::vector<std::string> g_cues;

// The scene polls this interface; a test answers by writing resultWord and startTimeValue, which
// the getters pass straight on. At rest there is no result and the start time is -1, on which the
// scene keeps waiting. The calls a test wants to verify, leaving the match and reporting ready,
// are only counted.
class ScriptedMatch : public cMatchInterface
{
public:
    int32_t resultWord = 0;
    int32_t startTimeValue = -1;
    int leaves = 0, raceStartReady = 0;
    int initialize() override { return 1; }
    void cleanup() override {}
    int entry() override { return 1; }
    int leave() override { return ++leaves, 1; }
    int requestOpponentInfo() override { return 1; }
    int getProgress() override { return nProgress; }
    int getResult() override { return resultWord; }
    void sendCourseSelectReady() override {}
    void sendCourseNumber(unsigned long, bool) override {}
    uint32_t getCourseNumber() override { return 0; }
    bool isBoostEnable() override { return false; }
    void sendRaceStartReady() override { ++raceStartReady; }
    int getStartTime() override { return startTimeValue; }
    // The seats in the header, as the in-shop interface writes them.
    int encodePacket(void* packet) override
    {
        // There are two seats, 0 and 1, so flipping the low bit gives the other one: the fixture
        // plays seat 0, and its packets go out with sender 0 and receiver 1. The peer's packets
        // carry the reverse.
        const uint32_t own = uint32_t(cGameSession::_pInstance->getSeat());
        nuvo::storeLE<uint32_t>(static_cast<uint8_t*>(packet) + UDP_HEADER::kSENDER, own);
        nuvo::storeLE<uint32_t>(static_cast<uint8_t*>(packet) + UDP_HEADER::kRECEIVER, own ^ 1u);
        return 0;
    }
};

// Receives the scene's exit code when it ends. The helpers stop stepping once ended is no longer
// 0, and code starts at -99 so that a scene that never ended does not pass for one that returned a
// real exit code.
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

class NetRaceTest : public ::testing::Test
{
protected:
    // Besides the call gtest makes, the tests that loop over cases call TearDown and SetUp
    // themselves to get a fresh session, race and backup for each case. The match and
    // streamFollows are members that survive this, so they are reset by hand here. The clock is
    // not reset and runs on from case to case, so tests must measure time as differences.
    void SetUp() override
    {
        g_streamOn = false;
        g_streamTime = 0;
        g_cues.clear();
        streamFollows = true;
        match.resultWord = 0;
        match.startTimeValue = -1;
        match.leaves = match.raceStartReady = 0;
        seq_common::setCueProbe([](const char* cue) { g_cues.push_back(cue); });
        // With the stream off, the hook leaves *last untouched and returns false, which is how the
        // scene sees that nothing has been heard from the opponent yet. With it on, g_streamTime
        // is the race time up to which the opponent has been heard.
        seqNetRace::streamTime = [](const cRace&, int32_t* last) {
            if (g_streamOn)
                *last = g_streamTime;
            return g_streamOn;
        };
        // The race hooks must be in place before createRace below, so that the session gets a
        // plain cRace. The hooks found here are kept, and TearDown puts them back for whatever
        // test runs next in the process.
        savedRace = g_gameSessionRaceHooks;
        g_gameSessionRaceHooks = sGameSessionRaceHooks{};
        g_gameSessionRaceHooks.create = [](long code, cTextureCombiner*) { return new cRace(code); };
        g_gameSessionRaceHooks.destroy = [](cRace* made) { delete made; };
        // The bookkeeping counts once the backup is attached.
        char pattern[] = "/tmp/net_race_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        ASSERT_EQ(amBackupInit(folder.c_str()), AM_BACKUP_OK);
        machine = std::make_unique<cSystem>();
        cBackup::_bResident = true;
        machine->getBackup()->create();
        cSystem::_pInstance = machine.get();
        cSequenceManager::_pInstance = &manager;
        cTimer::_pInstance = &timer;
        cUi::pInstance = &ui;
        session.initialize();
        cGameSession::_pInstance = &session;
        session.setSeat(0);
        ASSERT_TRUE(session.createRace(1, cGameSession::SESSION_MODE_ONLINE_BATTLE,
                                       cGameSession::GAME_OPTION_NONE, nullptr));
        session.setPlayerActorIndex(0);
        opponent = new cPlayer;
        session.setOpponent(opponent);
        race = session.getRace();
        own = new cActor(session.getPlayer(), nullptr);
        other = new cActor(opponent, nullptr);
        // addActor returns the index it gave. The player must be actor 0, matching
        // setPlayerActorIndex above, because the tests read progress, goal totals and start screen
        // drivers with 0 for the player and 1 for the opponent.
        ASSERT_EQ(race->addActor(0, own), 0);
        ASSERT_EQ(race->addActor(1, other), 1);
        session.setMatchInterface(&match);
        // The cabinet's UDP client on loopback, its peer the test's socket.
        client.initialize();
        client.nBindAddress = cHostEntry::kLOOPBACK;
        cHostEntry any;
        // Port 0 lets the system pick a free port, for the client as well as for the peer's
        // socket, so no fixed port has to be free on the machine. The chosen ports are read back
        // afterwards and each side is given the other's.
        any.set(cHostEntry::kLOOPBACK, 0);
        ASSERT_EQ(client.create(any, any), 0);
        peerSocket.open();
        peerSocket.bindTo(0, cHostEntry::kLOOPBACK);
        cHostEntry peerHost;
        peerHost.set(cHostEntry::kLOOPBACK, peerSocket.localPort());
        client.setPeerHost(peerHost);
        cUDPClient::_pInstance = &client;
        toCabinet.set(cHostEntry::kLOOPBACK, client.receivePort());
        parent = new Parent;
        parentSlot = manager.regist(parent, -1);
        // One frame first, so that cTimer has a current time for the race clock to be set against.
        // With now at 1010, for example, the offset is 1010 - 100000 = -98990 and rc() reads 1010
        // + 98990 = 100000.
        frame();
        // The race clock at 100 s: the server's times are positive.
        race->setClock(0, int32_t(cTimer::now()) - 100000);
    }
    void TearDown() override
    {
        // The scene goes first, while the session, the UDP client and the hooks it may use are
        // still installed. The manager is stepped directly rather than through frame(), so the
        // clock, the stream and the socket stand still during the shutdown.
        manager.forceTerminate(parentSlot);
        manager.killSequence(parentSlot);
        for (int i = 0; i < 3; ++i)
            manager.routine(false);
        cUDPClient::_pInstance = nullptr;
        client.destroy();
        seq_common::setCueProbe(nullptr);
        seqNetRace::streamTime = nullptr;
        session.setMatchInterface(nullptr);
        cGameSession::_pInstance = nullptr;
        // The session is destroyed before the saved hooks return, so a race it frees still goes to
        // the destroy hook that pairs with the create hook which made it.
        session.destroy();
        g_gameSessionRaceHooks = savedRace;
        cUi::pInstance = nullptr;
        cTimer::_pInstance = nullptr;
        cSequenceManager::_pInstance = nullptr;
        cSystem::_pInstance = nullptr;
        machine.reset();
        // The folder is the one mkdtemp made for this SetUp, and it is removed only after the
        // cSystem that owns the backup is gone.
        const std::string command = "rm -rf '" + folder + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }
    // The kinds as the tests pin them: 1 counts a battle settled with the opponent present, 2 one
    // that was broken off, 3 one run on alone to the goal. Each finished race raises exactly one
    // of them, and a failed start raises none.
    uint16_t netEvents(long kind) const { return machine->getBookKeeping()->getNetError(kind); }
    // The race clock in milliseconds. The server's start time, the opponent's stream time and the
    // end of the notice are all on this clock, whereas `clock` is the raw frame time.
    int32_t rc() const { return int32_t(cTimer::now()) - race->getTimeOffset(); }
    // The order matters. Waiting packets are taken in first, so the scene finds them in this very
    // tick; then the time advances; then the stream is brought up to the new time, so a following
    // opponent has no lag when the scene looks. With streamFollows false, g_streamTime stays where
    // it was and the silence grows by ms each frame.
    void frame(uint32_t ms = 10)
    {
        while (client.pollOnce()) {
        }
        clock += ms;
        cTimer::advanceFrame(clock);
        if (g_streamOn && streamFollows)
            g_streamTime = rc();
        manager.routine(false);
    }
    // The scene is registered under the parent's slot, so its exit code arrives in
    // Parent::childTerminationHandler. The one frame lets it run its first tick.
    void start()
    {
        screen = new seqNetRace;
        manager.regist(screen, parentSlot);
        frame();
    }
    // Steps frames until the scene's state reads `wanted`, and runs none if it already does.
    // parent->ended is tested before screen is touched, because the scene may no longer exist once
    // it has ended. The last line covers a state reached on the very last frame allowed. At 10 ms
    // a frame, the default limit is 200 s of stepped time.
    bool until(int32_t wanted, int limit = 20000)
    {
        for (int i = 0; i < limit && parent->ended == 0; ++i) {
            if (screen->state == wanted)
                return true;
            frame();
        }
        return parent->ended == 0 && screen->state == wanted;
    }
    // Running into the limit is not reported here. Callers compare parent->code afterwards, which
    // is then still -99 and fails the comparison.
    void runOut(int limit = 20000)
    {
        for (int i = 0; i < limit && parent->ended == 0; ++i)
            frame();
    }
    // Through the start on the server's start time `serverStart`.
    void racing(int32_t serverStart)
    {
        // Needs start() first. The test moves the race's own state by hand at two points: to
        // START_WAIT once the scene counts down, and to RACE once the scene is racing. With
        // serverStart at rc() + 100, the race starts about 10.1 s of stepped time later, since the
        // scene adds 10 s to the server's time.
        g_streamOn = true;
        match.startTimeValue = serverStart;
        ASSERT_TRUE(until(seqNetRace::STATE_COUNTDOWN, 40000));
        race->setState(cRace::RACE_STATE_START_WAIT);
        ASSERT_TRUE(until(seqNetRace::STATE_RACING, 40000));
        race->setState(cRace::RACE_STATE_RACE);
    }
    // The leader (the player) has covered share of the course.
    void leaderAt(float share)
    {
        // Rank 0 is the lead. The opponent gets half the share, so that only the leader's progress
        // can answer the question of the quarter: at 0.6 the leader is well past it, with the
        // opponent at 0.3.
        own->rank = 0;
        other->rank = 1;
        race->getProgress(0)->fRaceRatio = share;
        race->getProgress(1)->fRaceRatio = share * 0.5f;
    }
    // As the race's checks mark the goal.
    void reachGoal()
    {
        // Reason and state are both set between two frames, so the next tick finds them together.
        // The reason is what tells a goal from the other ways a race stops.
        race->setAbortReason(cRace::ABORT_REASON_GOAL);
        race->setState(cRace::RACE_STATE_GOAL);
    }
    // The peer's goal packet, as its cabinet sends it.
    void peerSendsGoal(const sGoalRecord& goal)
    {
        uint8_t bytes[kGOAL_BUFFER];
        writeGoal(goal, bytes);
        // The seats are stored after writeGoal, so they stand whatever it left in the header. They
        // are the peer's view: sender 1, receiver 0.
        nuvo::storeLE<uint32_t>(bytes + UDP_HEADER::kSENDER, 1u);
        nuvo::storeLE<uint32_t>(bytes + UDP_HEADER::kRECEIVER, 0u);
        ASSERT_EQ(peerSocket.sendTo(toCabinet, bytes, kGOAL_BYTES), kGOAL_BYTES);
        // Delivery on loopback takes real time, which the stepped clock knows nothing of, so this
        // polls for up to about 200 real milliseconds. It stops at the first datagram taken in,
        // and the packet is then with the client before the next frame runs.
        for (int i = 0; i < 200 && !client.pollOnce(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Every goal packet the cabinet sent since the last call.
    std::vector<sGoalRecord> goalsReceived()
    {
        // Drains the socket: the loop relies on receiveFrom giving 0 or less when nothing waits.
        // Datagrams that readGoal does not accept are dropped and not counted.
        std::vector<sGoalRecord> out;
        uint8_t bytes[64];
        cHostEntry from;
        for (;;) {
            const long n = peerSocket.receiveFrom(&from, bytes, sizeof bytes);
            if (n <= 0)
                break;
            sGoalRecord g;
            if (readGoal(bytes, n, &g))
                out.push_back(g);
        }
        return out;
    }
    long cue(const char* name) const { return long(std::count(g_cues.begin(), g_cues.end(), name)); }

    sGameSessionRaceHooks savedRace;
    std::string folder;
    std::unique_ptr<cSystem> machine;
    cSequenceManager manager;
    cTimer timer;
    cUi ui;
    cGameSession session;
    ScriptedMatch match;
    cUDPClient client;
    cUDPSocket peerSocket;
    cHostEntry toCabinet;
    cRace* race = nullptr;
    cPlayer* opponent = nullptr;
    cActor* own = nullptr;
    cActor* other = nullptr;
    seqNetRace* screen = nullptr;
    Parent* parent = nullptr;
    int32_t parentSlot = -1;
    uint32_t clock = 1000;
    // True keeps the opponent heard up to the current frame; false freezes g_streamTime, which is
    // how a test silences the opponent without switching the stream off.
    bool streamFollows = true;
};

TEST_F(NetRaceTest, NoStreamOrStartTimeWithin30sOrTheMatchLostIsMinusOne)
{
    struct Case
    {
        const char* name;
        bool stream;
        int32_t result;
        int32_t failAfter; // ms from the first frame to the failure state; -1 not pinned
    } cases[] = {
        {"no stream", false, 0, 30000 + 20},
        {"no start time", true, 0, 30000 + 20},
        {"the match lost before the start", true, seqNetRace::kRESULT_LOST, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // gtest has already run SetUp once, so each pass takes the fixture down before building a
        // new one. The last case's fixture is left for gtest's own TearDown.
        TearDown();
        SetUp();
        g_streamOn = c.stream;
        match.resultWord = c.result;
        start();
        const uint32_t t0 = clock;
        ASSERT_TRUE(until(seqNetRace::STATE_SYNC_FAILED, 80000));
        if (c.failAfter >= 0) {
            // Both waits are 30 s, but they follow one another. Without a stream the first one
            // runs out, 30020 ms after t0. With the stream there from the start, the scene spends
            // one more 10 ms frame passing on to the wait for the start time, and that wait runs
            // out at 30030 ms.
            EXPECT_EQ(int32_t(clock - t0), c.failAfter + (c.stream ? 10 : 0));
        }
        runOut();
        EXPECT_EQ(parent->code, seqNetRace::EXIT_NOT_SYNCHRONISED);
        EXPECT_EQ(match.leaves, 1);
        // Ready is reported only once the opponent's stream is there, so the case without a stream
        // never sends it.
        EXPECT_EQ(match.raceStartReady, c.stream ? 1 : 0);
        EXPECT_EQ(session.getMatchingLostCounterBackground(), 1);
        for (long kind = 1; kind <= 3; ++kind)
            EXPECT_EQ(netEvents(kind), 0u) << "no bookkeeping without a start";
    }
}

TEST_F(NetRaceTest, TheRaceStarts10sAfterTheServersTime)
{
    start();
    g_streamOn = true;
    match.startTimeValue = rc() + 500;
    ASSERT_TRUE(until(seqNetRace::STATE_START_SCREEN));
    EXPECT_EQ(race->getStartTime(), match.startTimeValue + 10000);
    EXPECT_EQ(race->getState(), cRace::RACE_STATE_READY);
    ASSERT_TRUE(until(seqNetRace::STATE_COUNTDOWN, 20000));
    // The start time lies a whole number of 10 ms frames ahead, so the marks fall exactly on
    // frames. The new state is first read one frame after its mark, hence -2990 here and +10 at
    // the start.
    EXPECT_EQ(rc() - race->getStartTime(), -3000 + 10) << "the standing start from -3 s";
    race->setState(cRace::RACE_STATE_START_WAIT);
    ASSERT_TRUE(until(seqNetRace::STATE_RACING));
    EXPECT_EQ(rc() - race->getStartTime(), 10) << "at race time 0";
}

// Both drivers' online records on the start screen from its first tick.
TEST_F(NetRaceTest, TheStartScreenShowsBothOnlineRecords)
{
    cPlayerData& mine = session.getPlayer()->data;
    // Counter 0 holds the battles and counter 1 the wins. The win rate is in tenths of a percent,
    // rounded down: 1 of 3 gives 1000 / 3 = 333, with 3 - 1 = 2 losses. The emblem is the class
    // number less one, so 3 gives 2 and 16 gives 15. A driver without battles must come out as
    // rate 0, not as a division by zero.
    mine.driverClass.classNo = 3;
    mine.battleCounters[0] = 3;
    mine.battleCounters[1] = 1;
    opponent->data.driverClass.classNo = 16;
    opponent->data.battleCounters[0] = 0;
    opponent->data.battleCounters[1] = 0;
    start();
    g_streamOn = true;
    match.startTimeValue = rc() + 500;
    ASSERT_TRUE(until(seqNetRace::STATE_START_SCREEN));
    frame();
    ASSERT_EQ(screen->state, seqNetRace::STATE_START_SCREEN);
    const battle::sStartWrites& w = screen->startScreen;
    ASSERT_EQ(w.count, 2 * battle::sStartWrites::kPER_DRIVER);
    EXPECT_EQ(w.drivers[0].emblem, 2);
    EXPECT_EQ(w.drivers[0].winRate, 333);
    EXPECT_EQ(w.drivers[0].losses, 2);
    EXPECT_EQ(w.drivers[1].emblem, 15);
    EXPECT_TRUE(w.drivers[1].topLayer);
    EXPECT_EQ(w.drivers[1].winRate, 0) << "no battles";
}

TEST_F(NetRaceTest, TheSilenceWatchAt2And4And10Seconds)
{
    struct Case
    {
        const char* name;
        float share;
        int32_t lossesBefore;
        bool abort;
    } cases[] = {
        {"under a quarter, the first loss: broken off", 0.2f, 0, true},
        {"past halfway: on alone", 0.6f, 0, false},
        {"under a quarter, not the first loss: on alone", 0.1f, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // The background count is what makes a loss the first one or not. A fresh session starts
        // at 0, so raising it once beforehand turns the coming loss into the second, and the race
        // goes on although the leader has covered only a tenth.
        for (int i = 0; i < c.lossesBefore; ++i)
            session.incMatchingLostCounterBackground();
        start();
        racing(rc() + 100);
        leaderAt(c.share);
        streamFollows = false;
        // The stream followed up to the last frame, so this equals rc() now and `silent` below
        // runs 10, 20, 30 and so on. At 2000 the check is not yet requested, at 2010 it is: a mark
        // has to be exceeded, not just reached.
        const int32_t lastHeard = g_streamTime;
        int32_t requestedAt = -1, judgedAt = -1, lostAt = -1;
        for (int i = 0; i < 1500 && lostAt < 0; ++i) {
            frame();
            const int32_t silent = rc() - lastHeard;
            if (requestedAt < 0 && screen->silence.checkRequested)
                requestedAt = silent;
            if (judgedAt < 0 && screen->silence.checkDone)
                judgedAt = silent;
            // Either outcome ends the watch. On alone, the race is marked opponent lost and the
            // scene stays in RACING; broken off, the race is never marked and the scene leaves
            // RACING, which shows a frame later and so allows 30 ms instead of 20.
            if (race->isOpponentLost() || screen->state != seqNetRace::STATE_RACING)
                lostAt = silent;
        }
        // The first frame past each mark acts on it, after its race tick; an abort leaves the
        // racing state on the next frame.
        EXPECT_EQ(requestedAt, 2000 + 10);
        EXPECT_EQ(judgedAt, 4000 + 10);
        EXPECT_TRUE(screen->silence.ownFault) << "no monitor: this cabinet cannot reach the server";
        EXPECT_GE(lostAt, 10000 + 10);
        EXPECT_LE(lostAt, 10000 + (c.abort ? 30 : 20));
        EXPECT_EQ(session.getMatchingLostCounterBackground(), c.lossesBefore + 1);
        EXPECT_TRUE(session.isDisconnectFault());
        if (c.abort) {
            EXPECT_EQ(int32_t(race->getAbortReason()), seqNetRace::kABORT_OPPONENT_LOST);
            ASSERT_TRUE(until(seqNetRace::STATE_BROKEN_OFF) || screen->state == seqNetRace::STATE_BROKEN_OFF);
            EXPECT_EQ(cue("SONG:TIME_UP"), 1);
            EXPECT_FALSE(race->isOpponentLost());
            EXPECT_EQ(session.getFlags() & cGameSession::FLAG_NOT_REPORTED, 0u);
            const uint32_t at = clock;
            runOut();
            EXPECT_EQ(parent->code, seqNetRace::EXIT_BROKEN_OFF);
            // The broken off screen stands for 3 s before the scene ends; the 40 ms above that
            // leave room for the frames of the state changes.
            EXPECT_GE(clock - at, 3000u);
            EXPECT_LE(clock - at, 3040u);
            EXPECT_EQ(session.getPlayer()->data.battleCounters[0], 0u) << "no battle counted";
            EXPECT_EQ(netEvents(2), 1u);
            EXPECT_EQ(netEvents(1) + netEvents(3), 0u);
            continue;
        }
        EXPECT_TRUE(race->isOpponentLost());
        EXPECT_EQ(race->getAbortReason(), cRace::ABORT_REASON_NONE) << "not broken off";
        EXPECT_EQ(screen->state, seqNetRace::STATE_RACING);
        EXPECT_NE(session.getFlags() & cGameSession::FLAG_NOT_REPORTED, 0u);
        EXPECT_TRUE(screen->noticeShown);
        // Alone to the goal: a no contest in both records.
        for (int i = 0; i < 300; ++i)
            frame();
        EXPECT_EQ(session.getMatchingLostCounterBackground(), c.lossesBefore + 1) << "counted once";
        EXPECT_EQ(screen->state, seqNetRace::STATE_RACING);
        reachGoal();
        runOut();
        EXPECT_EQ(parent->code, seqNetRace::EXIT_RESULT);
        for (const cPlayer* driver : {session.getPlayer(), opponent}) {
            // Counter 0 is battles and counter 2 no contests. The battle is written to both
            // drivers' records, and the player, who held rank 0, also gets the win in counter 1.
            EXPECT_EQ(driver->data.battleCounters[0], 1u);
            EXPECT_EQ(driver->data.battleCounters[2], 1u) << "a no contest";
        }
        EXPECT_EQ(session.getPlayer()->data.battleCounters[1], 1u) << "the player finished first";
        EXPECT_EQ(netEvents(3), 1u);
        EXPECT_EQ(netEvents(1) + netEvents(2), 0u);
    }
}

// The peer's packets that came during a long frame of ours wait for its car, which takes them in
// the race's tick: the lag is judged after it, so our own 3.5 s frame asks no server check.
int32_t g_queuedTo = 0;

TEST_F(NetRaceTest, ALongFrameOfOursWithThePeersPacketsWaitingIsNoSilence)
{
    start();
    racing(rc() + 100);
    streamFollows = false;
    const sRaceFrameHooks saved = g_raceFrameHooks;
    // Stands in for the opponent's car taking in its waiting packets during the race's tick. Until
    // the tick runs, g_streamTime is still the old value: in the 3500 ms frame the opponent looks
    // 3500 ms silent, past the 2 s mark, and only after the tick is the lag back to 0. Judging the
    // lag before the tick would request the check.
    g_raceFrameHooks.pTick = [](cRace*) { g_streamTime = g_queuedTo; };
    for (uint32_t ms : {10u, 10u, 3500u, 10u, 10u}) {
        // rc() still reads the time before the step, so adding ms gives exactly the race time the
        // coming frame will run at.
        g_queuedTo = rc() + int32_t(ms); // the peer sent through the frame
        frame(ms);
        EXPECT_EQ(screen->state, seqNetRace::STATE_RACING) << "after a frame of " << ms << " ms";
        EXPECT_LE(screen->lag, 0) << "after a frame of " << ms << " ms";
        EXPECT_FALSE(screen->silence.checkRequested) << "after a frame of " << ms << " ms";
    }
    EXPECT_FALSE(race->isOpponentLost());
    // The checks since the hook was replaced are all EXPECTs, which do not leave the test, so this
    // line is reached even when one fails and the hook does not leak into other tests.
    g_raceFrameHooks = saved;
}

TEST_F(NetRaceTest, TheGoalIsExchangedThroughThePeerSocket)
{
    struct Case
    {
        const char* name;
        bool peerGoal;
        bool playerFirst; // on this cabinet's own ranking
        // Who won is settled from the merged totals when there are any: 59374 against 59255 puts
        // the opponent 119 ms ahead, although this cabinet ranked the player first. A car with a
        // total beats one without. With equal totals or none, the ranking here decides.
        uint32_t peerTotals[2]; // the peer's measured totals (0: none), actor 0 the player's
        bool won;
    } cases[] = {
        {"merged: the means", true, true, {0, 0}, true},
        {"the peer's packet missing: ours stand", false, true, {0, 0}, true},
        {"lost, merged", true, false, {0, 0}, false},
        // Cars that finish close together: each cabinet may rank its own car first, and the
        // merged totals, the same on both, decide.
        {"first here, second by the merged totals", true, true, {59374, 59255}, false},
        {"second here, first by the merged totals", true, false, {59255, 59374}, true},
        {"only the player's car has a total", true, false, {59255, 0}, true},
        {"equal totals: the ranking here stands", true, true, {59255, 59255}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        start();
        racing(rc() + 100);
        own->rank = c.playerFirst ? 0 : 1;
        other->rank = c.playerFirst ? 1 : 0;
        // The difference is seen from the player: positive when the player is ahead, negative when
        // behind.
        race->setDifference(c.playerFirst ? 1.0f : -1.0f);
        reachGoal();
        ASSERT_TRUE(until(seqNetRace::STATE_GOAL_EXCHANGE));
        // The state reads 8 once its first tick has run: that tick's packet waits already.
        std::vector<sGoalRecord> sent = goalsReceived();
        EXPECT_EQ(sent.size(), 1u);
        const sGoalRecord ownGoal = screen->goal.own;
        if (c.peerGoal) {
            sGoalRecord peer = ownGoal;
            // The merge takes the mean of both measurements, so a peer value 2 higher moves the
            // result up by 1: from 1 and 3 to 2, or, for the lost case, from -1 and 1 to 0.
            peer.difference = ownGoal.difference + 2.0f;
            if (c.peerTotals[0] != 0 || c.peerTotals[1] != 0) {
                // Ours has none, so the merge takes the peer's.
                ASSERT_EQ(ownGoal.total[0], 0u);
                ASSERT_EQ(ownGoal.total[1], 0u);
                peer.total[0] = c.peerTotals[0];
                peer.total[1] = c.peerTotals[1];
            }
            peerSendsGoal(peer);
        }
        const uint32_t from = clock;
        // Read as they come: unread datagrams would fill the socket's buffer.
        for (int i = 0; i < 400 && screen->state != seqNetRace::STATE_RESULT; ++i) {
            frame();
            const std::vector<sGoalRecord> more = goalsReceived();
            sent.insert(sent.end(), more.begin(), more.end());
        }
        ASSERT_EQ(screen->state, seqNetRace::STATE_RESULT);
        EXPECT_EQ(clock - from, 3010u) << "the 3 s exchange";
        EXPECT_EQ(int32_t(sent.size()), screen->goalsSent) << "every packet reached the peer";
        ASSERT_FALSE(sent.empty());
        // The packets carry this cabinet's own measurement to the end, never the merged mean.
        // Otherwise the peer would average a value that already contains its own.
        EXPECT_FLOAT_EQ(sent.back().difference, ownGoal.difference);
        if (!c.peerGoal)
            EXPECT_EQ(sent.size(), 301u) << "sent every tick of the 3 s while nothing was merged";
        else
            EXPECT_EQ(sent.size(), 2u) << "none after the merge";
        EXPECT_EQ(screen->goal.state, c.peerGoal ? online_race::GoalExchange::MERGED
                                                 : online_race::GoalExchange::SENDING);
        EXPECT_FLOAT_EQ(race->getDifference(), ownGoal.difference + (c.peerGoal ? 1.0f : 0.0f));
        EXPECT_EQ(screen->won, c.won);
        const uint32_t* mine = session.getPlayer()->data.battleCounters;
        const uint32_t* theirs = opponent->data.battleCounters;
        EXPECT_EQ(mine[0], 1u);
        EXPECT_EQ(theirs[0], 1u) << "the opponent's copy too";
        EXPECT_EQ(mine[1], c.won ? 1u : 0u);
        EXPECT_EQ(theirs[1], c.won ? 0u : 1u);
        EXPECT_EQ(mine[2] + theirs[2], 0u);
        EXPECT_EQ(cue(c.won ? "SONG:WIN" : "SONG:LOSE"), 1);
        const uint32_t shown = clock;
        runOut();
        EXPECT_EQ(parent->code, seqNetRace::EXIT_RESULT);
        // The result stays up for 9 s before the scene ends, with the same 40 ms of room for the
        // state changes.
        EXPECT_GE(clock - shown, 9000u);
        EXPECT_LE(clock - shown, 9040u);
        EXPECT_EQ(netEvents(1), 1u);
        EXPECT_EQ(netEvents(3) + netEvents(2), 0u);
    }
}

// A loser half a metre short of the line has covered 99.99% of the course, not 100%: the settled
// battle's log line must not say both "did not reach the goal" and "100%".
TEST_F(NetRaceTest, TheSettledLogShowsALoserShortOfTheLineShortOfTheWholeCourse)
{
    start();
    racing(rc() + 100);
    own->rank = 1;
    other->rank = 0;
    own->condition = cActor::ACTOR_CONDITION_RACE;
    other->condition = cActor::ACTOR_CONDITION_GOAL;
    // 99.996% would round up to 100.00 at two decimals, so the log must cut it off to 99.99. The
    // opponent's 100.04% on the run-out is shown as 100.00, so the figure is also held at the
    // whole course.
    race->getProgress(0)->fRaceRatio = 0.99996f;
    // Past the line, on the run-out.
    race->getProgress(1)->fRaceRatio = 1.0004f;
    race->setDifference(-0.5f);
    reachGoal();
    ASSERT_TRUE(until(seqNetRace::STATE_GOAL_EXCHANGE));
    // Only the exchange is captured, as that is where the battle is settled and logged. The
    // capture is ended before the ASSERT below, so a failure there does not leave stdout
    // redirected.
    testing::internal::CaptureStdout();
    for (int i = 0; i < 400 && screen->state != seqNetRace::STATE_RESULT; ++i) {
        frame();
        // The packets are not looked at; they are read only to keep the socket's buffer from
        // filling.
        goalsReceived();
    }
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_EQ(screen->state, seqNetRace::STATE_RESULT);
    EXPECT_FALSE(screen->won);
    EXPECT_NE(out.find("did not reach the goal, lost (99.99% of the course, the opponent 100.00%)"),
              std::string::npos)
        << out;
}

// The peer's goal packet that comes while we race: one naming no finisher (the peer timed up)
// times ours up at once, one with a finisher is held until our race reaches its goal; either is
// merged in the exchange's first tick.
TEST_F(NetRaceTest, ThePeersGoalWhileWeRaceIsHeldAndItsTimeUpIsOurs)
{
    const struct
    {
        const char* name;
        // Totals of {0, 0} name no finisher, which means the peer's race ended on time. A single
        // total, as in {0, 61200}, is a finish by the opponent's car and must not end our race.
        uint32_t peerTotals[2];
        bool timesUp;
    } cases[] = {
        {"the peer timed up", {0, 0}, true},
        {"the peer's car finished", {0, 61200}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        start();
        racing(rc() + 100);
        leaderAt(0.5f);
        race->setDifference(1.0f);
        sGoalRecord peer;
        peer.total[0] = c.peerTotals[0];
        peer.total[1] = c.peerTotals[1];
        peer.difference = 3.0f;
        peerSendsGoal(peer);
        // A single frame has to be enough: frame() hands the packet to the scene before its tick,
        // and the time up must show in that same tick.
        frame();
        if (c.timesUp) {
            EXPECT_EQ(race->getState(), cRace::RACE_STATE_END);
            EXPECT_EQ(race->getAbortReason(), cRace::ABORT_REASON_TIME_UP);
        } else {
            for (int i = 0; i < 100; ++i)
                frame();
            EXPECT_EQ(screen->state, seqNetRace::STATE_RACING) << "our race runs on";
            reachGoal();
        }
        ASSERT_TRUE(until(seqNetRace::STATE_GOAL_EXCHANGE));
        EXPECT_EQ(screen->goal.state, online_race::GoalExchange::MERGED)
            << "the held packet merged in the exchange's first tick";
        // The first tick sends our packet and merges the held one, so nothing more is sent. A peer
        // packet that comes only during the exchange costs a second one.
        EXPECT_EQ(goalsReceived().size(), 1u);
        EXPECT_FLOAT_EQ(screen->goal.result.difference, 2.0f) << "the mean of 1 and 3";
        EXPECT_EQ(screen->goal.result.total[1], c.peerTotals[1]) << "ours has none: the peer's stands";
        runOut();
        EXPECT_EQ(parent->code, seqNetRace::EXIT_RESULT);
    }
}

TEST_F(NetRaceTest, TheDisconnectCountIsRaisedOnEntryAndTakenBackOnEveryOrderlyEnd)
{
    // How each ending is brought about: with no stream the first 30 s wait runs out; silence with
    // the leader at a tenth and no earlier loss breaks the race off; a goal without a peer packet
    // runs through the exchange to a result.
    enum Ending { NOT_SYNCHRONISED, BROKEN_OFF, RESULT };
    struct Case
    {
        const char* name;
        Ending ending;
        long code;
    } cases[] = {
        {"not synchronised", NOT_SYNCHRONISED, seqNetRace::EXIT_NOT_SYNCHRONISED},
        {"broken off", BROKEN_OFF, seqNetRace::EXIT_BROKEN_OFF},
        {"a result", RESULT, seqNetRace::EXIT_RESULT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // Fetched after SetUp, because each pass replaces the cSystem that owns the bookkeeping
        // and an earlier pointer would dangle.
        const cBookKeeping* book = machine->getBookKeeping();
        start();
        EXPECT_EQ(book->getCheatCounter0(), 1u) << "raised when the race scene starts";
        if (c.ending != NOT_SYNCHRONISED) {
            racing(rc() + 100);
            EXPECT_EQ(book->getCheatCounter0(), 1u) << "a cut mid-race would leave it raised";
            if (c.ending == BROKEN_OFF) {
                leaderAt(0.1f);
                streamFollows = false;
            } else {
                reachGoal();
            }
        }
        runOut(80000);
        EXPECT_EQ(parent->code, c.code);
        EXPECT_EQ(book->getCheatCounter0(), 0u) << "taken back before the scene ended";
    }
}

TEST_F(NetRaceTest, TheTakeBackWaitsForTheRaisesCardWrite)
{
    const cBookKeeping* book = machine->getBookKeeping();
    start();
    // The card unit still writes the raised count when the stream wait runs out.
    screen->job.state = cJobDesc::STATE_RUNNING;
    ASSERT_TRUE(until(seqNetRace::STATE_SYNC_FAILED, 40000));
    for (int i = 0; i < 400; ++i)
        frame();
    EXPECT_EQ(parent->ended, 0) << "the scene waits for the card";
    EXPECT_EQ(book->getCheatCounter0(), 1u) << "no second request on a busy descriptor";
    screen->job.state = cJobDesc::STATE_DONE;
    runOut();
    EXPECT_EQ(parent->code, seqNetRace::EXIT_NOT_SYNCHRONISED);
    EXPECT_EQ(book->getCheatCounter0(), 0u);
}

// The network set-up background and the waiting banner: from the stream wait, through the start
// time's, until the start screen or the failed start.
TEST_F(NetRaceTest, TheSetUpBackgroundAndTheBannerShowWhileTheStartIsAwaited)
{
    const auto shown = [](const cVeloEffect* effect) {
        return effect != nullptr && effect->visible != 0 && effect->active != 0;
    };
    for (bool synchronised : {true, false}) {
        SCOPED_TRACE(synchronised ? "the start came" : "no start time");
        TearDown();
        SetUp();
        start();
        ASSERT_NE(screen->setupBack, nullptr);
        ASSERT_TRUE(until(seqNetRace::STATE_WAIT_STREAM));
        ASSERT_NE(screen->netErrorNotice, nullptr);
        EXPECT_TRUE(shown(screen->setupBack));
        // The notice object already exists in the stream wait, but it must stay hidden until an
        // opponent is lost during a race.
        EXPECT_FALSE(shown(screen->netErrorNotice));
        g_streamOn = true;
        ASSERT_TRUE(until(seqNetRace::STATE_WAIT_START));
        EXPECT_TRUE(shown(screen->setupBack));
        EXPECT_GT(screen->bannerFrames, 0) << "the banner over the stream wait";
        if (!synchronised) {
            ASSERT_TRUE(until(seqNetRace::STATE_SYNC_FAILED, 80000));
            EXPECT_FALSE(shown(screen->setupBack)) << "gone with the failed start";
            const int32_t drawn = screen->bannerFrames;
            frame();
            EXPECT_EQ(screen->bannerFrames, drawn) << "no banner once the start has failed";
            runOut();
            EXPECT_EQ(parent->code, seqNetRace::EXIT_NOT_SYNCHRONISED);
            continue;
        }
        match.startTimeValue = rc() + 500;
        // The state read after a frame is the one that frame ran and drew in.
        int32_t drawn = screen->bannerFrames;
        for (int i = 0; i < 2000 && parent->ended == 0; ++i) {
            // Taken before each frame, so when the loop breaks it holds the count from before the
            // start screen's first tick. Comparing with it at the end therefore also proves that
            // this first tick drew no banner.
            drawn = screen->bannerFrames;
            frame();
            if (screen->state != seqNetRace::STATE_WAIT_START)
                break;
            EXPECT_TRUE(shown(screen->setupBack));
            EXPECT_EQ(screen->bannerFrames, drawn + 1) << "the banner every frame of the waits";
        }
        ASSERT_EQ(screen->state, seqNetRace::STATE_START_SCREEN);
        EXPECT_FALSE(shown(screen->setupBack));
        for (int i = 0; i < 10; ++i)
            frame();
        EXPECT_EQ(screen->bannerFrames, drawn) << "no banner over the start screen";
        EXPECT_FALSE(shown(screen->netErrorNotice));
    }
}

// The notice once the opponent is lost and the race goes on alone: 5 s, the last 2 s shown while
// bits 6 and 7 of the frame time are not both 0, then hidden for good.
TEST_F(NetRaceTest, TheNetworkErrorNoticeShowsFor5sBlinkingInItsLast2s)
{
    start();
    racing(rc() + 100);
    leaderAt(0.6f);
    streamFollows = false;
    for (int i = 0; i < 1500 && !race->isOpponentLost(); ++i) {
        EXPECT_EQ(screen->netErrorNotice->visible, 0) << "not before the opponent is lost";
        frame();
    }
    ASSERT_TRUE(race->isOpponentLost());
    const int32_t lostAt = rc();
    // The end is fixed on the race clock at the moment of the loss, so it does not move while the
    // race goes on.
    EXPECT_EQ(screen->noticeEnd, lostAt + seqNetRace::kNOTICE_MS);
    int steady = 0, blinkOn = 0, blinkOff = 0, after = 0;
    // 700 frames are 7 s: the 5 s of the notice and 2 s more to see that it stays hidden. Each
    // pass looks at what the previous frame drew, then steps on.
    for (int i = 0; i < 700; ++i) {
        const int32_t left = screen->noticeEnd - rc();
        const bool on = screen->netErrorNotice->visible != 0;
        if (left < 0) {
            EXPECT_FALSE(on) << left << " ms past its end";
            ++after;
        } else if (left <= 2000) {
            // 0xC0 covers the bits worth 64 and 128, so in each 256 ms of frame time the notice is
            // hidden for the first 64 and shown for the other 192. At 1030, which is 6 past 1024,
            // it is hidden; at 1100, 76 past, it is shown. The blink runs on the frame time, not
            // on the race clock.
            EXPECT_EQ(on, (uint32_t(cTimer::now()) & 0xC0u) != 0) << left << " ms left";
            ++(on ? blinkOn : blinkOff);
        } else {
            EXPECT_TRUE(on) << left << " ms left";
            ++steady;
        }
        frame();
    }
    // The time left runs from 5000 down to 2010 in steps of 10, which makes (5000 - 2010) / 10 + 1
    // = 300 frames. At exactly 2000 the blinking has begun.
    EXPECT_EQ(steady, 300) << "3 s shown throughout";
    EXPECT_GT(blinkOn, 0);
    EXPECT_GT(blinkOff, 0);
    EXPECT_GT(after, 0);
    EXPECT_EQ(screen->state, seqNetRace::STATE_RACING);
}

} // namespace net_race_test
