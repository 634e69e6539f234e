// Ghost analysis and the replay cut: ghosts of path cars recorded on the harness mountain road
// (eight corners) walked along its centre path and corner file, forward and reverse; the scene
// choice on hand-made passings (windows, the random pick, times that do not rise, bad lengths);
// the replay clock's jumps and end; the racing-flag and first-move searches.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "car/cActor.h"
#include "car/cGhostResource.h"
#include "car/cGhostSelector.h"
#include "car/cPathTraceCar.h"
#include "carmodel/state/cCarState.h"
#include "engine/scene/math/sRandom.h"
#include "race/base/cRace.h"
#include "tests/car/CarHarness.h"

namespace ghost_analysis_test {

using HIT = cGhostResource::cAnalysisHandle::HIT;

// A one-car ghost of frames at the given times and x positions, racing where flagged.
void makeGhost(cGhostResource& g, const std::vector<int32_t>& times, const std::vector<float>& xs,
               const std::vector<bool>& racingFlags = {})
{
    // The order is fixed: prepare for a number of cars, set the frames, then close. The state is
    // complete only after closing.
    g.prepareRecording(1);
    cCarState cs;
    cs.init();
    for (size_t f = 0; f < times.size(); ++f) {
        cs.position = _sSerial::_sVector3d(xs[f], 0.0f, 0.0f);
        cs.updateMatrix();
        // The flag list may be shorter than the frames or empty; frames without a flag count as
        // not racing.
        const bool on = f < racingFlags.size() && racingFlags[f];
        // A 4 marks the frame as racing for the searches and a 3 does not. A failed ASSERT leaves
        // only this helper, and the calling test goes on.
        ASSERT_TRUE(g.set(0, int32_t(f), times[f], on ? 4 : 3, cs));
    }
    g.closeRecording(0, nullptr, nullptr);
    ASSERT_EQ(g.state, cGhostResource::STATE_COMPLETE);
}

// A selector holding a hand-made analysis with the given passings.
void withHits(cGhostSelector& s, const std::vector<HIT>& hits, int32_t raceLength, int32_t minimumScene)
{
    // initialize() comes first and gets no ghost, so the handle put in afterwards is the only
    // source of passings. The selector then holds the raw pointer, and terminate() sets it back to
    // null.
    s.initialize(nullptr, raceLength, minimumScene);
    s.handle = new cGhostResource::cAnalysisHandle;
    s.handle->hits = hits;
    s.handle->cornerCount = int32_t(hits.size());
    s.handle->hitCount = int32_t(hits.size());
}

TEST(GhostScenes, TheCountAndTheWindows)
{
    // One passing in each window: no draw from the generator.
    const std::vector<HIT> spread = {{1000, 10}, {21000, 20}, {41000, 30}, {61000, 40}, {81000, 50}};
    cGhostSelector s;
    withHits(s, spread, 90000, 10000);
    _sRandom::initRandMT(7);
    // Runs at once and takes the first number after seed 7. The seed is then set again, so if
    // selectScene() drew even once, the check at the end would see the second number.
    const uint32_t expectedNext = [] {
        _sRandom::initRandMT(7);
        return _sRandom::getRandMT_U32();
    }();
    _sRandom::initRandMT(7);
    s.selectScene();
    ASSERT_EQ(s.sceneCount, 4) << "90,000 / (2 x 10,000)";
    // c = 80,000 / 4 = 20,000; windows [6,000 .. 16,000], [26,000 .. 36,000], ...: the cursor
    // moves on to the next passing after each.
    const std::vector<int32_t> want = {21000 - 5000, 41000 - 5000, 61000 - 5000, 81000 - 5000};
    // A scene starts half a minimum scene, 5,000 here, before its passing. The pick of 21,000 lies
    // past the first window, which ends at 16,000, so a window without a passing of its own takes
    // the next one.
    EXPECT_EQ(s.sceneTimes, want);
    EXPECT_EQ(_sRandom::getRandMT_U32(), expectedNext) << "single passings take no random draw";

    // c = 16,000: windows [5,000 .. 13,000], [21,000 .. 29,000], ...
    withHits(s, {{1000, 1}, {9000, 2}, {25000, 3}, {41000, 4}, {57000, 5}, {73000, 6}, {81000, 7}}, 63500, 6000);
    // Half a minimum scene is now 3,000, so the passing at 9,000 gives 6,000. The span is 81,000 -
    // 1,000, and a fifth of it is the 16,000 step.
    s.selectScene();
    EXPECT_EQ(s.sceneCount, 5) << "63,500 / 12,000";
    EXPECT_EQ(s.sceneTimes, (std::vector<int32_t>{6000, 22000, 38000, 54000, 70000}));
    s.terminate();
    EXPECT_EQ(s.handle, nullptr);
    EXPECT_TRUE(s.sceneTimes.empty());
}

TEST(GhostScenes, SeveralPassingsInAWindowAreDrawnFrom)
{
    // Two scenes over passings 0..10,000: c = 5,000, windows [1,250 .. 3,750] and [6,250 .. 8,750].
    const std::vector<HIT> hits = {{1, 1}, {2000, 2}, {3000, 3}, {3500, 4}, {7000, 5}, {10001, 6}};
    _sRandom::initRandMT(11);
    // The draw is taken ahead with the same seed, which makes the random pick predictable.
    const uint32_t r = _sRandom::getRandMT_U32();
    cGhostSelector s;
    withHits(s, hits, 40000, 10000);
    _sRandom::initRandMT(11);
    s.selectScene();
    ASSERT_EQ(s.sceneCount, 2);
    const int32_t pick[3] = {2000, 3000, 3500};
    // The low 15 bits modulo the number of passings choose the pick: 20,000 % 3 = 2 would take
    // 3,500. All three picks give a start below zero, such as 2,000 - 5,000 = -3,000, and it is
    // not raised to 0.
    EXPECT_EQ(s.sceneTimes[0], pick[(r & 0x7FFF) % 3] - 5000);
    // Only 7,000 lies in the second window.
    EXPECT_EQ(s.sceneTimes[1], 7000 - 5000);
}

TEST(GhostScenes, NoScenesWhenTheyCannotBeChosen)
{
    struct Case
    {
        const char* name;
        std::vector<HIT> hits;
        int32_t raceLength;
        int32_t minimumScene;
    };
    // Several cases fail by count alone: 90,000 / 20,000 asks for 4 scenes where only 3 passings
    // exist, and 19,999 / 20,000 gives none. A minimum scene of 0 must be caught before it becomes
    // a divisor.
    const Case cases[] = {
        {"no passing", {}, 90000, 10000},
        {"only invalid passings (time or point 0 or below)", {{0, 5}, {-40, 6}, {9000, 0}}, 90000, 10000},
        {"times that do not rise: two windows pick one passing", {{1000, 1}, {1000, 2}, {1000, 3}, {1000, 4}}, 90000, 10000},
        {"more scenes than passings", {{1000, 1}, {5000, 2}, {9000, 3}}, 90000, 10000},
        {"race length 0", {{1000, 1}, {5000, 2}}, 0, 10000},
        {"negative race length", {{1000, 1}, {5000, 2}}, -90000, 10000},
        {"minimum scene 0", {{1000, 1}, {5000, 2}}, 90000, 0},
        {"negative minimum scene", {{1000, 1}, {5000, 2}}, 90000, -5},
        {"shorter than two minimum scenes", {{1000, 1}, {5000, 2}}, 19999, 10000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cGhostSelector s;
        withHits(s, c.hits, c.raceLength, c.minimumScene);
        s.selectScene();
        EXPECT_EQ(s.sceneCount, 0);
        EXPECT_TRUE(s.sceneTimes.empty());
        // The replay then plays straight to the race length.
        EXPECT_EQ(s.hookRaceTime(16), 16);
        // With no scenes the end is the race length itself, reached and not passed: one
        // millisecond earlier is still running.
        EXPECT_EQ(s.isEndRaceTime(c.raceLength - 1), false);
        EXPECT_EQ(s.isEndRaceTime(c.raceLength), true);
    }
    // Without a handle selectScene changes nothing.
    cGhostSelector s;
    s.initialize(nullptr, 90000, 10000);
    // Filled in by hand so that an early return can be told from a cleared result.
    s.sceneTimes = {5};
    s.sceneCount = 1;
    s.selectScene();
    EXPECT_EQ(s.sceneCount, 1);
}

TEST(GhostScenes, TheReplayClockJumpsToEachSceneAndEndsAfterTheLast)
{
    cGhostSelector s;
    withHits(s, {{1000, 10}, {21000, 20}, {41000, 30}, {61000, 40}, {81000, 50}}, 90000, 10000);
    s.selectScene();
    ASSERT_EQ(s.sceneCount, 4);
    // This marker lets the very first call jump, although no minimum scene has been played yet.
    EXPECT_EQ(s.lastJump, cGhostSelector::kNO_JUMP_YET);
    // As the callers drive it: race time + 16 each frame, shifted by the hook.
    int32_t t = 0;
    std::vector<int32_t> jumps;
    int frames = 0;
    // The frame bound keeps a clock that never reaches its end from hanging the test.
    while (!s.isEndRaceTime(t) && frames < 100000) {
        // The hook receives the time proposed for the next frame and returns either that time or
        // the start of a scene, so any difference is a jump.
        const int32_t next = s.hookRaceTime(t + 16);
        if (next != t + 16)
            jumps.push_back(next);
        t = next;
        ++frames;
    }
    EXPECT_EQ(jumps, s.sceneTimes) << "the first call jumps, then one jump a minimum scene later";
    // Exact because 10,000 is 625 steps of 16: the last scene starts at 76,000 and the clock lands
    // on 86,000.
    EXPECT_EQ(t, s.sceneTimes.back() + 10000);
    EXPECT_EQ(s.nextScene, 4);
    EXPECT_EQ(s.hookRaceTime(t + 50000), t + 50000) << "no scene left";
    s.initialize(nullptr, 90000, 10000);
    EXPECT_EQ(s.nextScene, 4) << "kept by initialize";
}

TEST(GhostSearches, RacingFlagAndFirstMove)
{
    cGhostResource g;
    // The flags switch on at 33 and 83 and off at 66 and 100. The combined search reports the last
    // pair, while the two single searches report the first, so they cannot replace each other.
    makeGhost(g, {0, 16, 33, 50, 66, 83, 100}, {1.0f, 1.0f, 1.005f, 1.5f, 2.0f, 2.0f, 2.0f},
              {false, false, true, true, false, true, false});
    int32_t start = -1, end = -1;
    g.searchStartEndRaceTime(start, end);
    EXPECT_EQ(start, 83) << "the last switch on";
    EXPECT_EQ(end, 100) << "the last switch off";
    EXPECT_EQ(g.searchStartRaceTime(), 33);
    EXPECT_EQ(g.searchEndRaceTime(), 66);
    EXPECT_EQ(g.searchFirstMoveTime(), 50) << "5 mm is no move";

    cGhostResource still;
    // Without any racing flag the start falls back to 0 and the end to the last record, so the
    // whole recording counts.
    makeGhost(still, {0, 16, 33}, {3.0f, 3.0f, 3.0f});
    still.searchStartEndRaceTime(start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 33) << "the last record's time";
    EXPECT_EQ(still.searchStartRaceTime(), 0);
    EXPECT_EQ(still.searchEndRaceTime(), 33);
    EXPECT_EQ(still.searchFirstMoveTime(), 0);

    cGhostResource empty;
    // end still holds 33 from the search before, so the 0 below shows that the outputs are written
    // even for an empty ghost.
    empty.searchStartEndRaceTime(start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 0);
    EXPECT_EQ(empty.searchFirstMoveTime(), 0);
    EXPECT_EQ(empty.searchEndRaceTime(), 0);
    EXPECT_EQ(empty.beginAnalysis(), nullptr);
}

// Ghosts of a trace car on the harness courses.
class GhostAnalysis : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        std::string error;
        ASSERT_TRUE(car_harness::Data::setUp(&error)) << error;
    }
    static void TearDownTestSuite() { car_harness::Data::leave(); }

