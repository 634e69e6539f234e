// The in-shop versus controller with the program's own race, the opponent's car stream arriving
// through a real socket on loopback and the paired cabinet going away mid-race by closing it:
// the race is aborted with reason 5 after 3 s of silence, shows 6018, counts one background
// loss and the controller leaves the match for the mode select with option 3.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/base/cTimer.h"
#include "app/cSequenceManager.h"
#include "cabinet/cSystem.h"
#include "cabinet/cUi.h"
#include "car/cActor.h"
#include "car/cNetworkCar.h"
#include "car/pktVehicleTolva.h"
#include "net/cUDPClient.h"
#include "net/cUDPSocket.h"
#include "player/cGameSession.h"
#include "player/cPlayer.h"
#include "race/base/cRace.h"
#include "seq/common/ModeScreen.h"
#include "seq/versus/seqVSBattleMode.h"
#include "seq/versus/seqVSRace.h"
#include "tests/seq/versus/VersusSupport.h"
#include "ui/screens/rscDialogMessages.h"

namespace versus_disconnect_test {

using versus_test::ScriptedMatch;

// Runs the real versus controller and the real race screen, with the screens around them replaced
// by scripted ones that end at once or stay for good. The replaced factories log each screen made,
// and the test reads its course through the match from that log. Raw pointers in these globals let
// the fixture reach the race screen, the network car and the match, which the controller and its
// screens create out of the fixture's sight. Each stepped frame sends one real datagram, reads it,
// advances a fake clock and then ticks the sequences, so the timings come out in exact 10 ms
// steps.
std::vector<std::string> g_trace;
std::vector<std::string> g_cues;
// Set by makeRace and put back to null by the other screen factories, so raceIn() does not read a
// race screen that has been replaced.
seqVSRace* g_race = nullptr; // while the race screen runs
cNetworkCar* g_stream = nullptr;
int32_t g_otherSeat = 1;
cCarState g_streamState; // the network car's pose, as its actor holds it
// The network car's carState takes the address of a pointer, so this extra level has to exist as
// an object that stays alive as long as the car.
cCarState* g_streamStateRef = &g_streamState;
ScriptedMatch* g_match = nullptr;

// Ends at its first tick with a code, or stays.
class ScriptedScreen : public cSequence
{
public:
    ScriptedScreen(const char* label, long code) : kind(label), exitCode(code) {}
    void onTick(void*) override
    {
        if (exitCode == kSTAY)
            return;
        if (std::string(kind) == "cond")
            twoCars();
        result = int32_t(exitCode);
        kill();
    }
    void makeName() override { setName(kind); }
    // The condition select's end: the player and the paired cabinet's car, a network car
    // listening on the cabinet's UDP client; the race clock at 100 s.
    static void twoCars()
    {
        cGameSession* session = cGameSession::_pInstance;
        cRace* race = session->getRace();
        // As the condition select seats them: the opponent's car hears the other seat.
        const int32_t own = session->getPlayerActorIndex();
        // The seats are 0 and 1, so 1 - own gives the opposite one: own seat 0 makes it 1, own
        // seat 1 makes it 0. frame() stamps the same number into the packets as their sender.
        g_otherSeat = 1 - own;
        g_stream = new cNetworkCar(uint32_t(g_otherSeat));
        race->addActor(own, new cActor(session->getPlayer(), nullptr));
        race->addActor(g_otherSeat, new cActor(session->getOpponent(), g_stream));
        g_stream->carState = &g_streamStateRef;
        g_stream->init(0);
        // The offset is subtracted from the frame clock, so it goes negative here: at a frame
        // clock of 1500 it is -98500, and rc() reads 1500 + 98500 = 100000.
        race->setClock(0, int32_t(cTimer::now()) - 100000);
    }
    static constexpr long kSTAY = 99;
    const char* kind;
    long exitCode;
};

cSequence* makeMatching(int32_t, bool)
{
    g_trace.push_back("matching");
    g_race = nullptr;
    return new ScriptedScreen("matching", 0);
}
cSequence* makeCond(int32_t, bool)
{
    g_trace.push_back("cond");
    g_race = nullptr;
    return new ScriptedScreen("cond", 0);
}
// Takes the factory from kBUILT, not from the replaced table, so the screen under test is the real
// one. The pointer is kept for the test to read its state, lag and dialog.
cSequence* makeRace(int32_t arg, bool flag)
{
    g_trace.push_back("race");
    g_race = static_cast<seqVSRace*>(seqVSBattleMode::kBUILT.race(arg, flag));
    return g_race;
}
// The argument goes into the trace with the name, which is how the option handed to the mode
// select can be checked as "select:3".
template <const char* Kind>
cSequence* makeStaying(int32_t arg, bool)
{
    g_trace.push_back(std::string(Kind) + ":" + std::to_string(arg));
    g_race = nullptr;
    return new ScriptedScreen(Kind, ScriptedScreen::kSTAY);
}
// Named arrays are needed because a string literal cannot be a template argument.
constexpr char kTA[] = "ta";
constexpr char kSTORY[] = "story";
constexpr char kSELECT[] = "select";
constexpr char kRESULT[] = "result";
constexpr char kCONTINUE[] = "continue";

// Filled by position, so the order must follow the members of Screens; a swapped pair of the same
// type would still compile.
const seqVSBattleMode::Screens kSCREENS = {
    &makeMatching, &makeCond, &makeStaying<kTA>, &makeStaying<kSTORY>, &makeStaying<kSELECT>,
    &makeRace, &makeStaying<kRESULT>, &makeStaying<kCONTINUE>};

cMatchInterface* makeMatch()
{
    g_match = new ScriptedMatch;
    return g_match;
}

class ModeParent : public cSequence
{
public:
    int ended = 0;
    void childTerminationHandler(long, long) override { ++ended; }
    void makeName() override { setName("ModeParent"); }
};

// True only if the text occurs in both languages. Each language has up to six lines, null ones are
// skipped, and the two matches may be on different lines.
bool holds(const sDialogMsg& record, const char* text)
{
    bool japanese = false, english = false;
    for (int i = 0; i < 6; ++i) {
        japanese = japanese || (record.japanese[i] && std::strstr(record.japanese[i], text));
        english = english || (record.english[i] && std::strstr(record.english[i], text));
    }
    return japanese && english;
}

class VSDisconnectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_trace.clear();
        g_cues.clear();
        g_race = nullptr;
        g_stream = nullptr;
        g_match = nullptr;
        seq_common::setCueProbe([](const char* cue) { g_cues.push_back(cue); });
        // Saved before being overwritten, because the hooks are global and TearDown() has to hand
        // them back to the other tests.
        savedRace = g_gameSessionRaceHooks;
        g_gameSessionRaceHooks = sGameSessionRaceHooks{};
        g_gameSessionRaceHooks.create = [](long code, cTextureCombiner*) { return new cRace(code); };
        g_gameSessionRaceHooks.destroy = [](cRace* made) { delete made; };
        cSystem::_pInstance = &machine;
        cSequenceManager::_pInstance = &manager;
        cTimer::_pInstance = &timer;
        cUi::pInstance = &ui;
        cStoreMonitor::_pInstance = &monitor;
        session.initialize();
        session.setCardMode(cGameSession::CARD_MODE_IN_PLAY);
        cGameSession::_pInstance = &session;
        client.initialize();
        client.nBindAddress = cHostEntry::kLOOPBACK;
        cHostEntry any;
        // Port 0 lets the system pick free ports, so the test does not depend on a fixed one. The
        // real numbers are known only after binding, hence localPort() and receivePort() are read
        // afterwards.
        any.set(cHostEntry::kLOOPBACK, 0);
        ASSERT_EQ(client.create(any, any), 0);
        peerSocket.open();
        peerSocket.bindTo(0, cHostEntry::kLOOPBACK);
        cHostEntry peerHost;
        peerHost.set(cHostEntry::kLOOPBACK, peerSocket.localPort());
        client.setPeerHost(peerHost);
        cUDPClient::_pInstance = &client;
        toCabinet.set(cHostEntry::kLOOPBACK, client.receivePort());
        // Both statics must be replaced before the test registers the controller, which gets its
        // screens and its match through them.
        seqVSBattleMode::screens = kSCREENS;
        seqVSBattleMode::makeMatch = &makeMatch;
        parent = new ModeParent;
        parentSlot = manager.regist(parent, -1);
        frame();
    }
    void TearDown() override
    {
        // The sequences are ended and given three more passes of the manager while the singletons
        // are still set; only then are the pointers cleared, since the ending sequences may still
        // use them.
        manager.forceTerminate(parentSlot);
        manager.killSequence(parentSlot);
        for (int i = 0; i < 3; ++i)
            manager.routine(false);
        seqVSBattleMode::screens = seqVSBattleMode::kBUILT;
        seqVSBattleMode::makeMatch = &seqVSBattleMode::makeStoreMatch;
        cUDPClient::_pInstance = nullptr;
        client.destroy();
        seq_common::setCueProbe(nullptr);
        cGameSession::_pInstance = nullptr;
        session.destroy();
        cStoreMonitor::_pInstance = nullptr;
        g_gameSessionRaceHooks = savedRace;
        cUi::pInstance = nullptr;
        cTimer::_pInstance = nullptr;
        cSequenceManager::_pInstance = nullptr;
        cSystem::_pInstance = nullptr;
    }
    cRace* race() const { return session.getRace(); }
    int32_t rc() const { return int32_t(cTimer::now()) - race()->getTimeOffset(); }
    // One 10 ms frame: the paired cabinet sends its car state, stamped with its race time as
    // its sender does, while its socket is open; the client reads; the clock moves on; the
    // network car takes what is due by the race time (the race frame's actor tick, whose actor
    // clock is the race time plus the sync offset: the test's offset only puts the server's
    // times above 0); then the sequences run.
    void frame()
    {
        if (peerOpen && g_stream && race()) {
            pktVehicleTolva p;
            p.sender = uint32_t(g_otherSeat);
            p.raceTime = race()->getRaceTime();
            // Taken before the clock moves on, so by the end of the same frame rc() is already 10
            // ms past it.
            lastSent = rc();
            uint8_t bytes[pktVehicleTolva::kSIZE];
            writeVehicleTolva(p, bytes);
            ASSERT_EQ(peerSocket.sendTo(toCabinet, bytes, pktVehicleTolva::kSIZE), long(pktVehicleTolva::kSIZE));
            // Waits in real time, up to about 200 ms, for the datagram to arrive; the fake clock
            // stands still meanwhile, so a slow machine does not add to the measured silence.
            for (int i = 0; i < 200 && !client.pollOnce(); ++i)
                usleep(1000);
        }
        while (client.pollOnce()) {
        }
        clock += 10;
        cTimer::advanceFrame(clock);
        // g_stream is not reset when a race goes away, so it is compared with the seat's car
        // program before it is used.
        if (g_stream && race() && race()->getActor(g_otherSeat) && race()->getActor(g_otherSeat)->carProgram == g_stream)
            g_stream->tick(uint32_t(race()->getRaceTime()));
        manager.routine(false);
        if (peerOpen) {
            uint8_t in[256];
            cHostEntry from;
            // Empties the peer's socket of whatever the cabinet sent, so that nothing piles up
            // over thousands of frames.
            while (peerSocket.receiveFrom(&from, in, sizeof in) > 0) {
            }
        }
    }
    // Checks the state before each frame, so a state first reached by the last allowed frame
    // returns false. The states passed on the way are gathered in seen, without repeats in a row,
    // for the failure message.
    bool raceIn(int32_t wanted, int limit)
    {
        for (int i = 0; i < limit && parent->ended == 0; ++i) {
            if (g_race && g_race->state == wanted)
                return true;
            if (g_race && (seen.empty() || seen.back() != g_race->state))
                seen.push_back(g_race->state);
            frame();
        }
        return false;
    }

    sGameSessionRaceHooks savedRace;
    // Declared ahead of session, so it is constructed before it and destroyed after it.
    versus_test::SessionHooksScope sessionHooks;
    cSequenceManager manager;
    cTimer timer;
    cUi ui;
    cSystem machine;
    versus_test::ShopMonitor monitor{true, 0};
    cGameSession session;
    cUDPClient client;
    cUDPSocket peerSocket;
    bool peerOpen = true;
    std::vector<int32_t> seen;
    int32_t lastSent = 0;
    cHostEntry toCabinet;
    ModeParent* parent = nullptr;
    int32_t parentSlot = -1;
    uint32_t clock = 1000;
};

