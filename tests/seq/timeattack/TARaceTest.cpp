// The time attack's race on a bare race (no race pack, no cameras) under a test parent, on a
// stepped frame clock, with a scripted player database on a real job queue: the standing start,
// the ends by goal, time-up and incoming match, the forced end, the record of a run (only at the
// goal with a card, none for an equal time), the ranking checks of a new best and their error
// count, the reference times and the view kept for the next race.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/base/cTimer.h"
#include "app/cJobThread.h"
#include "app/cSequenceManager.h"
#include "cabinet/amBackup.h"
#include "cabinet/cBackup.h"
#include "cabinet/cBookKeeping.h"
#include "cabinet/cRanker.h"
#include "cabinet/cSystem.h"
#include "cabinet/cUi.h"
#include "car/cActor.h"
#include "player/cCardIF.h"
#include "player/cGameConfig.h"
#include "player/cGameSession.h"
#include "player/cPlayer.h"
#include "player/cPlayerDB.h"
#include "player/cPlayerData.h"
#include "player/cPlayerDataManager.h"
#include "player/database/cCourseDB.h"
#include "player/sSessionHooks.h"
#include "race/base/cRace.h"
#include "net/cMatchInterface.h"
#include "seq/common/ModeScreen.h"
#include "seq/ranking/cRankingUpdater.h"
#include "seq/timeattack/seqTARace.h"
#include "seq/timeattack/seqTimeAttackMode.h"
#include "ui/race/HudCounter.h"

namespace ta_race_test {

// These are globals so that the hook lambdas installed in SetUp, which capture nothing, can reach
// them. Each fixture run sets them anew.
std::vector<std::string> g_cues;
int32_t g_progress = 0;
// Read afresh on every call of the link source, so a case can switch the network off after SetUp.
// The first member is the one the network cases vary.
cRankingUpdater::Links g_links;
// Copied into the job when the request is made, so it has to be set before the run reaches its
// goal.
int32_t g_netAnswer = 0;

// The ranking checks: each request is noted and answered at once on the queue with the
// scripted result word.
class CheckDB : public cPlayerDB
{
public:
    // Name and course code in the order asked, such as "net 1" then "shop 1"; the order is part of
    // what the tests check.
    std::vector<std::string> requests;
    // The jobs handed out and not yet seen settled; the screen waits for them before it ends.
    std::vector<cJobDesc*> pending;
    cJobThread* queue = nullptr;

    // Gives the worker the time to answer every job handed out (at most 2 s each).
    void settle()
    {
        for (cJobDesc* job : pending)
            for (int wait = 0; wait < 2000 && job->isInFlight(); ++wait)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        pending.clear();
    }

