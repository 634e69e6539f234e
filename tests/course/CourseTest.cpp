// The course over records and files of the test's own: an empty course, the refusals of create,
// the parts it builds (collision over a road file, paths, lights, the model through the hook
// table), then checkpoints, start slots, progress, checkpoint and lap counting and the goal.
#include "course/cCourse.h"
#include "course/RoadSolver.h"
#include "course/cCourseCollision.h"
#include "course/cCourseLight.h"
#include "course/cCourseModelHooks.h"
#include "tests/core/nuvoset/Capture.h"
#include "tests/course/CourseRecords.h"
#include "tools/coursegen/road/RoadFileWriter.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace course_test {

using _sSerial::_sVector3d;
using course_records::code;
using course_records::ring;
using course_records::setName;
using course_records::straight;
using course_records::TestCourseDB;

// Single-precision pi, close enough for the yaw checks, whose tolerances are 1e-5 and 1e-3. The
// ring helper has its own double constant.
constexpr float kPi = 3.14159265f;

// A flat road 100 m along +x and 20 m wide at y = 0, two triangles in one area.
std::string flatRoad()
{
    // Value-initialised vertices and area leave unset fields at zero, so just the non-zero parts
    // are written below. The result is the bytes of a road file, which a test still has to store
    // with writeBytes before a record can name it.
    coursegen::RoadMesh mesh;
    auto vertex = [](float x, float z) {
        coursegen::RoadVertex v = {};
        v.position[0] = x;
        v.position[2] = z;
        v.normal[1] = 1.0f;
        return v;
    };
    // Order matters, as the triangles refer to these by position: 0 and 1 are the near edge at x =
    // 0, 2 and 3 the far edge at x = 100.
    mesh.vertices = {vertex(0, -10), vertex(0, 10), vertex(100, -10), vertex(100, 10)};
    // The two triangles share the diagonal from vertex 1 to vertex 2. Both are wound so that the
    // cross product of their first two edges points along +y, in agreement with the vertex
    // normals; for the first, (0,0,20) x (100,0,0) gives (0,2000,0).
    mesh.triangles = {{{0, 1, 2}, 0x10}, {{1, 3, 2}, 0x10}};
    coursegen::RoadArea area = {};
    area.plane[1] = 1.0f; // y + 5 >= 0
    area.plane[3] = 5.0f;
    // A triangle on the ground that encloses the whole road with room to spare. It narrows toward
    // x = 300, yet at x = 100 it still reaches about 129 m to either side, against the road's 10
    // m.
    const float corners[3][3] = {{-10, 0, -200}, {-10, 0, 200}, {300, 0, 0}};
    std::memcpy(area.corner, corners, sizeof(corners));
    // The single area starts at the first triangle, so both triangles belong to it.
    area.startTriangle = 0;
    mesh.areas = {area};
    return coursegen::writeRoadFile(mesh);
}

// Creates a course that the caller expects to be accepted. The expectation is not fatal, so a
// refused course is returned too and the pointer is never null. The course borrows its record from
// the database, which is why the tests declare the TestCourseDB first: it is then destroyed last.
std::unique_ptr<cCourse> makeCourse(int32_t index, uint32_t direction = 0)
{
    auto course = std::make_unique<cCourse>();
    course->create(code(index, direction), false);
    EXPECT_TRUE(course->isCreated()) << "course " << index << " refused";
    return course;
}

// Every query of a course that holds nothing.
void expectEmpty(cCourse& course, const std::string& what)
{
    // These checks serve both a new course and a refused one, so a refusal has to leave no trace,
    // not even the code it was given. All are non-fatal and carry the caller's label, so one run
    // shows every query that differs.
    EXPECT_EQ(course.getCourseCode(), cCourse::kEMPTY_CODE) << what;
    EXPECT_FALSE(course.isCreated()) << what;
    EXPECT_EQ(course.getCourseData(), nullptr) << what;
    EXPECT_EQ(course.getCollision(), nullptr) << what;
    EXPECT_EQ(course.getCenterPath(), nullptr) << what;
    EXPECT_EQ(course.getRecordPath(), nullptr) << what;
    EXPECT_EQ(course.getTreePath(0), nullptr) << what;
    EXPECT_EQ(course.getTreePath(1), nullptr) << what;
    EXPECT_EQ(course.getModel(), nullptr) << what;
    EXPECT_EQ(course.getLight(), nullptr) << what;
    EXPECT_FALSE(course.isCircuit()) << what;
    // Below the range, inside it and at the last slot of a full table of eight: without a record
    // each number gives 0.
    for (long n : {-1L, 0L, 1L, 7L})
        EXPECT_EQ(course.getCheckpoint(n), 0.0f) << what << ": checkpoint " << n;
    // Filled with 9 beforehand, so the zeros expected below prove that the course writes its
    // outputs even when it has nothing to report.
    _sVector3d position(9, 9, 9), rotation(9, 9, 9);
    EXPECT_EQ(course.getStartPosition(0, position, rotation), 0) << what;
    EXPECT_EQ(position, _sVector3d::zero) << what;
    EXPECT_EQ(rotation, _sVector3d::zero) << what;
    // Preset to 5 for the same reason: an output left untouched would show.
    float ratio = 5.0f, toGo = 5.0f;
    course.getProgress(100.0f, 1, ratio, toGo);
    EXPECT_EQ(ratio, 0.0f) << what;
    EXPECT_EQ(toGo, 0.0f) << what;
    EXPECT_EQ(course.getProgress(100.0f, 1), 0.0f) << what;
    // Both tracker flags are raised, so the false answers below can come just from the course
    // being empty. The section ratio of 0.25 is the probe for the refresh: a course with a record
    // moves it into fPrevSectionRatio, so a previous ratio still at 0 shows that the call returned
    // before changing the progress.
    cCourseProgress progress;
    progress.lapShot._bCheckPointPassed = true;
    progress.lapShot._bGoalPassed = true;
    progress.fSectionRatio = 0.25f;
    EXPECT_FALSE(course.isCheckPointPassed(&progress)) << what;
    EXPECT_EQ(progress.nCheckpoint, 0) << what;
    EXPECT_EQ(progress.fPrevSectionRatio, 0.0f) << what << ": the record was touched";
    EXPECT_FALSE(course.isGoalPassed(&progress)) << what;
    // With no model pending the wait reports completion, so a caller that loops until it is true
    // gets out.
    EXPECT_TRUE(course.waitCreateAsyncModel()) << what << ": nothing to wait for";
}

// ---- the empty course and the refusals -------------------------------------------------------

TEST(CourseCreate, ANewCourseIsEmpty)
{
    cCourse course;
    expectEmpty(course, "new");
    // A null progress is accepted and counts as nothing passed.
    EXPECT_FALSE(course.isCheckPointPassed(nullptr));
    EXPECT_FALSE(course.isGoalPassed(nullptr));
}

