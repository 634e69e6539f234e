// A probe driven along the generated courses as a race drives a car: each course of the small
// set and its reverse code is created from the records and files that tools/gamedbgen and
// tools/coursegen write into a data folder, and a point at 30 m/s, 60 ticks a second, with four
// wheel and one body result, meets the road (checkWall between ticks), then the lap tracker's tick,
// isCheckPointPassed, isGoalPassed and getProgress run in the race's order. Then the start grid,
// a backward run, sideways drifts into the walls, the bridge and the one-way aprons.
#include "app/cPathUtil.h"
#include "course/RoadFile.h"
#include "course/cCourse.h"
#include "course/cCourseCollision.h"
#include "course/cCourseLight.h"
#include "player/database/cCourseDB.h"
#include "tools/coursegen/CourseGen.h"
#include "tools/gamedbgen/GameDbGen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace course_probe_test {

using _sSerial::_sVector3d;

// 30 m/s at 60 ticks a second over centre points 2 m apart.
constexpr float kSTEP_POINTS = 30.0f / 60.0f / 2.0f;
constexpr float kWHEEL_HEIGHT = 0.3f;
constexpr float kBODY_HEIGHT = 0.5f;

// The probe points in the car's frame: along the travel, to its right, above the road.
struct ProbePoint
{
    float along, right, up;
};
constexpr ProbePoint kPROBES[5] = {
    {1.3f, 0.8f, kWHEEL_HEIGHT},   {1.3f, -0.8f, kWHEEL_HEIGHT}, {-1.3f, 0.8f, kWHEEL_HEIGHT},
    {-1.3f, -0.8f, kWHEEL_HEIGHT}, {0.0f, 0.0f, kBODY_HEIGHT},
};

// The data folder of the small set, written once and made the working folder, as the game reads
// "./data/..."; the course database read from it.
class CourseProbe : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        namespace fs = std::filesystem;
        char stem[] = "/tmp/course_probe_XXXXXX";
        ASSERT_NE(::mkdtemp(stem), nullptr);
        s_folder = stem;
        const gamedbgen::Model model = gamedbgen::makeModel(gamedbgen::SetSize::Small);
        std::string error;
        ASSERT_TRUE(gamedbgen::writeDataFolder(model, s_folder + "/data", &error)) << error;
        ASSERT_TRUE(coursegen::writeCourseFiles(model, s_folder + "/data", &error)) << error;
        for (const gamedbgen::CourseModel& record : model.courses) {
            if (record.checkpoints.size() >= 2)
                s_built.push_back(coursegen::buildCourse(record));
        }
        s_previousFolder = fs::current_path().string();
        fs::current_path(s_folder);
        s_db = new cCourseDB_Dynamic;
        s_db->prepare();
        s_previousDB = cCourseDB::_pInstance;
        cCourseDB::_pInstance = s_db;
    }

    static void TearDownTestSuite()
    {
        namespace fs = std::filesystem;
        cCourseDB::_pInstance = s_previousDB;
        delete s_db;
        s_db = nullptr;
        s_built.clear();
        std::error_code ignored;
        if (!s_previousFolder.empty())
            fs::current_path(s_previousFolder, ignored);
        if (!s_folder.empty())
            fs::remove_all(s_folder, ignored);
    }

    // The database index of a section, -1 when it is missing.
    static int32_t indexOf(const char* section)
    {
        const cCourseData* record = s_db ? s_db->find(section) : nullptr;
        return record ? int32_t(record - s_db->records.data()) : -1;
    }

    // The generated course of a section.
    static const coursegen::Course& built(const char* section)
    {
        const bool circuit = std::string(section) == "SORAGATA";
        for (const coursegen::Course& c : s_built)
            if (c.description.closed == circuit)
                return c;
        return s_built.front();
    }

    static std::unique_ptr<cCourse> create(const char* section, uint32_t direction)
    {
        const int32_t index = indexOf(section);
        EXPECT_GE(index, 0) << section << " is not in the database";
        auto course = std::make_unique<cCourse>();
        course->create((unsigned long)(uint32_t(index) | direction << 28), false);
        EXPECT_TRUE(course->isCreated()) << section << " direction " << direction;
        return course;
    }

    static std::string s_folder;
    static std::string s_previousFolder;
    static cCourseDB_Dynamic* s_db;
    static cCourseDB* s_previousDB;
    static std::vector<coursegen::Course> s_built;
};

