// The loop over every course and car, in process on tools/gamedbgen's full set (its six first
// courses built by tools/coursegen into a temporary data folder, its car tables read by the car
// database), on the stepped clock: the order and codes of the 48 conditions, the car taken every
// 48 and the restart after the last car, makers without cars and missing courses passed over,
// the drive along the centre path (forward and in reverse, a short golden trace), and Escape,
// which ends the loop only once nothing is loading. The course models are the course model
// hook table's: none, or stand-ins that complete after a number of polls.
#include "devtools/seqLoopAllCourseAndCar.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/cPathUtil.h"
#include "carmodel/model/cCarModel.h"
#include "carmodel/state/cCarState.h"
#include "course/cCourse.h"
#include "course/cCourseModelHooks.h"
#include "devtools/DevToolRegistry.h"
#include "filesystem/ostrel/FileManager.h"
#include "player/database/cCarDB.h"
#include "player/database/cCourseDB.h"
#include "race/camera/cXsiCamera.h"
#include "tests/course/CourseRecords.h"
#include "tests/devtools/cars/CarsFixture.h"
#include "tools/coursegen/CourseGen.h"
#include "tools/gamedbgen/GameDbGen.h"

namespace {

using Loop = seqLoopAllCourseAndCar;

// The full set's data folder, written once for the program and made the working folder of each
// test, with its course and car databases installed.
class FullSet
{
public:
    static FullSet& get()
    {
        static FullSet set;
        return set;
    }
    bool ready() const { return !folder.empty() && error.empty(); }
    ~FullSet()
    {
        delete courses;
        delete cars;
        if (!folder.empty())
            std::system(("rm -rf " + folder).c_str());
    }

    std::string folder;
    std::string error;
    gamedbgen::Model model;
    cCourseDB_Dynamic* courses = nullptr;
    cCarDB_CSV* cars = nullptr;

private:
    FullSet()
    {
        char stem[] = "/tmp/loop_all_XXXXXX";
        if (!mkdtemp(stem)) {
            error = "no temporary folder";
            return;
        }
        folder = stem;
        model = gamedbgen::makeModel(gamedbgen::SetSize::Full);
        if (!gamedbgen::writeDataFolder(model, folder + "/data", &error))
            return;
        if (!coursegen::writeCourseFiles(model, folder + "/data", &error))
            return;
        char here[4096] = {};
        if (!getcwd(here, sizeof here) || chdir(folder.c_str()) != 0) {
            error = "cannot enter the folder";
            return;
        }
        courses = new cCourseDB_Dynamic;
        courses->prepare();
        cars = new cCarDB_CSV;
        cars->setTableFolder(cCarDB_CSV::kFOLDER_JAPANESE);
        cars->prepare();
        if (chdir(here) != 0)
            error = "cannot leave the folder";
    }
};

// Course models of the hook table: none (polls < 0), or stand-ins complete after `polls` polls,
// never drawn or updated (the tests tick the loop without its update then).
struct CourseModels
{
    static inline int polls = -1;
    static inline int pollsLeft = 0;
    static inline int created = 0;
    static inline int deleted = 0;
    static inline unsigned char token[16];

    explicit CourseModels(int pollsEach)
    {
        polls = pollsEach;
        created = deleted = 0;
        g_courseModelHooks.pCreate = [](const cCourseData*, cPathUtil*, cPathUtil**, unsigned long, long,
                                        bool) -> cCourseModel* {
            if (polls < 0)
                return nullptr;
            ++created;
            pollsLeft = polls;
            return reinterpret_cast<cCourseModel*>(token);
        };
        g_courseModelHooks.pCreatePolling = [](cCourseModel*) { return --pollsLeft <= 0; };
        g_courseModelHooks.pDelete = [](cCourseModel*) { ++deleted; };
    }
    ~CourseModels() { g_courseModelHooks = cCourseModelHooks(); }
};

class LoopAllTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FullSet& set = FullSet::get();
        ASSERT_TRUE(set.ready()) << set.error;
        char here[4096] = {};
        ASSERT_NE(getcwd(here, sizeof here), nullptr);
        previous = here;
        ASSERT_EQ(chdir(set.folder.c_str()), 0);
        savedCourses = cCourseDB::_pInstance;
        savedCars = cCarDB::_pInstance;
        cCourseDB::_pInstance = set.courses;
        cCarDB::_pInstance = set.cars;
        files = ostrel::FileManager::create(nullptr, 1, nullptr);
        ASSERT_NE(files, nullptr);
    }
    void TearDown() override
    {
        ostrel::FileManager::destroy();
        cCourseDB::_pInstance = savedCourses;
        cCarDB::_pInstance = savedCars;
        EXPECT_EQ(chdir(previous.c_str()), 0);
    }
    // One frame: the file reads, the tick, and the update when asked (it updates the course
    // model, so not with stand-in models).
    void frame(Loop& loop, bool withUpdate = true)
    {
        files->execute();
        loop.stubTick(nullptr);
        if (withUpdate)
            loop.stubUpdate(nullptr);
    }
    // Frames until the loop is in `state` (as the next tick runs it), at most limit.
    int runUntil(Loop& loop, int32_t state, int limit, bool withUpdate = true)
    {
        int n = 0;
        while (loop.nextState != state && n < limit && loop.life != cSequence::LIFE_DEAD) {
            frame(loop, withUpdate);
            ++n;
        }
        return n;
    }

    std::string previous;
    cCourseDB* savedCourses = nullptr;
    cCarDB* savedCars = nullptr;
    ostrel::FileManager* files = nullptr;
};