TEST_F(VSDisconnectTest, ThePairedCabinetGoneMidRaceAbortsAfter3sAndGoesToTheModeSelect)
{
    manager.regist(new seqVSBattleMode, parentSlot);
    ASSERT_TRUE(raceIn(seqVSRace::STATE_WAIT_START, 4000))
        << testing::PrintToString(seen);
    EXPECT_GT(g_stream->consumedFrames, 0) << "the stream came through the socket";
    // The race starts 10 s after this time and the countdown 3 s before the start, so the
    // countdown comes about 7.1 s from here, some 710 frames.
    g_match->startTimeValue = rc() + 100;
    ASSERT_TRUE(raceIn(seqVSRace::STATE_COUNTDOWN, 40000)) << testing::PrintToString(seen);
    race()->setState(cRace::RACE_STATE_START_WAIT);
    ASSERT_TRUE(raceIn(seqVSRace::STATE_RACING, 4000));
    race()->setState(cRace::RACE_STATE_RACE);
    // Racing with the stream flowing: no abort.
    for (int i = 0; i < 500; ++i)
        frame();
    // The 500 frames make 5 s, longer than the 3 s limit, so a stream that was not being heard
    // would have aborted by now.
    ASSERT_NE(g_race, nullptr) << "broken off with the stream flowing: " << testing::PrintToString(g_trace);
    ASSERT_EQ(g_race->state, seqVSRace::STATE_RACING);
    EXPECT_EQ(race()->getAbortReason(), cRace::ABORT_REASON_NONE);
    EXPECT_LE(g_race->lag, 20) << "the peer's race time read on the race clock";
    peerSocket.close();
    // Stops frame() from sending and receiving on the closed socket; the client's own socket stays
    // open and simply hears nothing.
    peerOpen = false;
    const int32_t lastHeard = lastSent;
    for (int i = 0; i < 1000 && race()->getAbortReason() == cRace::ABORT_REASON_NONE; ++i)
        frame();
    EXPECT_EQ(int32_t(race()->getAbortReason()), 5);
    // The last sending frame had already added 10 ms, so 300 silent frames bring the silence to
    // 3010. At exactly 3000 the race still runs, as the limit has to be exceeded.
    EXPECT_EQ(rc() - lastHeard, 3000 + 10) << "the first frame past 3 s of silence";
    ASSERT_TRUE(raceIn(seqVSRace::STATE_BROKEN_OFF, 10));
    ASSERT_EQ(g_race->dialogShown, &rscDialogMessages::opponent_vs_rival_gone());
    EXPECT_TRUE(holds(*g_race->dialogShown, "(6018)"));
    EXPECT_EQ(session.getMatchingLostCounterBackground(), 1);
    EXPECT_EQ(std::count(g_cues.begin(), g_cues.end(), "SONG:TIME_UP"), 1);
    const uint32_t from = clock;
    // The last trace entry changes when the controller makes its next screen, which marks the end
    // of the notice; the 50 ms allowed over 3 s leaves five frames for the changes of state.
    for (int i = 0; i < 1000 && g_trace.back() == "race"; ++i)
        frame();
    EXPECT_GE(clock - from, 3000u);
    EXPECT_LE(clock - from, 3050u);
    EXPECT_EQ(g_trace, (std::vector<std::string>{"matching", "cond", "race", "select:3"}));
    EXPECT_EQ(g_match->leaves, 1) << "the match left";
    EXPECT_EQ(parent->ended, 0);
}

} // namespace versus_disconnect_test
