// The online battle's controller with the program's own race, driver-class result, result and
// continue, the opponent's car stream arriving through a real socket on loopback and the
// opponent's cabinet going away by closing it: cut in the countdown, the race is broken off
// (abort reason 6, dialog 6019) and the mode searches again; cut past halfway, the race runs on
// alone to a no contest and the continue taken after it is not billed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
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
#include "car/cNetTolvaCarReceiver.h"
#include "car/pktVehicleTolva.h"
#include "carmodel/spec/cCarSpec.h"
#include "net/cMatchInterface.h"
#include "net/cNetStatMonitor.h"
#include "net/cQuarnetWrapper.h"
#include "net/cUDPClient.h"
#include "net/cUDPSocket.h"
#include "platform/netservice/TestHooks.h"
#include "player/cCardIF.h"
#include "player/cGameSession.h"
#include "player/cPlayer.h"
#include "player/cPlayerDB.h"
#include "player/database/cGameDB.h"
#include "player/sSessionHooks.h"
#include "race/base/cRace.h"
#include "seq/common/ModeScreen.h"
#include "seq/online/seqNetBattleMode.h"
#include "seq/online/seqNetContinue.h"
#include "seq/online/seqNetRace.h"
#include "ui/screens/rscDialogMessages.h"

namespace net_disconnect_test {

// One value for both ends of the stream: ScriptedSelect builds the receiver with it and frame()
// writes it as the sender of each car state.
constexpr uint32_t kPEER_ID = 0x0B77D402u;

// Filled by the screen makers and by sendRaceStartReady. It is a global, like the other g_
// variables, because the makers and hooks are plain function pointers and cannot capture the
// fixture. The tests compare the whole list, so an extra or missing screen fails them.
std::vector<std::string> g_trace; // the scripted screens made, and the match calls
std::vector<std::string> g_cues;
// While this is -1 the race screen stays in its wait for the start; toCountdown sets it to a
// moment on the race clock shortly ahead.
int32_t g_startTime = -1;  // the match server's start time once the test gives it
int g_leaves = 0;
// Set by makeRace and cleared by each other screen maker, so raceIn does not read the state of a
// race screen that has been replaced.
seqNetRace* g_race = nullptr; // while the race screen runs
// The other makers do not clear this one. It is good for reading only until the continue screen
// ends, so the test stops using it once the answer has been given.
seqNetContinue* g_continue = nullptr;
cNetTolvaCarReceiver* g_receiver = nullptr;
cActor* g_own = nullptr;
cActor* g_other = nullptr;
cPlayer* g_opponent = nullptr; // the session's, made with the online race
// Taken through rc() just before the send. After cut() it stays as it was and is the point from
// which the silence is measured.
int32_t g_lastSent = 0;         // the race clock of the peer's last car state

// Answers each call at once. The test steers it through g_startTime and reads it back through
// g_leaves and the "ready" entry in g_trace.
class ScriptedMatch : public cMatchInterface
{
public:
    // Index 0 is this cabinet, in step with setSeat(0) in SetUp and with g_own being actor 0 on
    // the race.
    ScriptedMatch() { opponent.ownIndex = 0; }
    int initialize() override { return 1; }
    void cleanup() override {}
    int entry() override { return 1; }
    // The comma operator counts the call and then returns 1, whatever the count is.
    int leave() override { return ++g_leaves, 1; }
    int requestOpponentInfo() override { return 1; }
    int getProgress() override { return nProgress; }
    int getResult() override { return 0; }
    void sendCourseSelectReady() override {}
    void sendCourseNumber(unsigned long, bool) override {}
    uint32_t getCourseNumber() override { return 0; }
    bool isBoostEnable() override { return false; }
    void sendRaceStartReady() override { g_trace.push_back("ready"); }
    int getStartTime() override { return g_startTime; }
};

// Allocated here and deleted by the destroy hook that SetUp installs, so the two must stay a pair.
cMatchInterface* makeMatch()
{
    return new ScriptedMatch;
}

// The matching select ends at once with an opponent the first time; a later search stays open.
class ScriptedMatching : public cSequence
{
public:
    void onTick(void*) override
    {
        if (first) {
            result = 0;
            kill();
        }
    }
    void makeName() override { setName("matching"); }
    // makeMatching overwrites this for each search. With false, onTick does nothing, the mode
    // rests in matching and the test can look at its state there.
    bool first = true;
};

// The condition select's end: the two cars on the race, the opponent's a network car listening
// on the cabinet's UDP client, and the race clock at 100 s.
class ScriptedSelect : public cSequence
{
public:
    // Runs for a single tick and needs the session to hold its race and opponent already. Once
    // g_receiver is set, frame() starts sending car states, so the stream begins with the frame
    // after this one.
    void onTick(void*) override
    {
        cGameSession* session = cGameSession::_pInstance;
        cRace* race = session->getRace();
        // Gives null if the opponent is not a cPlayer; toCountdown asserts on that before any test
        // reads the record.
        g_opponent = dynamic_cast<cPlayer*>(session->getOpponent());
        g_own = new cActor(session->getPlayer(), nullptr);
        g_receiver = new cNetTolvaCarReceiver(kPEER_ID);
        g_other = new cActor(session->getOpponent(), g_receiver);
        race->addActor(0, g_own);
        race->addActor(1, g_other);
        g_receiver->init(0);
        // The offset is the timer's value less 100,000 ms and may be negative, hence the signed
        // cast. With the timer at 1,500 the offset is -98,500, and rc() gives 1,500 + 98,500 =
        // 100,000.
        race->setClock(0, int32_t(cTimer::now()) - 100000);
        result = 0;
        kill();
    }
    void makeName() override { setName("select"); }
};

// Searches made so far in the test; SetUp puts it back to 0 so that each test gets its opponent on
// the first one.
int g_searches = 0;

cSequence* makeMatching(seqNetBattleMode&, int32_t, bool)
{
    g_trace.push_back("matching");
    g_race = nullptr;
    auto* screen = new ScriptedMatching;
    // The old value is compared: the first search sees 0 and ends with an opponent, the second
    // sees 1 and stays open.
    screen->first = g_searches++ == 0;
    return screen;
}
cSequence* makeSelect(seqNetBattleMode&, int32_t, bool)
{
    g_trace.push_back("select");
    g_race = nullptr;
    return new ScriptedSelect;
}
// Builds the program's own screen and keeps a typed pointer to it. It has to go through kBUILT:
// seqNetBattleMode::screens holds this very function during the test, and calling that would
// recurse without end. The static_cast relies on the entry at STATE_RACE making a seqNetRace.
cSequence* makeRace(seqNetBattleMode& mode, int32_t code, bool flag)
{
    g_trace.push_back("race");
    g_race = static_cast<seqNetRace*>(seqNetBattleMode::kBUILT.screen[seqNetBattleMode::STATE_RACE](mode, code, flag));
    return g_race;
}
// A maker is a bare function pointer with no room for extra data, so the state is a template
// argument and each state gets its own instance. The name goes into the trace before the real
// screen is built.
template <int32_t State>
cSequence* makeBuilt(seqNetBattleMode& mode, int32_t code, bool flag)
{
    g_trace.push_back(State == seqNetBattleMode::STATE_CLASS_RESULT ? "class"
                      : State == seqNetBattleMode::STATE_RESULT    ? "result"
                                                                   : "slot");
    g_race = nullptr;
    return seqNetBattleMode::kBUILT.screen[State](mode, code, flag);
}
cSequence* makeContinue(seqNetBattleMode& mode, int32_t code, bool flag)
{
    // The code and the flag are part of the entry, so the trace also checks what the mode hands
    // over: code 1 with a false flag reads "continue(1,0)".
    g_trace.push_back("continue(" + std::to_string(code) + (flag ? ",1)" : ",0)"));
    g_race = nullptr;
    g_continue = static_cast<seqNetContinue*>(
        seqNetBattleMode::kBUILT.screen[seqNetBattleMode::STATE_CONTINUE](mode, code, flag));
    return g_continue;
}

// Indexed by the mode's STATE_ values, so the position of an entry matters and is not the running
// order: the result stands before the class result here, while the trace shows "class" before
// "result".
const seqNetBattleMode::Screens kSCREENS = {
    {nullptr, &makeMatching, &makeSelect, nullptr, nullptr, nullptr, &makeRace,
     &makeBuilt<seqNetBattleMode::STATE_RESULT>, &makeBuilt<seqNetBattleMode::STATE_AVATAR_SLOT>,
     &makeBuilt<seqNetBattleMode::STATE_CLASS_RESULT>, &makeContinue},
    &makeMatch,
};

// There are no coins and never enough credit, but free play is on, so the continue in the second
// test is taken without a coin.
class FreeCredit : public cCredit
{
public:
    bool isEnough() override { return false; }
    bool isFreePlay() override { return true; }
    int32_t getCoinCost(bool, CREDIT_MODE) override { return 1; }
    int32_t getCoins() override { return 0; }
    void displayCreditInfo(unsigned long, bool) override {}
    void setCreditParam() override {}
    void execute() override {}
};

// The database server answers every update at once with success.
class DB : public cPlayerDB
{
public:
    int updateCalls = 0;
    // The result is written before the state is stored as done, so code that waits for STATE_DONE
    // finds the result in place. Swapping the two would let it read an unset one.
    int32_t update(cJobDesc* job, cPlayerData*) override
    {
        ++updateCalls;
        cCardIF::setJobResult(job, 0);
        job->state.store(cJobDesc::STATE_DONE);
        return 0;
    }
    // This and the operations below return 1 and leave the job untouched; update alone completes
    // one.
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

// Does nothing on prepare, so the default sGameSetting that SetUp puts in stays as it is.
class Rules : public cGameDB
{
public:
    void prepare() override {}
};

// Whether one of the record's lines, in both languages, carries the text.
bool holds(const sDialogMsg& record, const char* text)
{
    // Lines may be null and are skipped. The text need not stand on the same line in both
    // languages, but a record that has it in one language alone gives false.
    bool japanese = false, english = false;
    for (int i = 0; i < 6; ++i) {
        japanese = japanese || (record.japanese[i] && std::strstr(record.japanese[i], text));
        english = english || (record.english[i] && std::strstr(record.english[i], text));
    }
    return japanese && english;
}

// Stands above the mode and counts its ends. A count other than 0 stops raceIn, and the first test
// uses 0 as proof that the mode is still searching.
class ModeParent : public cSequence
{
public:
    int ended = 0;
    void childTerminationHandler(long, long) override { ++ended; }
    void makeName() override { setName("ModeParent"); }
};

// Wires a whole cabinet from members and points the program's singletons at them, then moves
// everything by hand through frame(). Time passes only there, in 10 ms steps, so the tests can ask
// for exact durations although the car states travel through real sockets.
class NetDisconnectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The globals outlive the fixture, so whatever the previous test left, stale car and
        // screen pointers included, is cleared first.
        g_trace.clear();
        g_cues.clear();
        g_startTime = -1;
        g_leaves = g_searches = 0;
        g_race = nullptr;
        g_continue = nullptr;
        g_receiver = nullptr;
        g_own = g_other = nullptr;
        g_opponent = nullptr;
        // mkdtemp writes the final name into this buffer, so it must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/net_disconnect_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        ASSERT_EQ(amBackupInit(folder.c_str()), AM_BACKUP_OK);
        machine = std::make_unique<cSystem>();
        cBackup::_bResident = true;
        machine->getBackup()->create();
        machine->setCredit(std::make_unique<FreeCredit>());
        machine->_config._nStrWinLimitQuarnet = 3;
        cSystem::_pInstance = machine.get();
        machine->getBookKeeping()->inGameModePlay(1);
        seq_common::setCueProbe([](const char* cue) { g_cues.push_back(cue); });
        savedRace = g_gameSessionRaceHooks;
        // Starts from an empty set of race hooks, while the session hooks below keep their values
        // except for the three replaced. Both sets are saved and put back in TearDown.
        g_gameSessionRaceHooks = sGameSessionRaceHooks{};
        g_gameSessionRaceHooks.create = [](long code, cTextureCombiner*) { return new cRace(code); };
        g_gameSessionRaceHooks.destroy = [](cRace* race) { delete race; };
        // Ignores the index asked for and gives the own car's rank, which leader() sets; before
        // the cars exist it is 1.
        g_gameSessionRaceHooks.getPlayerRank = [](const cRace*, int32_t) { return g_own ? g_own->rank : 1; };
        savedSession = g_sessionHooks;
        g_sessionHooks.leave = [](cMatchInterface* m) { return m->leave(); };
        // Frees what makeMatch allocated, after its cleanup.
        g_sessionHooks.destroy = [](cMatchInterface* m) {
            m->cleanup();
            delete m;
        };
        g_sessionHooks.getProgress = [](cMatchInterface* m) { return m->getProgress(); };
        cSequenceManager::_pInstance = &manager;
        cTimer::_pInstance = &timer;
        cUi::pInstance = &ui;
        cPlayerDB::_pInstance = &db;
        rules.setting = std::make_unique<sGameSetting>();
        cGameDB::_pInstance = &rules;
        session.initialize();
        cGameSession::_pInstance = &session;
        session.setSeat(0);
        cCarSpec car;
        car.init();
        car.carId = 0x0101;
        session.getPlayer()->data.garage.cars[0] = car;
        session.getPlayer()->data.garage.carCount = 1;
        session.getPlayer()->data.garage.currentCar = 0;
        // Empties the recorded service calls, so billing() counts this test's alone.
        netservice::test::reset();
        // Client, link and servers are all reported as up, which leaves the peer's silence as the
        // one loss the race can notice.
        wrapper.clientRunning.store(true);
        wrapper.serviceAvailable.store(true);
        cQuarnetWrapper::_pInstance = &wrapper;
        monitor.setLinkUp(true);
        monitor.bStoreNotConfirmed = false;
        monitor.bDBServerAlive = true;
        monitor.bMatchServerAlive = true;
        cNetStatMonitor::_pInstance = &monitor;
        // The cabinet's UDP client on loopback; its peer, the opponent's cabinet, the test's socket.
        client.initialize();
        client.nBindAddress = cHostEntry::kLOOPBACK;
        // Port 0 lets the system choose a free port for the client, as it does for the peer's
        // socket below. The real numbers are read back with receivePort() and localPort(), so no
        // fixed port can be taken already.
        cHostEntry any;
        any.set(cHostEntry::kLOOPBACK, 0);
        ASSERT_EQ(client.create(any, any), 0);
        peerSocket.open();
        peerSocket.bindTo(0, cHostEntry::kLOOPBACK);
        cHostEntry peerHost;
        peerHost.set(cHostEntry::kLOOPBACK, peerSocket.localPort());
        client.setPeerHost(peerHost);
        cUDPClient::_pInstance = &client;
        // Possible only after create(), since the port is not known before.
        toCabinet.set(cHostEntry::kLOOPBACK, client.receivePort());
        // Must be in place before toCountdown makes the mode; it is a static, so TearDown puts
        // kBUILT back for other tests.
        seqNetBattleMode::screens = kSCREENS;
        parent = new ModeParent;
        parentSlot = manager.regist(parent, -1);
        frame();
    }
    void TearDown() override
    {
        // The sequences go first, and get three passes to wind up, while the singletons and hooks
        // they use are still set.
        manager.forceTerminate(parentSlot);
        manager.killSequence(parentSlot);
        for (int i = 0; i < 3; ++i)
            manager.routine(false);
        seqNetBattleMode::screens = seqNetBattleMode::kBUILT;
        // Cleared before the client is destroyed, so the singleton does not point at a closed
        // client.
        cUDPClient::_pInstance = nullptr;
        client.destroy();
        cNetStatMonitor::_pInstance = nullptr;
        cQuarnetWrapper::_pInstance = nullptr;
        cGameSession::_pInstance = nullptr;
        // The session has to go while the test's hooks are installed, since these delete the race
        // and the match that the test's makers allocated. The saved hooks return only further
        // down.
        session.destroy();
        cGameDB::_pInstance = nullptr;
        cPlayerDB::_pInstance = nullptr;
        cUi::pInstance = nullptr;
        cUi::lightPatternMask[0] = 0;
        cTimer::_pInstance = nullptr;
        cSequenceManager::_pInstance = nullptr;
        g_gameSessionRaceHooks = savedRace;
        g_sessionHooks = savedSession;
        seq_common::setCueProbe(nullptr);
        cSystem::_pInstance = nullptr;
        machine.reset();
        netservice::test::reset();
        const std::string command = "rm -rf '" + folder + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }
    cRace* race() const { return session.getRace(); }
    // The race clock in ms, a different measure from getRaceTime(): it stands at 100,000 when the
    // select ends and already runs while the race waits for its start. The start time and the
    // silence are both given in it.
    int32_t rc() const { return int32_t(cTimer::now()) - race()->getTimeOffset(); }
    // One 10 ms frame: the opponent's cabinet sends its car state while its socket is open,
    // the client reads what came, the network car takes what is due (the race frame's tick of
    // the car programs), then the sequences run.
    void frame(uint32_t pressed = 0)
    {
        if (peerOpen && g_receiver && race()) {
            pktVehicleTolva p;
            p.sender = kPEER_ID;
            // The packet carries the race time, while g_lastSent keeps the same moment on the race
            // clock.
            p.raceTime = race()->getRaceTime();
            g_lastSent = rc();
            uint8_t bytes[pktVehicleTolva::kSIZE];
            writeVehicleTolva(p, bytes);
            ASSERT_EQ(peerSocket.sendTo(toCabinet, bytes, pktVehicleTolva::kSIZE), long(pktVehicleTolva::kSIZE));
            // Arrival is real time, not stepped time, so this waits up to about 200 ms for the
            // datagram. Without the wait a packet could slip into a later frame and the exact
            // silence the tests expect would vary.
            for (int i = 0; i < 200 && !client.pollOnce(); ++i)
                usleep(1000);
        }
        while (client.pollOnce()) {
        }
        // The car pointers are not cleared when a race is destroyed. Asking for the race and for
        // its actor 1 first keeps the tick off a car that has gone with it.
        if (g_receiver && race() && g_other && race()->getActor(1) == g_other)
            g_receiver->tick(uint32_t(race()->getRaceTime()));
        // The clock moves after the packet is taken: a car state sent at T is in place when the
        // sequences run at T + 10.
        clock += 10;
        cTimer::advanceFrame(clock);
        // The key is set for this one pass of the sequences and cleared after it, so a press lasts
        // a single frame.
        ui._ulTrigger = pressed;
        manager.routine(false);
        ui._ulTrigger = 0;
        // Whatever the cabinet sent the peer is read off, so the socket's buffer never fills.
        if (peerOpen) {
            uint8_t in[256];
            cHostEntry from;
            while (peerSocket.receiveFrom(&from, in, sizeof in) > 0) {
            }
        }
    }
    // Runs frames until the race screen is in the wanted state. The state is tested before each
    // frame, so being there already costs no frame, and with a limit of 10 a state reached by the
    // tenth frame is not seen. It gives false when the frames run out or the mode ends.
    bool raceIn(int32_t wanted, int limit)
    {
        for (int i = 0; i < limit && parent->ended == 0; ++i) {
            if (g_race && g_race->state == wanted)
                return true;
            frame();
        }
        return false;
    }
    // The opponent's cabinet goes away.
    void cut()
    {
        // Both steps are needed: closing ends the stream, and the flag keeps frame() from sending
        // or reading on the closed socket. The cabinet's own client stays open and merely hears
        // nothing more.
        peerSocket.close();
        peerOpen = false;
    }
    // The mode to the race's countdown, as the race frame would move the race's own states.
    void toCountdown()
    {
        manager.regist(new seqNetBattleMode, parentSlot);
        // A failed ASSERT returns from this helper alone, so the tests call it inside
        // ASSERT_NO_FATAL_FAILURE to stop as well.
        ASSERT_TRUE(raceIn(seqNetRace::STATE_WAIT_START, 4000));
        ASSERT_NE(g_opponent, nullptr);
        EXPECT_GT(g_receiver->takenPackets, 0) << "the stream came through the socket";
        // Ten frames ahead: with the race clock at 104,000 the start is at 104,100.
        g_startTime = rc() + 100;
        ASSERT_TRUE(raceIn(seqNetRace::STATE_COUNTDOWN, 40000));
        race()->setState(cRace::RACE_STATE_START_WAIT);
    }
    // Sets ranks and progress together, since the race does not work them out here.
    // leader(g_other, 0.6f) gives the opponent rank 0 and 0.6 of the race, the own car rank 1 and
    // 0.3.
    void leader(cActor* first, float share)
    {
        cActor* second = first == g_own ? g_other : g_own;
        first->rank = 0;
        second->rank = 1;
        race()->getProgress(first == g_own ? 0 : 1)->fRaceRatio = share;
        race()->getProgress(first == g_own ? 1 : 0)->fRaceRatio = share * 0.5f;
    }
    // The kinds as the tests use them: 2 is a race broken off, 3 a battle that ended disconnected;
    // 1 is expected to stay at 0 in both.
    uint16_t netEvents(long kind) const { return machine->getBookKeeping()->getNetError(kind); }
    size_t billing() const { return netservice::test::calls().reportItems.size(); }