// The first ticks of state 0 alone: the codes and the cars in the order they come.
struct Taken
{
    uint32_t code;
    uint16_t car;
};
std::vector<Taken> conditions(Loop& loop, int count)
{
    std::vector<Taken> out;
    loop.onCreate(nullptr);
    for (int i = 0; i < count; ++i) {
        loop.state = Loop::STATE_INIT;
        loop.tick(false);
        out.push_back({loop.courseCode, loop.carId});
    }
    loop.onExit(nullptr);
    return out;
}

} // namespace

TEST_F(LoopAllTest, TheConditionsComeInTheirOrderWithTheirCodes)
{
    const struct
    {
        int32_t n;
        uint32_t code;
        const char* what;
    } table[] = {
        {0, 0x00000000u, "course 0 forward dry day"},   {1, 0x10000000u, "reverse dry day"},
        {2, 0x01000000u, "forward wet day"},            {3, 0x11000000u, "reverse wet day"},
        {4, 0x00100000u, "forward dry night"},          {5, 0x10100000u, "reverse dry night"},
        {6, 0x01100000u, "forward wet night"},          {7, 0x11100000u, "reverse wet night"},
        {8, 0x00000001u, "course 1 forward dry day"},   {21, 0x10100002u, "course 2 reverse dry night"},
        {47, 0x11100005u, "course 5 reverse wet night"},
    };
    for (const auto& row : table)
        EXPECT_EQ(Loop::codeOf(row.n), row.code) << row.what;
    for (int32_t n = 0; n < Loop::kCONDITIONS; ++n) {
        const uint32_t code = Loop::codeOf(n);
        EXPECT_EQ(code & 0xFF, uint32_t(n / 8)) << n;
        EXPECT_EQ(Loop::isReverse(code), (n & 1) != 0) << n;
        EXPECT_EQ(Loop::isWet(code), (n & 2) != 0) << n;
        EXPECT_EQ(Loop::isNight(code), (n & 4) != 0) << n;
        EXPECT_EQ(Loop::lightingOf(code), (n & 4 ? 2 : 0) + (n & 2 ? 1 : 0)) << n;
    }

    // The tool's own order over the full set, whose first six records are the six courses.
    ASSERT_GE(FullSet::get().courses->records.size(), 6u);
    const char* sections[6] = {"KIRIMI", "SORAGATA", "TSUKIHARA", "HOSHIKAWA", "MINEOKA", "YUKISAWA"};
    for (int i = 0; i < 6; ++i)
        EXPECT_STREQ(FullSet::get().courses->records[size_t(i)].sectionName, sections[i]) << i;
    Loop loop;
    const std::vector<Taken> taken = conditions(loop, 3 * 48 + 1);
    for (size_t i = 0; i < taken.size(); ++i)
        EXPECT_EQ(taken[i].code, Loop::codeOf(int32_t(i % 48))) << i;
    // The car id is taken at the end of a cycle, before the counters move: the first car runs
    // the first two cycles.
    EXPECT_EQ(taken[0].car, 0x0000);
    EXPECT_EQ(taken[47].car, 0x0000) << "the 48th condition closes the first cycle";
    EXPECT_EQ(taken[95].car, 0x0001);
    EXPECT_EQ(taken[143].car, 0x0002);
    EXPECT_EQ(taken[144].car, 0x0002);
}

