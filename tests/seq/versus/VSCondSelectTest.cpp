// The versus condition select on a stepped frame clock with a scripted match interface and a
// scripted peer (its course selection packets in, ours out): both roles' roads and their golden
// time lines, the 30 s wait for the opponent's information, the waiter's 30 s and both roles'
// 3 s silences, the server ending the match, the chooser's course code and its sending until
// loading, the waiter ignoring phase 3, and the boost vote.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "app/base/cTimer.h"
#include "app/cSequenceManager.h"
#include "cabinet/cSystem.h"
#include "cabinet/cUi.h"
#include "carmodel/spec/ShiftJisText.h"
#include "net/cNetClock.h"
#include "player/cGameSession.h"
#include "player/cPlayer.h"
#include "player/database/cCourseDB.h"
#include "race/base/cRace.h"
#include "seq/versus/seqVSCondSelect.h"
#include "tests/seq/common/SpriteQueue.h"
#include "tests/seq/versus/VersusSupport.h"

namespace versus_test {
namespace {

struct Sent
{
    int32_t state;
    battle::sCourseSelection selection;
};

// The peer: while on, one packet a frame.
bool g_peerOn = false;
bool g_peerDelivered = false;
battle::sCourseSelection g_peer;
std::vector<Sent> g_sent;
seqVSCondSelect* g_screen = nullptr;

// The network clock 4,000 s ahead of the frame clock, as a host's monotonic clock is of a
// program's own, and running within a frame as a network clock does: the race clock's origin
// takes it back to the frame's start by the host milliseconds into the frame, so a clock that
// stood still within the frame put the origin out by as many (one, on a loaded machine).
uint32_t netClockAhead()
{
    return uint32_t(cTimer::now()) + uint32_t(cTimer::msIntoFrame()) + 4000000u;
}

bool peerIntake(battle::sCourseSelection* out)
{
    if (!g_peerOn || g_peerDelivered)
        return false;
    g_peerDelivered = true;
    *out = g_peer;
    return true;
}

void recordSent(const battle::sCourseSelection& s)
{
    g_sent.push_back({g_screen ? g_screen->state : -1, s});
}

class CondParent : public cSequence
{
public:
    int ended = 0;
    long code = -99;
    void childTerminationHandler(long, long c) override
    {
        ++ended;
        code = c;
    }
    void makeName() override { setName("CondParent"); }
};

// Courses: 0 "Alpha" (type 1), 1 "Beta" (type 2, no model: disabled), 2 "Gamma" (type 3),
// 3 hidden.
class VSCondSelectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        screen = nullptr;
        g_screen = nullptr;
        trace.clear();
        monitor.modeOff = 0;
        ui._ucBrake = 0;
        g_peerOn = g_peerDelivered = false;
        g_peer = battle::sCourseSelection{};
        g_sent.clear();
        courses.records.resize(4);
        const int32_t types[4] = {1, 2, 3, cCourseData::kCOURSE_TYPE_HIDDEN};
        const char* names[4] = {"Alpha", "Beta", "Gamma", "Hidden"};
        for (int i = 0; i < 4; ++i) {
            cCourseData& c = courses.records[size_t(i)];
            c.courseType = types[i];
            std::snprintf(c.name, sizeof c.name, "%s", names[i]);
            if (i != 1)
                std::snprintf(c.modelSets[0].files[0], sizeof c.modelSets[0].files[0], "model%d", i);
        }
        cCourseDB::_pInstance = &courses;
        seqVSCondSelect::intake = &peerIntake;
        seqVSCondSelect::outlet = &recordSent;
        cSystem::_pInstance = &machine;
        cStoreMonitor::_pInstance = &monitor;
        cSequenceManager::_pInstance = &manager;
        cTimer::_pInstance = &timer;
        cUi::pInstance = &ui;
        session.initialize();
        session.setOpponent(new cPlayer);
        cGameSession::_pInstance = &session;
        match = new ScriptedMatch;
        session.attachMatchInterface(match);
        parent = new CondParent;
        parentSlot = manager.regist(parent, -1);
        frame();
    }
    void TearDown() override
    {
        manager.forceTerminate(parentSlot);
        manager.killSequence(parentSlot);
        for (int i = 0; i < 3; ++i)
            manager.routine(false);
        g_screen = nullptr;
        seqVSCondSelect::intake = nullptr;
        seqVSCondSelect::outlet = nullptr;
        cGameSession::_pInstance = nullptr;
        session.destroy();
        cUi::pInstance = nullptr;
        cTimer::_pInstance = nullptr;
        cSequenceManager::_pInstance = nullptr;
        cStoreMonitor::_pInstance = nullptr;
        cSystem::_pInstance = nullptr;
        cCourseDB::_pInstance = nullptr;
    }
    void frame(uint32_t pressed = 0, uint32_t ms = 10)
    {
        clock += ms;
        cTimer::advanceFrame(clock);
        ui._ulTrigger = pressed;
        g_peerDelivered = false;
        manager.routine(false);
        ui._ulTrigger = 0;
        if (screen && parent->ended == 0 && (trace.empty() || trace.back().first != screen->state))
            trace.emplace_back(screen->state, int32_t(clock - created));
    }
    void start(int32_t actor)
    {
        session.setPlayerActorIndex(actor);
        screen = new seqVSCondSelect;
        g_screen = screen;
        manager.regist(screen, parentSlot);
        created = clock + 10;
        frame();
    }
    // Frames until the state is `wanted` or the screen ended; false when it did not come.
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
    // Progress 16 until this cabinet has said it is ready, then 17, as the server answers.
    void opponentInformation()
    {
        match->progress = seqVSCondSelect::kPROGRESS_INFO;
        for (int i = 0; i < 1000 && match->readySent == 0; ++i)
            frame();
        match->progress = seqVSCondSelect::kPROGRESS_PEER_READY;
    }

