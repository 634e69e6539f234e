// The demo race under a test parent on the headless race: the choice table and course code, the
// course and car drawn among the enabled ones only (none of either ends the demo with 0), the
// driver and the orbit camera it sets up, the end 5 s after the car's goal, and the parent's
// signals.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "cabinet/cUi.h"
#include "car/cActor.h"
#include "carmodel/state/cCarState.h"
#include "course/cCourse.h"
#include "player/database/cCarDB.h"
#include "race/base/cRace.h"
#include "race/camera/cCameraChannel.h"
#include "race/camera/cViewerCamera.h"
#include "seq/attract/seqDemoRace.h"
#include "seq/replay/cSimpleCharacter.h"
#include "seq/replay/seqReplayBase.h"
#include "tests/seq/replay/ReplayRig.h"

namespace {

// Makers with the given numbers of cars; the ids in `disabled` (maker << 8 | car) switched off.
class DemoCarDB : public cCarDB
{
public:
    // A maker's number is its position in `carsPerMaker`, so a count of 0 leaves a maker that
    // exists but has no cars. The ids in `disabled` index both vectors unchecked and must name
    // cars that were just created: 0x0102 switches off `makers[1].cars[2]`.
    DemoCarDB(const std::vector<int>& carsPerMaker, const std::vector<uint16_t>& disabled)
    {
        for (int count : carsPerMaker) {
            sCarMaker maker;
            maker.cars.resize(size_t(count));
            makers.push_back(std::move(maker));
        }
        makerCount = int32_t(makers.size());
        for (uint16_t id : disabled)
            makers[id >> 8].cars[id & 0xFF].carFlags |= cCarData::kFLAG_DISABLED;
    }
    // Loads nothing, so the table built by the constructor stays as it is.
    int prepare() override { return 0; }
};

class DemoRaceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        savedCars = cCarDB::_pInstance;
        // The demo fills the program's one demo driver anew: other tests find it as it was.
        savedDriverId = g_simpleChara.charaId;
        savedDriverCar = g_simpleChara.currentCar;
        savedDriverName = g_simpleChara.getName();
        // Comes after `savedCars` is taken, because `useCars` overwrites the instance pointer.
        useCars({1, 3}, {0x0000, 0x0100, 0x0102});
        std::srand(7);
        savedLamps = cUi::lightPatternMask[1];
        // Starts from an empty mask, so a lamp bit found later was set during the test.
        cUi::lightPatternMask[1] = 0;
    }
    void TearDown() override
    {
        // Shuts down while the test's car database is still installed. The global pointer then
        // goes back before the fixture's members, `cars` among them, are destroyed.
        rig.shutdown();
        cCarDB::_pInstance = savedCars;
        g_simpleChara.charaId = savedDriverId;
        g_simpleChara.currentCar = savedDriverCar;
        g_simpleChara.setName(savedDriverName.c_str());
        cUi::lightPatternMask[1] = savedLamps;
    }
    void useCars(const std::vector<int>& perMaker, const std::vector<uint16_t>& disabled)
    {
        // The assignment frees the previous database while the instance pointer still refers to
        // it, so the tests switch cars only before a demo starts or after it has ended.
        cars = std::make_unique<DemoCarDB>(perMaker, disabled);
        cCarDB::_pInstance = cars.get();
    }
    seqDemoRace* start()
    {
        demo = new seqDemoRace;
        // Taken before the start, so an end during `rig.start` counts too. Comparing counts lets
        // one test run several demos in turn.
        endedBefore = rig.parent->ended;
        rig.start(demo);
        return demo;
    }
    bool ended() const { return rig.parent->ended > endedBefore; }
    bool runToState(int32_t s, int limit = 600)
    {
        // The wait also stops when the demo ends, hence the second `ended()` check: true means the
        // state was reached by a demo still running. Inside the wait `ended()` is tested first, so
        // `demo` is not read once the parent has seen the end.
        return rig.runUntil([&] { return ended() || demo->state == s; }, limit) && !ended();
    }

    replay_rig::Rig rig;
    std::unique_ptr<DemoCarDB> cars;
    cCarDB* savedCars = nullptr;
    uint32_t savedLamps = 0;
    int32_t savedDriverId = 0;
    cCarSpec savedDriverCar{};
    std::string savedDriverName;
    seqDemoRace* demo = nullptr;
    int endedBefore = 0;
};

} // namespace

