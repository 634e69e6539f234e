// The lap tracker over courses created from records of the test's own: the entries that start
// fills on lap and point-to-point courses in both directions, its refusals, and the ticks that
// report checkpoints, laps and the goal, unwrap the start line, follow fractions and set the
// wrong-way flag.
#include "course/cLapShot.h"
#include "course/cCourse.h"
#include "tests/core/nuvoset/Capture.h"
#include "tests/course/CourseRecords.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace lap_shot_test {

using course_records::code;
using course_records::ring;
using course_records::straight;
using course_records::TestCourseDB;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Callers declare their TestCourseDB before the course, so the records outlive it; the tracker
// still reads them in start. A refused course is reported with EXPECT because gtest's ASSERT
// cannot leave a function that returns a value.
std::unique_ptr<cCourse> makeCourse(int32_t index, uint32_t direction)
{
    auto course = std::make_unique<cCourse>();
    course->create(code(index, direction), false);
    EXPECT_TRUE(course->isCreated()) << "course " << index << " refused";
    return course;
}

// Walks all entries, not just the wanted ones, so that a leftover behind the last wanted entry
// fails too. An empty list demands that each entry is kNO_ENTRY.
void expectEntries(const cLapShot& shot, const std::vector<int32_t>& want, const std::string& what)
{
    for (int32_t i = 0; i < cLapShot::kMAX_ENTRIES; ++i) {
        const int32_t expected = size_t(i) < want.size() ? want[size_t(i)] : cLapShot::kNO_ENTRY;
        EXPECT_EQ(shot._anCheckPoint[i], expected) << what << ": entry " << i;
    }
}

// One tick that reported something.
struct Report
{
    // The position as handed to tick, so already wrapped on a ring, while the total goes on
    // counting across laps.
    float position;
    int32_t total;
    bool goal;
};

// Ticks from `from` by `step` for `ticks` ticks, positions wrapped into [0, wrap) when wrap > 0;
// the ticks that reported a checkpoint.
std::vector<Report> drive(cLapShot& shot, float from, float step, int ticks, float wrap = 0.0f)
{
    std::vector<Report> reports;
    for (int i = 1; i <= ticks; ++i) {
        // Multiplied out from the start instead of added up, so rounding does not grow with the
        // ticks. The first tick is already one step away from the start.
        float x = from + step * float(i);
        if (wrap > 0.0f) {
            // fmod keeps the sign of its argument, so backward driving needs the correction below:
            // -0.5 on a ring of 60 becomes 59.5.
            x = std::fmod(x, wrap);
            if (x < 0.0f)
                x += wrap;
        }
        shot.tick(x);
        EXPECT_FALSE(shot._bGoalPassed && !shot._bCheckPointPassed)
            << "the goal without its checkpoint at " << x;
        // The flags belong to the latest tick alone, so they have to be read before the next one.
        if (shot._bCheckPointPassed)
            reports.push_back({x, shot._nTotal, shot._bGoalPassed});
    }
    return reports;
}

// ---- construction and initialisation ----------------------------------------------------------

TEST(LapShotLifecycle, NewTrackerIsZeroWithEmptyEntries)
{
    // The next index is 0 here and becomes 1 only with initialize, which sets a new tracker apart
    // from one bound to a course.
    const cLapShot shot;
    EXPECT_EQ(shot._nState, cLapShot::kSTATE_IDLE);
    EXPECT_EQ(shot._pCourse, nullptr);
    EXPECT_EQ(shot._nLapLength, 0);
    EXPECT_EQ(shot._nLastTarget, 0);
    EXPECT_EQ(shot._nTotal, 0);
    EXPECT_EQ(shot._fTrip, 0.0f);
    EXPECT_EQ(shot._nLastPosition, 0);
    expectEntries(shot, {}, "new");
    EXPECT_EQ(shot._nLastIndex, 0);
    EXPECT_EQ(shot._nNextIndex, 0);
    EXPECT_FALSE(shot._bCheckPointPassed);
    EXPECT_FALSE(shot._bGoalPassed);
    EXPECT_FALSE(shot._bWrongWay);
}