std::string CourseProbe::s_folder;
std::string CourseProbe::s_previousFolder;
cCourseDB_Dynamic* CourseProbe::s_db = nullptr;
cCourseDB* CourseProbe::s_previousDB = nullptr;
std::vector<coursegen::Course> CourseProbe::s_built;

// Unit heading of the travel at a path position, flat.
_sVector3d heading(const cPathUtil& centre, float pathPos, bool reverse)
{
    _sVector3d d = centre.getPointEx(pathPos + 0.5f) - centre.getPointEx(pathPos - 0.5f);
    d.y = 0.0f;
    d = d * (1.0f / d.length());
    return reverse ? -d : d;
}

// A probe point of the car at a path position, moved `side` metres to the car's right.
_sVector3d probePosition(const cPathUtil& centre, float pathPos, bool reverse,
                         const ProbePoint& probe, float side = 0.0f)
{
    const _sVector3d h = heading(centre, pathPos, reverse);
    const _sVector3d right(-h.z, 0.0f, h.x);
    return centre.getPointEx(pathPos) + h * probe.along + right * (probe.right + side)
           + _sVector3d(0.0f, probe.up, 0.0f);
}

bool isWall(const cCrsColliResult& r)
{
    return (r.ulAttribute & roadfile::kATTR_WALL) != 0;
}

struct RaceCase
{
    const char* section;
    uint32_t direction;
};

const RaceCase kRACES[] = {
    {"KIRIMI", 0},
    {"KIRIMI", 1},
    {"SORAGATA", 0},
    {"SORAGATA", 1},
};

std::string nameOf(const RaceCase& c)
{
    return std::string(c.section) + (c.direction ? " reverse" : " forward");
}

// ---- the records ------------------------------------------------------------------------------

TEST_F(CourseProbe, EveryCourseAndItsReverseIsCreated)
{
    for (const RaceCase& c : kRACES) {
        auto course = create(c.section, c.direction);
        ASSERT_TRUE(course->isCreated()) << nameOf(c);
        const coursegen::Course& gen = built(c.section);
        ASSERT_NE(course->getCenterPath(), nullptr);
        EXPECT_EQ(course->getCenterPath()->pointCount, int32_t(gen.centre.size())) << nameOf(c);
        EXPECT_EQ(course->getRecordPath()->pointCount, int32_t(gen.record.size())) << nameOf(c);
        EXPECT_TRUE(course->getCollision()->_bSidePath) << nameOf(c);
        EXPECT_EQ(course->getLight()->getLightNumber(), gen.lights.size()) << nameOf(c);
        EXPECT_TRUE(course->waitCreateAsyncModel()) << nameOf(c);
        EXPECT_EQ(course->isCircuit(), gen.description.closed) << nameOf(c);
    }
}

TEST_F(CourseProbe, TheHiddenCourseWithoutCheckpointsAndAMissingIndexAreRefused)
{
    const int32_t hidden = indexOf("URAMICHI");
    ASSERT_GE(hidden, 0);
    for (int32_t index : {hidden, int32_t(s_db->records.size()), 0xFF}) {
        cCourse course;
        course.create((unsigned long)index, false);
        EXPECT_FALSE(course.isCreated()) << "index " << index;
        EXPECT_EQ(course.getCourseCode(), cCourse::kEMPTY_CODE) << "index " << index;
    }
}

// ---- the start grid ---------------------------------------------------------------------------

TEST_F(CourseProbe, TheGridStandsOnTheRoadFacingTheWayOfTravel)
{
    for (const RaceCase& c : kRACES) {
        auto course = create(c.section, c.direction);
        const cPathUtil& centre = *course->getCenterPath();
        _sVector3d p[2], r[2];
        long index = 0;
        for (int slot = 0; slot < 2; ++slot)
            index = course->getStartPosition(slot, p[slot], r[slot]);
        EXPECT_NEAR((p[0] - p[1]).length(), 3.6f, 1e-3f) << nameOf(c);
        const _sVector3d travel =
            heading(centre, float(centre.normalizeIndex(index)), c.direction != 0);
        for (int slot = 0; slot < 2; ++slot) {
            const _sVector3d facing(-std::sin(r[slot].y), 0.0f, -std::cos(r[slot].y));
            EXPECT_GT(facing.dot(travel), 0.99f) << nameOf(c) << " slot " << slot;
            cCrsColliResult result;
            ASSERT_TRUE(course->getCollision()->check(&result, p[slot] + _sVector3d(0, 0.5f, 0)))
                << nameOf(c) << " slot " << slot << " is off the road";
            EXPECT_FALSE(isWall(result)) << nameOf(c) << " slot " << slot;
            EXPECT_NEAR(result.fDistance, 0.5f, 0.1f) << nameOf(c) << " slot " << slot;
        }
    }
}