// One way to spoil a good record or its index. The change is a plain function pointer, so the
// lambdas in the table cannot capture and get all they need as arguments; the index comes by
// reference because some cases change the code asked for, not the record.
struct Refusal
{
    const char* name;
    void (*change)(TestCourseDB& db, int32_t& index);
    const char* log;
};

TEST(CourseCreate, RefusesWhatCannotMakeACourse)
{
    // The counts lie just outside the accepted ranges, 2 to 8 checkpoints and 1 to 7 laps, with
    // zero and negative values added. 0xFF is the largest index that fits the code's low byte.
    const Refusal cases[] = {
        {"an index past the records", [](TestCourseDB&, int32_t& i) { i = 1; }, "no course 1"},
        {"the last index", [](TestCourseDB&, int32_t& i) { i = 0xFF; }, "no course 255"},
        {"no checkpoints", [](TestCourseDB& db, int32_t& i) { db.at(i).checkpointCount = 0; },
         "fewer than 2 checkpoints"},
        {"one checkpoint", [](TestCourseDB& db, int32_t& i) { db.at(i).checkpointCount = 1; },
         "fewer than 2 checkpoints"},
        {"a negative count", [](TestCourseDB& db, int32_t& i) { db.at(i).checkpointCount = -4; },
         "fewer than 2 checkpoints"},
        {"nine checkpoints", [](TestCourseDB& db, int32_t& i) { db.at(i).checkpointCount = 9; },
         "more than 8 checkpoints"},
        {"a circuit of no laps",
         [](TestCourseDB& db, int32_t& i) {
             // The type has to be set along with the lap count: the record was added with no laps,
             // which makes it point-to-point, and there a lap count of 0 is accepted.
             db.at(i).courseType = cCourseData::kCOURSE_TYPE_LAPS;
             db.at(i).lapCount = 0;
         },
         "0 or more than 7 laps"},
        {"a circuit of eight laps",
         [](TestCourseDB& db, int32_t& i) {
             db.at(i).courseType = cCourseData::kCOURSE_TYPE_LAPS;
             db.at(i).lapCount = 8;
         },
         "0 or more than 7 laps"},
        {"a circuit of negative laps",
         [](TestCourseDB& db, int32_t& i) {
             db.at(i).courseType = cCourseData::kCOURSE_TYPE_LAPS;
             db.at(i).lapCount = -1;
         },
         "0 or more than 7 laps"},
    };
    for (const Refusal& c : cases) {
        // A new database for each case, since the change spoils the record. The record starts out
        // valid, so the one change is the cause of the refusal.
        TestCourseDB db;
        int32_t index = db.add("Refused", straight(600), {10.0f, 510.0f});
        c.change(db, index);
        cCourse course;
        // Capturing starts after the record is written and before create, so the text searched is
        // the output of create.
        nuvotest::OutputCapture log;
        // Called directly, because makeCourse would report the expected refusal as a failure.
        course.create(code(index), false);
        const std::string text = log.text();
        // Two searches: the first finds that create refused at all, the second that it did so for
        // the reason this case sets up and not for another one.
        EXPECT_NE(text.find("; refused"), std::string::npos) << c.name << ": " << text;
        EXPECT_NE(text.find(c.log), std::string::npos) << c.name << ": " << text;
        expectEmpty(course, c.name);
    }
}

// TestCourseDB cannot be used here, as it installs a database; the singleton is cleared and
// restored by hand.
TEST(CourseCreate, RefusesWithoutADatabase)
{
    cCourseDB* const previous = cCourseDB::_pInstance;
    cCourseDB::_pInstance = nullptr;
    cCourse course;
    nuvotest::OutputCapture log;
    course.create(0, false);
    // Restored right after create, ahead of the checks, so that the null pointer lasts for this
    // one call and later tests find the singleton as it was.
    cCourseDB::_pInstance = previous;
    EXPECT_NE(log.text().find("; refused"), std::string::npos);
    expectEmpty(course, "no database");
}

TEST(CourseCreate, LimitsThatStillMakeACourse)
{
    struct Case
    {
        const char* name;
        std::vector<float> checkpoints;
        int32_t laps;
    };
    // The accepted ends of both ranges, next to the refused 1 and 9 checkpoints and 0 and 8 laps
    // of the test above. The eight values fill the checkpoint table completely.
    const Case cases[] = {
        {"two checkpoints", {10.0f, 510.0f}, 0},
        {"eight checkpoints", {1, 2, 3, 4, 5, 6, 7, 8}, 0},
        {"a circuit of one lap", {0.0f, 0.0f}, 1},
        {"a circuit of seven laps", {0.0f, 0.0f}, 7},
    };
    for (const Case& c : cases) {
        TestCourseDB db;
        // The same closed ring serves the point-to-point cases too: whether a course is a circuit
        // follows from the record's type, which add sets from the laps, and not from the shape of
        // the path.
        const int32_t index = db.add(c.name, ring(300), c.checkpoints, c.laps);
        nuvotest::OutputCapture log;
        auto course = makeCourse(index);
        EXPECT_EQ(log.text().find("; refused"), std::string::npos) << c.name;
        // A circuit of two entries has just its start line, given once as the start and once as
        // the end, so the warning about extra checkpoints must stay away.
        EXPECT_EQ(log.text().find("laps are counted"), std::string::npos) << c.name;
        EXPECT_EQ(course->isCircuit(), c.laps > 0) << c.name;
    }
}

// A circuit may have checkpoints between its lines; create says so in the log but still makes the
// course, which makeCourse checks. The count in the message is that of the table entries, 4 here,
// with the closing line included.
TEST(CourseCreate, WarnsOfACircuitWithMoreThanItsLine)
{
    TestCourseDB db;
    const int32_t index = db.add("Circuit", ring(300), {0.0f, 100.0f, 200.0f, 0.0f}, 3);
    nuvotest::OutputCapture log;
    auto course = makeCourse(index);
    EXPECT_NE(
        log.text().find("a circuit of 4 checkpoints; laps are counted at the start line only"),
        std::string::npos)
        << log.text();
}

// A created course keeps what it has until it is destroyed; another create on it changes nothing
// and logs the refusal.
TEST(CourseCreate, ASecondCreateIsRefused)
{
    TestCourseDB db;
    const int32_t first = db.add("First", straight(600), {10.0f, 510.0f});
    // Other checkpoints, and reverse in the call below, so a partial takeover would show:
    // checkpoint 0 would then read 250 or 20 in place of 10.
    const int32_t second = db.add("Second", straight(300), {20.0f, 250.0f});
    auto course = makeCourse(first);
    cPathUtil* const centre = course->getCenterPath();
    nuvotest::OutputCapture log;
    course->create(code(second, 1), false);
    EXPECT_NE(log.text().find("already created"), std::string::npos);
    EXPECT_EQ(course->getCourseCode(), code(first));
    // Comparing the pointers shows that the path object is still the same one, not an equal one
    // built again.
    EXPECT_EQ(course->getCenterPath(), centre);
    EXPECT_EQ(course->getCheckpoint(0), 10.0f);
}

