// Whole races of the race frame on the bench's courses: states, countdown cues and digits, go and
// music, crossing times, sections, laps, goal, ranks, time limit and extensions, alerts, wrong
// way, headlights, ghosts and the HUD's figures.
#include "tests/race/frame/RaceHarness.h"

#include <algorithm>
#include <cstdint>

#include "cabinet/cUi.h"
#include "car/cGhostResource.h"
#include "player/sSessionHooks.h"
#include "race/effect/cEffStartCount.h"
#include "race/effect/cEffTimeExtended.h"
#include "race/sRaceRivalHooks.h"

using race_harness::Options;
using race_harness::RecordingMatch;
using race_harness::Rig;

namespace {

// At file scope because the hook that counts into it is a lambda without captures, which cannot
// reach a test's local variables.
int s_goals = 0;

// Collects the effect tasks of one type in list order by walking the links and testing each task's
// dynamic type. The pointers are only borrowed from the race and must not be kept past a frame
// that may remove the task.
template <class T>
std::vector<T*> tasksOf(cRace& race)
{
    std::vector<T*> out;
    for (cPetitTask* t = race.effectTasks().head; t != nullptr; t = t->next)
        if (T* task = dynamic_cast<T*>(t))
            out.push_back(task);
    return out;
}

// The application's ghost for one test; the earlier one is put back even when an assertion ends
// the test early, so no later test reaches a ghost that is gone.
struct AppGhost
{
    cGhostResource ghost;
    // The member initialiser runs before the constructor's body, so this holds the earlier ghost
    // and not the one installed here. Copying is forbidden because each copy would put the pointer
    // back once more when destroyed.
    cGhostResource* saved = cGhostResource::pApplication;
    AppGhost() { cGhostResource::pApplication = &ghost; }
    ~AppGhost() { cGhostResource::pApplication = saved; }
    AppGhost(const AppGhost&) = delete;
    AppGhost& operator=(const AppGhost&) = delete;
};

} // namespace

TEST(RaceFrame, StatesRunFromReadyThroughCountdownToRacingAndGoal)
{
    race_harness::Sound sound;
    Options o;
    // The step is the distance in path points that the car covers each frame.
    o.steps[0] = 2.0f;
    Rig rig(o);
    ASSERT_NE(rig.race, nullptr);
    EXPECT_EQ(rig.race->getState(), cRace::RACE_STATE_NONE);
    rig.frame();
    EXPECT_EQ(rig.race->getState(), cRace::RACE_STATE_NONE) << "state 0 waits for the owner";
    rig.ready();
    rig.frame();
    EXPECT_EQ(rig.race->getState(), cRace::RACE_STATE_START_WAIT);
    EXPECT_EQ(rig.actor(0).condition, cActor::ACTOR_CONDITION_STANDING);
    EXPECT_EQ(rig.race->timeLimit().timeLeft, 60000) << "the course's limit";
    // The HUD is told exactly once whether to show lap times, and here it is told not to, as this
    // course has no laps.
    EXPECT_TRUE(rig.hud.lapTimeCalls == 1 && !rig.hud.lapTime);
    // The frame limit turns a race that never starts into a failed assertion instead of an endless
    // loop.
    ASSERT_TRUE(rig.runUntil([&] { return rig.race->getState() == cRace::RACE_STATE_RACE; }, 400));
    EXPECT_EQ(rig.actor(0).condition, cActor::ACTOR_CONDITION_RACE);
    EXPECT_GE(rig.race->getRaceTime(), 0);
    ASSERT_TRUE(rig.runUntil([&] { return rig.race->getState() == cRace::RACE_STATE_GOAL; }));
    EXPECT_EQ(rig.race->getAbortReason(), cRace::ABORT_REASON_GOAL);
    EXPECT_EQ(rig.actor(0).condition, cActor::ACTOR_CONDITION_GOAL);
    EXPECT_GT(rig.race->getEndTime(), 0);
    EXPECT_EQ(rig.hud.totalTime, rig.race->getEndTime()) << "after the goal the HUD shows the end time";
}