TEST_F(LoopAllTest, AfterTheLastCarItStartsAgainAndMakersWithoutCarsArePassedOver)
{
    // The full set: every car once, maker by maker, then maker 0 car 0 again.
    const cCarDB* db = FullSet::get().cars;
    std::vector<uint16_t> all;
    for (size_t m = 0; m < db->makers.size(); ++m)
        for (size_t c = 0; c < db->makers[m].cars.size(); ++c)
            all.push_back(uint16_t(m << 8 | c));
    ASSERT_GT(all.size(), 100u);
    Loop loop;
    const std::vector<Taken> taken = conditions(loop, int(48 * (all.size() + 2)));
    std::vector<uint16_t> cycles;
    for (size_t i = 47; i < taken.size(); i += 48)
        cycles.push_back(taken[i].car);
    ASSERT_EQ(cycles.size(), all.size() + 2);
    for (size_t k = 0; k < all.size(); ++k)
        EXPECT_EQ(cycles[k], all[k]) << k;
    EXPECT_EQ(cycles[all.size()], 0x0000) << "the last maker's last car is followed by car 0x0000";
    EXPECT_EQ(cycles[all.size() + 1], 0x0001);

    // Makers 0 (two cars), 1 (none) and 2 (one car): maker 1 is never taken.
    carsfixture::MemoryCarDB small;
    small.makers.resize(3);
    small.makers[0].cars.push_back(carsfixture::car("A", "A"));
    small.makers[0].cars.push_back(carsfixture::car("B", "B"));
    small.makers[2].cars.push_back(carsfixture::car("C", "C"));
    cCarDB::_pInstance = &small;
    Loop other;
    const std::vector<Taken> few = conditions(other, 48 * 6);
    std::vector<uint16_t> smallCycles;
    for (size_t i = 47; i < few.size(); i += 48)
        smallCycles.push_back(few[i].car);
    EXPECT_EQ(smallCycles, (std::vector<uint16_t>{0x0000, 0x0001, 0x0200, 0x0000, 0x0001, 0x0200}));

    // Maker 0 without cars: the first car is maker 2's.
    small.makers[0].cars.clear();
    Loop third;
    EXPECT_EQ(conditions(third, 1)[0].car, 0x0200);
    cCarDB::_pInstance = FullSet::get().cars;
}

TEST_F(LoopAllTest, ConditionsOfMissingCoursesAreSkippedAndNoCourseIsAnError)
{
    course_records::TestCourseDB four;
    for (int i = 0; i < 4; ++i)
        four.db.records.emplace_back();
    Loop loop;
    const std::vector<Taken> taken = conditions(loop, 70);
    for (size_t i = 0; i < 70; ++i)
        EXPECT_EQ(taken[i].code, Loop::codeOf(int32_t(i % 32))) << "courses 4 and 5 are passed over: " << i;
    EXPECT_EQ(taken[31].car, 0x0000);
    EXPECT_EQ(taken[32].car, 0x0000) << "the car moves on where the cycle of 48 wraps";
    EXPECT_EQ(taken[64].car, 0x0001);

    course_records::TestCourseDB none;
    Loop empty;
    empty.onCreate(nullptr);
    empty.state = Loop::STATE_INIT;
    empty.tick(false);
    EXPECT_EQ(empty.nextState, Loop::STATE_ERROR);
    EXPECT_EQ(empty.errorText, Loop::kNO_COURSE);
    empty.state = Loop::STATE_ERROR;
    empty.tick(false);
    EXPECT_EQ(empty.nextState, Loop::STATE_ERROR) << "only Escape leaves the error";
    empty.tick(true);
    EXPECT_EQ(empty.nextState, Loop::STATE_KILL);
    empty.onExit(nullptr);
}