TEST(LapShotLifecycle, InitializeBindsAndForgetsButKeepsTheState)
{
    TestCourseDB db;
    const int32_t index = db.add("P2P", straight(600), {10.0f, 510.0f});
    auto course = makeCourse(index, 0);
    cLapShot shot;
    // Each field gets a value that initialize would have to remove, since a fresh tracker would
    // pass most of these checks by itself.
    shot._nState = cLapShot::kSTATE_MEASURING;
    shot._nTotal = 77;
    shot._fTrip = 77.5f;
    shot._nLastPosition = 12;
    shot._nLastIndex = 3;
    shot._nNextIndex = 3;
    shot._anCheckPoint[2] = 40;
    shot._bCheckPointPassed = shot._bGoalPassed = shot._bWrongWay = true;

    shot.initialize(course.get());
    EXPECT_EQ(shot._pCourse, course.get());
    EXPECT_EQ(shot._nState, cLapShot::kSTATE_MEASURING) << "initialize changed the state";
    EXPECT_EQ(shot._nTotal, 0);
    EXPECT_EQ(shot._fTrip, 0.0f);
    EXPECT_EQ(shot._nLastPosition, 0);
    EXPECT_EQ(shot._nLastIndex, 0);
    // Entry 0 is the place where the race begins and is not reported, so the first target to watch
    // for is entry 1.
    EXPECT_EQ(shot._nNextIndex, 1);
    expectEntries(shot, {}, "initialised");
    EXPECT_FALSE(shot._bCheckPointPassed);
    EXPECT_FALSE(shot._bGoalPassed);
    EXPECT_FALSE(shot._bWrongWay);
}

TEST(LapShotLifecycle, TickDoesNothingUntilStarted)
{
    TestCourseDB db;
    const int32_t index = db.add("P2P", straight(600), {10.0f, 510.0f});
    auto course = makeCourse(index, 0);
    cLapShot shot;
    shot.initialize(course.get());
    // The positions run past both checkpoints, so a tracker that measured would show a total and a
    // report.
    for (float x : {5.0f, 200.0f, 520.0f})
        shot.tick(x);
    EXPECT_EQ(shot._nTotal, 0);
    EXPECT_EQ(shot._fTrip, 0.0f);
    EXPECT_EQ(shot._nLastPosition, 0);
    EXPECT_FALSE(shot._bCheckPointPassed);
}

// ---- start ------------------------------------------------------------------------------------

struct StartCase
{
    const char* name;
    bool ringCourse; // ring of `points` points as a circuit of `laps`, else a straight road
    int points;
    // Laps are 0 on a point-to-point course, whose entries come from the checkpoints instead.
    int32_t laps;
    std::vector<float> checkpoints;
    uint32_t direction;
    float start;
    // Whole path points from the start position to each target, negative when driving toward lower
    // positions.
    std::vector<int32_t> entries;
    int32_t lastIndex;
    int32_t lastPosition;
};