TEST(CourseCreate, KeepsTheWholeCodeAndReadsTheIndexByte)
{
    // The index sits in the low byte and the direction in the top four bits. Here the word becomes
    // 0x1110AB01: index 1 and direction 1. The AB just above the index byte must not leak into the
    // index, and the whole word must come back from getCourseCode unchanged.
    TestCourseDB db;
    db.add("Zero", straight(600), {10.0f, 510.0f});
    const int32_t index = db.add("One", straight(600), {20.0f, 500.0f});
    // Night, wet, reverse, and bits the course does not read.
    const unsigned long word = 0x1110AB00UL | unsigned(index);
    cCourse course;
    course.create(word, false);
    ASSERT_TRUE(course.isCreated());
    EXPECT_EQ(course.getCourseCode(), word);
    // The same address, not a copy. Both records were added before create; a later add could move
    // the vector's storage and leave the course with a stale pointer.
    EXPECT_EQ(course.getCourseData(), &db.at(index));
    EXPECT_TRUE(course.isReverse());
    // In reverse the numbering starts from the far end, so checkpoint 0 is the record's last
    // entry, 500. The value also tells the two records apart, as record 0 ends at 510.
    EXPECT_EQ(course.getCheckpoint(0), 500.0f);
}

// The record is borrowed from the database; should it change under a created course, no query
// reads past its checkpoint table or divides by an empty one.
TEST(CourseCreate, ARecordChangedLaterIsNotReadOutOfRange)
{
    struct Case
    {
        const char* name;
        int32_t count;
        int32_t laps;
    };
    // Each pair breaks one limit that create enforces. One checkpoint on a circuit is the case
    // with a zero divisor, because circuit numbers wrap by the count less one.
    for (const Case& c : {Case{"nine checkpoints", 9, 0}, Case{"huge count", 1 << 30, 0},
                          Case{"one checkpoint on a circuit", 1, 2}, Case{"eight laps", 2, 8}}) {
        TestCourseDB db;
        const int32_t index = db.add(c.name, ring(300), {0.0f, 0.0f}, 2);
        auto course = makeCourse(index, 1);
        // Changed after create has accepted the record, so the checks made there no longer cover
        // these values and each query has to look at the limits for itself.
        db.at(index).checkpointCount = c.count;
        db.at(index).lapCount = c.laps;
        EXPECT_EQ(course->getCheckpoint(3), 0.0f) << c.name;
        _sVector3d position, rotation;
        EXPECT_EQ(course->getStartPosition(0, position, rotation), 0) << c.name;
        EXPECT_EQ(course->getProgress(100.0f, 1), 0.0f) << c.name;
        cCourseProgress progress;
        // The tracker reports a crossing, so the false answer comes from the record being out of
        // range.
        progress.lapShot._bCheckPointPassed = true;
        EXPECT_FALSE(course->isCheckPointPassed(&progress)) << c.name;
    }
}

// ---- the parts --------------------------------------------------------------------------------

TEST(CourseParts, BuildsCollisionPathsAndLights)
{
    TestCourseDB db;
    // 51 points run from x = 0 to x = 100, the length of the flat road.
    const int32_t index = db.add("Parts", straight(51), {1.0f, 49.0f});
    // This reference stays valid because no further record is added; the write calls below touch
    // the list of file names, not the records.
    cCourseData& record = db.at(index);
    setName(record.collision, db.writeBytes(flatRoad(), "course_road"));
    // The side paths are the centre line shifted to z = -10 and z = 10, which are the two edges of
    // the flat road.
    std::vector<PATH_VERTEX> left = straight(51), right = straight(51);
    for (PATH_VERTEX& v : left)
        v.z = -10.0f;
    for (PATH_VERTEX& v : right)
        v.z = 10.0f;
    setName(record.sidePathL, db.writePath(left));
    setName(record.sidePathR, db.writePath(right));
    // The record path, at first the same file as the centre, gets one of its own. The lengths 51,
    // 20 and 7 differ, so the point counts checked below tell which file ended up in which part.
    setName(record.recordPath, db.writePath(straight(20)));
    setName(record.treePaths[0], db.writePath(straight(7)));
    cCourseLight lights;
    // Appended in descending order of path point on purpose: after the load the light at index 0
    // is the one at point 10, so the lights are ordered by point and not by the order of
    // appending.
    for (uint32_t point : {30u, 10u}) {
        cCourseLight::Light light = {};
        light.ulPathPoint = point;
        light.fDirectionRange = 5.0f;
        lights.appendLight(light);
    }
    // The bytes are taken before the list is destroyed. They go into the file through a string
    // built from a pair of iterators, which keeps zero bytes.
    const std::vector<uint8_t> lightFile = lights.serializeToMemory();
    lights.destroy();
    setName(record.lightSetting,
            db.writeBytes(std::string(lightFile.begin(), lightFile.end()), "course_lights"));

    auto course = makeCourse(index);
    // Fatal, as the lines below dereference the collision; the other parts are guarded the same
    // way before use.
    ASSERT_NE(course->getCollision(), nullptr);
    cCrsColliResult result;
    // A point 2 m above the middle of the road, which lies at y = 0, so a hit must give a distance
    // of 2.
    EXPECT_TRUE(course->getCollision()->check(&result, _sVector3d(50.0f, 2.0f, 0.0f)))
        << "the road file is not the current road";
    EXPECT_NEAR(result.fDistance, 2.0f, 1e-4f);
    EXPECT_TRUE(course->getCollision()->_bSidePath);
    ASSERT_NE(course->getCenterPath(), nullptr);
    EXPECT_EQ(course->getCenterPath()->pointCount, 51);
    ASSERT_NE(course->getRecordPath(), nullptr);
    EXPECT_EQ(course->getRecordPath()->pointCount, 20);
    ASSERT_NE(course->getTreePath(0), nullptr);
    EXPECT_EQ(course->getTreePath(0)->pointCount, 7);
    EXPECT_EQ(course->getTreePath(1), nullptr) << "an empty tree-path name made a path";
    EXPECT_EQ(course->getTreePath(2), nullptr);
    ASSERT_NE(course->getLight(), nullptr);
    ASSERT_EQ(course->getLight()->getLightNumber(), 2u);
    EXPECT_EQ(course->getLight()->getLightByIndex(0)->ulPathPoint, 10u);
    // No fake hooks are installed in this test, so nothing makes a model. The course still counts
    // as complete: the wait and isModelCreated both give true without one.
    EXPECT_EQ(course->getModel(), nullptr) << "a model without the drawn course";
    EXPECT_TRUE(course->waitCreateAsyncModel());
    EXPECT_TRUE(course->isModelCreated());
}