    SessionHooksScope sessionHooks;
    cCourseDB courses;
    cSystem machine;
    ShopMonitor monitor{true, 0};
    cSequenceManager manager;
    cTimer timer;
    cUi ui;
    cGameSession session;
    ScriptedMatch* match = nullptr;
    seqVSCondSelect* screen = nullptr;
    CondParent* parent = nullptr;
    int32_t parentSlot = -1;
    uint32_t clock = 1000;
    uint32_t created = 0;
    std::vector<std::pair<int32_t, int32_t>> trace; // state, ms since the first frame
};

using Trace = std::vector<std::pair<int32_t, int32_t>>;
using S = seqVSCondSelect;

TEST_F(VSCondSelectTest, TheChoosersRoadOnTimeOuts)
{
    start(1);
    opponentInformation();
    ASSERT_TRUE(until(S::STATE_COURSE));
    EXPECT_EQ(match->infoRequests, 1);
    EXPECT_EQ(match->readySent, 1);
    g_peerOn = true; // the waiter's boost wishes
    g_peer.phase = battle::PHASE_WAITER;
    g_peer.boost = true;
    ASSERT_TRUE(until(S::STATE_BOOST_DECIDED));
    match->progress = seqVSCondSelect::kPROGRESS_COURSE_AGREED;
    match->agreedCourse = 0x0130'0000u | 0u; // the server's answer
    session.destroyRace(); // no race: the build counts the opponent as lost
    ASSERT_TRUE(until(S::STATE_BUILD));
    // 10 ms frames. Loaded in the second frame; the information dialog's 2 s, then ready (2020),
    // the peer ready and the close (2030), closed (2040); then every step ran to its time limit:
    // the first frame past a deadline decides and the next one shows the state, so each step
    // lasts its limit and 10 ms (15, 20, 10, 10, 10, 2, 5 and 3 s).
    EXPECT_EQ(trace, (Trace{{S::STATE_LOAD, 0},
                            {S::STATE_WAIT_INFO, 20},
                            {S::STATE_PROFILE, 2050},
                            {S::STATE_COURSE, 17060},
                            {S::STATE_DIRECTION, 37070},
                            {S::STATE_WEATHER, 47080},
                            {S::STATE_TIME, 57090},
                            {S::STATE_CHOOSER_FIXED, 67100},
                            {S::STATE_CHOOSER_BOOST, 69110},
                            {S::STATE_BOOST_DECIDED, 74120},
                            {S::STATE_FADE, 77130},
                            {S::STATE_BUILD, 77150}}));
    EXPECT_EQ(match->courseNumbers, 1);
    EXPECT_EQ(match->sentCourse, 0x0001'0000u) << "Alpha forward, dry, day, type 1";
    EXPECT_TRUE(match->sentBoost);
    runOut();
    EXPECT_EQ(parent->code, S::EXIT_OPPONENT_LOST) << "no race to build";
}

// The opponent's record comes from the peer with its avatar's ids only: the selection sets the
// avatar up (ordered, an id that names no item refused), and the record shows what it made.
TEST_F(VSCondSelectTest, TheOpponentsAvatarIsSetUpFromItsIds)
{
    cPlayer* opponent = dynamic_cast<cPlayer*>(session.getOpponent());
    ASSERT_NE(opponent, nullptr);
    opponent->data.avatar.type = 1;
    opponent->data.avatar.partsId[0] = 0;
    opponent->data.avatar.partsId[1] = 8;
    opponent->data.avatar.partsId[2] = 2;
    opponent->data.avatar.partsId[3] = 500; // no such item
    start(1);
    opponentInformation();
    ASSERT_EQ(match->readySent, 1);
    // Without the object system this program makes no texture: the record points at what the
    // avatar has (the drawn texture itself is checked under GL by the avatar's own tests).
    EXPECT_EQ(opponent->data.avatarTexture, opponent->data.avatar.getTexture());
    EXPECT_EQ(opponent->data.avatarPrintImage, opponent->data.avatar.getPrintImage());
    const int32_t want[7] = {2, 8, 0, 0, 0, 0, 0};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(opponent->data.avatar.partsId[i], want[i]) << i;
}

// The interface's offset is on the network clock: the built race's clock reads the in-shop
// server's clock, network clock minus the offset, on which the server's start time comes.
TEST_F(VSCondSelectTest, TheBuiltRaceClockReadsTheServersClock)
{
    struct RaceHooks
    {
        sGameSessionRaceHooks saved = g_gameSessionRaceHooks;
        RaceHooks()
        {
            g_gameSessionRaceHooks = sGameSessionRaceHooks{};
            g_gameSessionRaceHooks.create = [](long code, cTextureCombiner*) {
                return new cRace(code);
            };
            g_gameSessionRaceHooks.destroy = [](cRace* race) { delete race; };
        }
        ~RaceHooks() { g_gameSessionRaceHooks = saved; }
    } hooks;
    ASSERT_TRUE(session.createRace(1, cGameSession::SESSION_MODE_STORE_VERSUS,
                                   cGameSession::GAME_OPTION_NONE, nullptr));
    start(1);
    opponentInformation();
    g_peerOn = true;
    g_peer.phase = battle::PHASE_WAITER;
    ASSERT_TRUE(until(S::STATE_BOOST_DECIDED));
    match->progress = seqVSCondSelect::kPROGRESS_COURSE_AGREED;
    match->agreedCourse = 0x0130'0000u;
    match->nSyncTimeOffset = 123456;
    setNetClock(&netClockAhead);
    const bool built = until(S::STATE_WAIT_MODELS);
    cRace* race = session.getRace();
    const int32_t origin = race ? race->getTimeOffset() : 0;
    const int32_t raceClock = int32_t(cTimer::now()) - origin;
    // The server's clock when the frame began, where the frame clock was read.
    const int32_t serverClock =
        int32_t(netClockAhead()) - cTimer::msIntoFrame() - match->nSyncTimeOffset;
    setNetClock(nullptr);
    ASSERT_TRUE(built);
    ASSERT_NE(race, nullptr);
    // Within a millisecond: the host clock is read apart for the network clock and for the
    // time into the frame, and a millisecond may begin between the two reads.
    EXPECT_NEAR(origin, 123456 - 4000000, 1);
    EXPECT_NEAR(raceClock, serverClock, 1);
    runOut();
    session.destroyRace();
}

TEST_F(VSCondSelectTest, TheChoosersPacketsCarryItsChoiceAndGoOnUntilLoading)
{
    start(1);
    opponentInformation();
    ASSERT_TRUE(until(S::STATE_COURSE));
    g_sent.clear();
    frame();
    ASSERT_FALSE(g_sent.empty());
    EXPECT_EQ(g_sent.back().selection.choice, 0xFFF1'0000u) << "0xFFFt00cc: Alpha, nothing else yet";
    EXPECT_EQ(g_sent.back().selection.phase, battle::PHASE_CHOOSING);
    frame(cUi::KEY_DOWN); // Beta is disabled: Gamma
    EXPECT_EQ(g_sent.back().selection.choice, 0xFFF3'0002u);
    frame(cUi::KEY_START); // the cursor moved: the lock is past at once
    frame();
    EXPECT_EQ(screen->state, S::STATE_DIRECTION);
    frame(cUi::KEY_DOWN);
    EXPECT_EQ(g_sent.back().selection.choice, 0x1FF3'0002u) << "direction 1, weather and time unchosen";
    frame(cUi::KEY_START);
    frame();
    EXPECT_EQ(screen->state, S::STATE_WEATHER);
    frame(cUi::KEY_DOWN);
    frame(cUi::KEY_START);
    frame();
    EXPECT_EQ(screen->state, S::STATE_TIME);
    frame(cUi::KEY_START);
    frame();
    EXPECT_EQ(screen->state, S::STATE_CHOOSER_FIXED);
    EXPECT_EQ(g_sent.back().selection.choice, 0x1103'0002u);
    EXPECT_EQ(g_sent.back().selection.phase, battle::PHASE_COURSE_DECIDED);
    g_peerOn = true;
    g_peer.phase = battle::PHASE_WAITER;
    ASSERT_TRUE(until(S::STATE_BOOST_DECIDED));
    EXPECT_EQ(g_sent.back().selection.phase, battle::PHASE_SENT_TO_SERVER);
    match->progress = seqVSCondSelect::kPROGRESS_COURSE_AGREED;
    ASSERT_TRUE(until(S::STATE_FADE));
    ASSERT_TRUE(until(S::STATE_BUILD));
    // Sent every frame from the course step to the frame before loading, phase 3 at the end;
    // through the 2 s course-fixed notice too, with the decided choice, so that the waiter hears
    // it from the first frame of its own vote, whenever its notice began.
    int32_t lastState = 0;
    size_t fixedFrames = 0;
    for (const Sent& s : g_sent) {
        lastState = s.state;
        if (s.state == S::STATE_CHOOSER_FIXED) {
            ++fixedFrames;
            EXPECT_EQ(s.selection.phase, battle::PHASE_COURSE_DECIDED);
            EXPECT_EQ(s.selection.choice, 0x1103'0002u);
        }
    }
    EXPECT_EQ(fixedFrames, 201u) << "every frame of the 2 s notice";
    EXPECT_EQ(lastState, S::STATE_FADE);
    EXPECT_EQ(g_sent.back().selection.phase, battle::PHASE_SENT_TO_SERVER);
    const size_t sentBefore = g_sent.size();
    frame();
    EXPECT_EQ(g_sent.size(), sentBefore) << "nothing once loading has started";
}

TEST_F(VSCondSelectTest, TheWaitersRoad)
{
    start(0);
    opponentInformation();
    ASSERT_TRUE(until(S::STATE_WAIT_COURSE));
    EXPECT_EQ(screen->phase, battle::PHASE_WAITER);
    g_peerOn = true;
    g_peer.phase = battle::PHASE_CHOOSING;
    g_peer.choice = 0xFFF3'0002u;
    g_peer.music = 3;
    for (int i = 0; i < 100; ++i)
        frame();
    EXPECT_EQ(screen->state, S::STATE_WAIT_COURSE);
    EXPECT_EQ(screen->courseCode, 0xFFF3'0002u) << "the chooser's choice shown";
    g_peer.phase = battle::PHASE_COURSE_DECIDED;
    g_peer.choice = 0x1103'0002u;
    ASSERT_TRUE(until(S::STATE_WAITER_FIXED));
    const uint32_t fixedAt = clock;
    g_sent.clear();
    ASSERT_TRUE(until(S::STATE_WAITER_BOOST));
    EXPECT_EQ(clock - fixedAt, 2010u) << "the course-fixed notice: 2 s";
    // The waiter is heard through its notice: the chooser's vote, begun on the chooser's clock,
    // counts its silence from a moment the waiter's notice may not have reached yet.
    size_t noticeFrames = 0;
    for (const Sent& sent : g_sent) {
        if (sent.state != S::STATE_WAITER_FIXED)
            continue;
        ++noticeFrames;
        EXPECT_EQ(sent.selection.phase, battle::PHASE_WAITER);
        EXPECT_TRUE(sent.selection.boost) << "the wish as it starts";
    }
    EXPECT_EQ(noticeFrames, 200u) << "a packet in every frame of the notice";
    EXPECT_EQ(screen->receivedBgm, 3);
    // The chooser's vote, then its packets after sending the course number: those change nothing.
    g_peer.phase = battle::PHASE_CHOOSING;
    g_peer.boost = false;
    frame();
    EXPECT_FALSE(screen->opponentBoost);
    g_peer.phase = battle::PHASE_SENT_TO_SERVER;
    g_peer.boost = true;
    g_peer.choice = 0x2222'2222u;
    for (int i = 0; i < 600; ++i)
        frame();
    EXPECT_EQ(screen->state, S::STATE_WAITER_BOOST) << "only progress 18 ends the waiter's vote, however long";
    EXPECT_FALSE(screen->opponentBoost);
    EXPECT_EQ(screen->courseCode, 0x1103'0002u);
    EXPECT_EQ(match->courseNumbers, 0) << "the waiter sends no course number";
    match->progress = seqVSCondSelect::kPROGRESS_COURSE_AGREED;
    ASSERT_TRUE(until(S::STATE_BOOST_DECIDED));
    session.destroyRace();
    ASSERT_TRUE(until(S::STATE_BUILD));
    runOut();
    EXPECT_EQ(parent->code, S::EXIT_OPPONENT_LOST);
}

TEST_F(VSCondSelectTest, SilencesAndTheServerEndTheSelectionWithTwo)
{
    struct Case
    {
        const char* name;
        int32_t actor;
        int32_t silentFrom; // the state in which the peer falls silent (or the match ends)
        bool serverEnds;
        int32_t silenceMs; // from the state's first frame to the rival-left state
    } cases[] = {
        // The first frame past the silence sets the flag, the next one's preamble moves on, and
        // the state shows in the frame after.
        {"the waiter's 30 s wait for the choice", 0, S::STATE_WAIT_COURSE, false, 30010 + 20},
        {"the waiter's 3 s during the vote", 0, S::STATE_WAITER_BOOST, false, 3010 + 20},
        {"the chooser's 3 s during the vote", 1, S::STATE_CHOOSER_BOOST, false, 3010 + 20},
        {"the server ends the match in the profile view", 1, S::STATE_PROFILE, true, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        start(c.actor);
        opponentInformation();
        g_peerOn = true;
        g_peer.phase = c.actor == 1 ? battle::PHASE_WAITER : battle::PHASE_CHOOSING;
        if (c.actor == 0 && c.silentFrom == S::STATE_WAITER_BOOST) {
            ASSERT_TRUE(until(S::STATE_WAIT_COURSE));
            frame();
            g_peer.phase = battle::PHASE_COURSE_DECIDED;
        }
        ASSERT_TRUE(until(c.silentFrom, 20000));
        const uint32_t from = clock;
        g_peerOn = false;
        if (c.serverEnds)
            match->resultWord = seqVSCondSelect::kRESULT_ENDED;
        ASSERT_TRUE(until(S::STATE_RIVAL_LEFT, 40000));
        EXPECT_EQ(int32_t(clock - from), c.silenceMs);
        const uint32_t left = clock;
        runOut();
        EXPECT_EQ(parent->code, S::EXIT_OPPONENT_LOST);
        EXPECT_GE(clock - left, 3000u) << "the error notice's 3 s";
        EXPECT_LE(clock - left, 3050u);
        EXPECT_EQ(match->leaves, 1);
        EXPECT_EQ(monitor.modeOff, 1) << "the in-shop match mode switched off";
    }
}

TEST_F(VSCondSelectTest, TheOpponentsInformationMustComeWithin30s)
{
    start(1);
    match->progress = 15;
    ASSERT_TRUE(until(S::STATE_WAIT_INFO));
    const uint32_t from = clock;
    ASSERT_TRUE(until(S::STATE_RIVAL_LEFT, 40000));
    // The 30 s run from the frame before this state showed: 30000 + 10 to be past, then the
    // preamble's frame and the state's.
    EXPECT_EQ(clock - from, 30020u);
    runOut();
    EXPECT_EQ(parent->code, S::EXIT_OPPONENT_LOST);
    EXPECT_EQ(match->readySent, 0);
}

TEST_F(VSCondSelectTest, BoostIsOffOnlyWhenBothHoldTheBrake)
{
    struct Case
    {
        const char* name;
        uint8_t brake;
        bool peerWish;
        bool boost;
    } cases[] = {
        {"both brake", 128, false, false},
        {"only the peer brakes", 127, false, true},
        {"only we brake", 255, true, true},
        {"nobody brakes", 0, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        start(1);
        opponentInformation();
        ASSERT_TRUE(until(S::STATE_CHOOSER_FIXED, 20000));
        g_peerOn = true;
        g_peer.phase = battle::PHASE_WAITER;
        g_peer.boost = c.peerWish;
        ui._ucBrake = c.brake;
        ASSERT_TRUE(until(S::STATE_BOOST_DECIDED));
        EXPECT_EQ(match->courseNumbers, 1);
        EXPECT_EQ(match->sentBoost, c.boost);
        EXPECT_EQ(g_sent.back().selection.boost, c.brake < 128) << "our own wish goes out";
    }
}

// The button guide while the chooser chooses: the template's top row whole at (848, 123) in
// 512 x 64 for the course; for the direction, the weather and the time its top row's left 300
// pixels, then the bottom row's right 212 beside them; nothing once the course is fixed.
TEST_F(VSCondSelectTest, TheButtonGuideFollowsTheChoosersStep)
{
    seqtest::SpriteQueue sprites;
    ASSERT_TRUE(sprites.ok);
    using Quads = std::vector<seqtest::SpriteQuad>;
    const float split = 0.5859375f;
    const Quads kCOURSE = {{848, 123, 1360, 187, 0, 0, 1, 0.5f}};
    const Quads kPARTS = {{848, 123, 1148, 187, 0, 0, split, 0.5f}, {1148, 123, 1360, 187, split, 0.5f, 1, 1}};
    start(1);
    opponentInformation();
    ASSERT_TRUE(until(S::STATE_COURSE));
    sprites.clear();
    frame();
    EXPECT_EQ(sprites.quads(), kCOURSE);
    frame(cUi::KEY_DOWN);
    frame(cUi::KEY_START);
    for (int32_t step : {S::STATE_DIRECTION, S::STATE_WEATHER, S::STATE_TIME}) {
        SCOPED_TRACE(step);
        frame();
        ASSERT_EQ(screen->state, step);
        sprites.clear();
        frame();
        EXPECT_EQ(sprites.quads(), kPARTS);
        frame(cUi::KEY_START);
    }
    frame();
    ASSERT_EQ(screen->state, S::STATE_CHOOSER_FIXED);
    sprites.clear();
    frame();
    EXPECT_TRUE(sprites.quads().empty());
}

// The driver profile's caption goes to a text setter that reads Shift-JIS: in Japanese it is the
// Shift-JIS of its text (its UTF-8 bytes showed as other characters).
TEST(VSCondSelectCaption, TheDriverProfilesCaptionIsShiftJisInJapanese)
{
    cSystem machine;
    cSystem* saved = cSystem::_pInstance;
    cSystem::_pInstance = &machine;
    machine._config._nLanguage = cSystem::LANGUAGE_JAPANESE;
    char sjis[128];
    ASSERT_GT(shiftjis::fromUtf8(sjis, int(sizeof sjis), "この対戦相手と店内対戦でバトルします。"), 0);
    EXPECT_STREQ(seqVSCondSelect::profileCaption(), sjis);
    machine._config._nLanguage = cSystem::LANGUAGE_ENGLISH;
    EXPECT_STREQ(seqVSCondSelect::profileCaption(), "You will have an In-store Battle against this opponent.");
    cSystem::_pInstance = saved;
}

} // namespace
} // namespace versus_test