TEST(RaceFrame, CountdownCuesAndDigitsComeInTheFirstFrameOfEachSecond)
{
    race_harness::Sound sound;
    Rig rig;
    ASSERT_NE(rig.race, nullptr);
    // The first tick at -3016 readies the race, the second warms the mirror up, the third
    // clears it; the countdown runs from then on at 16 ms a frame.
    rig.ready(-3100);
    // The digit is worked out from the race time of the tick that played the cue, so the cue's
    // timing is checked apart from the effect's own index.
    std::vector<std::pair<int32_t, int32_t>> digits; // (race time of the tick, digit)
    int32_t goTime = 0;
    while (rig.race->getState() != cRace::RACE_STATE_RACE) {
        // The number of cues before the frame marks where the new ones begin, so each cue is tied
        // to the very tick that played it.
        const size_t before = sound.cues().size();
        rig.frame();
        const int32_t t = rig.race->getLastRaceTime();
        const std::vector<std::string> cues = sound.cues();
        for (size_t i = before; i < cues.size(); ++i) {
            // Integer division drops the fraction towards zero: at -2990 it gives -2 and so digit
            // 3, at -1990 digit 2, and at -990 digit 1.
            if (cues[i] == "SE:START_SIGNAL_3_2_1")
                digits.emplace_back(t, int32_t(1 - t / 1000));
            if (cues[i] == "SE:START_SIGNAL_GO")
                goTime = t;
        }
        // Stops the loop if the state still has not changed a full second after the start.
        ASSERT_LT(t, 1000);
    }
    ASSERT_EQ(digits.size(), 3u);
    EXPECT_EQ(digits[0].second, 3);
    EXPECT_EQ(digits[1].second, 2);
    EXPECT_EQ(digits[2].second, 1);
    for (const auto& [t, digit] : digits) {
        EXPECT_GT(t, -1000 * digit) << "digit " << digit << " at " << t;
        EXPECT_LE(t, -1000 * digit + 16) << "the first frame inside its second";
    }
    EXPECT_GE(goTime, 0);
    EXPECT_LT(goTime, 16) << "the go in the first frame at 0 or more";
    // Digits 3, 2, 1 and the go are tasks; the cues alternate between the two effect players.
    const std::vector<race_harness::Sound::Played> played = sound.played();
    // The entries are indexed below, so a wrong count must end the test here. The order is the
    // three digits, the go, and then the music on player 0.
    ASSERT_EQ(played.size(), 5u) << "three digits, the go and the music";
    EXPECT_NE(played[0].player, played[1].player);
    EXPECT_NE(played[1].player, played[2].player);
    EXPECT_EQ(played[4].cue, "SONG:TRACK00") << "the course's day song";
    EXPECT_EQ(played[4].player, 0);
}

TEST(RaceFrame, ASkippedSecondPlaysNothingAndAJumpToMinus3000IsNoCue)
{
    race_harness::Sound sound;
    Rig rig;
    ASSERT_NE(rig.race, nullptr);
    // The clock begins far before the start, so the set-up frames cannot run into the countdown
    // before the time is moved by hand.
    rig.ready(-200000);
    rig.frame(); // ready
    rig.frame(); // mirror drawn
    // Straight to -3000: no cue at -3000 itself.
    rig.race->setClock(rig.race->getStartTime(), int32_t(rig.clock + 16) - rig.race->getStartTime() + 3000);
    rig.frame(); // mirror cleared, r = -3000
    EXPECT_EQ(rig.race->getLastRaceTime(), -3000);
    EXPECT_EQ(sound.count("SE:START_SIGNAL_3_2_1"), 0);
    // The argument is the frame's length in milliseconds. -3000 + 500 = -2500 lies in the second
    // of digit 3, and 1600 more gives -900 in that of digit 1, so no tick falls into the second
    // between them.
    rig.frame(500); // -2500: digit 3
    rig.frame(1600); // -900: second -2 skipped, digit 1
    EXPECT_EQ(sound.count("SE:START_SIGNAL_3_2_1"), 2);
    std::vector<int32_t> digits;
    // Both digits can still be found, because only a couple of frames have passed and an effect of
    // this kind lives for 61 ticks.
    for (cEffStartCount* t : tasksOf<cEffStartCount>(*rig.race))
        digits.push_back(t->index);
    EXPECT_EQ(digits, (std::vector<int32_t>{3, 1}));
    // From -900 this reaches 100 ms. The go sounds although no tick fell on 0 itself.
    rig.frame(1000);
    EXPECT_EQ(rig.race->getState(), cRace::RACE_STATE_RACE);
    EXPECT_EQ(sound.count("SE:START_SIGNAL_GO"), 1);
}