// On a lap course entry k lies k laps from the line: start 10 on a lap of 900 gives -10, 890,
// 1790. Forward, a start past two thirds counts from the next line, so 850 becomes -50 and gives
// 50, 950; exactly 600 does not. In reverse there is no such shift. Point-to-point entries are
// checkpoint less start, taken from the last checkpoint to the first in reverse: 510 - 511 = -1.
// The start is rounded to the nearest point, 10.6 to 11, but checkpoints are truncated, 10.9 to
// 10.
TEST(LapShotStart, FillsTheEntries)
{
    const StartCase cases[] = {
        // s = 850 is past two thirds of the lap: the car stands before the line, s' = -50.
        {"forward lap course before the line",
         true,
         900,
         3,
         {0.0f, 0.0f},
         0,
         850.3f,
         {50, 950, 1850, 2750},
         3,
         850},
        {"forward lap course past the line",
         true,
         900,
         3,
         {0.0f, 0.0f},
         0,
         10.4f,
         {-10, 890, 1790, 2690},
         3,
         10},
        {"forward lap course at two thirds",
         true,
         900,
         1,
         {0.0f, 0.0f},
         0,
         600.0f,
         {-600, 300},
         1,
         600},
        {"reverse lap course",
         true,
         900,
         3,
         {0.0f, 0.0f},
         1,
         10.6f,
         {-11, -911, -1811, -2711},
         3,
         11},
        {"reverse lap course before the line stays",
         true,
         900,
         2,
         {0.0f, 0.0f},
         1,
         850.0f,
         {-850, -1750, -2650},
         2,
         850},
        {"seven laps fill every entry",
         true,
         100,
         7,
         {0.0f, 0.0f},
         0,
         0.0f,
         {0, 100, 200, 300, 400, 500, 600, 700},
         7,
         0},
        {"point-to-point forward",
         false,
         600,
         0,
         {10.0f, 200.0f, 510.0f},
         0,
         9.0f,
         {1, 191, 501},
         2,
         9},
        {"point-to-point reverse",
         false,
         600,
         0,
         {10.0f, 200.0f, 510.0f},
         1,
         511.2f,
         {-1, -311, -501},
         2,
         511},
        {"any non-zero direction is reverse",
         false,
         600,
         0,
         {10.0f, 200.0f, 510.0f},
         2,
         511.2f,
         {-1, -311, -501},
         2,
         511},
        {"checkpoints truncate toward zero",
         false,
         600,
         0,
         {10.9f, 300.7f},
         0,
         9.49f,
         {1, 291},
         1,
         9},
        {"eight checkpoints",
         false,
         600,
         0,
         {1, 2, 3, 4, 5, 6, 7, 8},
         0,
         0.0f,
         {1, 2, 3, 4, 5, 6, 7, 8},
         7,
         0},
    };
    // A record base, course and tracker for each row, so that no row sees what another left
    // behind.
    for (const StartCase& c : cases) {
        TestCourseDB db;
        const int32_t index = db.add(c.name, c.ringCourse ? ring(c.points) : straight(c.points),
                                     c.checkpoints, c.laps);
        auto course = makeCourse(index, c.direction);
        cLapShot shot;
        shot.initialize(course.get());
        shot.start(c.start);
        EXPECT_EQ(shot._nState, cLapShot::kSTATE_MEASURING) << c.name;
        EXPECT_EQ(shot._nLapLength, c.points) << c.name;
        expectEntries(shot, c.entries, c.name);
        EXPECT_EQ(shot._nLastIndex, c.lastIndex) << c.name;
        // The last target is a copy of the last filled entry, and the distance to go is measured
        // against it.
        EXPECT_EQ(shot._nLastTarget, c.entries.back()) << c.name;
        EXPECT_EQ(shot._nLastPosition, c.lastPosition) << c.name;
        EXPECT_EQ(shot._nNextIndex, 1) << c.name;
        EXPECT_EQ(shot._nTotal, 0) << c.name;
        EXPECT_EQ(shot._fTrip, 0.0f) << c.name;
        // A path point counts as 2 in the distances: a last entry of 501 starts with 1002 to go.
        EXPECT_FLOAT_EQ(shot.getDistanceToGo(), std::fabs(float(c.entries.back())) * 2.0f)
            << c.name;
    }
}

TEST(LapShotStart, RestartForgetsTheLastRace)
{
    TestCourseDB db;
    const int32_t index = db.add("P2P", straight(600), {10.0f, 200.0f, 510.0f});
    auto course = makeCourse(index, 0);
    cLapShot shot;
    shot.initialize(course.get());
    shot.start(9.0f);
    // Drives to 309, past the checkpoint at 200, so that the next index has moved to 2 and the
    // restart has something to reset.
    drive(shot, 9.0f, 1.0f, 300);
    ASSERT_EQ(shot._nNextIndex, 2);
    shot.start(100.0f);
    // Measured from 100 now: 10 - 100 = -90 for entry 0. A start beyond the first checkpoint is
    // accepted and leaves that entry behind the car.
    expectEntries(shot, {-90, 100, 410}, "restarted");
    EXPECT_EQ(shot._nNextIndex, 1);
    EXPECT_EQ(shot._nTotal, 0);
    EXPECT_EQ(shot._nLastPosition, 100);
    EXPECT_FALSE(shot._bWrongWay);
}

// A record changed after its course was created, which the tracker reads as it stands.
struct RefusedStart
{
    const char* name;
    // A plain function pointer is enough, since the lambdas in the table capture nothing.
    void (*change)(cCourseData& record);
    bool lapCourse;
};