    // Records a trace car at rate points a second for the frames; its path positions per frame.
    static std::vector<float> record(cGhostResource& g, const char* section, uint32_t direction, float rate, int frames)
    {
        std::vector<car_harness::Rig::ProgramFactory> programs = {[](cCharacter*, cCharacter*) -> cCarProgram* { return new cPathTraceCar; }};
        car_harness::Rig rig(section, direction, {{car_harness::kTEST_CAR}}, 0, programs);
        rig.start();
        // The cast holds because the factory above makes just this type of program.
        auto& car = *static_cast<cPathTraceCar*>(rig.actor(0).carProgram);
        // At 60 frames a second a rate of 30 moves the car half a path point per frame.
        car.rate = rate;
        g.prepareRecording(1);
        std::vector<float> at;
        for (int f = 0; f < frames; ++f) {
            // The frame is advanced first, so the stored time, state and path position belong
            // together and index f means the same moment in the ghost and in the returned list.
            rig.frame({});
            g.set(0, f, rig.race().getRaceTime(), 4, rig.state());
            at.push_back(car.pathPos);
        }
        // The course code carries the course index in its low bits and the direction from bit 28
        // up, so reverse adds 0x10000000. Analysis reads the course and the direction back from
        // it.
        g.closeRecording(uint32_t(car_harness::Data::courseIndex(section)) | direction << 28, &rig.actor(0), nullptr);
        return at;
    }