TEST(RaceFrame, CrossingTimesLieWithinTheLastTwoFrameTimesAndMakeTheSections)
{
    race_harness::Sound sound;
    Options o;
    // Sections are 100 points long, and 3.7 does not divide them evenly, so the crossing time has
    // to be interpolated between two frame times.
    o.steps[0] = 3.7f; // crosses each checkpoint inside a frame
    Rig rig(o);
    ASSERT_NE(rig.race, nullptr);
    rig.startRace();
    std::vector<int32_t> crossings;
    const size_t passedBefore = rig.hud.passedSections.size();
    while (rig.race->getState() == cRace::RACE_STATE_RACE) {
        // These are read before the frame runs. The crossing that the frame reports must lie
        // between the two earlier race times, so it belongs to the stretch already driven and not
        // to the new tick.
        const int32_t checkpointsBefore = rig.race->getProgress(0)->nCheckpoint;
        const int32_t t = rig.race->getLastRaceTime();
        const int32_t tp = rig.race->getPrevRaceTime();
        rig.frame();
        // The state is tested as well, so the final crossing is recorded even if the checkpoint
        // counter does not move at the goal.
        if (rig.race->getProgress(0)->nCheckpoint != checkpointsBefore
            || rig.race->getState() == cRace::RACE_STATE_GOAL) {
            const int32_t c = rig.race->getActorRecord(0)->lastCheckpointTime;
            EXPECT_GE(c, std::min(t, tp));
            EXPECT_LE(c, std::max(t, tp));
            crossings.push_back(c);
        }
        ASSERT_LT(rig.race->getRaceTime(), 60000);
    }
    ASSERT_EQ(rig.race->getState(), cRace::RACE_STATE_GOAL);
    // Three crossings are needed before they are indexed. The first section is counted from race
    // time 0 and the others from the crossing before, so the three add up to the end time.
    ASSERT_EQ(crossings.size(), 3u);
    const cRace::sActorRecord& record = *rig.race->getActorRecord(0);
    EXPECT_EQ(int32_t(record.sectionTime[0]), crossings[0]);
    EXPECT_EQ(int32_t(record.sectionTime[1]), crossings[1] - crossings[0]);
    EXPECT_EQ(int32_t(record.sectionTime[2]), crossings[2] - crossings[1]);
    EXPECT_EQ(rig.race->getEndTime(), crossings[2]);
    // 100 points at 3.7 a frame of 16 ms: each section about 432 ms.
    for (int s = 0; s < 3; ++s)
        EXPECT_NEAR(double(record.sectionTime[s]), 100.0 / 3.7 * 16.0, 20.0) << "section " << s;
    // The HUD sees every section but the last.
    ASSERT_EQ(rig.hud.passedSections.size() - passedBefore, 2u);
    // The goal sounds the checkpoint cue too, although the HUD is not told of that last section.
    EXPECT_EQ(sound.count("SE:CHECK_POINT"), 3);
}

TEST(RaceFrame, LapsOnARingCountSectionsOverTheWholeRace)
{
    race_harness::Sound sound;
    Options o;
    o.ring = true;
    o.points = 300;
    o.laps = 2;
    // The checkpoint half-way round does not split a lap into two sections. 300 points at 3 a
    // frame take 100 frames, so each section must come to about 1600 ms, not 800.
    o.checkpoints = {0.0f, 150.0f};
    o.steps[0] = 3.0f;
    Rig rig(o);
    ASSERT_NE(rig.race, nullptr);
    rig.startRace();
    EXPECT_TRUE(rig.hud.lapTime) << "a lap course";
    ASSERT_TRUE(rig.runUntil([&] { return rig.race->getState() == cRace::RACE_STATE_GOAL; }, 5000));
    const cRace::sActorRecord& record = *rig.race->getActorRecord(0);
    // The lap tracker reports the passes of the line: a section a lap.
    for (int s = 0; s < 2; ++s)
        EXPECT_NEAR(double(record.sectionTime[s]), 300.0 / 3.0 * 16.0, 40.0) << "section " << s;
    // Two laps fill two entries, and the third must stay untouched.
    EXPECT_EQ(record.sectionTime[2], 0u);
    EXPECT_EQ(rig.race->getProgress(0)->nLap, 2);
}

TEST(RaceFrame, RanksFollowTheProgressAndTheCarDistanceTheTrip)
{
    race_harness::Sound sound;
    Options o;
    o.cars = 2;
    o.mode = cGameSession::SESSION_MODE_STORE_VERSUS;
    o.steps[0] = 1.0f;
    o.steps[1] = 1.5f;
    Rig rig(o);
    ASSERT_NE(rig.race, nullptr);
    rig.startRace();
    // After 60 frames the cars have covered about 60 and 90 points, so the order is clear.
    for (int i = 0; i < 60; ++i)
        rig.frame();
    EXPECT_EQ(rig.actor(1).rank, 0) << "the faster car leads ";
    EXPECT_EQ(rig.actor(0).rank, 1);
    // The difference is seen from the player's car, so it is negative while that car is behind.
    // Rank 0 is the leader.
    EXPECT_LT(rig.race->getDifference(), 0.0f);
    EXPECT_FLOAT_EQ(rig.hud.advantage, rig.race->getDifference());
    ASSERT_TRUE(rig.runUntil([&] { return rig.race->getState() == cRace::RACE_STATE_GOAL; }));
    EXPECT_EQ(rig.actor(1).condition, cActor::ACTOR_CONDITION_GOAL) << "any car's goal ends a versus race";
    EXPECT_EQ(rig.actor(0).condition, cActor::ACTOR_CONDITION_ABORT);
}

