// The versus result on a stepped frame clock: the points of a won, lost and timed-out race, the
// consecutive-victories count and the limit bit for the limits 1, 3, 5 and 0, the written total
// and its clamp, START's skip and speed-up, the section and total time texts, and a golden trace
// of the count-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/base/cTimer.h"
#include "app/cSequenceManager.h"
#include "cabinet/cSystem.h"
#include "cabinet/cUi.h"
#include "car/cActor.h"
#include "player/cGameSession.h"
#include "player/cPlayerData.h"
#include "player/cPlayerDataManager.h"
#include "player/database/cCourseDB.h"
#include "player/database/cGameDB.h"
#include "race/base/cRace.h"
#include "seq/common/ModeScreen.h"
#include "seq/versus/seqVSResult.h"

namespace versus_test {
namespace {

// The probe set in SetUp captures nothing, so the cues it hears collect in this file-level list.
// SetUp empties it, so a test sees only the cues of its own screens, in the order they were
// raised.
std::vector<std::string> g_resultCues;

struct ResultRules : cGameDB
{
    // Does nothing, because SetUp builds the setting by hand.
    void prepare() override {}
};

class ResultParent : public cSequence
{
public:
    // finish() polls this count, and start() sets it back to 0 so that an earlier screen's end
    // cannot pass for the new one's.
    int ended = 0;
    // Holds the exit code of the last child that ended; -99 is none of the codes the cases expect,
    // so a parent that heard nothing shows up.
    long code = -99;
    void childTerminationHandler(long, long c) override
    {
        ++ended;
        code = c;
    }
    void makeName() override { setName("ResultParent"); }
};

// Course record 1: five checkpoints, four sections. RaceBonus 100, VSWinnerBonus 20000,
// advantage 10 points a metre up to 300.
class VSResultTest : public ::testing::Test
{
protected:
    // The singletons and race hooks are put in place before the session creates its race, and the
    // parent is registered last, once the clock, UI and session it may run against are published.
    void SetUp() override
    {
        g_resultCues.clear();
        seq_common::setCueProbe([](const char* cue) { g_resultCues.push_back(cue); });
        // Two records, so that index 1 exists; courseCodeOf below answers 1 for whatever race it
        // is given. Its five checkpoints give the sectionCount of 4 checked in the time test.
        courses.records.resize(2);
        courses.records[1].checkpointCount = 5;
        cCourseDB::_pInstance = &courses;
        seqVSResult::courseCodeOf = [](const cRace&) { return uint32_t(1); };
        rules.setting = std::make_unique<sGameSetting>();
        rules.setting->raceBonus = 100;
        rules.setting->vsWinnerBonus = 20000;
        rules.setting->vsAdvantageBonusRate = 10.0f;
        rules.setting->vsAdvantageBonusMax = 300.0f;
        cGameDB::_pInstance = &rules;
        savedRace = g_gameSessionRaceHooks;
        // Starts from empty hooks and fills in two, so no hook left by another test can run. The
        // create and destroy hooks are a pair: new on one side, delete on the other.
        g_gameSessionRaceHooks = sGameSessionRaceHooks{};
        g_gameSessionRaceHooks.create = [](long code, cTextureCombiner*) { return new cRace(code); };
        g_gameSessionRaceHooks.destroy = [](cRace* race) { delete race; };
        cSystem::_pInstance = &machine;
        cSequenceManager::_pInstance = &manager;
        cTimer::_pInstance = &timer;
        cUi::pInstance = &ui;
        session.initialize();
        cGameSession::_pInstance = &session;
        ASSERT_TRUE(session.createRace(1, cGameSession::SESSION_MODE_STORE_VERSUS,
                                       cGameSession::GAME_OPTION_NONE, nullptr));
        session.setPlayerActorIndex(0);
        actor = new cActor(nullptr, nullptr);
        // The actor must land in slot 0, since the player index set above and the actor record
        // that race() fills both use 0.
        ASSERT_EQ(session.getRace()->addActor(0, actor), 0);
        parent = new ResultParent;
        parentSlot = manager.regist(parent, -1);
        frame();
    }
    // Takes things down from the top: the sequences go first, while all they may use is still
    // published, and the singleton pointers are cleared after them.
    void TearDown() override
    {
        manager.forceTerminate(parentSlot);
        manager.killSequence(parentSlot);
        // Gives the manager three more passes to finish off the killed sequences before the UI,
        // clock and session pointers go.
        for (int i = 0; i < 3; ++i)
            manager.routine(false);
        seq_common::setCueProbe(nullptr);
        seqVSResult::courseCodeOf = nullptr;
        cGameSession::_pInstance = nullptr;
        // Must come before the saved hooks return below, while the destroy hook that matches this
        // fixture's create is still installed.
        session.destroy();
        cUi::pInstance = nullptr;
        cTimer::_pInstance = nullptr;
        cSequenceManager::_pInstance = nullptr;
        cSystem::_pInstance = nullptr;
        g_gameSessionRaceHooks = savedRace;
        cGameDB::_pInstance = nullptr;
        cCourseDB::_pInstance = nullptr;
    }
    // How the race ended for the player.
    void race(bool first, cRace::ABORT_REASON reason, float difference, std::vector<uint32_t> sections = {})
    {
        // Rank counts from 0, so 0 is first place and 1 is second.
        actor->rank = first ? 0 : 1;
        actor->condition = reason == cRace::ABORT_REASON_GOAL ? cActor::ACTOR_CONDITION_GOAL
                                                              : cActor::ACTOR_CONDITION_ABORT;
        session.getRace()->setAbortReason(reason);
        session.getRace()->setDifference(difference);
        cRace::sActorRecord* record = session.getRace()->getActorRecord(0);
        // The record outlives a single call, so old times are wiped first. In the time test the
        // second race passes one section after a race with four, and the other three must read as
        // not passed.
        std::fill(std::begin(record->sectionTime), std::end(record->sectionTime), 0u);
        for (size_t i = 0; i < sections.size(); ++i)
            record->sectionTime[i] = sections[i];
    }
    // One step of 50 ms. The clock and the held keys are set before the sequences run, so they act
    // on this frame's values; a call without an argument releases the keys.
    void frame(uint32_t held = 0)
    {
        clock += 50;
        cTimer::advanceFrame(clock);
        ui._ulStatus = held;
        manager.routine(false);
    }
    // Registers a fresh screen under the parent and runs its first frame. The tests read the
    // returned pointer only before they call finish().
    seqVSResult* start()
    {
        parent->ended = 0;
        auto* screen = new seqVSResult;
        manager.regist(screen, parentSlot);
        frame();
        return screen;
    }
    // Runs until the parent hears a child end and returns the frames used. The default limit of
    // 600 frames is 30 s of test time and stops a screen that never ends from hanging the test.
    int finish(uint32_t held = 0, int limit = 600)
    {
        int frames = 0;
        while (parent->ended == 0 && frames < limit) {
            frame(held);
            ++frames;
        }
        return frames;
    }
    // The player data that the screen adds to: a test sets the points before the race and reads
    // the written total here afterwards.
    cPlayerData& record() { return *session.getPlayerDataManager()->current; }