    static std::vector<cCornerSegment::CORNER> cornersOf(const char* section)
    {
        cCornerSegment c;
        EXPECT_TRUE(c.load((std::string("./data/COURSE/") + section + "/corner.seg").c_str()));
        // Copied out, because the segment object ends with this function.
        return std::vector<cCornerSegment::CORNER>(c.corners, c.corners + c.count);
    }

    car_harness::Audio audio{3};
};

TEST_F(GhostAnalysis, AForwardGhostPassesTheCornersOneStepEach)
{
    cGhostResource g;
    // 21 seconds at 30 points a second cover about 630 points, enough to pass all eight corners.
    const std::vector<float> at = record(g, "KIRIMI", 0, 30.0f, 60 * 21);
    const auto corners = cornersOf("KIRIMI");
    ASSERT_EQ(corners.size(), 8u);
    // Only a start before the first corner makes 0 the right initial corner.
    ASSERT_LT(at.front(), float(corners[0].start));
    cGhostResource::cAnalysisHandle* h = g.beginAnalysis();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->direction, 1);
    EXPECT_EQ(h->currentCorner, 0);
    EXPECT_EQ(h->cornerCount, 8);
    bool finished = false;
    int steps = 0;
    while (!finished && steps < 20) {
        const int32_t before = h->hitCount;
        // Each call works up to the next passing and adds it; true comes together with the last
        // one, so eight calls are enough.
        finished = g.continueAnalysis(h);
        ++steps;
        ASSERT_EQ(h->hitCount, before + 1) << "one step, one corner";
    }
    EXPECT_TRUE(finished);
    ASSERT_EQ(h->hitCount, 8);
    for (int k = 0; k < 8; ++k) {
        SCOPED_TRACE(k);
        // The frame at which the car first stands past the corner's start.
        size_t f = 0;
        // The walk compares whole path points, so the position is floored before it meets a
        // corner's start.
        while (f < at.size() && std::floor(at[f]) < corners[size_t(k)].start)
            ++f;
        ASSERT_LT(f, at.size());
        EXPECT_EQ(h->hits[size_t(k)].time, g.record(int32_t(f), 0)->time);
        EXPECT_EQ(h->hits[size_t(k)].point, int32_t(std::floor(at[f])));
    }
    EXPECT_TRUE(g.continueAnalysis(h)) << "corners exhausted";
    // The caller has to end each handle it began. Null is accepted here, and continueAnalysis()
    // reports it as finished, so a loop that waits for true also stops on a failed begin.
    cGhostResource::endAnalysis(h);
    cGhostResource::endAnalysis(nullptr);
    EXPECT_TRUE(g.continueAnalysis(nullptr));

    // The two callers' cuts.
    struct Cut
    {
        int32_t raceLength, minimumScene, scenes;
    };
    for (const Cut c : {Cut{90000, 10000, 4}, Cut{63500, 6000, 5}}) {
        SCOPED_TRACE(c.raceLength);
        cGhostSelector s;
        s.initialize(&g, c.raceLength, c.minimumScene);
        int32_t result = 0;
        int calls = 0;
        // 3 means the choice of scenes is over and 4 that there was no ghost; both are final.
        while (result != 3 && result != 4 && calls < 100) {
            result = s.analyze();
            ++calls;
        }
        EXPECT_EQ(result, 3);
        EXPECT_EQ(s.handle, nullptr) << "released once the scenes are chosen";
        ASSERT_EQ(s.sceneCount, c.scenes);
        for (size_t i = 0; i < s.sceneTimes.size(); ++i) {
            if (i > 0) {
                EXPECT_GT(s.sceneTimes[i], s.sceneTimes[i - 1]);
            }
            bool onAPassing = false;
            for (int k = 0; k < 8; ++k) {
                size_t f = 0;
                while (std::floor(at[f]) < corners[size_t(k)].start)
                    ++f;
                // Undoes the lead of half a minimum scene. What remains must be the recorded time
                // of one of the eight passings.
                onAPassing |= s.sceneTimes[i] + c.minimumScene / 2 == g.record(int32_t(f), 0)->time;
            }
            EXPECT_TRUE(onAPassing) << "scene " << i << " starts half a minimum scene before a passing";
        }
        EXPECT_EQ(s.analyze(), 3) << "stays";
    }
}

