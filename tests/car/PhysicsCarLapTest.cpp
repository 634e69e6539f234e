// The physics car driven round the generated circuit by the scripted driver on the simulated I/O
// board: a lap within the centre path's length over 40 % of the top speed, counted by the lap
// tracker as the race ticks it, the body over a road triangle every frame; and the same lap with
// the guide path driving (drive mode 2).
#include "car/PhysicsTables.h"
#include "course/cCourse.h"
#include "tests/car/CarHarness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace physics_car_lap_test {

using namespace car_harness;

class PhysicsCarLap : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        std::string error;
        ASSERT_TRUE(Data::setUp(&error)) << error;
    }
    static void TearDownTestSuite() { Data::leave(); }
};

struct LapCase
{
    const char* name;
    CAR_DRIVE_MODE mode;
    // The lap limit's share of the centre length over 40 % of the top speed. The guide path's
    // own driving takes the throttle back to 0.1 whenever the car gains two points a step, so it
    // is held to twice that.
    float limitShare;
};

TEST_F(PhysicsCarLap, TheScriptedDriverLapsTheCircuitInTime)
{
    const LapCase cases[] = {
        {"player_driven", CAR_DRIVE_PLAYER, 1.0f},
        {"path_driven", CAR_DRIVE_PATH, 2.0f},
    };
    for (const LapCase& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig(kCIRCUIT, 0, {{kTEST_CAR, 0, c.mode}});
        ASSERT_TRUE(rig.course().isCircuit());
        rig.start();
        ScriptedDriver driver;
        const float topSpeed = rig.car().physics().topSpeed > 0.0f
                                   ? rig.car().physics().topSpeed
                                   : SetMaxV[rig.car().getCourseDirection()] / 3.6f;
        const float limitSeconds = c.limitShare * Data::centreLength(kCIRCUIT) / (0.4f * topSpeed);
        const uint32_t limitFrames = uint32_t(limitSeconds * 60.0f);
        uint32_t lapFrame = 0;
        std::string found;
        int offRoad = 0;
        for (uint32_t f = 0; f < limitFrames + 600 && lapFrame == 0; ++f) {
            rig.frame(driver.drive(rig.car(), rig.state()));
            if (!rig.overRoad(0, &found) && offRoad++ < 3)
                ADD_FAILURE() << "frame " << rig.frames() << ": " << found;
            if (rig.progress().nLap >= 1)
                lapFrame = rig.frames();
        }
        EXPECT_EQ(offRoad, 0) << "frames off the road";
        ASSERT_GT(lapFrame, 0u) << "no lap counted; path position " << rig.car().getPathPosition()
                                << ", speed " << rig.state().speed << " km/h";
        RecordProperty(std::string(c.name) + "_lap_seconds",
                       std::to_string(float(lapFrame) / 60.0f));
        RecordProperty(std::string(c.name) + "_limit_seconds", std::to_string(limitSeconds));
        EXPECT_LT(lapFrame, limitFrames) << "the lap took " << float(lapFrame) / 60.0f
                                         << " s, the limit is " << limitSeconds << " s";
    }
}

// The script's driver of a running race: the race's player car (by its player index), driven
// as the plain driver would drive it, a lap round the circuit, then the end at the goal or on
// dropping out; no car in a race whose player is not a physics car, or with no race.
TEST_F(PhysicsCarLap, TheRaceDriverDrivesThePlayersCarUntilItsRaceEnds)
{
    ScriptedControls c;
    ScriptedDriver raceDriver;
    EXPECT_EQ(raceDriver.driveRace(nullptr, &c), ScriptedDriver::RACE_NO_CAR);
    EXPECT_EQ(c.gas, 0);
    {
        Rig rig(kCIRCUIT, 0, {{kTEST_CAR, 0, CAR_DRIVE_PLAYER}, {kOTHER_CAR, 0, CAR_DRIVE_PLAYER}});
        rig.start();
        rig.race().setPlayerIndex(1);
        ScriptedDriver plain;
        ASSERT_EQ(raceDriver.driveRace(&rig.race(), &c), ScriptedDriver::RACE_DRIVING);
        const Controls expected = plain.drive(rig.car(1), rig.state(1));
        EXPECT_EQ(c.gas, 255);
        EXPECT_EQ(c.steer, expected.steer);
        rig.race().setPlayerIndex(0);
    }
    {
        // A player car under another controller (the computer rival's) is not the driver's.
        Rig rig(kCIRCUIT, 0, {{kTEST_CAR}, {kOTHER_CAR, 0, CAR_DRIVE_PLAYER, 0}});
        rig.start();
        rig.race().setPlayerIndex(1);
        EXPECT_EQ(raceDriver.driveRace(&rig.race(), &c), ScriptedDriver::RACE_NO_CAR);
        rig.race().setPlayerIndex(0);
    }
    Rig rig(kCIRCUIT, 0, {{kTEST_CAR, 0, CAR_DRIVE_PLAYER}});
    rig.start();
    ScriptedDriver plain;
    uint32_t lapFrame = 0;
    for (uint32_t f = 0; f < 60u * 300u && lapFrame == 0; ++f) {
        const Controls expected = plain.drive(rig.car(), rig.state());
        ASSERT_EQ(raceDriver.driveRace(&rig.race(), &c), ScriptedDriver::RACE_DRIVING)
            << "frame " << f;
        ASSERT_EQ(c.steer, expected.steer) << "frame " << f;
        ASSERT_EQ(c.gas, expected.gas) << "frame " << f;
        rig.frame(c);
        if (rig.progress().nLap >= 1)
            lapFrame = rig.frames();
    }
    EXPECT_GT(lapFrame, 0u) << "no lap counted; path position " << rig.car().getPathPosition();
    for (cActor::ACTOR_CONDITION end :
         {cActor::ACTOR_CONDITION_GOAL, cActor::ACTOR_CONDITION_ABORT}) {
        rig.setCondition(0, end);
        c.gas = 1;
        EXPECT_EQ(raceDriver.driveRace(&rig.race(), &c), ScriptedDriver::RACE_ENDED) << int(end);
        EXPECT_EQ(c.gas, 0);
        EXPECT_EQ(c.steer, 0);
    }
}

} // namespace physics_car_lap_test