// ---- the race ---------------------------------------------------------------------------------

// The ticks in which the tracker must report, from the path positions alone: it counts whole
// points, so a checkpoint counts in the tick the position reaches its whole point (forward) or
// falls below it (reverse); a lap, in the tick the position wraps over the line for the second
// time and after (the first pass belongs to the grid standing before the line).
std::vector<int> expectedReports(const cCourse& course, const std::vector<float>& positions,
                                 bool reverse)
{
    std::vector<int> ticks;
    if (course.isCircuit()) {
        int wraps = 0;
        const int laps = course.getCourseData()->lapCount;
        for (size_t t = 1; t < positions.size() && int(ticks.size()) < laps; ++t) {
            const bool wrapped = reverse ? positions[t] > positions[t - 1] + 1.0f
                                         : positions[t] < positions[t - 1] - 1.0f;
            if (wrapped && ++wraps >= 2)
                ticks.push_back(int(t));
        }
        return ticks;
    }
    const int32_t count = course.getCourseData()->checkpointCount;
    size_t t = 1;
    for (int32_t k = 1; k < count; ++k) {
        const float point = std::trunc(course.getCheckpoint(k));
        for (; t < positions.size(); ++t) {
            const bool crossed = reverse ? positions[t - 1] >= point && positions[t] < point
                                         : positions[t - 1] < point && positions[t] >= point;
            if (crossed) {
                ticks.push_back(int(t));
                ++t;
                break;
            }
        }
    }
    return ticks;
}