TEST_F(GhostAnalysis, FramesTooFarOffForAPathPointArePassedOver)
{
    cGhostResource g;
    record(g, "KIRIMI", 0, 30.0f, 60 * 21);
    // The undisturbed ghost is analysed first, as the reference for the spoiled one.
    cGhostResource::cAnalysisHandle* clean = g.beginAnalysis();
    ASSERT_NE(clean, nullptr);
    while (!g.continueAnalysis(clean)) {
    }
    // Finite, but so far that every distance to the path overflows (found by fuzzing).
    for (int32_t f = 100; f < 110; ++f)
        const_cast<RECORD*>(g.record(f, 0))->pos[0] = 3.0e38f;
    // Squaring 3.0e38 exceeds the largest float, about 3.4e38, so no path point is nearest to such
    // a frame. Passing over the ten frames must change neither the number of hits nor their times.
    cGhostResource::cAnalysisHandle* h = g.beginAnalysis();
    ASSERT_NE(h, nullptr);
    while (!g.continueAnalysis(h)) {
    }
    ASSERT_EQ(h->hitCount, clean->hitCount);
    for (int32_t k = 0; k < h->hitCount; ++k) {
        EXPECT_GE(h->hits[size_t(k)].point, 0);
        EXPECT_EQ(h->hits[size_t(k)].time, clean->hits[size_t(k)].time);
    }
    cGhostResource::endAnalysis(h);
    cGhostResource::endAnalysis(clean);
    // Later frames can be passed over, but the first one decides where the walk begins, so here
    // the analysis has to refuse.
    const_cast<RECORD*>(g.record(0, 0))->pos[2] = -3.0e38f;
    EXPECT_EQ(g.beginAnalysis(), nullptr) << "a start that no path point is measured from";
}