// create also sets the global _wallChkData from the direction: 0 and 1 have a value each, and 2
// and 15 share a third. 15 is the largest direction the four bits of the code can hold. For the
// checkpoints, direction 2 counts as reverse all the same.
TEST(CourseParts, SetsTheRoadDirectionFromTheCode)
{
    struct Case
    {
        uint32_t direction;
        uint32_t barrier;
    };
    for (const Case& c : {Case{0, 0x40}, Case{1, 0x50}, Case{2, 0x8000}, Case{15, 0x8000}}) {
        TestCourseDB db;
        const int32_t index = db.add("Direction", straight(51), {1.0f, 49.0f});
        setName(db.at(index).collision, db.writeBytes(flatRoad(), "course_road"));
        // A value that none of the cases expects, so one left over from the previous case cannot
        // pass for the result.
        _wallChkData = 0x1234;
        auto course = makeCourse(index, c.direction);
        EXPECT_EQ(_wallChkData, c.barrier) << "direction " << c.direction;
    }
}

// A file that cannot be read costs the course that part and not its creation. An empty name and an
// unreadable file differ for the tree paths: the first leaves a null pointer, the second a path
// object with nothing loaded.
TEST(CourseParts, MissingFilesLeaveEmptyParts)
{
    TestCourseDB db;
    const int32_t index = db.add("Missing", straight(51), {1.0f, 49.0f});
    cCourseData& record = db.at(index);
    setName(record.centerPath, "/nonexistent/centre");
    setName(record.recordPath, "/nonexistent/record");
    setName(record.treePaths[1], "/nonexistent/tree");
    setName(record.lightSetting, "/nonexistent/lights");
    nuvotest::OutputCapture log;
    auto course = makeCourse(index);
    const std::string text = log.text();
    EXPECT_NE(text.find("centre path \"/nonexistent/centre\" not loaded"), std::string::npos)
        << text;
    EXPECT_NE(text.find("light file \"/nonexistent/lights\" not read"), std::string::npos) << text;
    ASSERT_NE(course->getCenterPath(), nullptr);
    // The object exists with no points, so code that uses a path has to check the count as well as
    // the pointer.
    EXPECT_EQ(course->getCenterPath()->pointCount, 0);
    ASSERT_NE(course->getRecordPath(), nullptr);
    EXPECT_EQ(course->getRecordPath()->pointCount, 0);
    EXPECT_EQ(course->getTreePath(0), nullptr);
    ASSERT_NE(course->getTreePath(1), nullptr);
    ASSERT_NE(course->getLight(), nullptr);
    EXPECT_EQ(course->getLight()->getLightNumber(), 0u);
    cCrsColliResult result;
    // The record names no road file. The collision object is there all the same, and its check
    // finds no road under the point where the flat road of the other tests would be.
    EXPECT_FALSE(course->getCollision()->check(&result, _sVector3d(50.0f, 2.0f, 0.0f)));
    // Queries on an empty centre path stay finite.
    _sVector3d position, rotation;
    course->getStartPosition(0, position, rotation);
    EXPECT_TRUE(std::isfinite(position.x) && std::isfinite(rotation.y));
}

// A light file that is found but cannot be used ends like a missing one: a log line, a light
// object holding no lights, and a course that is created regardless.
TEST(CourseParts, ADamagedLightFileLeavesNoLights)
{
    TestCourseDB db;
    const int32_t index = db.add("Lights", straight(51), {1.0f, 49.0f});
    // The length of 12 is given because the literal contains zero bytes; without it the string
    // would end at the first of them, after five bytes.
    setName(db.at(index).lightSetting,
            db.writeBytes(std::string("CLSF\x01\0\0\0\x05\0\0\0", 12), "course_lights"));
    nuvotest::OutputCapture log;
    auto course = makeCourse(index);
    EXPECT_NE(log.text().find("not read; no lights"), std::string::npos) << log.text();
    EXPECT_EQ(course->getLight()->getLightNumber(), 0u);
}

// ---- the model through the hook table ---------------------------------------------------------

struct ModelCalls
{
    // What the fake hooks record and how they behave. It is global because the hooks are lambdas
    // without captures and have no other place to keep state. pollsToFinish and makeNone are the
    // settings a test makes; the rest is written by the hooks and read by the checks.
    int created = 0;
    int polled = 0;
    int deleted = 0;
    int pollsToFinish = 0;
    bool makeNone = false;
    const cCourseData* record = nullptr;
    cPathUtil* centre = nullptr;
    cPathUtil** treePaths = nullptr;
    unsigned long code = 0;
    long startPoint = 0;
    bool navimap = false;
    cCourseModel* deletedModel = nullptr;
};

ModelCalls g_calls;
int g_model; // stands for a model: the course never looks inside one

cCourseModel* fakeModel()
{
    // The pointer is compared and passed along but never dereferenced, so the address of an int
    // will do as a recognisable, non-null model.
    return reinterpret_cast<cCourseModel*>(&g_model);
}

// Installs the fake drawn course for the lifetime of the object.
class FakeModelHooks
{
public:
    // The table is saved in the initialiser, before the body replaces its entries.
    FakeModelHooks() : _saved(g_courseModelHooks)
    {
        // Clears counts and settings left by an earlier test or case. Hence pollsToFinish and
        // makeNone must be set after the object is constructed, not before.
        g_calls = {};
        g_courseModelHooks.pCreate = [](const cCourseData* record, cPathUtil* centre,
                                        cPathUtil** trees, unsigned long courseCode, long start,
                                        bool navimap) -> cCourseModel* {
            ++g_calls.created;
            g_calls.record = record;
            g_calls.centre = centre;
            g_calls.treePaths = trees;
            g_calls.code = courseCode;
            g_calls.startPoint = start;
            g_calls.navimap = navimap;
            return g_calls.makeNone ? nullptr : fakeModel();
        };
        g_courseModelHooks.pCreatePolling = [](cCourseModel* model) {
            EXPECT_EQ(model, fakeModel());
            // Counts first, then compares: with pollsToFinish at 3 the answers are false, false,
            // true. With the default of 0 the first poll already finishes.
            return ++g_calls.polled >= g_calls.pollsToFinish;
        };
        g_courseModelHooks.pDelete = [](cCourseModel* model) {
            ++g_calls.deleted;
            g_calls.deletedModel = model;
        };
    }
    ~FakeModelHooks() { clear(); }
    // Puts the saved table back. A test may call it early to play the drawn course going away; the
    // destructor then writes the same table once more, without effect.
    void clear() { g_courseModelHooks = _saved; }

private:
    cCourseModelHooks _saved;
};