TEST(LapShotStart, RefusesWhatTheEntriesCannotHold)
{
    // The rows stand just outside the accepted ranges of 1 to 7 laps and 2 to 8 checkpoints. A lap
    // course needs one entry more than it has laps, so eight laps would need nine. The huge count
    // has to be refused before anything is indexed by it.
    const RefusedStart cases[] = {
        {"eight laps", [](cCourseData& r) { r.lapCount = 8; }, true},
        {"no laps", [](cCourseData& r) { r.lapCount = 0; }, true},
        {"negative laps", [](cCourseData& r) { r.lapCount = -3; }, true},
        {"one checkpoint", [](cCourseData& r) { r.checkpointCount = 1; }, false},
        {"no checkpoints", [](cCourseData& r) { r.checkpointCount = 0; }, false},
        {"nine checkpoints", [](cCourseData& r) { r.checkpointCount = 9; }, false},
        {"a huge checkpoint count", [](cCourseData& r) { r.checkpointCount = 1 << 30; }, false},
    };
    for (const RefusedStart& c : cases) {
        TestCourseDB db;
        const int32_t index = c.lapCourse ? db.add(c.name, ring(300), {0.0f, 0.0f}, 2)
                                          : db.add(c.name, straight(600), {10.0f, 510.0f});
        auto course = makeCourse(index, 0);
        // Done after makeCourse, so the course itself is created from a good record and the
        // refusal can come only from start.
        c.change(db.at(index));
        cLapShot shot;
        shot.initialize(course.get());
        // Opened right before start, so that the text searched below comes from that call and not
        // from creating the course.
        nuvotest::OutputCapture log;
        shot.start(10.0f);
        EXPECT_EQ(shot._nState, cLapShot::kSTATE_IDLE) << c.name;
        EXPECT_NE(log.text().find("not started"), std::string::npos) << c.name << ": no log line";
        // A tracker that had started at 10 would now show a total of 390.
        shot.tick(400.0f);
        EXPECT_EQ(shot._nTotal, 0) << c.name << ": an idle tracker measured";
        // A refused start leaves no half-filled entries behind.
        expectEntries(shot, {}, c.name);
    }
}

TEST(LapShotStart, RefusesWithoutACourse)
{
    TestCourseDB db;
    cCourse empty; // never created
    cLapShot unbound;
    cLapShot onEmpty;
    onEmpty.initialize(&empty);
    // Two ways to have no course: no initialize at all, which leaves the pointer null, and a
    // course that was bound but never created.
    for (cLapShot* shot : {&unbound, &onEmpty}) {
        // A new capture for each tracker, or the first one's log line would also satisfy the
        // second.
        nuvotest::OutputCapture log;
        shot->start(10.0f);
        EXPECT_EQ(shot->_nState, cLapShot::kSTATE_IDLE);
        EXPECT_NE(log.text().find("not started"), std::string::npos);
        shot->tick(50.0f);
        EXPECT_EQ(shot->_nTotal, 0);
    }
}

TEST(LapShotStart, RefusesALapCourseWithoutItsCentrePath)
{
    TestCourseDB db;
    const int32_t index = db.add("No centre", ring(300), {0.0f, 0.0f}, 2);
    // The entries are multiples of the lap length, which cannot be had without the centre path.
    // makeCourse still expects the course to be created, so the refusal is left to start.
    course_records::setName(db.at(index).centerPath, "/nonexistent/centre.path");
    auto course = makeCourse(index, 0);
    cLapShot shot;
    shot.initialize(course.get());
    nuvotest::OutputCapture log;
    shot.start(10.0f);
    EXPECT_EQ(shot._nState, cLapShot::kSTATE_IDLE);
    EXPECT_NE(log.text().find("not started"), std::string::npos);
}

// ---- tick -------------------------------------------------------------------------------------