TEST_F(GhostAnalysis, AReverseGhostWalksTheCornersFromTheEnd)
{
    cGhostResource g;
    // Eight seconds cover about 240 points, so only part of the course is walked.
    const std::vector<float> at = record(g, "KIRIMI", 1, 30.0f, 60 * 8);
    const auto corners = cornersOf("KIRIMI");
    cGhostResource::cAnalysisHandle* h = g.beginAnalysis();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->direction, -1);
    ASSERT_GT(at.front(), float(corners.back().start));
    EXPECT_EQ(h->currentCorner, 7) << "the last corner whose start lies before the start point";
    // Here the loop ends because the recording runs out and not the corners.
    while (!g.continueAnalysis(h)) {
    }
    ASSERT_GE(h->hitCount, 3) << "8 s at 30 points a second from point " << at.front();
    for (int k = 0; k < h->hitCount; ++k) {
        // Hits are stored in the order they were passed, so hit 0 belongs to corner 7 and hit 2 to
        // corner 5.
        const int16_t start = corners[size_t(7 - k)].start;
        EXPECT_LE(h->hits[size_t(k)].point, start) << "corner " << 7 - k;
        // Going backward, the car meets the start from above. At half a point per frame, the first
        // frame at or below it lies close under the start.
        EXPECT_GE(h->hits[size_t(k)].point, start - 2);
        if (k > 0) {
            EXPECT_GT(h->hits[size_t(k)].time, h->hits[size_t(k - 1)].time);
        }
    }
    // Each hit moves one corner down: after three hits the walk stands at corner 4.
    EXPECT_EQ(h->currentCorner, 7 - h->hitCount);
    cGhostResource::endAnalysis(h);
}