// The course's seconds and the owner's bonus come from settings files: their sum is held within
// the counter instead of overflowing.
TEST(RaceFrame, TheStartsLimitIsTheTablesSecondsPlusTheBonusHeldWithinTheCounter)
{
    race_harness::Sound sound;
    struct Case
    {
        int32_t seconds, bonus, left;
    };
    // 2147483 s and 647 ms make exactly the largest counter value, the last sum that fits. 2147484
    // s is 2147484000 ms and is held at that maximum, while the negative cases are held at the
    // minimum.
    const Case cases[] = {
        {60, 0, 60000},
        {60, -5000, 55000},
        {2147483, 647, INT32_MAX},
        {2147484, 0, INT32_MAX},
        {INT32_MAX, INT32_MAX, INT32_MAX},
        {-2147484, 0, INT32_MIN},
        {INT32_MIN, INT32_MIN, INT32_MIN},
    };
    for (const Case& c : cases) {
        Options o;
        o.timeTable[0] = c.seconds;
        Rig rig(o);
        ASSERT_NE(rig.race, nullptr);
        // The bonus has to be set before the race is made ready, since the limit is worked out on
        // the way to the waiting state checked below.
        rig.race->setTimeLimitBonus(c.bonus);
        rig.frame();
        rig.ready();
        rig.frame();
        ASSERT_EQ(rig.race->getState(), cRace::RACE_STATE_START_WAIT);
        EXPECT_EQ(rig.race->timeLimit().timeLeft, c.left)
            << c.seconds << " s and " << c.bonus << " ms";
    }
}

TEST(RaceFrame, TheRivalsGoalInAStoryRaceDoesNotEndIt)
{
    race_harness::Sound sound;
    Options o;
    o.cars = 2;
    o.mode = cGameSession::SESSION_MODE_STORY;
    o.rivalIndex = 3;
    // The rival covers 2 points a frame against the player's 0.8 and so reaches the goal well
    // ahead of the player.
    o.steps[0] = 0.8f;
    o.steps[1] = 2.0f;
    Rig rig(o);
    ASSERT_NE(rig.race, nullptr);
    rig.startRace();
    EXPECT_EQ(rig.race->timeLimit().timeLeft, 45000 - 16 * 0) << "the rival's limit";
    EXPECT_EQ(sound.played().back().cue, "SONG:TRACK07") << "the rival's song";
    int32_t goals = 0;
    ASSERT_TRUE(rig.runUntil([&] { return rig.actor(1).condition == cActor::ACTOR_CONDITION_GOAL; }));
    EXPECT_EQ(rig.race->getState(), cRace::RACE_STATE_RACE);
    int32_t playerGoal = -1;
    // The hook is installed only after the rival has finished, so the count covers the stretch up
    // to the player's own goal.
    g_raceRivalHooks.pOnPlayerGoal = [](cRace*, int32_t) { ++s_goals; };
    s_goals = 0;
    ASSERT_TRUE(rig.runUntil([&] { return rig.race->getState() != cRace::RACE_STATE_RACE; }));
    // The hook table is shared by all races and is emptied again, so later ones do not count into
    // this test's variable.
    g_raceRivalHooks = {};
    goals = s_goals;
    playerGoal = rig.race->getState();
    EXPECT_EQ(playerGoal, cRace::RACE_STATE_GOAL);
    EXPECT_EQ(goals, 1) << "the records hook hears the player's goal once";
}

TEST(RaceFrame, ExtensionsAreCountedInAtFiftyTimesTheClockWithACueEveryEighthFrame)
{
    race_harness::Sound sound;
    Options o;
    o.steps[0] = 1.0f;
    Rig rig(o);
    ASSERT_NE(rig.race, nullptr);
    rig.startRace();
    int32_t before = 0;
    // The loop ends with the frame that grants the extension. By then the saved time is the one
    // just before that frame, and the cues are only that frame's, as they were cleared right
    // before it.
    for (int i = 0; i < 400 && !rig.race->timeLimit().extensionRunning; ++i) {
        before = rig.race->timeLimit().timeLeft;
        sound.clear();
        rig.frame();
    }
    ASSERT_TRUE(rig.race->timeLimit().extensionRunning);
    // Granted at checkpoint index 0 (value 1 of the table) and counted in from the same tick.
    EXPECT_EQ(rig.race->timeLimit().pendingExtension, 10000 - 800);
    EXPECT_EQ(tasksOf<cEffTimeExtended>(*rig.race).size(), 1u);
    // Counting starts at 1 because the granting frame has already moved its first 800 ms.
    int frames = 1;
    while (rig.race->timeLimit().extensionRunning && frames < 100) {
        rig.frame();
        ++frames;
    }
    // 10,000 ms at 50 x 16 ms a frame: 12 frames of 800 and one of 400.
    EXPECT_EQ(frames, 13);
    // The race clock keeps running while the extension is counted in: 13 frames of 16 ms take 208
    // ms, which leaves a net gain of 9792 ms.
    EXPECT_EQ(rig.race->timeLimit().timeLeft, before + 10000 - 13 * 16);
    EXPECT_EQ(sound.count("SE:TIME_EXTEND_COUNTER"), 2) << "frames 0 and 8";
    for (const race_harness::Sound::Played& p : sound.played()) {
        if (p.cue == "SE:TIME_EXTEND_COUNTER") {
            EXPECT_EQ(p.player, 3) << "the second effect player";
        }
    }
}