TEST(LapShotTick, LapCountedOneLapAfterTheLineFromBeforeIt)
{
    TestCourseDB db;
    const int32_t index = db.add("Ring", ring(900), {0.0f, 0.0f}, 2);
    auto course = makeCourse(index, 0);
    cLapShot shot;
    shot.initialize(course.get());
    // The start becomes point 850 and the entries 50, 950 and 1850. The line at total 50 is entry
    // 0, which is why crossing it brings no report.
    shot.start(850.3f);
    // Half a point a tick: over the line at total 50, uncounted; one lap later counted.
    const std::vector<Report> reports = drive(shot, 850.3f, 0.5f, 4000, 900.0f);
    ASSERT_EQ(reports.size(), 2u);
    // Exact, because a tick of half a point moves the whole point by at most one and so cannot
    // jump over a target. 850 + 950 = 1800 is two laps, hence position 0.
    EXPECT_EQ(reports[0].total, 950);
    EXPECT_EQ(int32_t(reports[0].position), 0) << "the first lap ends on the line";
    EXPECT_FALSE(reports[0].goal);
    EXPECT_EQ(reports[1].total, 1850);
    EXPECT_TRUE(reports[1].goal);
    // One past the last index, 2, which is how the tracker remembers that nothing is left to
    // report.
    EXPECT_EQ(shot._nNextIndex, 3) << "past the goal";
}

// A step longer than two thirds of the lap is taken as a crossing of the line the other way. From
// 899 to 2 the raw step is -897, below -600, so 900 is added and 3 remains. A step of exactly 600
// stands as it is; 601 becomes -299.
TEST(LapShotTick, StepsUnwrapOverTheStartLine)
{
    struct Case
    {
        const char* name;
        float from, to;
        int32_t step;
    };
    const Case cases[] = {
        {"forward over the line", 899.0f, 2.0f, 3},
        {"backward over the line", 2.0f, 899.0f, -3},
        {"two thirds forward is no wrap", 0.0f, 600.0f, 600},
        {"past two thirds forward wraps", 0.0f, 601.0f, -299},
        {"two thirds backward is no wrap", 600.0f, 0.0f, -600},
        {"past two thirds backward wraps", 601.0f, 0.0f, 299},
    };
    for (const Case& c : cases) {
        TestCourseDB db;
        const int32_t index = db.add(c.name, ring(900), {0.0f, 0.0f}, 3);
        auto course = makeCourse(index, 0);
        cLapShot shot;
        shot.initialize(course.get());
        shot.start(c.from);
        shot.tick(c.to);
        EXPECT_EQ(shot._nTotal, c.step) << c.name;
        EXPECT_EQ(shot._nLastPosition, int32_t(c.to)) << c.name;
        // The course runs forward, so the sign of the unwrapped step alone decides the flag.
        // Judged by the raw step, the first two rows would be the wrong way round.
        EXPECT_EQ(shot._bWrongWay, c.step < 0) << c.name;
    }
}

TEST(LapShotTick, ThePointToPointStepNeverWraps)
{
    TestCourseDB db;
    const int32_t index = db.add("P2P", straight(900), {10.0f, 890.0f});
    auto course = makeCourse(index, 0);
    cLapShot shot;
    shot.initialize(course.get());
    shot.start(899.0f);
    shot.tick(2.0f);
    // The same positions that give 3 on a ring of 900 keep their raw step here, since a straight
    // road has no line to cross.
    EXPECT_EQ(shot._nTotal, -897);
    EXPECT_TRUE(shot._bWrongWay);
}

TEST(LapShotTick, AFractionWithinOnePointMovesOnlyTheTrip)
{
    struct Case
    {
        const char* name;
        uint32_t direction;
        float start;
    };
    // The start at 100.2 becomes point 100, and each tick below truncates to 100 as well, so no
    // whole step is made in either direction.
    for (const Case& c : {Case{"forward", 0, 100.2f}, Case{"reverse", 1, 100.2f}}) {
        TestCourseDB db;
        const int32_t index = db.add(c.name, straight(600), {10.0f, 510.0f});
        auto course = makeCourse(index, c.direction);
        cLapShot shot;
        shot.initialize(course.get());
        shot.start(c.start);
        shot._bWrongWay = true; // a tick without movement leaves it
        for (float x : {100.1f, 100.5f, 100.9f}) {
            shot.tick(x);
            EXPECT_EQ(shot._nTotal, 0) << c.name << " at " << x;
            EXPECT_EQ(shot._nLastPosition, 100) << c.name << " at " << x;
            EXPECT_FALSE(shot._bCheckPointPassed) << c.name;
            EXPECT_TRUE(shot._bWrongWay) << c.name << ": a tick without movement changed it";
            // The trip counts from the whole start point, not from 100.2: at 100.5 it is 0.5.
            EXPECT_NEAR(shot._fTrip, x - 100.0f, 1e-5f) << c.name << " at " << x;
        }
    }
}