TEST_F(CourseProbe, AProbeRacesFromTheGridToTheGoal)
{
    for (const RaceCase& c : kRACES) {
        SCOPED_TRACE(nameOf(c));
        auto course = create(c.section, c.direction);
        const cPathUtil& centre = *course->getCenterPath();
        cCourseCollision& collision = *course->getCollision();
        const bool reverse = c.direction != 0;
        const bool circuit = course->isCircuit();
        const int32_t n = centre.pointCount;

        _sVector3d grid, rotation;
        float x = float(centre.normalizeIndex(course->getStartPosition(0, grid, rotation)));
        cCourseProgress progress;
        progress.lapShot.initialize(course.get());
        progress.lapShot.start(x);
        progress.fPathPos = x;

        cCrsColliResult results[5];
        _sVector3d previous[5];
        for (int k = 0; k < 5; ++k) {
            previous[k] = probePosition(centre, x, reverse, kPROBES[k]);
            ASSERT_TRUE(collision.check(&results[k], previous[k]))
                << "probe " << k << " off the grid";
        }

        // The positions of the whole run first, to know where the reports belong.
        const int laps = circuit ? course->getCourseData()->lapCount : 1;
        const int ticks = int(float(circuit ? n * laps + 40 : n) / kSTEP_POINTS);
        std::vector<float> positions = {x};
        for (int t = 1; t <= ticks; ++t) {
            float next = positions.back() + (reverse ? -kSTEP_POINTS : kSTEP_POINTS);
            if (circuit)
                next = centre.normalizePosition(next);
            else if (next < 1.0f || next > float(n) - 2.0f)
                break; // the wheels would leave the end of the road
            positions.push_back(next);
        }
        const std::vector<int> expected = expectedReports(*course, positions, reverse);
        ASSERT_EQ(int(expected.size()),
                  circuit ? laps : course->getCourseData()->checkpointCount - 1);

        std::vector<int> reported;
        int goalTick = -1;
        float lastRatio = 0.0f, lastProgress = 0.0f, lastToGo = 1e30f, lastTrip = -1.0f;
        float tripAtGoal = 0.0f;
        bool overTheLine = !circuit;
        for (size_t t = 1; t < positions.size(); ++t) {
            x = positions[t];
            for (int k = 0; k < 5; ++k) {
                const _sVector3d now = probePosition(centre, x, reverse, kPROBES[k]);
                ASSERT_TRUE(collision.checkWall(&results[k], now, previous[k]))
                    << "probe " << k << " lost the road at " << x;
                EXPECT_FALSE(isWall(results[k])) << "probe " << k << " met a wall at " << x;
                EXPECT_NEAR(results[k].fDistance, kPROBES[k].up, 0.15f)
                    << "probe " << k << " at " << x << ": the wrong level or no surface";
                EXPECT_GT(results[k].vNormal.y, 0.9f) << "probe " << k << " at " << x;
                previous[k] = now;
            }
            progress.fPrevPathPos = progress.fPathPos;
            progress.fPathPos = x;
            progress.lapShot.tick(x);
            EXPECT_FALSE(progress.lapShot._bWrongWay) << "at " << x;
            const bool passed = course->isCheckPointPassed(&progress);
            if (passed) {
                reported.push_back(int(t));
                const float checkpoint = course->getCheckpoint(progress.nCheckpoint);
                if (!circuit) {
                    EXPECT_LT(std::fabs(checkpoint - x), 1.0f)
                        << "checkpoint " << progress.nCheckpoint;
                }
                if (course->isGoalPassed(&progress)) {
                    EXPECT_EQ(goalTick, -1) << "a second goal";
                    goalTick = int(t);
                }
            } else {
                EXPECT_FALSE(course->isGoalPassed(&progress)) << "a goal without its checkpoint";
            }
            // The first pass of the line reaches entry 0, as the tracker counts a pass: forward
            // at the entry, in reverse below it.
            const int32_t total = progress.lapShot._nTotal;
            const int32_t line = progress.lapShot._anCheckPoint[0];
            if (circuit && !overTheLine)
                overTheLine = reverse ? total <= line - 1 : total >= line;
            if (goalTick < 0 || int(t) == goalTick) {
                // Until the goal everything moves one way; at the goal the ratio is 1 and what
                // is left to go is what the tick went past the line.
                EXPECT_GE(progress.fRaceRatio, lastRatio) << "at " << x;
                if (int(t) != goalTick) {
                    EXPECT_LE(progress.fDistanceToGo, lastToGo) << "at " << x;
                } else {
                    tripAtGoal = progress.fTripDistance;
                }
                EXPECT_GE(progress.fTripDistance, lastTrip) << "at " << x;
                lastRatio = progress.fRaceRatio;
                lastToGo = progress.fDistanceToGo;
                lastTrip = progress.fTripDistance;
                // Before its first pass of the line a circuit car is on no lap yet.
                const float ratio = course->getProgress(x, overTheLine ? progress.nLap : -1);
                EXPECT_GE(ratio, lastProgress - 1e-6f) << "at " << x;
                EXPECT_GE(ratio, 0.0f);
                EXPECT_LE(ratio, 1.0f + 1e-3f);
                lastProgress = ratio;
            }
        }
        EXPECT_EQ(reported, expected) << "checkpoints reported in other ticks than crossed";
        ASSERT_GE(goalTick, 0) << "no goal";
        EXPECT_EQ(goalTick, expected.back());
        EXPECT_NEAR(lastRatio, 1.0f, 0.01f) << "the race ratio at the goal";
        EXPECT_NEAR(lastProgress, 1.0f, 0.01f) << "the progress at the goal";
        EXPECT_LE(lastToGo, kSTEP_POINTS * 2.0f) << "the distance to go at the goal";
        EXPECT_EQ(progress.nLap, circuit ? laps : 0);
        EXPECT_EQ(progress.nCheckpoint, circuit ? 0 : course->getCourseData()->checkpointCount - 1);
        // The trip is the driven distance: 2 m a point.
        const float driven = float(goalTick) * kSTEP_POINTS * 2.0f;
        EXPECT_NEAR(tripAtGoal, driven, 1e-3f);
    }
}

TEST_F(CourseProbe, DrivingBackwardIsTheWrongWayAndReportsNothing)
{
    for (const RaceCase& c : kRACES) {
        SCOPED_TRACE(nameOf(c));
        auto course = create(c.section, c.direction);
        const cPathUtil& centre = *course->getCenterPath();
        const bool reverse = c.direction != 0;
        // From a little past the first checkpoint (or the line) back over it, against the way.
        const float first = course->isCircuit() ? 0.0f : std::trunc(course->getCheckpoint(1));
        float x = centre.normalizePosition(first + (reverse ? -12.0f : 12.0f));
        cCourseProgress progress;
        progress.lapShot.initialize(course.get());
        progress.lapShot.start(x);
        cCrsColliResult body;
        _sVector3d previous = probePosition(centre, x, !reverse, kPROBES[4]);
        ASSERT_TRUE(course->getCollision()->check(&body, previous));
        for (int t = 0; t < int(24.0f / kSTEP_POINTS); ++t) {
            x = centre.normalizePosition(x + (reverse ? kSTEP_POINTS : -kSTEP_POINTS));
            const _sVector3d now = probePosition(centre, x, !reverse, kPROBES[4]);
            ASSERT_TRUE(course->getCollision()->checkWall(&body, now, previous)) << "at " << x;
            EXPECT_FALSE(isWall(body)) << "at " << x;
            previous = now;
            progress.lapShot.tick(x);
            EXPECT_FALSE(course->isCheckPointPassed(&progress)) << "at " << x;
            EXPECT_FALSE(course->isGoalPassed(&progress)) << "at " << x;
            // Once it has moved a whole point the tracker knows the way is wrong.
            if (progress.lapShot._nTotal != 0) {
                EXPECT_TRUE(progress.lapShot._bWrongWay) << "at " << x;
            }
        }
        EXPECT_TRUE(progress.lapShot._bWrongWay);
        EXPECT_EQ(progress.nCheckpoint, 0);
        EXPECT_EQ(progress.nLap, 0);
    }
}