TEST(RaceFrame, ExtensionsByModeAndCheckpointIndex)
{
    struct Row
    {
        const char* name;
        int32_t mode;
        int32_t slot;
        int32_t rank;
        int32_t checkpoint;
        int32_t lastExtended;
        bool granted;
        int32_t pending;
    };
    // Checkpoint indices 0 to 3 are worth 10, 20, 30 and 0 seconds. In versus and online races an
    // index is granted only once, to whichever car gets there first, so an index equal to the last
    // extended one gives nothing. In a story race only the player's car in slot 0 is granted time.
    const Row rows[] = {
        {"time attack", cGameSession::SESSION_MODE_TIME_ATTACK, 0, 1, 1, -1, true, 20000},
        {"story, player, no rival", cGameSession::SESSION_MODE_STORY, 0, 0, 0, -1, true, 0},
        {"story, other car", cGameSession::SESSION_MODE_STORY, 1, 0, 0, -1, false, 0},
        {"versus leader", cGameSession::SESSION_MODE_STORE_VERSUS, 1, 0, 1, 0, true, 20000},
        // Its rank a frame old: it took the lead as it crossed, the first through.
        {"versus, first through, ranked second", cGameSession::SESSION_MODE_STORE_VERSUS, 0, 1, 1, 0, true, 20000},
        {"versus, second through", cGameSession::SESSION_MODE_STORE_VERSUS, 0, 1, 1, 1, false, 0},
        {"versus index again", cGameSession::SESSION_MODE_STORE_VERSUS, 0, 0, 1, 1, false, 0},
        {"online leader", cGameSession::SESSION_MODE_ONLINE_BATTLE, 0, 0, 2, 1, true, 30000},
        {"index 3 grants 0", cGameSession::SESSION_MODE_TIME_ATTACK, 0, 0, 3, -1, true, 0},
        {"demo", cGameSession::SESSION_MODE_DEMO, 0, 0, 0, -1, false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Options o;
        o.mode = row.mode;
        o.cars = 2;
        Rig rig(o);
        ASSERT_NE(rig.race, nullptr);
        // Rank and last index are set by hand and the check is called directly. No frame runs, so
        // the whole amount is still pending when it is read.
        rig.actor(row.slot).rank = row.rank;
        rig.race->timeLimit().lastExtendedCheckpoint = row.lastExtended;
        rig.race->checkTimeExtension(row.slot, row.checkpoint);
        EXPECT_EQ(rig.race->timeLimit().extensionRunning, row.granted);
        EXPECT_EQ(rig.race->timeLimit().pendingExtension, row.pending);
        // A grant of 0 ms and no grant leave the same pending time; only the running flag and the
        // notice tell them apart.
        EXPECT_EQ(tasksOf<cEffTimeExtended>(*rig.race).size(), row.granted ? 1u : 0u)
            << "the notice shows even for 0";
    }
}

TEST(RaceFrame, TimeAlertsSoundBelowEachWholeSecondFrom9999)
{
    race_harness::Sound sound;
    Options o;
    // A car that stands still reaches no checkpoint, so no extension can disturb the exact times
    // below.
    o.steps[0] = 0.0f;
    Rig rig(o);
    ASSERT_NE(rig.race, nullptr);
    rig.startRace();
    sound.clear();
    rig.race->timeLimit().timeLeft = 10000 + 16;
    rig.frame();
    EXPECT_EQ(rig.race->timeLimit().timeLeft, 10000);
    EXPECT_EQ(sound.count("SE:TIME_ALERT"), 0) << "10,000 ms sounds nothing";
    // One millisecond is enough: 10000 becomes 9999, whose whole seconds are 9. The alert goes
    // with a new value of the whole seconds, so 9000 is still silent and 8999 sounds again.
    rig.frame(1);
    EXPECT_EQ(sound.count("SE:TIME_ALERT"), 1) << "9,999 ms";
    EXPECT_EQ(rig.race->timeLimit().alertSeconds, 9);
    rig.frame(999);
    EXPECT_EQ(rig.race->timeLimit().timeLeft, 9000);
    EXPECT_EQ(sound.count("SE:TIME_ALERT"), 1);
    rig.frame(1);
    EXPECT_EQ(sound.count("SE:TIME_ALERT"), 2) << "the next below 9,000";
    // About 9 s remain, which is some 560 frames of 16 ms and well within the limit of 1000.
    ASSERT_TRUE(rig.runUntil([&] { return rig.race->getState() == cRace::RACE_STATE_END; }, 1000));
    EXPECT_EQ(rig.race->getAbortReason(), cRace::ABORT_REASON_TIME_UP);
    EXPECT_EQ(rig.race->timeLimit().timeLeft, 0);
    EXPECT_EQ(sound.count("SE:TIME_ALERT"), 10) << "below 10, 9, ..., 1";
    // The cars are aborted by the first frame run in the end state, not by the one that enters it.
    rig.frame();
    EXPECT_EQ(rig.actor(0).condition, cActor::ACTOR_CONDITION_ABORT) << "state 6 aborts every car";
}

TEST(RaceFrame, OnlineRacesGoOnTwoSecondsPastZeroShowingZero)
{
    race_harness::Sound sound;
    Options o;
    o.mode = cGameSession::SESSION_MODE_ONLINE_BATTLE;
    o.steps[0] = 0.0f;
    Rig rig(o);
    ASSERT_NE(rig.race, nullptr);
    RecordingMatch match;
    rig.session.setMatchInterface(&match);
    EXPECT_TRUE(rig.race->isNetworkBattle());
    rig.startRace();
    // One frame brings the limit to exactly 0, where an offline race would end. Two frames of a
    // second then lead to -1000, still racing, and to -2000, where the race ends. The real counter
    // goes negative while the HUD's figure is held at 0.
    rig.race->timeLimit().timeLeft = 16;
    rig.frame();
    EXPECT_EQ(rig.race->getState(), cRace::RACE_STATE_RACE);
    EXPECT_EQ(rig.hud.timeLeft, 0);
    rig.frame(1000);
    EXPECT_EQ(rig.race->getState(), cRace::RACE_STATE_RACE);
    rig.frame(1000);
    EXPECT_EQ(rig.race->getState(), cRace::RACE_STATE_END);
    EXPECT_EQ(rig.race->timeLimit().timeLeft, -2000);
    EXPECT_EQ(rig.hud.timeLeft, 0);
    EXPECT_EQ(match.aborts, 1) << "a network battle's time-up aborts the match";
    // The match is declared after the rig and so is destroyed before it. The session must let go
    // of it first.
    rig.session.setMatchInterface(nullptr);
}

TEST(RaceFrame, AnIncomingMatchEndsTheRaceAndAbortEndsItAtOnce)
{
    race_harness::Sound sound;
    Rig rig;
    ASSERT_NE(rig.race, nullptr);
    RecordingMatch match;
    rig.session.setMatchInterface(&match);
    rig.startRace();
    for (int i = 0; i < 10; ++i)
        rig.frame();
    EXPECT_FALSE(rig.race->checkIncomingMatch());
    match.progress = 12;
    // The session reads the progress through its hook, which the network layer fills.
    const sSessionHooks saved = g_sessionHooks;
    g_sessionHooks.getProgress = [](cMatchInterface* m) { return int32_t(m->getProgress()); };
    // The first true result also ends the race, and that is why the same call is false further
    // down although the progress has not changed.
    EXPECT_TRUE(rig.race->checkIncomingMatch());
    EXPECT_EQ(rig.race->getState(), cRace::RACE_STATE_END);
    EXPECT_EQ(rig.race->getAbortReason(), cRace::ABORT_REASON_INCOMING_MATCH);
    EXPECT_EQ(rig.race->getEndTime(), rig.race->getRaceTime());
    EXPECT_EQ(match.aborts, 0) << "not a network battle";
    EXPECT_EQ(match.leaves, 1) << "no further challengers once the ratio passes 0";
    EXPECT_FALSE(rig.race->checkIncomingMatch()) << "only while racing";
    g_sessionHooks = saved;
    rig.session.setMatchInterface(nullptr);

    Rig other;
    other.startRace();
    other.frame();
    other.race->abort(cRace::ABORT_REASON(2), cRace::RACE_STATE_END);
    EXPECT_EQ(other.race->getState(), cRace::RACE_STATE_END);
    EXPECT_EQ(other.race->getEndTime(), other.race->getRaceTime());
    // The abort sets the state and the end time at once, but the cars follow only in the next
    // frame.
    other.frame();
    EXPECT_EQ(other.actor(0).condition, cActor::ACTOR_CONDITION_ABORT);
}

TEST(RaceFrame, WrongWayAfter181MovingFramesOffAfter9RightOnesOrAStop)
{
    race_harness::Sound sound;
    Options o;
    o.steps[0] = 1.0f;
    Rig rig(o);
    ASSERT_NE(rig.race, nullptr);
    rig.startThenTurnBack();
    // The lap tracker reports the wrong way once the car moves back; count from there.
    ASSERT_TRUE(rig.runUntil([&] { return rig.race->getProgress(0)->lapShot.isWrongWay(); }, 60));
    int frames = 0;
    // A value the counter does not take when idle, where it reads -1, so a loop that never ran
    // cannot pass for a real reading.
    int32_t counterBefore = -2;
    while (!rig.race->wrongWay().on && frames < 400) {
        // Read before each frame, so after the loop it holds the last count at which the warning
        // was still off, to be compared with the count that switched it on.
        counterBefore = rig.race->wrongWay().reverseFrames;
        rig.frame();
        ++frames;
    }
    EXPECT_GE(frames, 180);
    EXPECT_EQ(counterBefore, 180) << "still off after 180";
    EXPECT_EQ(rig.race->wrongWay().reverseFrames, 181) << "on at the 181st count past the first";
    // The HUD's flag blinks and may be off in any single frame, hence the wait of up to 64 frames.
    ASSERT_TRUE(rig.runUntil([&] { return rig.hud.wrongWay; }, 64)) << "the HUD blinks it";
    ASSERT_TRUE(rig.runUntil([&] { return sound.count("SE:MISS") > 0; }, 64));
    rig.program(0).step = 0.5f;
    ASSERT_TRUE(rig.runUntil([&] { return !rig.race->getProgress(0)->lapShot.isWrongWay(); }, 60));
    frames = 0;
    while (rig.race->wrongWay().on && frames < 50) {
        rig.frame();
        ++frames;
    }
    EXPECT_LE(frames, 9);
    // Going the right way does more than stop the count: it puts the counter back to its idle
    // value, so a later warning starts from the beginning.
    EXPECT_EQ(rig.race->wrongWay().reverseFrames, -1);

    // Standing still against the course never warns.
    rig.program(0).step = -0.5f;
    ASSERT_TRUE(rig.runUntil([&] { return rig.race->getProgress(0)->lapShot.isWrongWay(); }, 60));
    // The tracker still reports the wrong way when the car stops. 300 frames are well over the 181
    // that would warn if standing still counted.
    rig.program(0).step = 0.0f;
    for (int i = 0; i < 300; ++i)
        rig.frame();
    EXPECT_FALSE(rig.race->wrongWay().on);
}

TEST(RaceFrame, HeadlightsSwitchOnAPressAndOffAfterHoldingTwoSeconds)
{
    race_harness::Sound sound;
    Options o;
    o.codeBits = 1u << 20; // night
    o.steps[0] = 0.0f;
    Rig rig(o);
    ASSERT_NE(rig.race, nullptr);
    cUi ui;
    cUi* saved = cUi::pInstance;
    cUi::pInstance = &ui;
    rig.startRace();
    // A reference, so every check below reads the flags as the last frame left them.
    uint32_t& flags = rig.actor(0).carState.flags;
    EXPECT_NE(flags & cCarState::kFLAG_HEADLAMP, 0u) << "on at the start of a night race";
    ui._ulTrigger = cUi::KEY_START;
    ui._ulStatus = cUi::KEY_START;
    rig.frame();
    // The trigger is the press itself and lasts for one frame, while the status stays set for as
    // long as the key is held. Leaving the trigger on would look like a new press in each frame.
    ui._ulTrigger = 0;
    // 1983 + 16 = 1999 ms keeps the lamps on, and one more millisecond reaches the 2000 that
    // switches them off. The press at the start did not switch them off, as it only turns lamps
    // on.
    rig.frame(1999 - 16);
    rig.frame(16);
    EXPECT_NE(flags & cCarState::kFLAG_HEADLAMP, 0u) << "held 1999 ms";
    rig.frame(1);
    EXPECT_EQ(flags & cCarState::kFLAG_HEADLAMP, 0u) << "held 2000 ms";
    // Letting go after the long hold must leave the lamps off; only a new press brings them back.
    ui._ulStatus = 0;
    rig.frame();
    EXPECT_EQ(flags & cCarState::kFLAG_HEADLAMP, 0u);
    ui._ulTrigger = cUi::KEY_START;
    ui._ulStatus = cUi::KEY_START;
    rig.frame();
    EXPECT_NE(flags & cCarState::kFLAG_HEADLAMP, 0u) << "a press switches them on again";
    cUi::pInstance = saved;

    Options day;
    Rig dayRig(day);
    dayRig.startRace();
    EXPECT_EQ(dayRig.actor(0).carState.flags & cCarState::kFLAG_HEADLAMP, 0u);
}

TEST(RaceFrame, GhostFramesAreRecordedFromTheReadyAndClosedAtExit)
{
    race_harness::Sound sound;
    AppGhost app;
    cGhostResource& ghost = app.ghost;
    {
        Options o;
        o.steps[0] = 2.0f;
        Rig rig(o);
        ASSERT_NE(rig.race, nullptr);
        rig.startRace();
        EXPECT_EQ(ghost.state, cGhostResource::STATE_RECORDING);
        const int32_t counted = rig.race->getGhostFrame();
        EXPECT_GT(counted, 150) << "recording runs through the countdown";
        ASSERT_TRUE(rig.runUntil([&] { return rig.race->getState() == cRace::RACE_STATE_GOAL; }));
        rig.frame();
        // Read after the extra frame and before the exit, so the number stored in the ghost can be
        // compared with what the race itself had counted.
        const int32_t frames = rig.race->getGhostFrame();
        rig.race->exit();
        EXPECT_EQ(ghost.state, cGhostResource::STATE_COMPLETE);
        EXPECT_EQ(ghost.frameCount, frames);
    }
    {
        // The first race is gone when this one is built, but the ghost lives on outside both
        // blocks, still holding the finished recording until the new race releases it.
        Options o;
        o.mode = cGameSession::SESSION_MODE_STORE_VERSUS;
        Rig rig(o);
        EXPECT_EQ(ghost.state, cGhostResource::STATE_EMPTY) << "other modes release the ghost";
        rig.startRace();
        EXPECT_EQ(rig.race->getGhostFrame(), 0);
    }
}

TEST(RaceFrame, DemoRacesCycleThroughTheSixDemoGhosts)
{
    race_harness::Sound sound;
    AppGhost app;
    // The index outlives the single race, so it is set to a known start here.
    gstDoviIndex = 0;
    Options o;
    o.mode = cGameSession::SESSION_MODE_DEMO;
    std::vector<int32_t> seen;
    // Each round builds and destroys a whole race. The index moves during construction, so it can
    // be read without running a frame.
    for (int i = 0; i < 7; ++i) {
        Rig rig(o);
        seen.push_back(gstDoviIndex);
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 1})) << "the seventh loads the first again";
    gstDoviIndex = 42;
    { Rig rig(o); }
    EXPECT_EQ(gstDoviIndex, 1) << "a wild index starts over";
}