TEST(LapShotTick, DrivingBackwardIsTheWrongWayAndReportsNothing)
{
    TestCourseDB db;
    const int32_t index = db.add("P2P", straight(600), {10.0f, 100.0f, 200.0f, 510.0f});
    auto course = makeCourse(index, 0);
    cLapShot shot;
    shot.initialize(course.get());
    shot.start(10.0f);

    // The entries are 0, 90, 190 and 500. At 130 the total is 120, so only the target at 90 has
    // been passed.
    std::vector<Report> reports = drive(shot, 10.0f, 1.0f, 120); // to 130, past entry 1
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_FALSE(shot._bWrongWay);
    // Back below the first and second checkpoints, over both targets from above.
    reports = drive(shot, 130.0f, -1.0f, 125);
    EXPECT_TRUE(reports.empty()) << "a checkpoint reported while driving backward";
    EXPECT_TRUE(shot._bWrongWay);
    // The total goes below zero: position 5 is five points behind the start at 10. It is not held
    // at the start.
    EXPECT_EQ(shot._nTotal, -5);
    // Standing still keeps the flag.
    shot.tick(5.5f);
    EXPECT_TRUE(shot._bWrongWay);
    // Forward again: the wrong way clears, the passed checkpoint is not counted twice, and the
    // next one counts once.
    reports = drive(shot, 5.0f, 1.0f, 200);
    // Driving on to 205 crosses 90 again without a report, because the next index stayed at 2
    // during the way back. The report at 190 is the checkpoint at 200.
    EXPECT_FALSE(shot._bWrongWay);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].total, 190);
    EXPECT_EQ(shot._nNextIndex, 3);
}

TEST(LapShotTick, TheReverseTripIsNegativeAndItsDistancePositive)
{
    TestCourseDB db;
    const int32_t index = db.add("P2P", straight(600), {10.0f, 200.0f, 510.0f});
    auto course = makeCourse(index, 1);
    cLapShot shot;
    shot.initialize(course.get());
    shot.start(511.0f);
    // Forty ticks of half a point lower the position by 20. On a reverse course that is progress,
    // so total and trip fall while the flag stays clear.
    drive(shot, 511.0f, -0.5f, 40); // to 491
    EXPECT_FALSE(shot._bWrongWay);
    EXPECT_EQ(shot._nTotal, -20);
    EXPECT_FLOAT_EQ(shot._fTrip, -20.0f);
    EXPECT_LT(shot._fTrip, 0.0f);
    EXPECT_FLOAT_EQ(shot.getTripDistance(), 40.0f);
    // 481 points are left of the 501, which makes 962. The absolute value is what keeps the
    // distance positive in reverse.
    EXPECT_FLOAT_EQ(shot.getDistanceToGo(), std::fabs(-501.0f + 20.0f) * 2.0f);
    shot.tick(490.5f);
    // The fraction counts here: the trip is -20.5, where whole points would give 490 - 511 = -21.
    EXPECT_FLOAT_EQ(shot._fTrip, 490.5f - 511.0f) << "the trip is the position less the start";
    // Forward on a reverse course is the wrong way.
    shot.tick(495.0f);
    EXPECT_TRUE(shot._bWrongWay);
}