// Course 0 driven forward, then in reverse, with no course model (the course is complete at
// once) and the first car's model built from the full set's tables.
TEST_F(LoopAllTest, DrivesTheCentrePathForwardThenInReverseFromTheLastPoint)
{
    CourseModels models(-1);
    Loop loop;
    frame(loop);
    runUntil(loop, Loop::STATE_SHOW, 2000);
    ASSERT_EQ(loop.nextState, Loop::STATE_SHOW) << loop.errorText;
    ASSERT_NE(loop.course, nullptr);
    ASSERT_NE(loop.carModel, nullptr);
    EXPECT_NE(loop.textureCombiner, nullptr);
    EXPECT_EQ(loop.courseCode, 0x00000000u);
    EXPECT_EQ(loop.carId, 0x0000);
    EXPECT_EQ(loop.carModel->tailLampMode, 0);
    const cPathUtil* centre = loop.course->getCenterPath();
    ASSERT_NE(centre, nullptr);
    int32_t count = centre->pointCount;
    ASSERT_GT(count, 10);
    EXPECT_EQ(loop.startPoint, 0);
    EXPECT_EQ(loop.endPoint, count - 1);

    struct Pose
    {
        float x, y, z, fx, fz, camX, camY, camZ;
    };
    auto pose = [&] {
        const _sSerial::_sMatrix34& m = loop.carState->bodyMatrix;
        return Pose{m.m[0][3], m.m[1][3], m.m[2][3], m.m[0][2], m.m[2][2],
                    loop.camera->position.x, loop.camera->position.y, loop.camera->position.z};
    };
    // Every pose against the path it follows: 0.31 above point k, facing point k + d, the
    // camera 8 behind and 3 above, looking 5 ahead.
    auto expectOnPath = [&](int32_t k, int32_t d) {
        const _sSerial::_sVector3d p = centre->getPoint(k);
        _sSerial::_sVector3d f = centre->getPoint(((k + d) % count + count) % count) - p;
        f.normalize();
        const _sSerial::_sMatrix34& m = loop.carState->bodyMatrix;
        EXPECT_NEAR(m.m[0][3], p.x, 1e-4f) << k;
        EXPECT_NEAR(m.m[1][3], p.y + 0.31f, 1e-4f) << k;
        EXPECT_NEAR(m.m[2][3], p.z, 1e-4f) << k;
        EXPECT_NEAR(m.m[0][2], f.x, 1e-5f) << k;
        EXPECT_NEAR(m.m[1][2], f.y, 1e-5f) << k;
        EXPECT_NEAR(m.m[2][2], f.z, 1e-5f) << k;
        EXPECT_NEAR(m.m[1][0], 0.0f, 1e-6f) << "the side axis stays level: " << k;
        EXPECT_NEAR(loop.camera->position.x, p.x - 8.0f * f.x, 1e-3f) << k;
        EXPECT_NEAR(loop.camera->position.y, p.y - 8.0f * f.y + 3.0f, 1e-3f) << k;
        EXPECT_NEAR(loop.camera->interest.z, p.z + 5.0f * f.z, 1e-3f) << k;
    };
    std::vector<Pose> trace;
    int ticks = 0;
    while (loop.nextState == Loop::STATE_SHOW && ticks < count + 5) {
        const int32_t k = loop.pathPoint;
        frame(loop);
        if (loop.nextState != Loop::STATE_SHOW)
            break;
        expectOnPath(k, 1);
        if (trace.size() < 3)
            trace.push_back(pose());
        ++ticks;
    }
    EXPECT_EQ(ticks, count) << "one point a tick, 0 to the last";
    // Golden: the first three poses on KIRIMI forward, which climbs along +x.
    const Pose golden[3] = {{0.0000f, 0.3100f, 0.0000f, 0.99851f, 0.00000f, -7.9881f, 2.5632f, 0.0000f},
                            {2.0000f, 0.4194f, 0.0000f, 0.99851f, 0.00000f, -5.9881f, 2.6726f, 0.0000f},
                            {4.0000f, 0.5287f, 0.0000f, 0.99851f, 0.00000f, -3.9881f, 2.7819f, 0.0000f}};
    ASSERT_EQ(trace.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(trace[size_t(i)].x, golden[i].x, 1e-3f) << i;
        EXPECT_NEAR(trace[size_t(i)].y, golden[i].y, 1e-3f) << i;
        EXPECT_NEAR(trace[size_t(i)].z, golden[i].z, 1e-3f) << i;
        EXPECT_NEAR(trace[size_t(i)].fx, golden[i].fx, 1e-4f) << i;
        EXPECT_NEAR(trace[size_t(i)].fz, golden[i].fz, 1e-4f) << i;
        EXPECT_NEAR(trace[size_t(i)].camX, golden[i].camX, 1e-3f) << i;
        EXPECT_NEAR(trace[size_t(i)].camY, golden[i].camY, 1e-3f) << i;
        EXPECT_NEAR(trace[size_t(i)].camZ, golden[i].camZ, 1e-3f) << i;
    }
    ASSERT_EQ(loop.nextState, Loop::STATE_DESTROY);
    frame(loop);
    EXPECT_EQ(loop.course, nullptr);
    EXPECT_EQ(loop.carModel, nullptr);
    EXPECT_EQ(loop.textureCombiner, nullptr);

    // Condition 1: reverse, from the last point down to 0, facing the previous point; at 0 it
    // faces the last point.
    runUntil(loop, Loop::STATE_SHOW, 2000);
    ASSERT_EQ(loop.nextState, Loop::STATE_SHOW) << loop.errorText;
    EXPECT_EQ(loop.courseCode, 0x10000000u);
    centre = loop.course->getCenterPath(); // the same course made anew
    ASSERT_NE(centre, nullptr);
    ASSERT_EQ(centre->pointCount, count);
    EXPECT_EQ(loop.startPoint, count - 1);
    EXPECT_EQ(loop.endPoint, 0);
    EXPECT_EQ(loop.pathPoint, count - 1);
    ticks = 0;
    int32_t last = -1;
    while (loop.nextState == Loop::STATE_SHOW && ticks < count + 5) {
        const int32_t k = loop.pathPoint;
        frame(loop);
        if (loop.nextState != Loop::STATE_SHOW)
            break;
        expectOnPath(k, -1);
        last = k;
        ++ticks;
    }
    EXPECT_EQ(ticks, count);
    EXPECT_EQ(last, 0);
    EXPECT_EQ(loop.pathPoint, -1);
    loop.onExit(nullptr);
}

