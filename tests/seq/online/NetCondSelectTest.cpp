// The online condition select headless on a stepped frame clock, with a scripted match interface
// and the peer's course selection packets through real sockets on loopback: both roles from the
// profile to the built race, what each side sends, the phase-3 packets the waiter ignores, the
// boost vote (off only when both brake), a missing profile (exit 1, network error 4) and a lost
// opponent (exit 2).
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/base/cTimer.h"
#include "net/cNetClock.h"
#include "app/cSequenceManager.h"
#include "cabinet/amBackup.h"
#include "cabinet/cBackup.h"
#include "cabinet/cBookKeeping.h"
#include "cabinet/cSystem.h"
#include "carmodel/spec/ShiftJisText.h"
#include "cabinet/cUi.h"
#include "core/nuvoset/ByteOrder.h"
#include "net/cMatchInterface.h"
#include "net/cUDPClient.h"
#include "net/cUDPSocket.h"
#include "player/cGameSession.h"
#include "player/database/cCourseDB.h"
#include "player/sSessionHooks.h"
#include "race/base/cRace.h"
#include "seq/battle/BattlePackets.h"
#include "seq/common/ModeScreen.h"
#include "seq/online/seqNetCondSelect.h"

namespace net_cond_test {

using namespace battle;

std::vector<std::string> g_cues;

// Writes the seats as the in-shop interface does, from the session.
// A network clock 4,000 s ahead of the frame clock. Like the real one it runs on during a frame:
// the race clock's origin takes it back to the frame's start by the host time into the frame,
// which on a loaded machine is a millisecond or more by the time the race is built.
uint32_t netClockAhead()
{
    return uint32_t(cTimer::now()) + uint32_t(cTimer::msIntoFrame()) + 4000000u;
}

class ScriptedMatch : public cMatchInterface
{
public:
    int32_t result = 0;
    bool boostAnswer = true;
    uint32_t courseAnswer = 0x01100003u;
    int readySent = 0;
    std::vector<std::pair<unsigned long, bool>> coursesSent;
    int initialize() override { return 1; }
    void cleanup() override {}
    int entry() override { return 1; }
    int leave() override { return 1; }
    int requestOpponentInfo() override { return 1; }
    int getProgress() override { return nProgress; }
    int getResult() override { return result; }
    void sendCourseSelectReady() override { ++readySent; }
    void sendCourseNumber(unsigned long course, bool boost) override { coursesSent.emplace_back(course, boost); }
    uint32_t getCourseNumber() override { return courseAnswer; }
    bool isBoostEnable() override { return boostAnswer; }
    void sendRaceStartReady() override {}
    int getStartTime() override { return -1; }
    int encodePacket(void* packet) override
    {
        const cGameSession* session = cGameSession::_pInstance;
        const uint32_t own = uint32_t(session->getSeat());
        nuvo::storeLE<uint32_t>(static_cast<uint8_t*>(packet) + UDP_HEADER::kSENDER, own);
        nuvo::storeLE<uint32_t>(static_cast<uint8_t*>(packet) + UDP_HEADER::kRECEIVER, own ^ 1u);
        return 0;
    }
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

class NetCondSelectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_cues.clear();
        seq_common::setCueProbe([](const char* cue) { g_cues.push_back(cue); });
        savedSession = g_sessionHooks;
        g_sessionHooks.getProgress = [](cMatchInterface* m) { return m->getProgress(); };
        savedRace = g_gameSessionRaceHooks;
        g_gameSessionRaceHooks = sGameSessionRaceHooks{};
        g_gameSessionRaceHooks.create = [](long code, cTextureCombiner*) { return new cRace(code); };
        g_gameSessionRaceHooks.destroy = [](cRace* race) { delete race; };
        addCourse("HIDDEN", cCourseData::kCOURSE_TYPE_HIDDEN);
        addCourse("FIRST", 1);
        addCourse("SECOND", 3);
        cCourseDB::_pInstance = &courses;
        // The bookkeeping counts once the backup is attached.
        char pattern[] = "/tmp/net_cond_XXXXXX";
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
        session.setMatchInterface(&match);
        // The cabinet's UDP client on loopback, its peer the test's socket.
        client.initialize();
        client.nBindAddress = cHostEntry::kLOOPBACK;
        cHostEntry any;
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
        frame();
    }
    void TearDown() override
    {
        manager.forceTerminate(parentSlot);
        manager.killSequence(parentSlot);
        for (int i = 0; i < 3; ++i)
            manager.routine(false);
        cUDPClient::_pInstance = nullptr;
        client.destroy();
        session.setMatchInterface(nullptr);
        session.destroyRace();
        cGameSession::_pInstance = nullptr;
        session.destroy();
        cUi::pInstance = nullptr;
        cTimer::_pInstance = nullptr;
        cSequenceManager::_pInstance = nullptr;
        cSystem::_pInstance = nullptr;
        machine.reset();
        const std::string command = "rm -rf '" + folder + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
        cCourseDB::_pInstance = nullptr;
        g_sessionHooks = savedSession;
        g_gameSessionRaceHooks = savedRace;
        seq_common::setCueProbe(nullptr);
    }
    void addCourse(const char* name, int32_t type)
    {
        cCourseData record;
        std::snprintf(record.name, sizeof record.name, "%s", name);
        record.courseType = type;
        std::snprintf(record.modelSets[0].files[0], sizeof record.modelSets[0].files[0], "model");
        std::snprintf(record.dirNames[0], sizeof record.dirNames[0], "UP");
        std::snprintf(record.dirNames[1], sizeof record.dirNames[1], "DOWN");
        record.songForDay = 3;
        record.songForNight = 4;
        courses.records.push_back(std::move(record));
    }
    // One frame of 100 ms: what the peer sent is read first, as the watch job would.
    void frame(uint32_t pressed = 0, uint32_t ms = 100)
    {
        while (client.pollOnce()) {
        }
        clock += ms;
        cTimer::advanceFrame(clock);
        ui._ulTrigger = pressed;
        manager.routine(false);
        ui._ulTrigger = 0;
    }
    // Seat and actor index of this cabinet, the online race made as the controller makes it.
    seqNetCondSelect* start(int32_t seat)
    {
        session.setSeat(seat);
        match.opponent.ownIndex = seat;
        session.setPlayerActorIndex(seat);
        EXPECT_TRUE(session.createRace(0, cGameSession::SESSION_MODE_ONLINE_BATTLE,
                                       cGameSession::GAME_OPTION_NONE, nullptr));
        auto* screen = new seqNetCondSelect(0);
        manager.regist(screen, parentSlot);
        frame();
        return screen;
    }
    int until(seqNetCondSelect* screen, int32_t state, int limit = 400, uint32_t pressed = 0)
    {
        int frames = 0;
        while (screen->state != state && frames < limit && parent->ended == 0) {
            frame(pressed);
            ++frames;
        }
        return frames;
    }
    // The peer's course selection packet, as the other seat's interface writes it.
    void peerSends(uint32_t choice, uint8_t phase, bool boost, int32_t music = -1)
    {
        sCourseSelection s;
        s.choice = choice;
        s.phase = phase;
        s.boost = boost;
        s.music = music;
        uint8_t bytes[kCOURSE_SELECT_BUFFER];
        writeCourseSelection(s, bytes);
        const uint32_t own = uint32_t(session.getSeat());
        nuvo::storeLE<uint32_t>(bytes + UDP_HEADER::kSENDER, own ^ 1u);
        nuvo::storeLE<uint32_t>(bytes + UDP_HEADER::kRECEIVER, own);
        ASSERT_EQ(peerSocket.sendTo(toCabinet, bytes, kCOURSE_SELECT_BYTES), kCOURSE_SELECT_BYTES);
        for (int i = 0; i < 200 && !client.pollOnce(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Every course selection packet the cabinet sent since the last call.
    std::vector<sCourseSelection> received()
    {
        std::vector<sCourseSelection> out;
        uint8_t bytes[64];
        cHostEntry from;
        for (;;) {
            const long n = peerSocket.receiveFrom(&from, bytes, sizeof bytes);
            if (n <= 0)
                break;
            sCourseSelection s;
            EXPECT_EQ(n, kCOURSE_SELECT_BYTES);
            EXPECT_EQ(nuvo::loadLE<uint32_t>(bytes + UDP_HEADER::kSENDER), uint32_t(session.getSeat()));
            if (readCourseSelection(bytes, n, &s))
                out.push_back(s);
        }
        return out;
    }
    // Through the profile fetch: the record arrives, then the peer is ready.
    void throughFetch(seqNetCondSelect* screen)
    {
        until(screen, seqNetCondSelect::STATE_PROFILE_FETCH);
        match.nProgress = seqNetCondSelect::kPROGRESS_RECORD;
        for (int i = 0; i < 25; ++i)
            frame();
        EXPECT_EQ(match.readySent, 1) << "ready told once, after the 2 s of the fetch";
        EXPECT_EQ(screen->matchStep, seqNetCondSelect::MATCH_READY_SENT);
        match.nProgress = seqNetCondSelect::kPROGRESS_PEER_READY;
        // Both ready: the step moves on once and stays while the progress stays, so that the
        // fetch's dialog is closed once (closed anew each frame, a dialog never ends).
        frame();
        EXPECT_EQ(screen->matchStep, seqNetCondSelect::MATCH_BOTH_READY);
        frame();
        EXPECT_EQ(screen->matchStep, seqNetCondSelect::MATCH_BOTH_READY);
    }

    std::string folder;
    std::unique_ptr<cSystem> machine;
    cCourseDB courses;
    cSequenceManager manager;
    cTimer timer;
    cUi ui;
    cGameSession session;
    ScriptedMatch match;
    cUDPClient client;
    cUDPSocket peerSocket;
    cHostEntry toCabinet;
    sSessionHooks savedSession;
    sGameSessionRaceHooks savedRace;
    Parent* parent = nullptr;
    int32_t parentSlot = -1;
    uint32_t clock = 1000;
};

TEST_F(NetCondSelectTest, TheWaiterMirrorsTheChooserAndBuildsTheRace)
{
    seqNetCondSelect* screen = start(0);
    throughFetch(screen);
    until(screen, seqNetCondSelect::STATE_WAITER_PROFILE, 20);
    ASSERT_EQ(screen->state, seqNetCondSelect::STATE_WAITER_PROFILE);
    EXPECT_EQ(screen->phase, PHASE_WAITER);

    peerSends(0xFFF10001u, PHASE_CHOOSING, true, 3);
    frame();
    EXPECT_EQ(screen->choice, 0xFFF10001u) << "course step of record 1";
    EXPECT_EQ(screen->peerBgm, 3);
    // A choice naming a hidden course or a bad nibble is refused and counted.
    peerSends(0xFFF00000u, PHASE_CHOOSING, true);
    peerSends(0xFF210001u, PHASE_CHOOSING, true);
    frame();
    EXPECT_EQ(screen->choice, 0xFFF10001u);
    peerSends(0x10130002u, PHASE_COURSE_DECIDED, true, 4);
    frame();
    frame();
    EXPECT_EQ(screen->state, seqNetCondSelect::STATE_WAITER_FIXED);
    EXPECT_EQ(screen->choice, 0x10130002u);
    for (int i = 0; i < 21; ++i)
        frame();
    ASSERT_EQ(screen->state, seqNetCondSelect::STATE_WAITER_BOOST);
    received();
    ui.setAnalog(0, 200, 0); // brake held: votes off
    frame();
    frame();
    const std::vector<sCourseSelection> sent = received();
    ASSERT_FALSE(sent.empty()) << "the waiter sends every frame of its boost vote";
    EXPECT_FALSE(sent.back().boost);
    EXPECT_EQ(sent.back().choice, 0x10130002u);
    // The chooser's last packets, after it sent the course to the server, change nothing.
    peerSends(0x00030002u, PHASE_SENT_TO_SERVER, false);
    frame();
    EXPECT_EQ(screen->choice, 0x10130002u);
    EXPECT_TRUE(screen->peerBoost);
    peerSends(0x10130002u, PHASE_COURSE_DECIDED, false);
    frame();
    EXPECT_FALSE(screen->peerBoost);

    match.nProgress = seqNetCondSelect::kPROGRESS_FIXED;
    match.courseAnswer = 0x10130002u;
    // The interface's offset is on the network clock, here 4,000 s ahead of the frame clock: the
    // race clock reads the server's clock, network clock minus the offset.
    match.nSyncTimeOffset = 123456;
    setNetClock(&netClockAhead);
    for (int i = 0; i < 80 && parent->ended == 0; ++i)
        frame();
    setNetClock(nullptr);
    EXPECT_EQ(parent->ended, 1);
    EXPECT_EQ(parent->code, seqNetCondSelect::EXIT_READY);
    cRace* race = session.getRace();
    ASSERT_NE(race, nullptr);
    // The origin reads the host clock twice (the network clock, then the time into the frame):
    // a millisecond may tick between the two.
    EXPECT_NEAR(race->getTimeOffset(), 123456 - 4000000, 1);
    EXPECT_NEAR(int32_t(cTimer::now()) - race->getTimeOffset(),
                int32_t(netClockAhead() - uint32_t(cTimer::msIntoFrame())) - match.nSyncTimeOffset,
                1);
    EXPECT_EQ(race->getActorCount(), 2) << "the player's sender and the opponent's receiver";
    EXPECT_NE(race->getActor(0), nullptr);
    EXPECT_NE(race->getActor(1), nullptr);
}

TEST_F(NetCondSelectTest, TheChooserSendsItsChoiceAndTheBoostVote)
{
    struct Case
    {
        const char* name;
        uint8_t brake;
        bool peerBoost;
        bool sentBoost;
    } cases[] = {
        {"both brake: off", 200, false, false},
        {"only the chooser brakes: on", 200, true, true},
        {"only the waiter brakes: on", 0, false, true},
        {"half travel counts as held", 128, false, false},
        {"just below half: on", 127, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        session.destroyRace();
        match.nProgress = 0;
        match.readySent = 0;
        match.coursesSent.clear();
        parent->ended = 0;
        ui.setAnalog(0, 0, 0);
        seqNetCondSelect* screen = start(1);
        throughFetch(screen);
        until(screen, seqNetCondSelect::STATE_CHOOSER_PROFILE, 20);
        ASSERT_EQ(screen->state, seqNetCondSelect::STATE_CHOOSER_PROFILE);
        frame(cUi::KEY_START);
        until(screen, seqNetCondSelect::STATE_COURSE, 5);
        ASSERT_EQ(screen->state, seqNetCondSelect::STATE_COURSE);
        received();
        frame(cUi::KEY_START); // within the course step's first second: refused
        frame();
        EXPECT_EQ(screen->state, seqNetCondSelect::STATE_COURSE);
        frame(cUi::KEY_DOWN); // SECOND, record 2, type 3
        const std::vector<sCourseSelection> courseStep = received();
        ASSERT_FALSE(courseStep.empty());
        EXPECT_EQ(courseStep.back().choice, 0xFFF30002u) << "later lists not made yet";
        EXPECT_EQ(courseStep.back().phase, PHASE_CHOOSING);
        for (int i = 0; i < 8; ++i)
            frame();
        frame(cUi::KEY_START);
        until(screen, seqNetCondSelect::STATE_DIRECTION, 3);
        ASSERT_EQ(screen->state, seqNetCondSelect::STATE_DIRECTION);
        frame(cUi::KEY_DOWN); // the second direction
        frame(cUi::KEY_GAS);  // the accelerator decides too
        until(screen, seqNetCondSelect::STATE_WEATHER, 3);
        ASSERT_EQ(screen->state, seqNetCondSelect::STATE_WEATHER);
        frame(cUi::KEY_DOWN); // rain
        frame(cUi::KEY_START);
        until(screen, seqNetCondSelect::STATE_TIME, 3);
        ASSERT_EQ(screen->state, seqNetCondSelect::STATE_TIME);
        frame(cUi::KEY_DOWN); // night
        frame(cUi::KEY_START);
        frame();
        EXPECT_EQ(screen->state, seqNetCondSelect::STATE_CHOOSER_FIXED);
        const std::vector<sCourseSelection> decided = received();
        ASSERT_FALSE(decided.empty());
        EXPECT_EQ(decided.back().choice, 0x11130002u);
        EXPECT_EQ(decided.back().phase, PHASE_COURSE_DECIDED);
        until(screen, seqNetCondSelect::STATE_CHOOSER_BOOST, 30);
        ASSERT_EQ(screen->state, seqNetCondSelect::STATE_CHOOSER_BOOST);
        ui.setAnalog(0, c.brake, 0);
        peerSends(0x11130002u, PHASE_WAITER, c.peerBoost);
        // 5 s of voting, then the course and boost go to the server once.
        for (int i = 0; i < 49; ++i)
            frame();
        EXPECT_TRUE(match.coursesSent.empty()) << "not before the 5 s";
        for (int i = 0; i < 3; ++i)
            frame();
        ASSERT_EQ(match.coursesSent.size(), 1u);
        EXPECT_EQ(match.coursesSent[0].first, 0x11130002u);
        EXPECT_EQ(match.coursesSent[0].second, c.sentBoost);
        EXPECT_EQ(screen->phase, PHASE_SENT_TO_SERVER);
        const std::vector<sCourseSelection> last = received();
        ASSERT_FALSE(last.empty());
        EXPECT_EQ(last.back().phase, PHASE_SENT_TO_SERVER);
        match.nProgress = seqNetCondSelect::kPROGRESS_FIXED;
        for (int i = 0; i < 80 && parent->ended == 0; ++i)
            frame();
        EXPECT_EQ(parent->code, seqNetCondSelect::EXIT_READY);
    }
}

TEST_F(NetCondSelectTest, AMissingProfileOrALostOpponentEndsTheSelect)
{
    // Record missing: network error 4 counted, "SE:MISS", 3 s of dialog, exit 1.
    seqNetCondSelect* screen = start(0);
    until(screen, seqNetCondSelect::STATE_PROFILE_FETCH);
    const uint16_t before = machine->getBookKeeping()->getNetError(4);
    match.result = seqNetCondSelect::kRESULT_NO_RECORD;
    frame();
    EXPECT_EQ(machine->getBookKeeping()->getNetError(4), before + 1);
    bool miss = false;
    for (const std::string& cue : g_cues)
        miss = miss || cue == "SE:MISS";
    EXPECT_TRUE(miss);
    int frames = 0;
    while (parent->ended == 0 && frames < 100) {
        frame();
        ++frames;
    }
    EXPECT_EQ(parent->code, seqNetCondSelect::EXIT_PROFILE_MISSING);
    EXPECT_GE(frames, 30) << "the dialog stays 3 s";
    EXPECT_LE(frames, 36);

    // The opponent lost in any step: 3 s of dialog, exit 2, one background loss.
    const int32_t lostAt[] = {seqNetCondSelect::STATE_PROFILE_FETCH, seqNetCondSelect::STATE_WAITER_PROFILE,
                              seqNetCondSelect::STATE_WAITER_BOOST};
    for (int32_t at : lostAt) {
        SCOPED_TRACE(at);
        session.destroyRace();
        match.result = 0;
        match.nProgress = 0;
        match.readySent = 0;
        parent->ended = 0;
        session.resetMatchingLostCounter();
        session.incMatchingLostCounterBackground();
        screen = start(0);
        if (at != seqNetCondSelect::STATE_PROFILE_FETCH)
            throughFetch(screen);
        if (at == seqNetCondSelect::STATE_WAITER_BOOST) {
            until(screen, seqNetCondSelect::STATE_WAITER_PROFILE, 20);
            peerSends(0x00010001u, PHASE_COURSE_DECIDED, true);
        }
        until(screen, at, 60);
        ASSERT_EQ(screen->state, at);
        match.result = seqNetCondSelect::kRESULT_LOST;
        frames = 0;
        while (parent->ended == 0 && frames < 100) {
            frame();
            ++frames;
        }
        EXPECT_EQ(parent->code, seqNetCondSelect::EXIT_OPPONENT_LOST);
        EXPECT_GE(frames, 30);
        EXPECT_LE(frames, 36);
        EXPECT_FALSE(session.isEnableRematching()) << "a background loss was counted";
    }
}

// The driver profile's caption goes to a text setter that reads Shift-JIS: it is the Shift-JIS
// of its Japanese text (its UTF-8 bytes showed as other characters).
TEST(NetCondSelectCaption, TheDriverProfilesCaptionIsShiftJis)
{
    char sjis[128];
    ASSERT_GT(shiftjis::fromUtf8(sjis, int(sizeof sjis), "この対戦相手と全国対戦でバトルします。"), 0);
    EXPECT_STREQ(seqNetCondSelect::profileCaption(), sjis);
}

} // namespace net_cond_test