// The distance to go falls until the goal's tick, which leaves less than the tick's step, in
// both directions: the trip is measured as the crossing is judged.
TEST(LapShotTick, TheDistanceToGoEndsWithTheGoal)
{
    // Both directions end on entries of size 501, though the checkpoints at 10.5 and 510.5 are
    // truncated to 10 and 510 first.
    for (uint32_t direction : {0u, 1u}) {
        TestCourseDB db;
        const int32_t index = db.add("P2P", straight(600), {10.5f, 200.5f, 510.5f});
        auto course = makeCourse(index, direction);
        cLapShot shot;
        shot.initialize(course.get());
        const float start = direction ? 511.0f : 9.0f;
        const float step = direction ? -0.25f : 0.25f;
        shot.start(start);
        float last = shot.getDistanceToGo();
        bool goal = false;
        // The bound ends the loop if the goal never comes: 3000 quarter points are 750, well
        // beyond the 501 needed.
        for (int t = 1; !goal && t < 3000; ++t) {
            shot.tick(start + step * float(t));
            const float toGo = shot.getDistanceToGo();
            goal = shot._bGoalPassed;
            // At the goal it is what the tick went past the line.
            if (!goal) {
                EXPECT_LE(toGo, last) << "direction " << direction << " tick " << t;
            }
            last = toGo;
        }
        ASSERT_TRUE(goal) << "direction " << direction;
        // One tick is a quarter point, which is 0.5 in distance. Forward the goal falls on
        // position 510 with 0 left; in reverse it is the full 0.5.
        EXPECT_LE(last, 0.5f) << "direction " << direction << ": still to go at the goal";
        EXPECT_NEAR(std::fabs(shot._fTrip / float(shot._nLastTarget)), 1.0f, 0.001f)
            << "direction " << direction;
    }
}

// Forward a checkpoint is reported on reaching its target, in reverse one whole point later.
// Truncation makes point 200 cover everything from 200 up to 201, so a car coming from above is at
// point 200 before it reaches the line.
TEST(LapShotTick, ReverseReportsOnceBelowTheTarget)
{
    TestCourseDB db;
    const int32_t index = db.add("P2P", straight(600), {10.0f, 200.0f, 510.0f});
    auto course = makeCourse(index, 1);
    cLapShot shot;
    shot.initialize(course.get());
    shot.start(511.2f); // entries -1, -311, -501
    const std::vector<Report> reports = drive(shot, 511.2f, -0.25f, 2100);
    // The drive of 525 points runs past the last checkpoint and below zero, so a further report
    // would show up as a third element.
    ASSERT_EQ(reports.size(), 2u);
    // total <= -312 first at the whole point 199, that is once below 200.
    EXPECT_EQ(reports[0].total, -312);
    EXPECT_LT(reports[0].position, 200.0f);
    EXPECT_GE(reports[0].position, 199.0f);
    EXPECT_FALSE(reports[0].goal);
    // One beyond the target of -501, at whole point 9, so the car is truly below the checkpoint at
    // 10.
    EXPECT_EQ(reports[1].total, -502);
    EXPECT_LT(reports[1].position, 10.0f);
    EXPECT_TRUE(reports[1].goal);
}

TEST(LapShotTick, TheGoalComesWithTheLastCheckpointAndIsTheLastReport)
{
    TestCourseDB db;
    const int32_t index = db.add("P2P", straight(600), {10.0f, 200.0f, 510.0f});
    auto course = makeCourse(index, 0);
    cLapShot shot;
    shot.initialize(course.get());
    shot.start(9.0f);                                            // entries 1, 191, 501
    std::vector<Report> reports = drive(shot, 9.0f, 0.75f, 700); // to 534
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].total, 191);
    EXPECT_FALSE(reports[0].goal);
    EXPECT_EQ(reports[1].total, 501);
    EXPECT_TRUE(reports[1].goal) << "the goal was not reported with the last checkpoint";
    // The flags last one tick.
    shot.tick(535.0f);
    EXPECT_FALSE(shot._bCheckPointPassed);
    EXPECT_FALSE(shot._bGoalPassed);
    // Nothing is reported past the goal, also after going back and over it again.
    reports = drive(shot, 535.0f, -1.0f, 40);
    EXPECT_TRUE(reports.empty());
    reports = drive(shot, 495.0f, 1.0f, 60);
    EXPECT_TRUE(reports.empty()) << "a second goal";
    // Still one past the last index, 2. Driving backward does not lower it, and that keeps the
    // goal from being reported again.
    EXPECT_EQ(shot._nNextIndex, 3);
}