    std::string folder;
    std::unique_ptr<cSystem> machine;
    sGameSessionRaceHooks savedRace;
    sSessionHooks savedSession;
    cSequenceManager manager;
    cTimer timer;
    cUi ui;
    DB db;
    Rules rules;
    cGameSession session;
    cQuarnetWrapper wrapper;
    cNetStatMonitor monitor;
    cUDPClient client;
    cUDPSocket peerSocket;
    bool peerOpen = true;
    cHostEntry toCabinet;
    ModeParent* parent = nullptr;
    int32_t parentSlot = -1;
    // In ms; frame() alone advances it and hands it to cTimer.
    uint32_t clock = 1000;
};

TEST_F(NetDisconnectTest, CutInTheCountdownBreaksTheRaceOffAndSearchesAgain)
{
    ASSERT_NO_FATAL_FAILURE(toCountdown());
    // The leader is at 0.1, well short of halfway, which is what sets this case apart from the 0.6
    // of the next test.
    leader(g_own, 0.1f);
    cut();
    // The silence counts from the last car state taken; racing from race time 0.
    const int32_t lastHeard = g_lastSent;
    ASSERT_TRUE(raceIn(seqNetRace::STATE_RACING, 2000));
    race()->setState(cRace::RACE_STATE_RACE);
    // 2,000 frames are 20 s, twice the silence needed, so a cut that goes unnoticed fails the
    // checks below and does not hang.
    for (int i = 0; i < 2000 && race()->getAbortReason() == cRace::ABORT_REASON_NONE; ++i)
        frame();
    // Read before raceIn, which may run more frames and would lengthen the measured silence.
    const int32_t silent = rc() - lastHeard;
    ASSERT_TRUE(raceIn(seqNetRace::STATE_BROKEN_OFF, 10));
    // With the last state at T, the frame at T + 10,000 has exactly 10 s and is not yet past the
    // limit; the next one, at T + 10,010, is.
    EXPECT_EQ(silent, 10000 + 10) << "the first frame past 10 s of silence";
    EXPECT_EQ(int32_t(race()->getAbortReason()), 6);
    EXPECT_FALSE(race()->isOpponentLost()) << "broken off, not run on alone";
    EXPECT_EQ(session.getMatchingLostCounterBackground(), 1);
    ASSERT_EQ(g_race->dialogShown, &rscDialogMessages::disconnect_first_reconnect());
    EXPECT_TRUE(holds(*g_race->dialogShown, "(6019)"));
    // 3 s of the dialog, then back to matching through leaving the match.
    const uint32_t from = clock;
    for (int i = 0; i < 1000 && g_trace.back() != "matching"; ++i)
        frame();
    EXPECT_GE(clock - from, 3000u);
    // Five frames of room for the steps between the dialog's end and the new search.
    EXPECT_LE(clock - from, 3050u);
    // No class result, result or continue appears: the mode goes from the race straight to a new
    // search.
    EXPECT_EQ(g_trace, (std::vector<std::string>{"matching", "select", "race", "ready", "matching"}));
    EXPECT_EQ(g_leaves, 1);
    EXPECT_EQ(race(), nullptr) << "the race destroyed on leaving the match";
    EXPECT_EQ(netEvents(2), 1u) << "broken off";
    EXPECT_EQ(netEvents(1) + netEvents(3), 0u);
    EXPECT_EQ(session.getPlayer()->data.battleCounters[0], 0u) << "no battle counted";
    EXPECT_EQ(machine->getBookKeeping()->getCheatCounter0(), 0u) << "the WAN count taken back";
    EXPECT_EQ(parent->ended, 0) << "the mode searches on";
}