TEST(DemoRaceChoices, TableRunsEveryCourseThroughAllFourConditions)
{
    // Entry k is course seed * 4 + weather * 2 + time: entry 6 has seed 1, weather 1 and time 0.
    for (uint32_t k = 0; k < uint32_t(seqDemoRace::kCHOICES); ++k) {
        SCOPED_TRACE(k);
        const seqDemoRace::RaceChoice& c = seqDemoRace::kCHOICE_TABLE[k];
        EXPECT_EQ(c.courseSeed, k / 4);
        EXPECT_EQ(c.weather, (k / 2) % 2);
        EXPECT_EQ(c.time, k % 2);
    }
    EXPECT_EQ(seqDemoRace::kCHOICE_TABLE[23].courseSeed, 5u);
    // The code holds the index in its low byte, the type in bits 16 to 19, time in bit 20, weather
    // in bit 24 and reverse in bit 28. Entry 23 has weather 1 and time 1, so index 5, type 0x13
    // and reverse give 0x5 + 0x30000 + 0x100000 + 0x1000000 + 0x10000000 = 0x11130005.
    struct Case
    {
        uint32_t entry;
        int32_t index, type;
        bool reverse;
        uint32_t code;
    } cases[] = {
        {0, 0, 0, false, 0x00000000u},
        {1, 4, 3, false, 0x00130004u},  // night
        {2, 4, 3, true, 0x11030004u},   // wet, reverse
        {23, 5, 0x13, true, 0x11130005u}, // type keeps its low 4 bits
        {3, 0x1FF, 0, false, 0x011000FFu}, // index keeps its byte
    };
    for (const Case& c : cases)
        EXPECT_EQ(seqDemoRace::courseCode(seqDemoRace::kCHOICE_TABLE[c.entry], c.index, c.type,
                                          c.reverse),
                  c.code)
            << c.entry;
}

TEST_F(DemoRaceTest, CourseAndCarComeOnlyFromTheEnabledOnes)
{
    // One course: every seed wraps onto it.
    for (uint32_t seed = 0; seed < 6; ++seed)
        EXPECT_EQ(seqDemoRace::pickCourse(seed), rig.courseIndex);
    const int32_t second = rig.db.add("SECOND", course_records::straight(50), {10.0f, 60.0f});
    const int32_t hidden = rig.db.add("HIDDEN", course_records::straight(50), {10.0f, 60.0f});
    rig.db.at(hidden).courseType = cCourseData::kCOURSE_TYPE_HIDDEN;
    EXPECT_EQ(seqDemoRace::pickCourse(1), second);
    EXPECT_EQ(seqDemoRace::pickCourse(2), rig.courseIndex) << "the hidden course is passed over";
    // The seed wraps over all three records, the hidden one included: 4 mod 3 = 1 is the second
    // course, whereas wrapping over the two enabled ones would give 4 mod 2 = 0, the first.
    EXPECT_EQ(seqDemoRace::pickCourse(4), second);
    EXPECT_EQ(seqDemoRace::pickCourse(5), rig.courseIndex) << "past the hidden one, wrapping";
    for (cCourseData& r : rig.db.db.records)
        r.courseType = cCourseData::kCOURSE_TYPE_HIDDEN;
    // With nothing enabled the search has to stop after one round and report -1.
    EXPECT_EQ(seqDemoRace::pickCourse(0), -1);

    // Of maker 0's one car and maker 1's three, only 0x0101 is enabled.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(seqDemoRace::pickCar(), 0x0101);
    useCars({0, 2}, {});
    for (int i = 0; i < 20; ++i) {
        const uint16_t id = seqDemoRace::pickCar();
        EXPECT_TRUE(id == 0x0100 || id == 0x0101) << std::hex << id << ": a maker without cars";
    }
    // Two ways of having nothing to offer: maker 0 has only disabled cars, maker 1 has none at
    // all.
    useCars({2, 0}, {0x0000, 0x0001});
    EXPECT_EQ(seqDemoRace::pickCar(), cCarDB::kNO_CAR);
    // No makers at all: a draw that took a remainder by the maker count would divide by zero here.
    useCars({}, {});
    EXPECT_EQ(seqDemoRace::pickCar(), cCarDB::kNO_CAR);
}