    // Only the network check gives the scripted answer; the shop check below is answered with 0 in
    // every case.
    int32_t checkTARanking(cJobDesc* job, cPlayerData*, unsigned long code) override
    {
        return request(job, "net", code, g_netAnswer);
    }
    int32_t checkLocalTARanking(cJobDesc* job, cPlayerData*, unsigned long code) override
    {
        return request(job, "shop", code, 0);
    }
    // The remaining requests return 1 without queueing a job or noting anything, so they leave
    // nothing for settle() to wait for and do not show up in requests.
    int32_t get(cJobDesc*, cPlayerData*) override { return 1; }
    int32_t getEnemy(cJobDesc*, cPlayerData*, long) override { return 1; }
    int32_t update(cJobDesc*, cPlayerData*) override { return 1; }
    int32_t create(cJobDesc*, cPlayerData*) override { return 1; }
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

private:
    // Runs as the job's callback on the queue: it moves the scripted value from userCode to
    // userExtra, where the result word is read.
    static int32_t answer(cJobDesc* job)
    {
        job->userExtra = job->userCode;
        return 0;
    }
    int32_t request(cJobDesc* job, const char* name, unsigned long code, int32_t result)
    {
        requests.push_back(std::string(name) + " " + std::to_string(code));
        // Callback and value are filled in before addJob, because the worker may take up the job
        // as soon as it is queued.
        job->callback = &answer;
        job->userCode = result;
        pending.push_back(job);
        queue->addJob(job);
        return 0;
    }
};

// A waiting versus mode's match: its progress is the session hooks' (g_progress).
class WaitingMatch : public cMatchInterface
{
public:
    int leaves = 0;
    int initialize() override { return 0; }
    void cleanup() override {}
    int entry() override { return 0; }
    // The comma expression counts the call and still returns 0.
    int leave() override { return ++leaves, 0; }
    int requestOpponentInfo() override { return 0; }
    int getProgress() override { return g_progress; }
    int getResult() override { return 0; }
    void sendCourseSelectReady() override {}
    void sendCourseNumber(unsigned long, bool) override {}
    uint32_t getCourseNumber() override { return 0; }
    bool isBoostEnable() override { return false; }
    void sendRaceStartReady() override {}
    int getStartTime() override { return 0; }
};

// Keeps the last end code and the number of ends. The start value -99 is no code that a case
// expects, so a missing end cannot be taken for code 0.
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

// Course record 1: a point-to-point course of five checkpoints (four sections); the run's course
// code is 1, forward, dry, day unless a case says otherwise.
class TARaceTest : public ::testing::Test
{
protected:
    // The order matters towards the end: the race hooks, the course table and the session instance
    // have to stand before newRace() creates a race, and the player's data is filled before a
    // screen can read it. The card mode set last is the fixture's default; cases without a card
    // switch it off themselves.
    void SetUp() override
    {
        char pattern[] = "/tmp/ta_race_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        ASSERT_EQ(amBackupInit(folder.c_str()), AM_BACKUP_OK);
        machine = std::make_unique<cSystem>();
        cBackup::_bResident = true;
        machine->getBackup()->create();
        cSystem::_pInstance = machine.get();
        ASSERT_NE(queue.initialize(1), nullptr);
        cJobThread::_pInstance = &queue;
        database.queue = &queue;
        cPlayerDB::_pInstance = &database;
        g_netAnswer = 0;
        g_links = {true, true};
        cRankingUpdater::setLinkSource([] { return g_links; });
        g_cues.clear();
        seq_common::setCueProbe([](const char* cue) { g_cues.push_back(cue); });
        // The hook tables are globals that outlive the fixture, so both are saved before they are
        // changed and put back in TearDown.
        savedHooks = g_sessionHooks;
        g_progress = 0;
        g_sessionHooks.getProgress = [](cMatchInterface*) { return g_progress; };
        savedRace = g_gameSessionRaceHooks;
        // Starting from a default table leaves only the two hooks below filled in: a race here is
        // a plain cRace made and deleted by the test.
        g_gameSessionRaceHooks = sGameSessionRaceHooks{};
        g_gameSessionRaceHooks.create = [](long code, cTextureCombiner*) {
            return new cRace(code);
        };
        g_gameSessionRaceHooks.destroy = [](cRace* race) { delete race; };
        // Two entries make index 1 valid, the course every case drives.
        courses.records.resize(2);
        courses.records[1].checkpointCount = 5;
        cCourseDB::_pInstance = &courses;
        cSequenceManager::_pInstance = &manager;
        cTimer::_pInstance = &timer;
        cUi::pInstance = &ui;
        session.initialize();
        cGameSession::_pInstance = &session;
        newRace(cGameSession::GAME_OPTION_NONE);
        cPlayerData& data = record();
        data.init();
        data.garage.cars[0].init();
        data.garage.cars[0].carId = 0x0203;
        data.garage.carCount = 1;
        data.garage.currentCar = 0;
        session.setCardMode(cGameSession::CARD_MODE(1));
        parent = new Parent;
        parentSlot = manager.regist(parent, -1);
        frame();
    }
    // Ends the sequences while everything they use is still set. The session is destroyed before
    // the race hooks are put back, since its race came from the test's create hook and belongs
    // with the matching destroy hook.
    void TearDown() override
    {
        manager.forceTerminate(parentSlot);
        manager.killSequence(parentSlot);
        for (int i = 0; i < 3; ++i)
            manager.routine(false);
        session.setMatchInterface(nullptr);
        cGameSession::_pInstance = nullptr;
        session.destroy();
        cUi::pInstance = nullptr;
        cTimer::_pInstance = nullptr;
        cSequenceManager::_pInstance = nullptr;
        cCourseDB::_pInstance = nullptr;
        g_gameSessionRaceHooks = savedRace;
        g_sessionHooks = savedHooks;
        seq_common::setCueProbe(nullptr);
        cRankingUpdater::setLinkSource(nullptr);
        cPlayerDB::_pInstance = nullptr;
        cJobThread::_pInstance = nullptr;
        cSystem::_pInstance = nullptr;
        machine.reset();
        // The run is a static member of the mode, so it would otherwise carry its record and flags
        // into the next test.
        seqTimeAttackMode::run = sTimeAttackRun{};
        std::string command = "rm -rf '" + folder + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }
    // Replaces the race and starts the run from nothing, so a case must set its section times and
    // a course code of its own after this call. A reference from race() taken earlier is no longer
    // valid. The session's settings, such as view and card mode, are left alone.
    void newRace(cGameSession::GAME_OPTION option)
    {
        session.destroyRace();
        ASSERT_TRUE(session.createRace(1, cGameSession::SESSION_MODE_TIME_ATTACK, option, nullptr));
        session.setPlayerActorIndex(0);
        // Handed over to the race by addActor; the fixture keeps the pointer but does not delete
        // it.
        player = new cActor(nullptr, nullptr);
        ASSERT_EQ(session.getRace()->addActor(0, player), 0);
        session.getRace()->setPlayerIndex(0);
        seqTimeAttackMode::run = sTimeAttackRun{};
        seqTimeAttackMode::run.record.init();
        seqTimeAttackMode::run.courseCode = 1;
    }
    // Pressed stands for keys that went down in this frame, held for keys that are down; the
    // forced end needs the two apart. Both are cleared after the pass, and the ranking jobs are
    // settled before the next one.
    void frame(uint32_t pressed = 0, uint32_t held = 0, uint32_t ms = 100)
    {
        clock += ms;
        cTimer::advanceFrame(clock);
        ui._ulTrigger = pressed;
        ui._ulStatus = held;
        manager.routine(false);
        ui._ulTrigger = ui._ulStatus = 0;
        database.settle();
    }
    cRace& race() { return *session.getRace(); }
    cPlayerData& record() { return *session.getPlayerDataManager()->current; }
    void sections(std::initializer_list<uint32_t> times)
    {
        cRace::sActorRecord* r = race().getActorRecord(0);
        // Sections left out of the list count as 0 and not as the times of an earlier case. Four
        // times of 20000, 21000, 22000 and 23000 make the total of 86000 ms that most cases
        // expect.
        std::fill(std::begin(r->sectionTime), std::end(r->sectionTime), 0u);
        int i = 0;
        for (uint32_t t : times)
            r->sectionTime[i++] = t;
    }
    // A race to its racing state: frames counted until then.
    seqTARace* startRace(int& frames)
    {
        parent->ended = 0;
        auto* screen = new seqTARace;
        manager.regist(screen, parentSlot);
        frames = 0;
        // The cap ends the wait if the racing state is never reached; the count is then 100.
        while (screen->state != seqTARace::STATE_RACE && frames < 100) {
            frame();
            ++frames;
        }
        // The screen's state and the race's state are two things: nothing drives the race by
        // itself here, so the test moves it to racing by hand.
        race().setState(cRace::RACE_STATE_RACE);
        return screen;
    }
    // Frames until the parent hears the end.
    int finish(int limit = 400)
    {
        int frames = 0;
        for (; parent->ended == 0 && frames < limit; ++frames)
            frame();
        return frames;
    }
    // One run ended at the goal (or at time-up).
    int runTo(cRace::RACE_STATE end)
    {
        int frames = 0;
        startRace(frames);
        g_cues.clear();
        race().setState(end);
        // RACE_STATE_END alone does not say why the race ended. The incoming match case comes
        // through here as well and still expects -1, so a waiting match takes precedence over the
        // time-up.
        if (end == cRace::RACE_STATE_END)
            race().setAbortReason(cRace::ABORT_REASON_TIME_UP);
        return finish();
    }
    // The call fills four counters, two for dry and two for wet; this returns the first of the
    // pair asked for and drops the others.
    uint16_t chosenTA(long course, long night, bool wet)
    {
        uint16_t dryFirst = 0, drySecond = 0, wetFirst = 0, wetSecond = 0;
        machine->getBookKeeping()->getChooseCourseTA(course, night, dryFirst, drySecond, wetFirst,
                                                     wetSecond);
        return wet ? wetFirst : dryFirst;
    }