// ---- walls ------------------------------------------------------------------------------------

// A drift of the body point from the centre line toward one side (+1 right, -1 left) until the
// road stops it: where, and what it answered. With no stop within 8 m, hit is false.
struct Drift
{
    bool hit = false;
    float lateral = 0.0f; // of the contact, from the centre line
    cCrsColliResult result;
};

// Drift steps a tick: one that ends no tick on a band's edge line, and one that ends a tick
// exactly on the wall line 5.5 m out (the next tick starts there).
constexpr float kDRIFT_OFF_LINES = 0.07f;
constexpr float kDRIFT_ON_LINE = 0.1f;

// A fresh record, as at a car's first wall contact of the race: its side-path hint is 0, far
// from most contacts.
Drift drift(cCourse& course, float row, float side, bool reverse, float step)
{
    const cPathUtil& centre = *course.getCenterPath();
    Drift out;
    const ProbePoint body = kPROBES[4];
    _sVector3d previous = probePosition(centre, row, reverse, body);
    EXPECT_TRUE(course.getCollision()->check(&out.result, previous)) << "row " << row;
    const _sVector3d h = heading(centre, row, reverse);
    const _sVector3d right(-h.z, 0.0f, h.x);
    for (int t = 1; t <= int(8.0f / step); ++t) {
        const _sVector3d now = probePosition(centre, row, reverse, body, side * step * float(t));
        if (!course.getCollision()->checkWall(&out.result, now, previous)) {
            ADD_FAILURE() << "row " << row << ": the drift left the road at " << step * float(t);
            return out;
        }
        if (isWall(out.result)) {
            out.hit = true;
            out.lateral = (out.result.vContact - centre.getPointEx(row)).dot(right);
            return out;
        }
        previous = now;
    }
    return out;
}

TEST_F(CourseProbe, ASidewaysDriftHitsTheEdgeWall)
{
    struct Case
    {
        const char* section;
        float row;
        float side;
        bool marked; // the nearer side path has a guard rail there
    };
    const Case cases[] = {
        {"KIRIMI", 115.5f, -1.0f, true}, // outside the second hairpin
        {"KIRIMI", 115.5f, 1.0f, false},
        {"KIRIMI", 290.5f, -1.0f, true}, // the bridge, railed on both sides
        {"KIRIMI", 290.5f, 1.0f, true},
        {"KIRIMI", 380.5f, -1.0f, false},
        {"KIRIMI", 380.5f, 1.0f, false},
        {"KIRIMI", 186.5f, 1.0f, false},  // under the bridge
        {"SORAGATA", 265.5f, 1.0f, true}, // outside the third corner
        {"SORAGATA", 265.5f, -1.0f, false},
        {"SORAGATA", 100.5f, 1.0f, false},
    };
    for (const Case& c : cases) {
        for (uint32_t direction : {0u, 1u}) {
            for (const float step : {kDRIFT_OFF_LINES, kDRIFT_ON_LINE}) {
                SCOPED_TRACE(std::string(c.section) + " row " + std::to_string(c.row) + " side "
                             + std::to_string(int(c.side)) + " direction "
                             + std::to_string(direction) + " step " + std::to_string(step));
                auto course = create(c.section, direction);
                // The car's frame turns with the direction: right in reverse is the course's left.
                const float side = direction ? -c.side : c.side;
                const Drift d = drift(*course, c.row, side, direction != 0, step);
                ASSERT_TRUE(d.hit) << "no wall";
                EXPECT_NEAR(d.lateral * side, coursegen::kWALL_LINE, 0.2f)
                    << "the wall is not at the edge";
                const _sVector3d h = heading(*course->getCenterPath(), c.row, direction != 0);
                const _sVector3d outward = _sVector3d(-h.z, 0.0f, h.x) * side;
                EXPECT_LT(d.result.vNormal.dot(outward), -0.9f) << "the normal does not point back";
                EXPECT_NEAR(d.result.vNormal.y, 0.0f, 1e-6f);
                EXPECT_EQ(d.result.bMarkedWall, c.marked);
                EXPECT_GT(d.result.fDistance, -1e-4f) << "the end lies past the wall";
                EXPECT_LT(d.result.fDistance, step + 1e-3f) << "the end lies past the wall";
            }
        }
    }
}