// Escape while the course model or the car model is still loading ends the tool only once the
// loading has finished; Escape in any other state at once.
TEST_F(LoopAllTest, EscapeAfterTheLoading)
{
    {
        CourseModels models(6);
        Loop loop;
        frame(loop, false); // create, condition 0
        frame(loop, false); // the course starts loading
        ASSERT_NE(loop.course, nullptr);
        EXPECT_EQ(CourseModels::created, 1);
        ASSERT_EQ(loop.nextState, Loop::STATE_COURSE_LOAD_WAIT);
        loop.tick(true);
        EXPECT_EQ(loop.nextState, Loop::STATE_KILL);
        int frames = 0;
        while (loop.life != cSequence::LIFE_DEAD && frames < 20) {
            frame(loop, false);
            ++frames;
        }
        EXPECT_EQ(loop.life, cSequence::LIFE_DEAD);
        EXPECT_GE(frames, 5) << "it waits for the course model's polls";
        EXPECT_EQ(loop.course, nullptr);
        EXPECT_EQ(CourseModels::deleted, 1);
    }
    {
        // The car's model: its build commands are queued by the tick and run by the updates.
        CourseModels models(-1);
        Loop loop;
        runUntil(loop, Loop::STATE_CAR_LOAD_START, 10);
        frame(loop, false);
        ASSERT_NE(loop.carModel, nullptr);
        ASSERT_EQ(loop.nextState, Loop::STATE_CAR_LOAD_WAIT);
        ASSERT_GT(loop.carModel->getUnprocessedCommandNumber(), 0u);
        loop.tick(true);
        frame(loop, false);
        EXPECT_EQ(loop.state, Loop::STATE_KILL);
        EXPECT_EQ(loop.life, cSequence::LIFE_RUNNING) << "its commands are still queued";
        EXPECT_NE(loop.carModel, nullptr);
        loop.stubUpdate(nullptr);
        EXPECT_EQ(loop.carModel->getUnprocessedCommandNumber(), 0u);
        frame(loop);
        frame(loop);
        EXPECT_EQ(loop.life, cSequence::LIFE_DEAD);
        EXPECT_EQ(loop.carModel, nullptr);
        EXPECT_EQ(loop.textureCombiner, nullptr) << "no combining after Escape";
    }
    {
        // Escape while driving ends it at the next tick.
        CourseModels models(-1);
        Loop loop;
        runUntil(loop, Loop::STATE_SHOW, 50);
        ASSERT_EQ(loop.nextState, Loop::STATE_SHOW);
        frame(loop);
        loop.tick(true);
        frame(loop);
        frame(loop);
        EXPECT_EQ(loop.life, cSequence::LIFE_DEAD);
        EXPECT_EQ(loop.course, nullptr);
    }
    const sDevTool* row = DevToolRegistry::find(14);
    ASSERT_NE(row, nullptr);
    EXPECT_STREQ(row->name, "seqLoopAllCourseAndCar");
}
