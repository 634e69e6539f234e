// The demo race driven for real: the program's generated small data set (tools/gamedbgen's
// courses and cars, tools/coursegen's roads and guide paths, as the car tests' harness writes
// them) under a test parent on the headless race frame. The physics car drives its guide path
// with nobody at the controls until the race gives it the goal, and the demo ends 5 s later with
// 0, its race and session gone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "app/base/cTimer.h"
#include "app/cSequenceManager.h"
#include "car/cActor.h"
#include "carmodel/state/cCarState.h"
#include "course/cCourse.h"
#include "player/cGameSession.h"
#include "player/database/cCarDB.h"
#include "player/database/cCourseDB.h"
#include "player/database/cRivalDB.h"
#include "race/RaceContext.h"
#include "race/RaceFrame.h"
#include "race/base/cRace.h"
#include "race/camera/cCameraInterface.h"
#include "seq/attract/seqDemoRace.h"
#include "seq/replay/cSimpleCharacter.h"
#include "tests/car/CarHarness.h"

namespace {

uint32_t s_clock = 0;
int64_t s_micros = 0;

class Parent : public cSequence
{
public:
    int ended = 0;
    long childResult = -1;
    void childTerminationHandler(long, long code) override
    {
        ++ended;
        childResult = code;
    }
    void makeName() override { setName("DemoParent"); }
};

class DemoRaceDrive : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        std::string error;
        ASSERT_TRUE(car_harness::Data::setUp(&error)) << error;
    }
    static void TearDownTestSuite() { car_harness::Data::leave(); }

    void SetUp() override
    {
        installRaceFrame();
        savedSystem = race_ctx::systemTime;
        savedMicros = race_ctx::microTime;
        race_ctx::systemTime = [] { return s_clock; };
        race_ctx::microTime = [] { return s_micros; };
        s_clock = 100000;
        s_micros = 1000000;
        savedDriverId = g_simpleChara.charaId;
        savedDriverCar = g_simpleChara.currentCar;
        cSequenceManager::_pInstance = &manager;
        cTimer::_pInstance = &timer;
        cTimer::advanceFrame(s_clock);
        cCameraInterface::_pInstance = &cameras;
        cameras.attachMainChannel();
        parent = new Parent;
        parentSlot = manager.regist(parent, -1);
        frame();
    }
    void TearDown() override
    {
        manager.forceTerminate(parentSlot);
        manager.killSequence(parentSlot);
        cCameraInterface::_pInstance = nullptr;
        cSequenceManager::_pInstance = nullptr;
        cTimer::_pInstance = nullptr;
        delete cGameSession::_pInstance;
        cGameSession::_pInstance = nullptr;
        race_ctx::systemTime = savedSystem;
        race_ctx::microTime = savedMicros;
        uninstallRaceFrame();
        g_simpleChara.charaId = savedDriverId;
        g_simpleChara.currentCar = savedDriverCar;
        g_simpleChara.setName("SIMPLE");
    }
    void frame(uint32_t ms = 16)
    {
        s_clock += ms;
        s_micros += int64_t(ms) * 1000;
        cTimer::advanceFrame(s_clock);
        manager.routine(false);
    }

    cCameraInterface cameras;
    cTimer timer;
    cSequenceManager manager;
    Parent* parent = nullptr;
    int32_t parentSlot = -1;
    uint32_t (*savedSystem)() = nullptr;
    int64_t (*savedMicros)() = nullptr;
    int32_t savedDriverId = 0;
    cCarSpec savedDriverCar{};
};

} // namespace

TEST_F(DemoRaceDrive, TheGuidePathDrivesTheCarToItsGoalAndTheDemoEndsFiveSecondsLater)
{
    // The one car whose measurements the harness sets is the only enabled one.
    std::vector<std::pair<cCarData*, int32_t>> saved;
    for (sCarMaker& maker : cCarDB::_pInstance->makers)
        for (cCarData& car : maker.cars) {
            saved.emplace_back(&car, car.carFlags);
            if (&car != cCarDB::_pInstance->getCar(car_harness::kTEST_CAR))
                car.carFlags |= cCarData::kFLAG_DISABLED;
        }
    struct Restore
    {
        std::vector<std::pair<cCarData*, int32_t>>& cars;
        ~Restore()
        {
            for (auto& [car, flags] : cars)
                car->carFlags = flags;
        }
    } restore{saved};
    std::srand(11);
    auto* demo = new seqDemoRace;
    manager.regist(demo, parentSlot);
    int frames = 0;
    while (parent->ended == 0 && demo->state != seqDemoRace::STATE_RACE && frames < 600) {
        frame();
        ++frames;
    }
    ASSERT_EQ(parent->ended, 0) << "ended with " << parent->childResult << " before racing";
    ASSERT_EQ(demo->state, seqDemoRace::STATE_RACE);
    const cCourse* course = demo->race->getCourse();
    ASSERT_NE(course, nullptr);
    EXPECT_EQ(g_simpleChara.currentCar.carId, car_harness::kTEST_CAR);
    const _sSerial::_sVector3d start = demo->actor->currentCarState->position;
    // At most ten minutes of race.
    int32_t goalAt = 0;
    int raceFrames = 0;
    for (int i = 0; i < 60 * 600 && goalAt == 0 && parent->ended == 0; ++i) {
        frame();
        ++raceFrames;
        if (demo->state == seqDemoRace::STATE_WAIT_GOAL)
            goalAt = int32_t(demo->endDeadline - seqDemoRace::kGOAL_WAIT_MS);
    }
    ASSERT_NE(goalAt, 0) << "no goal; course " << std::hex << course->getCourseCode() << std::dec
                         << ", " << (demo->actor->currentCarState->position - start).length()
                         << " m from the start";
    EXPECT_EQ(demo->actor->condition, cActor::ACTOR_CONDITION_GOAL);
    // The draw of seed 11: course 0 at night, dry, forward; the drive's golden length in frames
    // (stepped clocks: the same on every run). The fixture's game clock reads below 0 (its timer
    // counts from the host's clock, its frames from 100,000 ms), and the car once took each of
    // those frames for a first tick: 3718 frames of 1/120 s steps.
    EXPECT_EQ(course->getCourseCode(), 0x00100000u);
    EXPECT_EQ(raceFrames, 3098);
    EXPECT_GT((demo->actor->currentCarState->position - start).length(), 500.0f);
    while (parent->ended == 0 && cTimer::now() - goalAt < 6000)
        frame();
    ASSERT_EQ(parent->ended, 1);
    EXPECT_GE(cTimer::now() - goalAt, 5000);
    EXPECT_LE(cTimer::now() - goalAt, 5000 + 3 * 16) << "ended within its exit's frames";
    EXPECT_EQ(parent->childResult, 0);
    EXPECT_EQ(cGameSession::_pInstance, nullptr);
}