// A kind the direction makes one-way stops a drift at its edge like a wall; the other kind is
// driven over up to the edge wall.
TEST_F(CourseProbe, TheOneWayApronsStopOnlyTheirDirection)
{
    struct Case
    {
        const char* name;
        uint32_t direction;
        float row;
        float courseSide; // of the apron, in the course's frame (+1 right)
        float stop;       // lateral distance of the stop from the centre line
    };
    // "top" is the left apron of rows 440 to 469, "btm" the right apron of rows 490 to 519; the
    // aprons begin 4.5 m from the centre line.
    const Case cases[] = {
        {"direction 1: btm stops", 1, 505.5f, 1.0f, 4.5f},
        {"direction 1: top does not", 1, 455.5f, -1.0f, coursegen::kWALL_LINE},
        {"direction 0: top stops", 0, 455.5f, -1.0f, 4.5f},
        {"direction 0: btm does not", 0, 505.5f, 1.0f, coursegen::kWALL_LINE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto course = create("KIRIMI", c.direction);
        const float side = c.direction ? -c.courseSide : c.courseSide;
        const Drift d = drift(*course, c.row, side, c.direction != 0, kDRIFT_OFF_LINES);
        ASSERT_TRUE(d.hit);
        EXPECT_NEAR(d.lateral * side, c.stop, 0.15f);
    }
}

// ---- the bridge -------------------------------------------------------------------------------

TEST_F(CourseProbe, TheBridgeAnswersAboveAndTheLowerRoadBelow)
{
    const coursegen::Course& gen = built("KIRIMI");
    ASSERT_GE(gen.crossing.lower, 0.0f) << "the mountain road does not cross itself";
    for (uint32_t direction : {0u, 1u}) {
        SCOPED_TRACE("direction " + std::to_string(direction));
        auto course = create("KIRIMI", direction);
        const cPathUtil& centre = *course->getCenterPath();
        const _sVector3d upper = centre.getPointEx(gen.crossing.upper);
        const _sVector3d lower = centre.getPointEx(gen.crossing.lower);
        EXPECT_NEAR((upper - lower).x, 0.0f, 0.5f);
        EXPECT_NEAR((upper - lower).z, 0.0f, 0.5f);
        EXPECT_NEAR(upper.y - lower.y, 6.0f, 0.2f);
        struct Level
        {
            const char* name;
            float y;
        };
        for (const Level& level :
             {Level{"above the bridge", upper.y + 1.0f}, Level{"under the bridge", lower.y + 1.0f},
              Level{"just over the lower road", lower.y + 0.2f},
              Level{"just over the deck", upper.y + 0.2f}}) {
            const float roadY = level.y > upper.y ? upper.y : lower.y;
            // A fresh record searches every area; a kept one starts from its last area, on the
            // same level a tick before (a car cannot change level between two ticks).
            const bool above = level.y > upper.y;
            const _sVector3d before = above ? _sVector3d(upper.x, upper.y + 1.0f, upper.z - 0.5f)
                                            : _sVector3d(lower.x - 0.5f, lower.y + 1.0f, lower.z);
            cCrsColliResult fresh, kept;
            ASSERT_TRUE(course->getCollision()->check(&kept, before));
            const _sVector3d point(upper.x, level.y, upper.z);
            struct Record
            {
                const char* name;
                cCrsColliResult* result;
            };
            for (const Record& r : {Record{"fresh", &fresh}, Record{"kept", &kept}}) {
                ASSERT_TRUE(course->getCollision()->check(r.result, point))
                    << level.name << ", " << r.name;
                EXPECT_NEAR(r.result->vContact.y, roadY, 0.1f) << level.name << ", " << r.name;
                EXPECT_NEAR(r.result->fDistance, level.y - roadY, 0.1f)
                    << level.name << ", " << r.name;
            }
        }
    }
}

} // namespace course_probe_test