TEST(LapShotTick, SevenLapsEndAtTheGoal)
{
    for (uint32_t direction : {0u, 1u}) {
        TestCourseDB db;
        const int32_t index = db.add("Seven", ring(60), {0.0f, 0.0f}, 7);
        auto course = makeCourse(index, direction);
        cLapShot shot;
        shot.initialize(course.get());
        shot.start(1.0f);
        const float step = direction == 0 ? 0.5f : -0.5f;
        // Nine laps of driving: seven reports, the goal last, none past it.
        const std::vector<Report> reports = drive(shot, 1.0f, step, 9 * 60 * 2, 60.0f);
        ASSERT_EQ(reports.size(), 7u) << "direction " << direction;
        for (size_t i = 0; i < reports.size(); ++i)
            EXPECT_EQ(reports[i].goal, i == 6) << "direction " << direction << " lap " << i;
        // Seven laps fill the entries 0 to 7, so 8 names none of them. The ticks after the goal
        // must not take a target from it.
        EXPECT_EQ(shot._nNextIndex, 8) << "direction " << direction;
    }
}

// Converting a NaN or an out-of-range float to an integer is undefined in C++, so such a position
// has to be dealt with before the conversion.
TEST(LapShotTick, BadPositionsAreClampedNotCast)
{
    TestCourseDB db;
    const int32_t index = db.add("P2P", straight(600), {10.0f, 510.0f});
    auto course = makeCourse(index, 0);
    cLapShot shot;
    shot.initialize(course.get());
    shot.start(kNaN);
    EXPECT_EQ(shot._nLastPosition, 0) << "a NaN start is point 0";
    struct Case
    {
        float x;
        int32_t point;
    };
    // The rows run in order on one tracker, so the third steps from the upper clamp straight to
    // the lower one, the longest step there can be. The last row shows that an ordinary position
    // is followed again afterwards.
    for (const Case& c : {Case{kNaN, 0}, Case{kInf, cLapShot::kMAX_PATH_POINT},
                          Case{-kInf, -cLapShot::kMAX_PATH_POINT},
                          Case{3e38f, cLapShot::kMAX_PATH_POINT}, Case{12.5f, 12}}) {
        shot.tick(c.x);
        EXPECT_EQ(shot._nLastPosition, c.point) << c.x;
        // Finite even after an infinite position, so the trip cannot be taken from the raw value
        // either.
        EXPECT_TRUE(std::isfinite(shot._fTrip)) << c.x;
    }
}

TEST(LapShotTick, ToPathPointTruncatesAndClamps)
{
    struct Case
    {
        float x;
        int32_t want;
    };
    // Truncation goes toward zero, so -0.99 and 0.99 are both point 0, where rounding down would
    // give -1 for the first. As 1e9 is clamped, the bound is no larger than that, and the
    // difference of two clamped points, at most 2e9, still fits an int32_t.
    const Case cases[] = {
        {0.0f, 0},
        {0.99f, 0},
        {1.0f, 1},
        {850.8f, 850},
        {-0.99f, 0},
        {-1.5f, -1},
        {kNaN, 0},
        {kInf, cLapShot::kMAX_PATH_POINT},
        {-kInf, -cLapShot::kMAX_PATH_POINT},
        {1e9f, cLapShot::kMAX_PATH_POINT},
        {-1e9f, -cLapShot::kMAX_PATH_POINT},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cLapShot::toPathPoint(c.x), c.want) << c.x;
}

TEST(LapShotTick, DistancesFollowTheTrip)
{
    TestCourseDB db;
    const int32_t index = db.add("P2P", straight(600), {10.0f, 510.0f});
    auto course = makeCourse(index, 0);
    cLapShot shot;
    shot.initialize(course.get());
    shot.start(10.0f); // entries 0, 500
    shot.tick(260.25f);
    // The trip is 260.25 - 10 = 250.25 points, so 500.5 in distance. Up to the goal this and the
    // distance to go add up to twice the last target, here 1000.
    EXPECT_FLOAT_EQ(shot.getTripDistance(), 500.5f);
    EXPECT_FLOAT_EQ(shot.getDistanceToGo(), 499.5f);
    shot.tick(530.0f); // past the goal the distance to go is its absolute value
    // The trip of 520 is 20 points beyond the target of 500, which reads as 40; the distance to go
    // alone does not tell before the goal from past it.
    EXPECT_FLOAT_EQ(shot.getDistanceToGo(), 40.0f);
}

} // namespace lap_shot_test