    std::string folder;
    std::unique_ptr<cSystem> machine;
    cJobThread queue;
    CheckDB database;
    cCourseDB courses;
    // Copies of the global hook tables as they were before SetUp.
    sSessionHooks savedHooks;
    sGameSessionRaceHooks savedRace;
    cSequenceManager manager;
    cTimer timer;
    cUi ui;
    cGameSession session;
    cActor* player = nullptr;
    Parent* parent = nullptr;
    int32_t parentSlot = -1;
    uint32_t clock = 1000;
};

TEST_F(TARaceTest, TheStartStandsThreeSecondsAndCountsTheChoice)
{
    int frames = 0;
    seqTARace* screen = startRace(frames);
    EXPECT_EQ(screen->state, seqTARace::STATE_RACE);
    EXPECT_GE(frames, 30);
    // 30 frames of standing, and up to three more for the states before and after it. The trace in
    // the next test has the racing state at index 32, which is the 33rd frame.
    EXPECT_LE(frames, 33) << "3 s of standing at 100 ms a frame";
    EXPECT_EQ(cUi::lightPatternMask[1], 0xC040u) << "the start lamps in the last 2999 ms";
    EXPECT_EQ(screen->sections, 4);
    EXPECT_EQ(chosenTA(1, 0, false), 1u) << "one time-attack choice of course 1, day, dry";
    // A screen still racing would not end by itself; the goal lets it leave before the fixture is
    // taken down.
    race().setState(cRace::RACE_STATE_GOAL);
    finish();
}

// The whole of a recorded run, frame by frame: the state of the screen on each frame where it
// changes, and the cues and requests, pinned as a trace.
TEST_F(TARaceTest, AGoalWithANewBestFollowsItsTrace)
{
    sections({20000, 21000, 22000, 23000});
    parent->ended = 0;
    // Registered by hand and not through startRace(), because the trace needs every frame from the
    // first one on.
    auto* screen = new seqTARace;
    manager.regist(screen, parentSlot);
    std::string trace;
    int32_t last = -1;
    for (int f = 0; f < 400 && parent->ended == 0; ++f) {
        if (f == 40)
            race().setState(cRace::RACE_STATE_GOAL);
        frame();
        // The screen is not touched once the parent has heard the end, as the manager may have
        // removed it by then.
        if (parent->ended == 0 && screen->state != last) {
            last = screen->state;
            trace += std::to_string(f) + ":" + std::to_string(last) + " ";
        }
    }
    // Each entry is frame:state. The goal is set ahead of frame 40 and shows as state 4 at 41.
    // State 6 follows 81 frames later, the first frame past the 8 s, and state 7 another 31 frames
    // on. A state passed through within a single frame leaves no entry, which is why 5 is absent.
    EXPECT_EQ(trace, "0:0 1:1 2:2 32:3 41:4 122:6 153:7 ");
    EXPECT_EQ(parent->code, 0);
    // The list was last emptied in SetUp, so this also says that the start of the race sends no
    // cue through the probe.
    EXPECT_EQ(g_cues, (std::vector<std::string>{"SONG:WIN"}));
    EXPECT_EQ(database.requests, (std::vector<std::string>{"net 1", "shop 1"}));
    const sTimeAttackRun& run = seqTimeAttackMode::run;
    EXPECT_EQ(run.endReason, 0);
    // Both flags are set by a new best; they part only when a retry follows on the same race.
    EXPECT_TRUE(run.newRecord);
    EXPECT_TRUE(run.newRecordOnRace);
    EXPECT_EQ(run.record.time, 86000u);
    EXPECT_EQ(record().bestTimes[4].time, 86000u) << "course 1 forward dry: slot 4";
    EXPECT_EQ(record().garage.records[0][4].time, 86000u) << "and the car's own table";
}

TEST_F(TARaceTest, EachEndPlaysItsMusicAndWaits)
{
    const struct
    {
        const char* name;
        cRace::RACE_STATE end;
        bool incoming;
        const char* cue;
        long code;
        int frames; // 100 ms frames from the end to the parent's hearing of it
        int32_t endReason;
    } cases[] = {
        // The frame that sees the end, the first frame past the wait, and two frames of the
        // manager's exit and removal. Without a card nothing is recorded: the goal ends after
        // its 8 s.
        {"goal: SONG:WIN, 8 s", cRace::RACE_STATE_GOAL, false, "SONG:WIN", 0, 1 + 81 + 2, 0},
        {"time-up: SONG:TIME_UP, 8 s", cRace::RACE_STATE_END, false, "SONG:TIME_UP", 0, 1 + 81 + 2,
         1},
        {"incoming match: 5 s, -1", cRace::RACE_STATE_END, true, "SE:RIVAL_FOUND", -1, 1 + 51 + 2,
         -1},
    };
    // With a card the goal would go on to the record and the ranking checks, and its wait would no
    // longer be the bare 8 s.
    session.setCardMode(cGameSession::CARD_MODE_NONE);
    WaitingMatch match;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A match is looked for only in the row with the option set, an interface present and the
        // progress at incoming; the three are switched together.
        newRace(c.incoming ? cGameSession::GAME_OPTION(1) : cGameSession::GAME_OPTION_NONE);
        session.setMatchInterface(c.incoming ? &match : nullptr);
        g_progress = c.incoming ? cGameSession::kMATCH_PROGRESS_INCOMING : 0;
        sections({20000, 21000, 22000, 23000});
        const int took = runTo(c.end);
        EXPECT_EQ(parent->code, c.code);
        // An exact count, not a range: 84 frames for the 8 s ends and 54 for the 5 s one.
        EXPECT_EQ(took, c.frames);
        EXPECT_EQ(std::count(g_cues.begin(), g_cues.end(), c.cue), 1);
        EXPECT_EQ(seqTimeAttackMode::run.endReason, c.endReason);
        // The goal row has valid section times, so it is the missing card alone that keeps the
        // slot empty.
        EXPECT_TRUE(record().bestTimes[4].isEmpty()) << "no card: nothing recorded";
        EXPECT_TRUE(database.requests.empty());
        session.setMatchInterface(nullptr);
    }
}