TEST(CourseModel, MadeWithTheCourseAndPolledUntilCreated)
{
    struct Case
    {
        const char* name;
        uint32_t direction;
        bool navimap;
        long startPoint;
    };
    // Forward the first checkpoint, reverse the last, truncated toward zero.
    for (const Case& c : {Case{"forward", 0, true, 12}, Case{"reverse", 1, false, 480}}) {
        TestCourseDB db;
        const int32_t index = db.add(c.name, straight(600), {12.9f, 200.0f, 480.7f});
        setName(db.at(index).treePaths[0], db.writePath(straight(9)));
        // Installed before create, which is where the hook is called.
        FakeModelHooks hooks;
        g_calls.pollsToFinish = 3;
        {
            // The inner block destroys the course while the fake hooks and the database still
            // exist, so that the deletion can be counted after it.
            cCourse course;
            course.create(code(index, c.direction), c.navimap);
            ASSERT_EQ(g_calls.created, 1) << c.name;
            EXPECT_EQ(course.getModel(), fakeModel()) << c.name;
            EXPECT_EQ(g_calls.record, &db.at(index)) << c.name;
            EXPECT_EQ(g_calls.centre, course.getCenterPath()) << c.name;
            // Fatal, as the entries are read next. The hook gets the course's own tree paths, so
            // the array is read here, inside the block, while the course is alive.
            ASSERT_NE(g_calls.treePaths, nullptr) << c.name;
            EXPECT_EQ(g_calls.treePaths[0], course.getTreePath(0)) << c.name;
            EXPECT_EQ(g_calls.treePaths[1], nullptr) << c.name;
            EXPECT_EQ(g_calls.code, code(index, c.direction)) << c.name;
            EXPECT_EQ(g_calls.startPoint, c.startPoint) << c.name;
            EXPECT_EQ(g_calls.navimap, c.navimap) << c.name;

            // Each wait polls once until the model is done: the first two give false, the third
            // true. The fourth answers from the kept result, so the count stays at 3.
            // isModelCreated between them does not poll, or it would have been the third poll and
            // given true.
            EXPECT_FALSE(course.waitCreateAsyncModel()) << c.name;
            EXPECT_FALSE(course.waitCreateAsyncModel()) << c.name;
            EXPECT_FALSE(course.isModelCreated()) << c.name;
            EXPECT_TRUE(course.waitCreateAsyncModel()) << c.name;
            EXPECT_TRUE(course.waitCreateAsyncModel()) << c.name << ": not kept";
            EXPECT_EQ(g_calls.polled, 3) << c.name << ": polled after completion";
            EXPECT_TRUE(course.isModelCreated()) << c.name;
            EXPECT_EQ(g_calls.deleted, 0) << c.name;
        }
        EXPECT_EQ(g_calls.deleted, 1) << c.name;
        EXPECT_EQ(g_calls.deletedModel, fakeModel()) << c.name;
    }
}

// The course needs the delete function it was created with: once the table is cleared it no longer
// holds the fake one, and the model must still be released exactly once, by the code that made it.
TEST(CourseModel, DeletedByItsMakerAfterTheTableIsCleared)
{
    TestCourseDB db;
    const int32_t index = db.add("Cleared", straight(600), {10.0f, 510.0f});
    FakeModelHooks hooks;
    g_calls.pollsToFinish = 5;
    {
        cCourse course;
        course.create(code(index), false);
        // One poll of the five needed, so the model is still unfinished when the hooks go.
        EXPECT_FALSE(course.waitCreateAsyncModel());
        hooks.clear();
        // The drawn course went: its model cannot finish, and waiting would never end.
        EXPECT_TRUE(course.waitCreateAsyncModel());
    }
    EXPECT_EQ(g_calls.deleted, 1);
}

// A create hook may return null. The course is then complete without a model, and neither the
// polling nor the delete hook is called with a null pointer.
TEST(CourseModel, NoModelMadeIsNothingToWaitFor)
{
    TestCourseDB db;
    const int32_t index = db.add("None", straight(600), {10.0f, 510.0f});
    FakeModelHooks hooks;
    g_calls.makeNone = true;
    {
        cCourse course;
        course.create(code(index), false);
        EXPECT_EQ(g_calls.created, 1);
        EXPECT_EQ(course.getModel(), nullptr);
        EXPECT_TRUE(course.waitCreateAsyncModel());
        EXPECT_EQ(g_calls.polled, 0);
    }
    EXPECT_EQ(g_calls.deleted, 0);
}

// The database is empty, so code 3 names no record. The refusal comes before the create hook is
// reached, and a later wait still returns at once.
TEST(CourseModel, ARefusedCourseMakesNoModel)
{
    TestCourseDB db;
    FakeModelHooks hooks;
    cCourse course;
    course.create(code(3), true);
    EXPECT_EQ(g_calls.created, 0);
    EXPECT_TRUE(course.waitCreateAsyncModel());
}

// ---- checkpoints ------------------------------------------------------------------------------

TEST(CourseCheckpoint, WrapsOnBothKindsAndDirections)
{
    struct Case
    {
        const char* name;
        std::vector<float> checkpoints;
        int32_t laps;
        uint32_t direction;
        long n;
        float want;
    };
    // The circuit's last entry repeats its first, so four entries make three distinct checkpoints.
    // The point-to-point course has three entries that all count.
    const std::vector<float> circuit = {0.0f, 100.0f, 200.0f, 0.0f};
    const std::vector<float> p2p = {10.0f, 200.0f, 510.0f};
    // Negative numbers count back from the end: -1 on the circuit is 2 modulo 3, hence 200, where
    // C++'s own remainder would be -1. Reverse takes the entries from the other end, so 1 becomes
    // entry 2 on the circuit. LONG_MIN and LONG_MAX both leave 1 modulo 3, whether long has 32 or
    // 64 bits, and give 200; LONG_MIN cannot be negated without overflow.
    const Case cases[] = {
        // On a circuit k = n mod (c - 1): the last entry is the first line again.
        {"circuit 0", circuit, 3, 0, 0, 0.0f},
        {"circuit 1", circuit, 3, 0, 1, 100.0f},
        {"circuit 2", circuit, 3, 0, 2, 200.0f},
        {"circuit 3", circuit, 3, 0, 3, 0.0f},
        {"circuit 4", circuit, 3, 0, 4, 100.0f},
        {"circuit -1 wraps", circuit, 3, 0, -1, 200.0f},
        {"circuit -3 wraps", circuit, 3, 0, -3, 0.0f},
        {"reverse circuit 0", circuit, 3, 1, 0, 0.0f},
        {"reverse circuit 1", circuit, 3, 1, 1, 200.0f},
        {"reverse circuit 2", circuit, 3, 1, 2, 100.0f},
        {"reverse circuit -1", circuit, 3, 1, -1, 100.0f},
        {"point-to-point 0", p2p, 0, 0, 0, 10.0f},
        {"point-to-point 2", p2p, 0, 0, 2, 510.0f},
        {"point-to-point 3", p2p, 0, 0, 3, 10.0f},
        {"point-to-point -1", p2p, 0, 0, -1, 510.0f},
        {"point-to-point LONG_MIN", p2p, 0, 0, LONG_MIN, 200.0f},
        {"point-to-point LONG_MAX", p2p, 0, 0, LONG_MAX, 200.0f},
        {"reverse point-to-point 0", p2p, 0, 1, 0, 510.0f},
        {"reverse point-to-point 1", p2p, 0, 1, 1, 200.0f},
        {"reverse point-to-point 2", p2p, 0, 1, 2, 10.0f},
        {"reverse point-to-point -1", p2p, 0, 1, -1, 10.0f},
        {"direction 2 is reverse", p2p, 0, 2, 0, 510.0f},
        {"two-entry circuit", {5.0f, 5.0f}, 2, 0, 7, 5.0f},
    };
    for (const Case& c : cases) {
        TestCourseDB db;
        const int32_t index = db.add(c.name, ring(300), c.checkpoints, c.laps);
        auto course = makeCourse(index, c.direction);
        // Compared exactly, since the values come from the table without arithmetic.
        EXPECT_EQ(course->getCheckpoint(c.n), c.want) << c.name;
    }
}