TEST_F(GhostAnalysis, WithoutAPassingOrACourseTheReplayPlaysStraight)
{
    // A car that stands: no corner passed.
    cGhostResource still;
    // At rate 0 the ghost is complete and on the course, yet never reaches a corner.
    record(still, "KIRIMI", 0, 0.0f, 120);
    cGhostSelector s;
    s.initialize(&still, 90000, 10000);
    // The first call only begins the analysis and leaves its handle open; later calls walk the
    // corners and then choose the scenes.
    EXPECT_EQ(s.analyze(), 0);
    EXPECT_NE(s.handle, nullptr);
    while (s.analyze() != 3) {
    }
    EXPECT_EQ(s.sceneCount, 0);
    EXPECT_EQ(s.hookRaceTime(16), 16);
    EXPECT_TRUE(s.isEndRaceTime(90000));
    EXPECT_FALSE(s.isEndRaceTime(89999));

    // A course index without a record, and a record whose files were never written.
    struct Case
    {
        const char* name;
        uint32_t code;
    };
    const Case cases[] = {
        {"no record", 0xFEu},
        {"no centre path or corner file", uint32_t(car_harness::Data::courseIndex("URAMICHI"))},
    };
    ASSERT_GE(car_harness::Data::courseIndex("URAMICHI"), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cGhostResource g;
        record(g, "KIRIMI", 0, 30.0f, 120);
        // Replaced after recording, so the frames stay valid and only the course lookup can fail.
        g.header.courseCode = c.code;
        EXPECT_EQ(g.beginAnalysis(), nullptr);
        cGhostSelector sel;
        sel.initialize(&g, 90000, 10000);
        // A failed begin still passes through 0, 1 and 3 and never reports 4, so the caller goes
        // on to a replay without scenes.
        int32_t states[4];
        for (int32_t& st : states)
            st = sel.analyze();
        EXPECT_EQ(states[0], 0);
        EXPECT_EQ(states[1], 1);
        EXPECT_EQ(states[2], 3);
        EXPECT_EQ(states[3], 3);
        EXPECT_EQ(sel.sceneCount, 0);
    }

    // No ghost at all.
    cGhostSelector none;
    none.initialize(nullptr, 90000, 10000);
    // The call returns 0 although the state has already moved on; the 4 appears one call later.
    // Callers must keep calling until they see 3 or 4.
    EXPECT_EQ(none.analyze(), 0);
    EXPECT_EQ(none.state, cGhostSelector::STATE_NOTHING);
    EXPECT_EQ(none.analyze(), 4);
}

} // namespace ghost_analysis_test
