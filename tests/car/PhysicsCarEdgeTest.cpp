// The physics car at the edges of its inputs: pedal and wheel bytes through the board, the goal
// condition rolling the car to a stop, the story record's contact hold, and a car without a created course, session, input device
// or feedback device (an empty course code reads course 0's tables).
#include "carmodel/state/cCarState.h"
#include "course/cCourse.h"
#include "player/cGameSession.h"
#include "tests/car/CarHarness.h"
#include "tests/core/nuvoset/Capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace physics_car_edge_test {

using namespace car_harness;

class PhysicsCarEdge : public ::testing::Test
{
protected:
    // Loads the harness data once for the suite; the rigs in the tests below rely on it.
    static void SetUpTestSuite()
    {
        std::string error;
        ASSERT_TRUE(Data::setUp(&error)) << error;
    }
    static void TearDownTestSuite() { Data::leave(); }
};

TEST_F(PhysicsCarEdge, PedalAndWheelBytesReadAsTheirShares)
{
    struct Case
    {
        const char* name;
        uint8_t gas, brake;
        int steer;
        float throttle, brakeShare;
        int steerInput;
    };
    // A pedal share is (byte - 32) / 190, held between 0 and 1: 127 gives 95 / 190 = 0.5 and 222
    // gives 190 / 190 = 1. The wheel changes sign, and -128 would become 128, so it is held at
    // 127.
    const Case cases[] = {
        {"released", 0, 0, 0, 0.0f, 0.0f, 0},
        {"under_32_reads_0", 31, 31, 0, 0.0f, 0.0f, 0},
        {"at_32_reads_0", 32, 32, 0, 0.0f, 0.0f, 0},
        {"half", 127, 127, 0, 95.0f / 190.0f, 95.0f / 190.0f, 0},
        {"222_reads_full", 222, 222, 0, 1.0f, 1.0f, 0},
        {"floored", 255, 255, 0, 1.0f, 1.0f, 0},
        {"full_left_reads_127", 0, 0, -128, 0.0f, 0.0f, 127},
        {"full_right", 0, 0, 127, 0.0f, 0.0f, -127},
    };
    Rig rig(kCIRCUIT, 0, {{}});
    rig.start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One frame is enough: the shares follow the bytes directly, so no case carries over into
        // the next.
        rig.frame({c.gas, c.brake, c.steer});
        EXPECT_FLOAT_EQ(rig.car().physics().throttle, c.throttle);
        EXPECT_FLOAT_EQ(rig.car().physics().brake, c.brakeShare);
        EXPECT_EQ(rig.car()._nSteerInput, c.steerInput);
    }
}

TEST_F(PhysicsCarEdge, TheGoalRollsTheCarToAStop)
{
    Rig rig(kCIRCUIT, 0, {{}});
    rig.start();
    ScriptedDriver driver;
    // Five seconds of driving give the car enough speed for the roll to be measured.
    for (int f = 0; f < 300; ++f)
        rig.frame(driver.drive(rig.car(), rig.state()));
    ASSERT_GT(rig.car().physics().speed, 10.0f);
    rig.setCondition(0, cActor::ACTOR_CONDITION_GOAL);
    EXPECT_TRUE(rig.car().isFinished());
    EXPECT_FALSE(rig.car().isRacing());
    const _sSerial::_sVector3d atGoal = rig.state().position;
    bool stopped = false;
    for (int f = 0; f < 900 && !stopped; ++f) {
        // The driver still works the pedals after the goal; the checks below prove that the car
        // overrides them with no throttle and full brake.
        Controls c = driver.drive(rig.car(), rig.state());
        rig.frame(c);
        ASSERT_EQ(rig.car().physics().throttle, 0.0f) << "frame " << f;
        ASSERT_EQ(rig.car().physics().brake, 1.0f) << "frame " << f;
        stopped = rig.car().physics().speed == 0.0f;
    }
    EXPECT_TRUE(stopped) << "the car never stopped";
    // Stopping alone would also pass if the car froze on the spot, so it must have covered some
    // distance too.
    EXPECT_GT((rig.state().position - atGoal).length(), 1.0f) << "the car did not roll on";
}

TEST_F(PhysicsCarEdge, TheStoryRecordCountsContactsOncePerHold)
{
    struct Case
    {
        const char* name;
        int apart; // frames between two contacts
        int32_t counted;
    };
    // A counted contact holds off further counting for 30 frames: a second one 29 frames later is
    // swallowed, one 30 frames later counts again.
    const Case cases[] = {
        {"29_frames_apart", 29, 1},
        {"30_frames_apart", 30, 2},
        {"31_frames_apart", 31, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cGameSession session;
        // The session is in place and in story mode before the rig is built, and the inner block
        // ends the rig before the pointer is cleared.
        cGameSession::_pInstance = &session;
        session.setMode(cGameSession::SESSION_MODE_STORY);
        {
            // Without an opponent the contact flag is the car's own: set here for one frame.
            Rig rig(kCIRCUIT, 0, {{}});
            rig.start();
            // These 40 contact-free frames are longer than the hold, so the contact at f = 0 is
            // counted afresh.
            for (int f = 0; f < 40; ++f)
                rig.frame({255, 0, 0});
            for (int f = 0; f <= c.apart; ++f) {
                // Written on both outcomes, so the flag is up for a single frame at either end and
                // down between them.
                rig.car().physics().carContact = f == 0 || f == c.apart;
                rig.frame({255, 0, 0});
            }
            rig.car().physics().carContact = false;
            EXPECT_EQ(rig.car().getCarContacts(), c.counted);
        }
        cGameSession::_pInstance = nullptr;
    }
}

TEST_F(PhysicsCarEdge, ACarWithoutCourseOrServicesDrivesOnCourseZeroTables)
{
    cCourse empty; // never created: the course code reads 0xFFFF00FF
    TestCharacter driver(kTEST_CAR);
    cCarState carState;
    carState.init();
    cCarState* current = &carState;
    cTolvaCar car(CAR_DRIVE_PLAYER, nullptr);
    car.carState = &current;
    car.course = &empty;
    car.carSpec = driver.getCurrentCar();
    car.slot = 0;
    // Opened before init, because the message about the course index is written there.
    nuvotest::OutputCapture log;
    car.init(0);
    EXPECT_NE(log.text().find("course 255"), std::string::npos) << log.text();
    EXPECT_EQ(car.getCourseDirection(), 0) << "index 255 reads course 0, reverse";
    // Without a rig the test gives the conditions itself, 3 and then 4, before the first tick.
    car.changeCondition(3);
    car.changeCondition(4);
    // Steps of 17 ms up to 4080 ms. A NaN or infinity would carry on from frame to frame, so
    // checking as it runs names the frame where it began.
    for (uint32_t f = 1; f <= 240; ++f) {
        car.tick(f * 17u);
        ASSERT_TRUE(std::isfinite(carState.position.x) && std::isfinite(carState.position.y)
                    && std::isfinite(carState.position.z))
            << "frame " << f;
        ASSERT_TRUE(std::isfinite(carState.yaw) && std::isfinite(carState.speed)) << "frame " << f;
    }
    EXPECT_EQ(carState.gear, 1);
}

} // namespace physics_car_edge_test