// ---- start slots ------------------------------------------------------------------------------

TEST(CourseStart, SlotsStandAcrossTheRoadFacingTheWayOfTravel)
{
    struct Case
    {
        const char* name;
        uint32_t direction;
        long index;  // the centre point used
        float yaw;   // along +x forward, along -x in reverse
        float slot0; // z of slot 0
    };
    // The start point is the checkpoint cut to a whole number and moved one point back against the
    // way of travel: 10.3 gives 10 and then 9, and 510.6 in reverse gives 510 and then 511. It is
    // a point number, not metres, so point 9 stands at x = 18.
    for (const Case& c :
         {Case{"forward", 0, 9, -kPi / 2, -1.8f}, Case{"reverse", 1, 511, kPi / 2, 1.8f}}) {
        TestCourseDB db;
        const int32_t index = db.add(c.name, straight(600), {10.3f, 510.6f});
        auto course = makeCourse(index, c.direction);
        _sVector3d p0, r0, p1, r1;
        EXPECT_EQ(course->getStartPosition(0, p0, r0), c.index) << c.name;
        EXPECT_EQ(course->getStartPosition(1, p1, r1), c.index) << c.name;
        const _sVector3d centre = course->getCenterPath()->getPoint(c.index);
        // The slots lie 1.8 m to either side of the centre point. Together with the midpoint check
        // below this fixes both positions but for their order, which the sign of slot 0's z
        // settles.
        EXPECT_NEAR((p0 - p1).length(), 3.6f, 1e-5f) << c.name;
        EXPECT_NEAR(((p0 + p1) * 0.5f - centre).length(), 0.0f, 1e-5f)
            << c.name << ": not symmetric";
        // The sign changes with the direction, so slot 0 keeps to the same side as seen by a
        // driver facing the way of travel.
        EXPECT_NEAR(p0.z, c.slot0, 1e-5f) << c.name;
        EXPECT_NEAR(r0.y, c.yaw, 1e-5f) << c.name;
        EXPECT_EQ(r0, r1) << c.name;
        EXPECT_EQ(r0.x, 0.0f) << c.name << ": pitch";
        EXPECT_EQ(r0.z, 0.0f) << c.name << ": roll";
        // A car with heading yaw moves by (-sin, 0, -cos): along the way of travel.
        const _sVector3d travel =
            course->getCenterPath()->getPoint(c.index + (c.direction ? -1 : 1)) - centre;
        // A positive dot product of heading and travel. Forward the travel is (2, 0, 0) and a yaw
        // of -pi/2 gives a heading of +x, so the product is 2; in reverse both signs change and it
        // is 2 again.
        EXPECT_GT(-std::sin(r0.y) * travel.x - std::cos(r0.y) * travel.z, 0.0f) << c.name;
        // Any slot but 0 stands on slot 1's side.
        _sVector3d p5, r5;
        course->getStartPosition(5, p5, r5);
        EXPECT_EQ(p5, p1) << c.name;
    }
}

TEST(CourseStart, ReverseTurnsTheForwardHeadingRound)
{
    // Both entries are point 50, so the two directions start from the same line: forward one point
    // before it at 49, reverse at 51. Two courses may exist over one record at the same time.
    TestCourseDB db;
    const int32_t index = db.add("Ring", ring(300), {50.0f, 50.0f}, 2);
    auto forward = makeCourse(index, 0);
    auto reverse = makeCourse(index, 1);
    _sVector3d p, rf, rr;
    EXPECT_EQ(forward->getStartPosition(0, p, rf), 49);
    EXPECT_EQ(reverse->getStartPosition(0, p, rr), 51);
    // On the ring the two start points lie two points apart, so the headings differ by pi plus
    // the turn over those two points.
    const float turn = 2.0f * 6.2831853f / 300.0f;
    float difference = std::fabs(rf.y - rr.y);
    // Two yaws can differ by more than pi when they lie on either side of the wrap; folding gives
    // the smaller angle between them.
    if (difference > kPi)
        difference = 2.0f * kPi - difference;
    // The turn is about 0.042, far above the tolerance of 0.001, so a plain half turn taken at one
    // common point would not pass.
    EXPECT_NEAR(difference, kPi - turn, 1e-3f);
}

// ---- progress ---------------------------------------------------------------------------------