// The run takes 86000 ms in every row and only the stored best changes. 86001 is beaten by 1 ms
// and replaced, 86000 is equal and stays, 85000 is faster and stays. A new best brings two
// requests, network and shop; without one there are none.
TEST_F(TARaceTest, ARecordOnlyAtTheGoalWithACardAndNoneForAnEqualTime)
{
    const struct
    {
        const char* name;
        bool card;
        cRace::RACE_STATE end;
        uint32_t stored; // the best before the run; 0 none
        bool newRecord;
        uint32_t bestAfter;
        size_t requests;
    } cases[] = {
        {"first run at the goal", true, cRace::RACE_STATE_GOAL, 0, true, 86000, 2},
        {"better than the best", true, cRace::RACE_STATE_GOAL, 86001, true, 86000, 2},
        {"equal to the best", true, cRace::RACE_STATE_GOAL, 86000, false, 86000, 0},
        {"slower than the best", true, cRace::RACE_STATE_GOAL, 85000, false, 85000, 0},
        {"time-up with a card", true, cRace::RACE_STATE_END, 0, false, 0, 0},
        {"goal without a card", false, cRace::RACE_STATE_GOAL, 0, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        newRace(cGameSession::GAME_OPTION_NONE);
        database.requests.clear();
        session.setCardMode(c.card ? cGameSession::CARD_MODE(1) : cGameSession::CARD_MODE_NONE);
        // The slot is emptied first because the row before may have left its 86000 in it, which
        // the same run could not beat.
        record().bestTimes[4].init();
        if (c.stored) {
            record().bestTimes[4].carId = 0x0203;
            record().bestTimes[4].setTime(c.stored);
        }
        sections({20000, 21000, 22000, 23000});
        runTo(c.end);
        EXPECT_EQ(parent->code, 0);
        EXPECT_EQ(seqTimeAttackMode::run.newRecord, c.newRecord);
        EXPECT_EQ(record().bestTimes[4].time, c.bestAfter);
        EXPECT_EQ(database.requests.size(), c.requests);
    }
}

TEST_F(TARaceTest, TheRecordKeepsThreeSplitsAndTheRunsFlags)
{
    // Seven checkpoints: six sections; course code 1, night (time 1), automatic gearbox.
    courses.records[1].checkpointCount = 7;
    // Set after the fixture's newRace(), which would have put it back to plain 1.
    seqTimeAttackMode::run.courseCode = 0x00100001u;
    record().garage.cars[0].tuning = 0x8000u;
    sections({10000, 11000, 12000, 13000, 14000, 15000});
    runTo(cRace::RACE_STATE_GOAL);
    const cRecordData& r = record().bestTimes[4];
    EXPECT_EQ(r.carId, 0x0203);
    // All six sections go into the total, 10000 + 11000 + 12000 + 13000 + 14000 + 15000 = 75000,
    // although only the first three are kept as splits.
    EXPECT_EQ(r.time, 75000u);
    EXPECT_EQ(r.details[0], 10000u);
    EXPECT_EQ(r.details[1], 11000u);
    EXPECT_EQ(r.details[2], 12000u);
    // 0x50 + 0x01 + 0x02: the fixed part and one bit for each of the two conditions set above.
    EXPECT_EQ(r.flags, 0x53u) << "0x50, night, automatic";
}

// The shop check is made in every row. With the service down or the pending flag set the network
// check is not even asked for, so the failure scripted in those rows cannot reach the error
// counter.
TEST_F(TARaceTest, TheNetworkCheckNeedsTheServiceAndItsErrorsAreCounted)
{
    const struct
    {
        const char* name;
        bool network;
        uint32_t flags;
        int32_t answer;
        std::vector<std::string> requests;
        uint16_t errors;
    } cases[] = {
        {"usable, ranked", true, 0, cPlayerDB::kRESULT_OK, {"net 1", "shop 1"}, 0},
        {"usable, shop ranked", true, 0, cPlayerDB::kRESULT_SHOP_RANKED, {"net 1", "shop 1"}, 0},
        {"usable, failed", true, 0, cPlayerDB::kRESULT_FAILED, {"net 1", "shop 1"}, 1},
        {"service down", false, 0, cPlayerDB::kRESULT_FAILED, {"shop 1"}, 0},
        {"server update pending", true, 0x80000000u, cPlayerDB::kRESULT_FAILED, {"shop 1"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        newRace(cGameSession::GAME_OPTION_NONE);
        // Every row drives the same 86000 ms; with the record of the row before still in place
        // there would be no new best and so no request.
        record().bestTimes[4].init();
        database.requests.clear();
        g_links = {c.network, true};
        session.setFlags(c.flags);
        g_netAnswer = c.answer;
        // The counter runs on through the loop, so each row is measured against its value just
        // before the run.
        const uint16_t before = machine->getBookKeeping()->getNetError(5);
        sections({20000, 21000, 22000, 23000});
        runTo(cRace::RACE_STATE_GOAL);
        EXPECT_EQ(database.requests, c.requests);
        EXPECT_EQ(machine->getBookKeeping()->getNetError(5) - before, c.errors);
    }
}

// The forced end shows as the time left dropping to -1; 30000 means the keys were ignored. One key
// has to be pressed in the frame while the other is held, in either order, or both go down
// together.
TEST_F(TARaceTest, TheForcedEndNeedsThePlayersPermissionAndARunningRace)
{
    const struct
    {
        const char* name;
        bool permitted;
        cRace::RACE_STATE state;
        uint32_t pressed, held;
        int32_t timeLeft;
    } cases[] = {
        {"start pressed, view held", true, cRace::RACE_STATE_RACE, cUi::KEY_START,
         cUi::KEY_VIEW_CHANGE, -1},
        {"view pressed, start held", true, cRace::RACE_STATE_RACE, cUi::KEY_VIEW_CHANGE,
         cUi::KEY_START, -1},
        {"both in one frame", true, cRace::RACE_STATE_RACE, cUi::KEY_START | cUi::KEY_VIEW_CHANGE,
         cUi::KEY_START | cUi::KEY_VIEW_CHANGE, -1},
        {"start alone", true, cRace::RACE_STATE_RACE, cUi::KEY_START, cUi::KEY_START, 30000},
        {"not permitted", false, cRace::RACE_STATE_RACE, cUi::KEY_START, cUi::KEY_VIEW_CHANGE,
         30000},
        {"not running yet", true, cRace::RACE_STATE_START_WAIT, cUi::KEY_START,
         cUi::KEY_VIEW_CHANGE, 30000},
    };
    session.setCardMode(cGameSession::CARD_MODE_NONE);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        newRace(cGameSession::GAME_OPTION_NONE);
        session.getGameConfig()->setRaceOption(c.permitted);
        int frames = 0;
        startRace(frames);
        // Set after startRace(), which leaves the race running; the last row needs it back in its
        // waiting state with the screen already racing.
        race().setState(c.state);
        // A known value planted right before the frame with the keys, so any change comes from
        // that one frame.
        race().timeLimit().timeLeft = 30000;
        frame(c.pressed, c.held);
        EXPECT_EQ(race().timeLimit().timeLeft, c.timeLeft);
        race().setState(cRace::RACE_STATE_GOAL);
        finish();
    }
}

TEST_F(TARaceTest, TheViewIsRememberedForTheNextRace)
{
    session.setCardMode(cGameSession::CARD_MODE_NONE);
    // A known starting view, so that a single press must give 1.
    session.getGameConfig()->setView(0);
    int frames = 0;
    seqTARace* screen = startRace(frames);
    frame(cUi::KEY_VIEW_CHANGE);
    EXPECT_EQ(screen->viewCount, 1);
    race().setState(cRace::RACE_STATE_GOAL);
    finish();
    EXPECT_EQ(session.getGameConfig()->getView(), 1u);
    // The race and the run are made new, the session's settings stay: the second screen can have
    // its view only from there.
    newRace(cGameSession::GAME_OPTION_NONE);
    screen = startRace(frames);
    EXPECT_EQ(screen->viewCount, 1) << "restored at the start";
    race().setState(cRace::RACE_STATE_GOAL);
    finish();
}

TEST_F(TARaceTest, TheReferencesComeFromTheBestsAndTheRankings)
{
    cBackup& backup = *machine->getBackup();
    const uint32_t code = 1;
    // The first argument picks the list, 0 for the network and 1 for the shop, and the last one
    // the first place. The closing numbers of set() are three splits and the total in ms.
    backup.getTenBestRecord(0, code, 0)
        ->set("NET", 0x0101, 3, 0, 7, 0, 30000, 31000, 32000, 125000);
    backup.getTenBestRecord(1, code, 0)
        ->set("SHOP", 0x0101, 3, 0, 8, 0, 31000, 32000, 33000, 130000);
    backup.getCarBestRecordByIndex(0, code, 0)
        ->set("CAR", 0x0203, 3, 0, 9, 0, 29000, 30000, 31000, 120000);
    cRecordData best;
    best.init();
    best.carId = 0x0203;
    best.setTime(110000);
    best.setDetail(0, 27000);
    best.setDetail(1, 27500);
    best.setDetail(2, 28000);
    // Cast once here because the reference times are compared as signed numbers.
    const int32_t none = int32_t(hud::kNO_TIME);

    seqTARace::Reference refs[4];
    seqTARace::buildReferences(refs, &best, code, 0x0203, 4, false);
    EXPECT_EQ(refs[seqTARace::REF_OWN_BEST].total, 110000);
    // Only three splits are stored, so the last section is what remains of the total: 110000 -
    // 27000 - 27500 - 28000 = 27500.
    EXPECT_EQ(refs[seqTARace::REF_OWN_BEST].section[3], 110000 - 27000 - 27500 - 28000)
        << "the goal split";
    EXPECT_EQ(refs[seqTARace::REF_NATIONAL].total, 125000);
    EXPECT_EQ(refs[seqTARace::REF_NATIONAL].section[0], 30000);
    EXPECT_EQ(refs[seqTARace::REF_NATIONAL_CAR].total, 120000);
    EXPECT_EQ(refs[seqTARace::REF_SHOP].total, 130000);

    // After a new record on this race the own best stands in for the first places it beats.
    seqTARace::buildReferences(refs, &best, code, 0x0203, 4, true);
    // 110000 beats both 125000 and 130000, so both first places are replaced, splits included:
    // section 1 is now 27500 instead of 31000.
    EXPECT_EQ(refs[seqTARace::REF_NATIONAL].total, 110000);
    EXPECT_EQ(refs[seqTARace::REF_NATIONAL].section[1], 27500);
    EXPECT_EQ(refs[seqTARace::REF_SHOP].total, 110000);
    // Not replaced although 110000 would beat its 120000 too: only the two overall first places
    // give way.
    EXPECT_EQ(refs[seqTARace::REF_NATIONAL_CAR].total, 120000) << "the car best stays";

    // No own best (empty, or no positive total): 6,000,000 ms never beats a first place.
    best.setTime(0);
    seqTARace::buildReferences(refs, &best, code, 0x0203, 4, true);
    // A total of 0 counts as no time at all and not as the fastest one, so the replacement asked
    // for by the last argument does not take place.
    EXPECT_EQ(refs[seqTARace::REF_OWN_BEST].total, none);
    EXPECT_EQ(refs[seqTARace::REF_NATIONAL].total, 125000);

    // A car without a car-best entry, a two-section course: one split and the goal's rest.
    best.setTime(110000);
    seqTARace::buildReferences(refs, &best, code, 0x0999, 2, false);
    // The entry stored above belongs to car 0x0203, and a best of another car is not used in its
    // place.
    EXPECT_EQ(refs[seqTARace::REF_NATIONAL_CAR].total, none);
    EXPECT_EQ(refs[seqTARace::REF_NATIONAL].section[0], 30000);
    // With two sections only the first stored split is used, and the goal's section is the rest,
    // 125000 - 30000 = 95000. The stored 31000 and 32000 are left out, and the sections past the
    // course stay without a time.
    EXPECT_EQ(refs[seqTARace::REF_NATIONAL].section[1], 125000 - 30000);
    EXPECT_EQ(refs[seqTARace::REF_NATIONAL].section[2], none);
}

TEST_F(TARaceTest, TheRecordBonusBelongsToTheRunThatMadeTheRecord)
{
    // A new best, then a retry on the same race that ends at time-up: the retry made no record
    // (no bonus) while the race still knows of the earlier one (reference times).
    sections({20000, 21000, 22000, 23000});
    runTo(cRace::RACE_STATE_GOAL);
    ASSERT_TRUE(seqTimeAttackMode::run.newRecord);
    // The same race is reset instead of calling newRace(), which would clear the run and with it
    // the flag checked at the end. The abort reason is put back separately.
    race().reset();
    race().setAbortReason(cRace::ABORT_REASON_NONE);
    runTo(cRace::RACE_STATE_END);
    // The test does not clear this flag between the two runs, so the second screen must have done
    // so itself.
    EXPECT_FALSE(seqTimeAttackMode::run.newRecord);
    EXPECT_TRUE(seqTimeAttackMode::run.newRecordOnRace);
}

// The mode with its real race between a scripted selection (which puts the player's car into
// the race, as the condition select does) and scripted result and continue screens.
std::vector<std::string> g_modeTrace;

// Does its work in a single tick. It takes the race from the session, so the mode must have
// created it before the selection starts.
class ScriptedSelect : public cSequence
{
public:
    void onTick(void*) override
    {
        cGameSession* session = cGameSession::_pInstance;
        cRace* race = session->getRace();
        session->setPlayerActorIndex(0);
        race->addActor(0, new cActor(nullptr, nullptr));
        race->setPlayerIndex(0);
        // The section times are written here because the test body has no race to write to until
        // the mode makes one. They add up to 86000.
        const uint32_t times[4] = {20000, 21000, 22000, 23000};
        for (int i = 0; i < 4; ++i)
            race->getActorRecord(0)->sectionTime[i] = times[i];
        seqTimeAttackMode::run.courseCode = 1;
        g_modeTrace.push_back("select");
        // The result is set before kill(), so that it is there when the parent is told of the end.
        result = 0;
        kill();
    }
    void makeName() override { setName("ScriptedSelect"); }
};

// Writes down the run as the screen after the race finds it, such as "result end 0 new 1 time
// 86000", and ends in the same tick. This shows that the race's outcome has reached the static run
// before the next screen starts. The label is kept as a pointer, so it must be a literal or
// outlive the screen.
class ScriptedAfter : public cSequence
{
public:
    explicit ScriptedAfter(const char* label) : what(label) {}
    void onTick(void*) override
    {
        const sTimeAttackRun& run = seqTimeAttackMode::run;
        g_modeTrace.push_back(std::string(what) + " end " + std::to_string(run.endReason) + " new "
                              + std::to_string(run.newRecord) + " time "
                              + std::to_string(run.record.time));
        result = 0;
        kill();
    }
    void makeName() override { setName("ScriptedAfter"); }
    const char* what;
};

TEST_F(TARaceTest, TheModeRunsTheRaceBetweenItsScreens)
{
    const struct
    {
        const char* name;
        int32_t option;
        bool incoming;
        long code;
        std::vector<std::string> trace;
    } cases[] = {
        {"a new best at the goal",
         0,
         false,
         0,
         {"select", "result end 0 new 1 time 86000", "continue end 0 new 1 time 86000"}},
        {"a match arrives behind a versus mode", 1, true, -1, {"select"}},
    };
    WaitingMatch match;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_modeTrace.clear();
        record().bestTimes[4].init();
        // The fixture's race is removed, as the mode has to make its own.
        session.destroyRace();
        session.setMatchInterface(c.incoming ? &match : nullptr);
        g_progress = c.incoming ? cGameSession::kMATCH_PROGRESS_INCOMING : 0;
        seqTimeAttackMode::screens = {
            [](seqTimeAttackMode&) -> cSequence* { return new ScriptedSelect; },
            seqTimeAttackMode::kBUILT.race,
            [](seqTimeAttackMode&) -> cSequence* { return new ScriptedAfter("result"); },
            [](seqTimeAttackMode&) -> cSequence* { return new ScriptedAfter("continue"); }};
        parent->ended = 0;
        manager.regist(new seqTimeAttackMode(c.option), parentSlot);
        int ready = -1;
        for (int f = 0; f < 400 && parent->ended == 0; ++f) {
            frame();
            // Fetched anew on each frame, because the mode creates the race during the run and may
            // drop it again.
            cRace* race = session.getRace();
            if (ready < 0 && race && race->getState() == cRace::RACE_STATE_READY)
                ready = f;
            // 40 frames, or 4 s, after the race is first seen ready, which is past the 3 s of
            // standing, so the end meets a screen that is already racing.
            if (ready >= 0 && f == ready + 40 && race)
                race->setState(c.incoming ? cRace::RACE_STATE_END : cRace::RACE_STATE_GOAL);
        }
        // The table is static and would otherwise stay scripted for later tests; it is put back
        // before the checks.
        seqTimeAttackMode::screens = seqTimeAttackMode::kBUILT;
        session.setMatchInterface(nullptr);
        EXPECT_EQ(parent->ended, 1);
        EXPECT_EQ(parent->code, c.code);
        EXPECT_EQ(g_modeTrace, c.trace);
    }
}

// Needs no fixture: the screen is only built, not registered or ticked, so the test itself owns it
// through the unique_ptr. The cast checks the real type, since the table hands out a plain
// cSequence pointer.
TEST(TARaceScreens, TheModeRunsTheRaceScreen)
{
    ASSERT_NE(seqTimeAttackMode::kBUILT.race, nullptr);
    seqTimeAttackMode mode(0);
    std::unique_ptr<cSequence> screen(seqTimeAttackMode::kBUILT.race(mode));
    EXPECT_NE(dynamic_cast<seqTARace*>(screen.get()), nullptr);
}

} // namespace ta_race_test