TEST_F(NetDisconnectTest, CutPastHalfwayRunsOnAloneAndTheContinueIsNotBilled)
{
    ASSERT_NO_FATAL_FAILURE(toCountdown());
    ASSERT_TRUE(raceIn(seqNetRace::STATE_RACING, 2000));
    race()->setState(cRace::RACE_STATE_RACE);
    // The opponent leads past halfway when its cabinet goes.
    leader(g_other, 0.6f);
    // One second of racing with the stream still alive, so the cut falls within the race and not
    // in the countdown.
    for (int i = 0; i < 100; ++i)
        frame();
    cut();
    const int32_t lastHeard = g_lastSent;
    for (int i = 0; i < 2000 && !race()->isOpponentLost(); ++i)
        frame();
    ASSERT_TRUE(race()->isOpponentLost());
    EXPECT_EQ(rc() - lastHeard, 10000 + 10) << "the first frame past 10 s of silence";
    EXPECT_EQ(race()->getAbortReason(), cRace::ABORT_REASON_NONE) << "not broken off";
    EXPECT_NE(session.getFlags() & cGameSession::FLAG_NOT_REPORTED, 0u) << "bit 30 set";
    EXPECT_EQ(cGameSession::FLAG_NOT_REPORTED, 1u << 30);
    EXPECT_TRUE(g_receiver->disconnected) << "the opponent's car told to stop";
    // Alone to the goal, the opponent's car still ahead.
    for (int i = 0; i < 300; ++i)
        frame();
    EXPECT_EQ(g_race->state, seqNetRace::STATE_RACING);
    // No race frame runs here that could see the car reach the goal, so the test reports it,
    // reason and state together. The reason was still ABORT_REASON_NONE until now, as checked
    // above.
    race()->setAbortReason(cRace::ABORT_REASON_GOAL);
    race()->setState(cRace::RACE_STATE_GOAL);
    for (int i = 0; i < 4000 && !g_continue; ++i)
        frame();
    ASSERT_NE(g_continue, nullptr);
    EXPECT_EQ(g_trace, (std::vector<std::string>{"matching", "select", "race", "ready", "class", "result",
                                                 "continue(1,0)"}));
    // The casts give both pointers the same type, which the braced list needs.
    for (const cPlayer* driver : {static_cast<const cPlayer*>(session.getPlayer()), static_cast<const cPlayer*>(g_opponent)}) {
        EXPECT_EQ(driver->data.battleCounters[0], 1u);
        // Of the counters, 0 is the battles, 1 the wins and 2 the no contests; the opponent gets
        // its win below although the battle is a no contest.
        EXPECT_EQ(driver->data.battleCounters[2], 1u) << "a no contest in both records";
    }
    EXPECT_EQ(g_opponent->data.battleCounters[1], 1u) << "the opponent finished first";
    EXPECT_EQ(netEvents(3), 1u) << "a disconnected battle";
    EXPECT_EQ(netEvents(1) + netEvents(2), 0u);
    EXPECT_EQ(session.getMatchingLostCounterBackground(), 1) << "not reset after a cut battle";
    // The loser is asked and says yes: a free continue, not billed, the bit taken back.
    const uint16_t continuesBefore = machine->getBookKeeping()->getGameModeContinued(1);
    for (int i = 0; i < 2000 && g_continue->state != seqNetContinue::STATE_QUESTION; ++i)
        frame();
    ASSERT_EQ(g_continue->state, seqNetContinue::STATE_QUESTION);
    // By the time the question is shown the one update has been made, so the answer cannot come
    // ahead of it.
    EXPECT_EQ(db.updateCalls, 1) << "the record sent first";
    frame(cUi::KEY_START);
    // g_continue is not read any more from here; the new "matching" entry shows that the yes was
    // taken.
    for (int i = 0; i < 1000 && g_trace.back() != "matching"; ++i)
        frame();
    EXPECT_EQ(g_trace.back(), "matching") << "a continue: a new search";
    EXPECT_EQ(billing(), 0u) << "not billed";
    EXPECT_EQ(session.getFlags() & cGameSession::FLAG_NOT_REPORTED, 0u) << "bit 30 taken back";
    EXPECT_EQ(machine->getBookKeeping()->getGameModeContinued(1) - continuesBefore, 1);
    EXPECT_EQ(session.getMatchingLostCounterBackground(), 0) << "a continue resets the counters";
    EXPECT_EQ(g_leaves, 1);
}

} // namespace net_disconnect_test