TEST(CourseProgress, RatioAndDistanceToGo)
{
    struct Case
    {
        const char* name;
        bool circuit; // ring(900) of 3 laps, else a straight road with checkpoints 10 and 510
        uint32_t direction;
        float pathPos;
        long lap;
        float ratio;
        float toGo;
    };
    // Positions are point numbers and the distance is in metres, 2 per point. The straight road
    // has 500 points to cover, so 385 in reverse is 125 / 500 = 0.25 with 750 m left. The circuit
    // has 3 x 900 points or 5400 m; point 450 on lap 1 is 1.5 / 3 = 0.5. Past the finish the
    // circuit's ratio goes on above 1, while the point-to-point ratio stops at 1 and the distance
    // stops at 0.
    const Case cases[] = {
        {"before the start", false, 0, 5.0f, 0, 0.0f, 1000.0f},
        {"at the start", false, 0, 10.0f, 0, 0.0f, 1000.0f},
        {"half way", false, 0, 260.0f, 0, 0.5f, 500.0f},
        {"at the goal", false, 0, 510.0f, 0, 1.0f, 0.0f},
        {"past the goal", false, 0, 600.0f, 0, 1.0f, 0.0f},
        {"reverse before the start", false, 1, 600.0f, 0, 0.0f, 1000.0f},
        {"reverse half way", false, 1, 260.0f, 0, 0.5f, 500.0f},
        {"reverse a quarter", false, 1, 385.0f, 0, 0.25f, 750.0f},
        {"reverse past the goal", false, 1, 5.0f, 0, 1.0f, 0.0f},
        {"circuit before the race", true, 0, 450.0f, -1, 0.0f, 0.0f},
        {"circuit first lap start", true, 0, 0.0f, 0, 0.0f, 5400.0f},
        {"circuit half of lap 2", true, 0, 450.0f, 1, 0.5f, 2700.0f},
        {"circuit finished", true, 0, 0.0f, 3, 1.0f, 0.0f},
        {"circuit past the finish", true, 0, 450.0f, 3, 3.5f / 3.0f, 0.0f},
        {"reverse circuit a quarter", true, 1, 675.0f, 0, 0.25f / 3.0f,
         5400.0f * (1.0f - 0.25f / 3.0f)},
    };
    for (const Case& c : cases) {
        TestCourseDB db;
        const int32_t index = c.circuit ? db.add(c.name, ring(900), {0.0f, 0.0f}, 3)
                                        : db.add(c.name, straight(600), {10.0f, 510.0f});
        auto course = makeCourse(index, c.direction);
        // Negative presets, which no case expects, show whether both outputs were written.
        float ratio = -1.0f, toGo = -1.0f;
        course->getProgress(c.pathPos, c.lap, ratio, toGo);
        EXPECT_NEAR(ratio, c.ratio, 1e-5f) << c.name;
        // Looser than the ratio, as a float near 5400 has steps of about 0.0005 and the value
        // comes from a product.
        EXPECT_NEAR(toGo, c.toGo, 1e-2f) << c.name;
        EXPECT_EQ(course->getProgress(c.pathPos, c.lap), ratio) << c.name;
    }
}

// Both checkpoints of this circuit are 0, so its lap length can come just from the number of
// centre points. With none loaded the length is 0, and the result has to be 0 for both outputs and
// not a division by it.
TEST(CourseProgress, ACircuitWithoutItsCentrePathGivesNoRatio)
{
    TestCourseDB db;
    const int32_t index = db.add("No centre", ring(300), {0.0f, 0.0f}, 2);
    setName(db.at(index).centerPath, "/nonexistent/centre");
    auto course = makeCourse(index);
    float ratio = -1.0f, toGo = -1.0f;
    course->getProgress(100.0f, 1, ratio, toGo);
    EXPECT_EQ(ratio, 0.0f);
    EXPECT_EQ(toGo, 0.0f);
}

// ---- checkpoints passed, laps and the goal ----------------------------------------------------

// A tracker report for one refresh.
void report(cCourseProgress& progress, bool passed, bool goal = false)
{
    // Stands in for the tracker's tick by setting both flags. The goal is written even when not
    // given, so one from an earlier report does not linger.
    progress.lapShot._bCheckPointPassed = passed;
    progress.lapShot._bGoalPassed = goal;
}

TEST(CourseCount, CheckpointsAndLaps)
{
    // One refresh: the flag reported, then the expected answer and the checkpoint and lap counts
    // after it. The counts are running totals, so the steps of a case depend on the ones before.
    struct Step
    {
        bool passed;
        bool result;
        int32_t checkpoint;
        int32_t lap;
    };
    struct Case
    {
        const char* name;
        std::vector<float> checkpoints;
        int32_t laps;
        std::vector<Step> steps;
    };
    // The checkpoint count wraps by the entries less one on a circuit, and the wrap adds a lap:
    // four entries go 1, 2, 0 with lap 1. With two entries it wraps at each crossing and stays 0.
    // Point-to-point neither wraps nor counts laps. Two reports in a row count twice, so the
    // course does not look for a change of the flag, and calling it twice after one tick would
    // count the crossing double.
    const Case cases[] = {
        {"circuit of four counts three then a lap",
         {0.0f, 100.0f, 200.0f, 0.0f},
         3,
         {{true, true, 1, 0},
          {false, false, 1, 0},
          {true, true, 2, 0},
          {true, true, 0, 1},
          {true, true, 1, 1}}},
        {"circuit of two: every crossing a lap",
         {0.0f, 0.0f},
         3,
         {{true, true, 0, 1}, {false, false, 0, 1}, {true, true, 0, 2}, {true, true, 0, 3}}},
        {"point-to-point counts up",
         {10.0f, 200.0f, 510.0f},
         0,
         {{false, false, 0, 0}, {true, true, 1, 0}, {true, true, 2, 0}}},
    };
    for (const Case& c : cases) {
        TestCourseDB db;
        const int32_t index = db.add(c.name, ring(300), c.checkpoints, c.laps);
        auto course = makeCourse(index);
        cCourseProgress progress;
        // Set up once per case, outside the loop: the counts have to carry over from step to step.
        progress.lapShot.initialize(course.get());
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& s = c.steps[i];
            report(progress, s.passed);
            EXPECT_EQ(course->isCheckPointPassed(&progress), s.result) << c.name << " step " << i;
            EXPECT_EQ(progress.nCheckpoint, s.checkpoint) << c.name << " step " << i;
            EXPECT_EQ(progress.nLap, s.lap) << c.name << " step " << i;
        }
    }
}

// isCheckPointPassed updates the counts, ratios and distances of the progress but not the race's
// own fields. In particular it does not move fPathPos into fPrevPathPos; that is up to the caller,
// as the race test below does.
TEST(CourseCount, TheRaceWordIsLeftAlone)
{
    TestCourseDB db;
    const int32_t index = db.add("P2P", straight(600), {10.0f, 510.0f});
    auto course = makeCourse(index);
    cCourseProgress progress;
    progress.ulRaceWord = 0xDEADBEEF;
    progress.fPathPos = 3.0f;
    progress.fPrevPathPos = 2.0f;
    progress.lapShot.initialize(course.get());
    report(progress, true, true);
    EXPECT_TRUE(course->isCheckPointPassed(&progress));
    EXPECT_EQ(progress.ulRaceWord, 0xDEADBEEFu);
    EXPECT_EQ(progress.fPathPos, 3.0f);
    EXPECT_EQ(progress.fPrevPathPos, 2.0f);
}

// isGoalPassed works nothing out from positions or laps: it repeats the tracker's flag, and a null
// progress gives false.
TEST(CourseCount, TheGoalIsTheTrackersFlag)
{
    TestCourseDB db;
    const int32_t index = db.add("P2P", straight(600), {10.0f, 510.0f});
    auto course = makeCourse(index);
    cCourseProgress progress;
    progress.lapShot.initialize(course.get());
    EXPECT_FALSE(course->isGoalPassed(&progress));
    progress.lapShot._bGoalPassed = true;
    EXPECT_TRUE(course->isGoalPassed(&progress));
    EXPECT_FALSE(course->isGoalPassed(nullptr));
}