namespace physics_car_lap_test {

// The paced scripted driver takes the car from the grid to the goal (the
// first lap counted) of every course and direction of the set, at the frame steps of a loaded
// cabinet as well as of an idle one, within the course's centre length over a fifth of the top
// speed. Held at full throttle on a line it could not hold, it left the road in a bend and was
// put back to its last good state, from where the same inputs took it off the road at the same
// place again, for ever. The online battle's smoke test drives KIRIMI forward in the whole game
// at real pace, whose frames came 9 to 25 ms apart in its runs here: that course is driven at
// 8 and 12 ms steps too (at 8 ms the other courses put the paced driver back too often for
// their goals in time).
TEST_F(PhysicsCarLap, TheScriptedDriverReachesTheGoalOfEveryCourseAtEveryFrameStep)
{
    struct Course
    {
        const char* section;
        uint32_t direction;
        std::vector<uint32_t> stepsMs;
    };
    const Course courses[] = {{"KIRIMI", 0, {8u, 12u, 16u, 25u}},
                              {"KIRIMI", 1, {16u, 25u}},
                              {kCIRCUIT, 0, {16u, 25u}},
                              {kCIRCUIT, 1, {16u, 25u}}};
    for (const Course& course : courses) {
        for (const uint32_t stepMs : course.stepsMs) {
            const std::string name = std::string(course.section)
                                     + (course.direction == 0 ? "_forward_" : "_reverse_")
                                     + std::to_string(stepMs) + "ms";
            SCOPED_TRACE(name);
            Rig rig(course.section, course.direction, {{kTEST_CAR, 0, CAR_DRIVE_PLAYER}});
            rig.start();
            ScriptedDriver driver;
            driver.paced = true;
            const float topSpeed = rig.car().physics().topSpeed > 0.0f
                                       ? rig.car().physics().topSpeed
                                       : SetMaxV[rig.car().getCourseDirection()] / 3.6f;
            const float limitSeconds = Data::centreLength(course.section) / (0.2f * topSpeed);
            const uint32_t limitMs = uint32_t(limitSeconds * 1000.0f);
            uint32_t ms = 0, goalMs = 0;
            int putBacks = 0;
            float last = rig.car().getPathPosition();
            while (ms < limitMs && goalMs == 0) {
                rig.frameAfter(stepMs, driver.drive(rig.car(), rig.state()));
                ms += stepMs;
                const float position = rig.car().getPathPosition();
                if (position < last - 4.0f)
                    ++putBacks;
                last = position;
                if (rig.progress().nLap >= 1 || rig.course().isGoalPassed(&rig.progress()))
                    goalMs = ms;
            }
            RecordProperty(name + "_goal_seconds", std::to_string(float(goalMs) / 1000.0f));
            RecordProperty(name + "_limit_seconds", std::to_string(limitSeconds));
            EXPECT_GT(goalMs, 0u) << "no goal within " << limitSeconds << " s; path position "
                                  << rig.car().getPathPosition() << ", speed " << rig.state().speed
                                  << " km/h, put back " << putBacks << " times";
        }
    }
}

} // namespace physics_car_lap_test