TEST(RaceFrame, ExitInTheStoryEndingKeepsTheGhost)
{
    race_harness::Sound sound;
    AppGhost app;
    cGhostResource& ghost = app.ghost;
    for (int32_t mode : {int32_t(cGameSession::SESSION_MODE_STORY_ENDING), int32_t(cGameSession::SESSION_MODE_DEMO)}) {
        SCOPED_TRACE(mode);
        g_raceReplaySource = 2; // the ghost already held is kept
        Options o;
        o.mode = mode;
        Rig rig(o);
        // Set after the race is built, so that only the exit can change it.
        ghost.state = cGhostResource::STATE_COMPLETE;
        rig.race->exit();
        // Both sides are truth values: the ghost must still be complete in the story ending and
        // must not be in the demo, so one line checks both modes.
        EXPECT_EQ(ghost.state == cGhostResource::STATE_COMPLETE,
                  mode == cGameSession::SESSION_MODE_STORY_ENDING);
        g_raceReplaySource = 0;
    }
}

TEST(RaceFrame, RaceSoundsOffPlaysNoCueButTheMusic)
{
    race_harness::Sound sound;
    Options o;
    o.raceSounds = false;
    Rig rig(o);
    ASSERT_NE(rig.race, nullptr);
    // The start passes the three digits and the go, so all four cues have had their chance to
    // sound.
    rig.startRace();
    EXPECT_EQ(sound.cues(), (std::vector<std::string>{"SONG:TRACK00"}));
}