TEST(CourseRefresh, SectionsRatiosAndDistancesFollowTheTracker)
{
    TestCourseDB db;
    const int32_t index = db.add("P2P", straight(600), {10.0f, 200.0f, 510.0f});
    auto course = makeCourse(index);
    cCourseProgress progress;
    cLapShot& shot = progress.lapShot;
    shot.initialize(course.get());

    // Before the start there is no section.
    progress.fSectionRatio = 0.75f;
    EXPECT_FALSE(course->isCheckPointPassed(&progress));
    EXPECT_EQ(progress.fPrevSectionRatio, 0.75f);
    EXPECT_EQ(progress.fSectionRatio, 0.0f);
    // The tracker has not been started and its goal distance is 0, so the ratio is set to 0 in
    // place of a division.
    EXPECT_EQ(progress.fRaceRatio, 0.0f) << "goal distance 0";

    shot.start(9.0f); // entries 1, 191, 501
    struct Case
    {
        const char* name;
        float x;
        bool passed;
        float section;
    };
    // A section's ratio is the trip since its first entry over its length. At x = 100.5 the trip
    // is 91.5, and (91.5 - 1) / (191 - 1) is about 0.476. At the second checkpoint the next
    // section begins, so the ratio drops to 0; in the last one it is 155 / 310 = 0.5. At the goal
    // and beyond no section follows and it stays at 1.
    const Case cases[] = {
        {"in the first section", 100.5f, false, (91.5f - 1.0f) / 190.0f},
        {"the second checkpoint", 200.0f, true, 0.0f},
        {"in the last section", 355.0f, false, 155.0f / 310.0f},
        {"the goal", 510.5f, true, 1.0f},
        {"past the goal", 530.0f, false, 1.0f},
    };
    float previous = progress.fSectionRatio;
    for (const Case& c : cases) {
        // The tick comes first, as the refresh reads the flags and the trip it leaves behind.
        shot.tick(c.x);
        EXPECT_EQ(course->isCheckPointPassed(&progress), c.passed) << c.name;
        EXPECT_EQ(progress.fPrevSectionRatio, previous) << c.name;
        EXPECT_NEAR(progress.fSectionRatio, c.section, 1e-5f) << c.name;
        EXPECT_NEAR(progress.fRaceRatio, shot._fTrip / 501.0f, 1e-6f) << c.name;
        EXPECT_EQ(progress.fDistanceToGo, shot.getDistanceToGo()) << c.name;
        EXPECT_EQ(progress.fTripDistance, shot.getTripDistance()) << c.name;
        previous = progress.fSectionRatio;
    }
    // The second checkpoint and the goal. Passing the start line at x = 10, within the first tick,
    // is not counted.
    EXPECT_EQ(progress.nCheckpoint, 2);
    // The last tick was the one past the goal, so the flag raised on the tick before is down
    // again. isGoalPassed therefore has to be asked on the same tick as the crossing.
    EXPECT_TRUE(course->isGoalPassed(&progress) == false) << "the goal flag lasts one tick";
}

TEST(CourseRefresh, DegenerateTrackersGiveFiniteRatios)
{
    TestCourseDB db;
    const int32_t index = db.add("P2P", straight(600), {10.0f, 10.0f, 510.0f});
    auto course = makeCourse(index);
    cCourseProgress progress;
    cLapShot& shot = progress.lapShot;
    shot.initialize(course.get());
    // Both first entries lie at the start, so the first section has length 0 and its ratio would
    // divide by zero; it counts as covered, 1.
    shot.start(10.0f); // entries 0, 0, 500: an empty first section
    shot.tick(10.5f);
    course->isCheckPointPassed(&progress);
    EXPECT_EQ(progress.fSectionRatio, 1.0f) << "an empty section is covered";

    // A measuring tracker whose goal lies on its start.
    shot._nLastTarget = 0;
    course->isCheckPointPassed(&progress);
    EXPECT_EQ(progress.fRaceRatio, 0.0f);
    // Indices a damaged tracker might hold read no entry out of range.
    for (int32_t next : {-5, 0, 9, 1000}) {
        shot._nNextIndex = next;
        course->isCheckPointPassed(&progress);
        EXPECT_TRUE(std::isfinite(progress.fSectionRatio)) << next;
    }
}

// The race's order per tick: the tracker's tick, isCheckPointPassed, and on a report
// getCheckpoint and isGoalPassed.
TEST(CourseRace, ACircuitRunsItsLapsToTheGoal)
{
    for (uint32_t direction : {0u, 1u}) {
        TestCourseDB db;
        const int32_t index = db.add("Circuit", ring(200), {0.0f, 0.0f}, 3);
        auto course = makeCourse(index, direction);
        cCourseProgress progress;
        progress.lapShot.initialize(course.get());
        progress.lapShot.start(5.0f);
        // 0.4 points a tick is 500 ticks a lap, so a single tick cannot skip the line or cross it
        // twice.
        const float step = direction == 0 ? 0.4f : -0.4f;
        int goals = 0;
        float lastRatio = 0.0f;
        float x = 5.0f;
        // 2400 ticks cover 960 points or 4.8 laps, well beyond the three of the race. The extra
        // laps check that the goal is reported once and that the lap count stays at 3 after it.
        for (int tick = 0; tick < 4 * 200 * 3; ++tick) {
            // The added 200 keeps the sum positive, since fmod keeps the sign of its first
            // argument: in reverse 0.2 becomes 199.8 and not -0.2.
            x = std::fmod(x + step + 200.0f, 200.0f);
            // Kept before the position is overwritten, as neither the tracker's tick nor the
            // course does this for the caller.
            progress.fPrevPathPos = progress.fPathPos;
            progress.fPathPos = x;
            progress.lapShot.tick(x);
            if (course->isCheckPointPassed(&progress)) {
                // With two entries the checkpoint count wraps to 0 at each crossing, so the
                // checkpoint asked for is the start line at 0.
                EXPECT_EQ(course->getCheckpoint(progress.nCheckpoint), 0.0f);
                if (course->isGoalPassed(&progress)) {
                    ++goals;
                    EXPECT_EQ(progress.nLap, 3) << "direction " << direction;
                    // The crossing is noticed up to one step late, about 0.4 of 600 points, which
                    // is well inside the tolerance.
                    EXPECT_NEAR(progress.fRaceRatio, 1.0f, 0.01f) << "direction " << direction;
                }
            }
            // Until the goal the ratio may not fall, not even where the position jumps between 200
            // and 0 at the line. The small allowance is for float rounding.
            if (goals == 0) {
                EXPECT_GE(progress.fRaceRatio, lastRatio - 1e-6f) << "direction " << direction;
                lastRatio = progress.fRaceRatio;
            }
        }
        EXPECT_EQ(goals, 1) << "direction " << direction;
        EXPECT_EQ(progress.nLap, 3) << "direction " << direction;
    }
}

} // namespace course_test