    cCourseDB courses;
    ResultRules rules;
    sGameSessionRaceHooks savedRace;
    cSystem machine;
    cSequenceManager manager;
    cTimer timer;
    cUi ui;
    cGameSession session;
    cActor* actor = nullptr; // owned by the race
    ResultParent* parent = nullptr;
    int32_t parentSlot = -1;
    // Only moves forward within a test, also across several screens, so time never jumps back
    // between cases.
    uint32_t clock = 1000;
};

// An advantage of 12.39 m at 10 points a metre is 123.9, cut to 123, so the race gives 100 + 20000
// + 123 = 20223. 50 m would give 500 and is held at 300, and a negative difference adds nothing.
// In the exit code 2 stands for the win and 1 for the limit reached, so a third win at limit 3
// ends with 3.
TEST_F(VSResultTest, PointsVictoriesAndTheExitBitsByLimit)
{
    struct Case
    {
        const char* name;
        int32_t limit;
        int32_t victoriesBefore;
        bool first;
        cRace::ABORT_REASON reason;
        float difference;
        int64_t racePoints;
        int32_t victoriesAfter;
        long code;
    } cases[] = {
        {"won, limit 3, first win", 3, 0, true, cRace::ABORT_REASON_GOAL, 12.39f, 100 + 20000 + 123, 1, 2},
        {"won, limit 3, third win", 3, 2, true, cRace::ABORT_REASON_GOAL, 50.0f, 100 + 20000 + 300, 3, 3},
        {"won, limit 5, fourth win", 5, 3, true, cRace::ABORT_REASON_GOAL, 0.0f, 20100, 4, 2},
        {"won, limit 5, fifth win", 5, 4, true, cRace::ABORT_REASON_GOAL, -3.0f, 20100, 5, 3},
        {"won, limit 1: never reported", 1, 0, true, cRace::ABORT_REASON_GOAL, 1.0f, 20110, 1, 2},
        {"won, no limit", 0, 40, true, cRace::ABORT_REASON_GOAL, 1.0f, 20110, 41, 2},
        {"lost", 3, 2, false, cRace::ABORT_REASON_GOAL, -10.0f, 100, 0, 0},
        {"time up: never won", 3, 2, true, cRace::ABORT_REASON_TIME_UP, 10.0f, 100, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one session and one player, so the limit, the streak and the points are
        // set anew before each screen starts.
        machine._config._nStrWinLimitStorenet = c.limit;
        session.setConsecutiveVictories(c.victoriesBefore);
        record().points = 1000;
        race(c.first, c.reason, c.difference);
        seqVSResult* screen = start();
        // By this second frame the points, the final total and the streak are settled, long before
        // the count-up has shown them.
        frame();
        EXPECT_EQ(screen->points.race, c.racePoints);
        EXPECT_EQ(screen->finalTotal, 1000 + c.racePoints);
        EXPECT_EQ(session.getConsecutiveVictories(), c.victoriesAfter);
        finish();
        EXPECT_EQ(parent->code, c.code);
        EXPECT_EQ(record().points, 1000 + c.racePoints) << "the total written back";
    }
}

TEST_F(VSResultTest, TheCountUpFollowsItsGoldenTrace)
{
    machine._config._nStrWinLimitStorenet = 0;
    record().points = 1000;
    race(true, cRace::ABORT_REASON_GOAL, 12.39f); // 20223 points
    seqVSResult* screen = start();
    std::vector<int64_t> shown;
    // The count starts 3000 ms after the first frame; then 50 ms x 50 points a frame.
    for (int i = 0; i < 70; ++i) {
        frame();
        shown.push_back(screen->shownTotal);
    }
    // Entry 59 is the 60th frame of the loop, 60 x 50 = 3000 ms, and shows the first step of 2500.
    // Eight full steps reach 1000 + 8 x 2500 = 21000; the ninth adds just the remaining 223 and
    // does not overshoot to 23500.
    const std::vector<int64_t> tail(shown.begin() + 57, shown.begin() + 69);
    EXPECT_EQ(tail, (std::vector<int64_t>{1000, 1000, 3500, 6000, 8500, 11000, 13500, 16000, 18500,
                                          21000, 21223, 21223}));
    EXPECT_EQ(std::count(g_resultCues.begin(), g_resultCues.end(), std::string("SE:TIME_EXTEND_COUNTER")), 2)
        << "ticks 1 and 9 of the count";
    EXPECT_EQ(g_resultCues.front(), "SONG:RESULT01");
    // The hold: 3000 ms after the count ended, written then.
    EXPECT_EQ(record().points, 1000);
    const int frames = finish();
    EXPECT_EQ(record().points, 21223);
    // The count's last tick was three frames before the end of the trace; the hold decides in the
    // first frame past 3000 ms (61 frames), then the end state, the exit and the parent's hearing.
    EXPECT_EQ(frames, 61 + 4 - 3);
}

TEST_F(VSResultTest, HoldingStartSkipsTheWaitAndCountsTenTimesFaster)
{
    machine._config._nStrWinLimitStorenet = 0;
    record().points = 0;
    race(true, cRace::ABORT_REASON_GOAL, 12.39f); // 20223 points at 25000 a frame
    start();
    // The limit of 40 frames is 2000 ms, less than one 3000 ms wait, so ended stays 0 if either
    // wait is not skipped.
    const int frames = finish(cUi::KEY_START, 40);
    EXPECT_EQ(parent->ended, 1);
    EXPECT_LE(frames, 6) << "no 3-second wait, one count tick, no hold";
    EXPECT_EQ(record().points, 20223);
}

TEST_F(VSResultTest, TheTotalIsClampedWhenWritten)
{
    // 999999000 + 20100 would be 1000019100, which is past the nine digits of the highest total.
    record().points = 999999000;
    race(true, cRace::ABORT_REASON_GOAL, 0.0f);
    start();
    finish(cUi::KEY_START);
    EXPECT_EQ(record().points, 999999999);
}

TEST_F(VSResultTest, SectionAndTotalTimeTexts)
{
    record().points = 0;
    // Times are in milliseconds and 0 marks a section not passed. The total adds the other three:
    // 61234 + 5678 + 600001 = 666913, which is 11 minutes and 6.913 seconds.
    race(true, cRace::ABORT_REASON_GOAL, 0.0f, {61234, 0, 5678, 600001});
    seqVSResult* screen = start();
    frame();
    frame();
    EXPECT_EQ(screen->sectionCount, 4);
    EXPECT_STREQ(screen->texts.sections[0], " 1'01\"234");
    EXPECT_STREQ(screen->texts.sections[1], "--'--\"---") << "a section not passed";
    EXPECT_STREQ(screen->texts.sections[2], " 0'05\"678");
    EXPECT_STREQ(screen->texts.sections[3], "10'00\"001");
    EXPECT_STREQ(screen->texts.total, "11'06\"913") << "the passed sections only";
    // Not finished: no total.
    finish(cUi::KEY_START);
    // One section has a time here, yet the total must stay dashes, because the race did not end in
    // a goal.
    race(true, cRace::ABORT_REASON_TIME_UP, 0.0f, {61234});
    screen = start();
    frame();
    EXPECT_STREQ(screen->texts.total, "--'--\"---");
    EXPECT_EQ(screen->resultKind, 2) << "an abort reason shows the aborted result";
    finish(cUi::KEY_START);
}

} // namespace
} // namespace versus_test