TEST(RaceFrame, AnEmptyRaceAndOneWithoutAnyHooksRun)
{
    race_harness::Sound sound;
    Options o;
    o.cars = 0;
    Rig rig(o);
    ASSERT_NE(rig.race, nullptr);
    EXPECT_EQ(rig.race->getRivalCharaID(), -1);
    rig.ready();
    // 300 frames of 16 ms are 4.8 s, enough to pass the countdown without a car to drive it.
    for (int i = 0; i < 300; ++i)
        rig.frame();
    EXPECT_EQ(rig.race->getState(), cRace::RACE_STATE_RACE);
    EXPECT_EQ(rig.race->getDifference(), 0.0f);
    // All HUD callbacks are emptied in the middle of the race, so the next frame must cope with
    // none being set.
    g_raceHudHooks = {};
    rig.frame();
}

TEST(RaceFrame, TheHudGetsThePlayersFigures)
{
    race_harness::Sound sound;
    Options o;
    o.cars = 2;
    o.mode = cGameSession::SESSION_MODE_STORE_VERSUS;
    o.steps[0] = 1.0f;
    Rig rig(o);
    ASSERT_NE(rig.race, nullptr);
    rig.characters[0]->spec.tuning = 0x8000;
    rig.startRace();
    // The lamp is switched on for the other car only, and the HUD has to show it as the
    // opponent's.
    rig.actor(1).carState.flags |= cCarState::kFLAG_HEADLAMP;
    // At 1 point a frame the car is still in its first section after 20 frames, so the second
    // entry must read 0.
    for (int i = 0; i < 20; ++i)
        rig.frame();
    EXPECT_EQ(rig.hud.totalTime, rig.race->getRaceTime());
    // The HUD receives whole seconds, cut off and not rounded: 59680 ms left would be shown as 59.
    EXPECT_EQ(rig.hud.timeLeft, rig.race->timeLimit().timeLeft / 1000);
    EXPECT_EQ(rig.hud.sections[0], rig.race->getActorRecord(0)->runningSectionTime)
        << "the section being driven shows its running time";
    EXPECT_EQ(rig.hud.sections[1], 0);
    EXPECT_TRUE(rig.hud.automatic);
    EXPECT_FLOAT_EQ(rig.hud.speed, rig.actor(0).carState.speed);
    EXPECT_TRUE(rig.hud.opponentLight);
}