TEST_F(DemoRaceTest, RacesTheEnabledCarAndEndsFiveSecondsAfterItsGoal)
{
    start();
    ASSERT_TRUE(runToState(seqDemoRace::STATE_RACE));
    EXPECT_NE(cUi::lightPatternMask[1] & seqReplayBase::kATTRACT_LAMP, 0u);
    ASSERT_NE(demo->race, nullptr);
    ASSERT_NE(demo->actor, nullptr);
    EXPECT_EQ(demo->race->getActor(0), demo->actor);
    EXPECT_EQ(cGameSession::_pInstance->getMode(), cGameSession::SESSION_MODE_DEMO);
    const cCourse* course = demo->race->getCourse();
    ASSERT_NE(course, nullptr);
    // With a single course in the table, the low byte is the same whichever table entry the demo
    // drew.
    EXPECT_EQ(course->getCourseCode() & 0xFFu, uint32_t(rig.courseIndex));
    EXPECT_EQ((course->getCourseCode() >> 16) & 0xFu, 0u) << "the record's course type";
    EXPECT_EQ(g_simpleChara.currentCar.carId, 0x0101);
    EXPECT_EQ(g_simpleChara.currentCar.getPartsCount(), 0) << "a car without parts sets";
    EXPECT_EQ(uint32_t(g_simpleChara.charaId), seqDemoRace::kDRIVER_ID);
    EXPECT_STREQ(g_simpleChara.getName(), "SIMPLE");
    EXPECT_EQ(demo->actor->modelHidden, 0);
    ASSERT_NE(demo->camera, nullptr);
    EXPECT_TRUE(seqReplayBase::isShown(demo->cameraSlot));
    EXPECT_FLOAT_EQ(demo->camera->spin, 0.002f);
    EXPECT_FLOAT_EQ(demo->camera->length, 7.0f);
    EXPECT_FLOAT_EQ(demo->camera->elevation, 0.2094f);
    EXPECT_EQ(demo->race->getState() >= cRace::RACE_STATE_READY, true);

    // The orbit follows the car.
    rig.frame();
    ASSERT_NE(demo->actor->currentCarState, nullptr);
    // Compared exactly, without a tolerance: the camera has to hold the car's own coordinates of
    // this frame, not a smoothed value.
    EXPECT_EQ(demo->camera->interest.x, demo->actor->currentCarState->position.x);
    EXPECT_EQ(demo->camera->interest.z, demo->actor->currentCarState->position.z);
    EXPECT_EQ(demo->camera->heading, demo->actor->currentCarState->yaw);

    // Racing lasts as long as the car needs: no end before the goal.
    for (int i = 0; i < 100; ++i)
        rig.frame();
    EXPECT_EQ(demo->state, seqDemoRace::STATE_RACE);
    // Sets the goal by hand instead of driving there; the next frame notices it.
    demo->actor->setCondition(cActor::ACTOR_CONDITION_GOAL, 0);
    rig.frame();
    // Read after the frame, because the 5000 ms count from the tick that notices the goal, not
    // from the moment the condition was set.
    const int32_t goal = rig.now();
    EXPECT_EQ(demo->nextState, seqDemoRace::STATE_WAIT_GOAL);
    EXPECT_EQ(demo->endDeadline, goal + 5000);
    // Frames of 10 ms: the tick at the deadline keeps the demo, the first past it ends it (the
    // manager runs the exit and tells the parent in the ticks after).
    int32_t killedAt = 0;
    bool killed = false;
    // The 500th frame lands on goal + 5000 and the 501st on goal + 5010, so 600 is enough. The
    // loop stops as soon as the exit is requested, and `demo` is not read after that.
    for (int i = 0; i < 600 && !killed; ++i) {
        rig.frame(10);
        killed = demo->nextLife == cSequence::LIFE_EXITING;
        killedAt = rig.now();
    }
    ASSERT_TRUE(killed);
    EXPECT_EQ(killedAt - goal, 5010);
    EXPECT_TRUE(rig.runUntil([&] { return ended(); }, 3));
    EXPECT_EQ(rig.parent->childResult, 0);
    EXPECT_EQ(cUi::lightPatternMask[1] & seqReplayBase::kATTRACT_LAMP, 0u);
    EXPECT_EQ(cGameSession::_pInstance, nullptr) << "the session goes with the demo";
}

TEST_F(DemoRaceTest, NoEnabledCarOrCourseEndsTheDemoWithZero)
{
    struct Case
    {
        const char* name;
        bool hideCourses;
        bool disableCars;
    } cases[] = {{"no_car", false, true}, {"no_course", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.disableCars)
            useCars({2}, {0x0000, 0x0001});
        // Written in both cases, so each sets the course types it needs whatever the one before
        // left.
        for (cCourseData& r : rig.db.db.records)
            r.courseType = c.hideCourses ? cCourseData::kCOURSE_TYPE_HIDDEN : 0;
        const int before = rig.parent->ended;
        start();
        ASSERT_TRUE(rig.runUntil([&] { return rig.parent->ended > before; }, 20));
        EXPECT_EQ(rig.parent->childResult, 0);
        EXPECT_EQ(cGameSession::_pInstance, nullptr);
        EXPECT_EQ(cUi::lightPatternMask[1] & seqReplayBase::kATTRACT_LAMP, 0u);
        // Gives the next case an enabled car again, so that `no_course` ends for want of a course
        // and not of a car.
        useCars({1}, {});
    }
}

TEST_F(DemoRaceTest, ParentSignalEndsItWithItsNumberAndTheLiveSignalIsIgnored)
{
    // The signals must work the same while the demo is still loading as in the race.
    for (int32_t at : {seqDemoRace::STATE_LOAD, seqDemoRace::STATE_RACE}) {
        SCOPED_TRACE(at);
        const int before = rig.parent->ended;
        start();
        ASSERT_TRUE(runToState(at));
        rig.signal(seqDemoRace::kSIGNAL_LIVE);
        rig.frame();
        EXPECT_EQ(rig.parent->ended, before) << "signal 5 is taken and ignored";
        // The number sent comes back as the child result, unlike the 0 of a demo that ends by
        // itself.
        rig.signal(3);
        ASSERT_TRUE(rig.runUntil([&] { return rig.parent->ended > before; }, 5));
        EXPECT_EQ(rig.parent->childResult, 3);
        EXPECT_EQ(cGameSession::_pInstance, nullptr);
    }
    // A signal from elsewhere is not the demo's.
    start();
    ASSERT_TRUE(runToState(seqDemoRace::STATE_RACE));
    // Calls the handler directly with the number that ended the demo above; only the sender
    // differs, so the refusal is due to the sender alone.
    EXPECT_FALSE(demo->parentSignalHandler(demo->parent + 1000, 3, nullptr));
}
