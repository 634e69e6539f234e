// What the physics car shows as it drives: held on the grid until racing, the automatic's shifts
// from first to fifth, the rev limiter, pitch and roll on the road's slopes, the reset onto the
// path after a hard wall hit, the wrong-way test driving backwards, the last good state when the
// wheels leave the road, the step length's clamps, and the catch-up of the versus modes.
#include "car/PhysicsTables.h"
#include "carmodel/state/cCarState.h"
#include "course/cCourse.h"
#include "course/cCourseCollision.h"
#include "player/cGameSession.h"
#include "race/base/cRace.h"
#include "tests/car/CarHarness.h"
#include "tools/coursegen/CourseGen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace physics_car_shown_test {

using namespace car_harness;

class PhysicsCarShown : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        std::string error;
        ASSERT_TRUE(Data::setUp(&error)) << error;
    }
    static void TearDownTestSuite() { Data::leave(); }
};

constexpr Controls kFLOORED = {255, 0, 0};

TEST_F(PhysicsCarShown, TheCarIsHeldOnTheGridUntilRacing)
{
    Rig rig(kCIRCUIT, 0, {{}});
    const _sSerial::_sVector3d grid = rig.state().position;
    rig.setCondition(0, cActor::ACTOR_CONDITION_RACE); // waiting
    rig.setCondition(0, cActor::ACTOR_CONDITION_STANDING);
    for (int f = 0; f < 120; ++f) {
        rig.frame(kFLOORED);
        ASSERT_FLOAT_EQ(rig.state().position.x, grid.x) << "frame " << f;
        ASSERT_FLOAT_EQ(rig.state().position.z, grid.z) << "frame " << f;
        ASSERT_EQ(rig.car().physics().gear, 0) << "in gear before the start";
        ASSERT_EQ(rig.car().physics().throttle, 0.0f) << "the input is locked";
        ASSERT_EQ(rig.car().physics().brake, 1.0f) << "the brake reads full before the start";
    }
    rig.setCondition(0, cActor::ACTOR_CONDITION_RACE);
    for (int f = 0; f < 60; ++f)
        rig.frame(kFLOORED);
    const float dx = rig.state().position.x - grid.x, dz = rig.state().position.z - grid.z;
    EXPECT_GT(std::sqrt(dx * dx + dz * dz), 1.0f) << "the car did not leave the grid";
}

TEST_F(PhysicsCarShown, TheAutomaticShiftsUpFromFirstToFifth)
{
    // The path drives (no wall contact) while the pedal stays floored.
    Rig rig(kCIRCUIT, 0, {{kTEST_CAR, 0, CAR_DRIVE_PLAYER}});
    rig.start();
    ScriptedDriver driver;
    std::vector<int> gears;
    for (int f = 0; f < 60 * 120 && (gears.empty() || gears.back() < 5); ++f) {
        rig.frame(driver.drive(rig.car(), rig.state()));
        const int g = rig.state().gear;
        if (gears.empty() || gears.back() != g)
            gears.push_back(g);
    }
    ASSERT_FALSE(gears.empty());
    EXPECT_EQ(gears.front(), 1);
    EXPECT_EQ(gears.back(), 5) << "top gear never reached";
    // Floored on the way, every shift is one gear up (a corner may take one back for a while).
    int ups = 0;
    for (size_t i = 1; i < gears.size(); ++i)
        if (gears[i] == gears[i - 1] + 1)
            ++ups;
    EXPECT_GE(ups, 4);
}

TEST_F(PhysicsCarShown, TheLimiterBouncesTheShownRevsAroundItsPeak)
{
    // A manual gearbox stays in first: the revs climb to the redline and the limiter takes over.
    Rig rig(kCIRCUIT, 0, {{kTEST_CAR, uint16_t(0x8000), CAR_DRIVE_PLAYER}});
    rig.start();
    ASSERT_TRUE(rig.car().physics().manual);
    const float v = shiftRowOf(rig.car().physics().carIndex).redline;
    bool limited = false;
    float low = 1e9f, high = -1e9f;
    for (int f = 0; f < 600; ++f) {
        rig.frame(kFLOORED);
        const sCarPhysics& p = rig.car().physics();
        ASSERT_EQ(p.gear, 1) << "a manual gearbox shifted by itself";
        if (p.limiter) {
            limited = true;
            low = std::fmin(low, p.shownRevs);
            high = std::fmax(high, p.shownRevs);
        }
    }
    ASSERT_TRUE(limited) << "the limiter never came in";
    EXPECT_GE(low, v + 1540.0f - 100.0f - 0.5f);
    EXPECT_LE(high, v + 1540.0f + 100.0f + 0.5f);
    EXPECT_GT(high - low, 20.0f) << "the shown revs do not bounce";
}

TEST_F(PhysicsCarShown, PitchAndRollFollowTheRoad)
{
    Rig rig(kCIRCUIT, 0, {{}});
    rig.start();
    ScriptedDriver driver;
    int checked = 0;
    float worst = 0.0f, maxRoll = 0.0f;
    for (int f = 0; f < 1800; ++f) {
        rig.frame(driver.drive(rig.car(), rig.state()));
        const sCarPhysics& p = rig.car().physics();
        ASSERT_LE(p.roll, 0.07f + 1e-6f) << "frame " << f;
        maxRoll = std::fmax(maxRoll, std::fabs(p.roll));
        if (p.airborne > 0 || f < 10)
            continue;
        // The body's up axis against the mean normal of the road under its four wheels.
        _sSerial::_sVector3d n(0.0f, 0.0f, 0.0f);
        bool road = true;
        for (int w = 0; w < 4; ++w) {
            const cCrsColliResult& r = rig.state().colliResult[cCarState::kCOLLI_TIRE + w];
            // Lanes only (kind 1): the aprons and gutters have slopes of their own.
            road = road && r.bHit && (r.ulAttribute & 0x80F0u) == 0x10u;
            const float l = r.vNormal.length();
            if (l > 0.0f)
                n += r.vNormal * (1.0f / l);
        }
        const float len = n.length();
        if (!road || len <= 0.0f)
            continue;
        rig.state().updateMatrix();
        const _sSerial::_sMatrix34& m = rig.state().bodyMatrix;
        const float up[3] = {m.m[0][1], m.m[1][1], m.m[2][1]};
        const float c = (up[0] * n.x + up[1] * n.y + up[2] * n.z) / len;
        const float angle = std::acos(std::fmin(1.0f, c));
        worst = std::fmax(worst, angle);
        ++checked;
    }
    EXPECT_GT(checked, 1000);
    EXPECT_LT(worst, 0.03f) << "the body leaves the road's slope by " << worst << " rad";
    EXPECT_GT(maxRoll, 0.01f) << "the body never rolled on the banked corners";
}

TEST_F(PhysicsCarShown, AHardWallHitPutsTheCarBackOnThePath)
{
    Rig rig(kCIRCUIT, 0, {{}});
    rig.start();
    ScriptedDriver driver;
    for (int f = 0; f < 240; ++f)
        rig.frame(driver.drive(rig.car(), rig.state()));
    cTolvaCar& car = rig.car();
    const float speed = car.physics().speed;
    ASSERT_GT(speed, 5.0f);
    // A push beyond 4 in the last pose step.
    car.physics().hardWall = true;
    car.physics().pos[0] += 3.0f;
    const float pathPosition = car.getPathPosition();
    const OtherCarPath& point = car.pathPoint(pathPosition);
    car.execTolvaCar();
    const sCarPhysics& p = car.physics();
    EXPECT_FALSE(p.hardWall);
    // Put on the point, then moved one step along the path's direction.
    const float dx = p.pos[0] - point.x, dz = p.pos[2] - point.z;
    EXPECT_LT(std::sqrt(dx * dx + dz * dz), speed * p.dt * 1.01f + 0.3f);
    const float heading = std::atan2(-(car.pathPoint(pathPosition + 1.0f).x - point.x),
                                     -(car.pathPoint(pathPosition + 1.0f).z - point.z));
    EXPECT_NEAR(p.yaw, heading, 1e-4f);
    EXPECT_EQ(p.wallPush[0], 0.0f);
    EXPECT_EQ(p.wallPush[1], 0.0f);
}

TEST_F(PhysicsCarShown, DrivingBackwardsSetsTheWrongWay)
{
    Rig rig(kCIRCUIT, 0, {{}});
    rig.start();
    ScriptedDriver driver;
    for (int f = 0; f < 300; ++f)
        rig.frame(driver.drive(rig.car(), rig.state()));
    ASSERT_EQ(rig.car().getWrongWayCountdown(), 0);
    EXPECT_EQ(rig.state().pathTrackStore.aulWord[0], 0u);
    // Turned round: the body and the travel face back along the path.
    sCarPhysics& p = rig.car().physics();
    p.yawAcc += 3.14159265f;
    p.bodyHeading += 3.14159265f;
    int wrongFrame = -1;
    for (int f = 0; f < 400 && wrongFrame < 0; ++f) {
        rig.frame({255, 0, 0});
        if (rig.car().getWrongWayCountdown() == 800)
            wrongFrame = f;
    }
    ASSERT_GE(wrongFrame, 0) << "no wrong way after driving backwards";
    EXPECT_LT(wrongFrame, 128) << "128 steps backwards did not turn the mean";
    EXPECT_GT(wrongFrame, 10) << "the mean of 128 samples turned at once";
    EXPECT_EQ(rig.state().pathTrackStore.aulWord[0], 1u);
    EXPECT_LE(rig.car().getMeanProgress(), 0.0f);
    // It stays while the car goes on backwards.
    for (int f = 0; f < 60; ++f) {
        rig.frame({255, 0, 0});
        ASSERT_EQ(rig.car().getWrongWayCountdown(), 800) << "frame " << f;
    }
}

TEST_F(PhysicsCarShown, ThreeWheelsOffTheRoadRestoreTheSavedState)
{
    struct Case
    {
        const char* name;
        float fromCentrePoint; // where the car turns off, on the centre path
    };
    // The wall band right after the start, and the off-road strip (code 9) before the right wall
    // of centre points 90 to 122.
    const Case cases[] = {
        {"wall_band", 20.0f},
        {"off_road_strip", float(coursegen::circuit_marks::kOFF_ROAD.first) + 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig(kCIRCUIT, 0, {{}});
        rig.start();
        ScriptedDriver driver;
        for (int f = 0; f < 3000
                        && !(rig.actor().pathPosition >= c.fromCentrePoint
                             && rig.actor().pathPosition < c.fromCentrePoint + 5.0f);
             ++f)
            rig.frame(driver.drive(rig.car(), rig.state()));
        ASSERT_GE(rig.actor().pathPosition, c.fromCentrePoint);
        ASSERT_TRUE(rig.car().hasSavedState());
        // Hard right: the car never stays with three wheels there.
        int restored = 0;
        std::vector<_sSerial::_sVector3d> seen;
        for (int f = 0; f < 300; ++f) {
            rig.frame({255, 0, 127});
            const sCarPhysics& p = rig.car().physics();
            int off = 0;
            for (int w = 0; w < 4; ++w)
                off += p.wheelSurface[w] < 16 ? 1 : 0;
            ASSERT_LE(off, 2) << "frame " << f << ": three wheels off the road were kept";
            // Put back: the pose of an earlier frame, exactly.
            const _sSerial::_sVector3d now = rig.state().position;
            for (const _sSerial::_sVector3d& earlier : seen)
                if (earlier.x == now.x && earlier.z == now.z) {
                    ++restored;
                    break;
                }
            seen.push_back(now);
        }
        EXPECT_GT(restored, 0) << "the car was never put back";
    }
}

// Steered into the wall at speed with the brake floored, the car is put back to its saved pose
// frame after frame; the put-back keeps the speed the brake took off, so the car slows down to a
// standstill there instead of standing at the saved speed.
TEST_F(PhysicsCarShown, BrakingWhilePutBackStopsTheCar)
{
    Rig rig(kCIRCUIT, 0, {{}});
    rig.start();
    ScriptedDriver driver;
    // The long straight before the circuit's last corners, at well over 100 km/h.
    for (int f = 0; f < 3000 && rig.car().getPathPosition() < 2200.0f; ++f)
        rig.frame(driver.drive(rig.car(), rig.state()));
    ASSERT_GE(rig.car().getPathPosition(), 2200.0f);
    ASSERT_GT(rig.state().speed, 100.0f);
    ASSERT_TRUE(rig.car().hasSavedState());
    int restored = 0;
    int stoppedFrame = -1;
    std::vector<_sSerial::_sVector3d> seen;
    float previous = rig.car().physics().speed;
    for (int f = 0; f < 900 && stoppedFrame < 0; ++f) {
        rig.frame({0, 255, 127});
        const float speed = rig.car().physics().speed;
        const _sSerial::_sVector3d now = rig.state().position;
        bool putBack = false;
        for (const _sSerial::_sVector3d& earlier : seen)
            putBack = putBack || (earlier.x == now.x && earlier.z == now.z);
        seen.push_back(now);
        if (putBack) {
            ++restored;
            ASSERT_LT(speed, previous) << "frame " << f << ": put back without the brake's loss";
        }
        previous = speed;
        if (speed == 0.0f)
            stoppedFrame = f;
    }
    EXPECT_GT(restored, 0) << "the car was never put back";
    // The brake and the engine stop it there in about 4 s; held to twice that.
    ASSERT_GE(stoppedFrame, 0) << "still at " << rig.state().speed << " km/h after 15 s of braking";
    EXPECT_LT(stoppedFrame, 8 * 60);
}

// The wheels' road codes are read before the wall push moves the car, so a step that pushes it
// keeps the saved state it had: the pushed pose was never checked, and saved it could put the car
// back onto the wall band it leaves from every step. Steps without a push still save theirs.
TEST_F(PhysicsCarShown, APoseTheWallPushedIsNotSavedAsGood)
{
    struct Case
    {
        const char* name;
        float from; // path position where the car turns into the wall at speed
        int steer;
    };
    const Case cases[] = {
        {"left_after_the_first_bends", 600.0f, -128},
        {"right_on_the_long_straight", 2200.0f, 127},
    };
    auto same = [](const _sSerial::_sVector3d& a, const _sSerial::_sVector3d& b) {
        return a.x == b.x && a.y == b.y && a.z == b.z;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig(kCIRCUIT, 0, {{}});
        rig.start();
        ScriptedDriver driver;
        for (int f = 0; f < 3000 && rig.car().getPathPosition() < c.from; ++f)
            rig.frame(driver.drive(rig.car(), rig.state()));
        ASSERT_GE(rig.car().getPathPosition(), c.from);
        ASSERT_TRUE(rig.car().hasSavedState());
        int pushedOnRoad = 0, savedOnRoad = 0;
        sTolvaSnapshot before, after;
        for (int f = 0; f < 600; ++f) {
            rig.car().snapshot(before);
            rig.frame({255, 0, c.steer});
            rig.car().snapshot(after);
            const sCarPhysics& p = rig.car().physics();
            const CAR_GEO& saved = after.dynamic.savedPose;
            bool onRoad = true;
            for (int w = 0; w < 4; ++w)
                onRoad = onRoad && p.wheelSurface[w] >= 16;
            if (!onRoad)
                continue;
            if (p.wallPush[0] != 0.0f || p.wallPush[1] != 0.0f) {
                ++pushedOnRoad;
                ASSERT_TRUE(same(saved.pos, before.dynamic.savedPose.pos)
                            && same(saved.rot, before.dynamic.savedPose.rot))
                    << "frame " << f << ": the pose pushed by (" << p.wallPush[0] << ", "
                    << p.wallPush[1] << ") was saved";
                ASSERT_FALSE(same(saved.pos, rig.car().pose().pos)) << "frame " << f;
            } else {
                ++savedOnRoad;
                ASSERT_TRUE(same(saved.pos, rig.car().pose().pos)
                            && same(saved.rot, rig.car().pose().rot))
                    << "frame " << f << ": four wheels on the road, unpushed, and not saved";
                for (int k = 0; k < 3; ++k)
                    ASSERT_EQ(after.dynamic.savedPhysics.pos[k], p.pos[k]) << "frame " << f;
            }
        }
        EXPECT_GT(pushedOnRoad, 0) << "the wall never pushed the car with its wheels on the road";
        EXPECT_GT(savedOnRoad, 0);
    }
}

TEST_F(PhysicsCarShown, TheJumpFliesAndLands)
{
    Rig rig(kCIRCUIT, 0, {{}});
    rig.start();
    ScriptedDriver driver;
    int takeOff = -1, landed = -1;
    float highest = 0.0f;
    for (int f = 0; f < 2400 && landed < 0; ++f) {
        rig.frame(driver.drive(rig.car(), rig.state()));
        const sCarPhysics& p = rig.car().physics();
        if (takeOff < 0 && p.airborne == 40)
            takeOff = f;
        if (takeOff >= 0 && p.airborne > 0 && p.airborne < 40) {
            // Flying level, never more than 2 over the road the wheels see.
            float road = 0.0f;
            for (int w = 0; w < 4; ++w)
                road += rig.state().colliResult[cCarState::kCOLLI_TIRE + w].vContact.y * 0.25f;
            highest = std::fmax(highest, p.pos[1] - road);
            ASSERT_LE(p.pos[1] - road, 2.0f + 0.5f) << "frame " << f;
            if (!rig.car().isLanded()) {
                ASSERT_EQ(p.pitch, 0.0f) << "frame " << f;
                ASSERT_EQ(p.roll, 0.0f) << "frame " << f;
            }
        }
        if (takeOff >= 0 && rig.car().isLanded()) {
            landed = f;
            EXPECT_NE(rig.car().pose().jump & 0x04, 0) << "the published pose misses the landing";
        }
    }
    ASSERT_GE(takeOff, 0) << "the car never met the code-28 surface";
    ASSERT_GE(landed, 0) << "the car never landed";
    EXPECT_GT(landed, takeOff);
    EXPECT_GT(highest, 0.3f) << "the body never left the road";
}

TEST_F(PhysicsCarShown, TheStepLengthIsClamped)
{
    Rig rig(kCIRCUIT, 0, {{}});
    rig.start();
    // The first tick after init has no previous clock.
    rig.frame(kFLOORED);
    EXPECT_FLOAT_EQ(rig.car().physics().dt, 0.008333334f);
    rig.frame(kFLOORED);
    EXPECT_NEAR(rig.car().physics().dt, 1.0f / 60.0f, 0.0011f);
    struct Case
    {
        const char* name;
        uint32_t elapsedMs;
        float dt;
    };
    const Case cases[] = {
        {"stalled_frame", 5000, 1.0f},
        {"one_second", 1000, 1.0f},
        {"short_frame", 2, 0.008333334f},
        {"clock_backwards", 0xFFFFFF00u, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rig.frameAfter(c.elapsedMs, kFLOORED);
        EXPECT_FLOAT_EQ(rig.car().physics().dt, c.dt);
        EXPECT_TRUE(std::isfinite(rig.state().position.x));
    }
}

// The race clock the cars tick on may read below 0: an online race counts from the match
// server's start time, on the server's clock, which leads the frame clock by the host's uptime
// (here the 12,832,601 ms a run measured) less the program's. The physics car and the rival step
// by the frame's length on it all the same (read as no previous tick, each step was the
// shortest, 1/120 s: the car made 8 ms of way in each 18 ms frame of a loaded machine), and the
// car drives the same lap, to the bit, as on a clock from 0.
TEST_F(PhysicsCarShown, TheStepLengthIsTheFramesWhateverTheClockReads)
{
    Audio audio;
    const int32_t origins[] = {0, -12832601, -1000, INT32_MIN + 100000};
    std::vector<TraceRow> first;
    for (const int32_t origin : origins) {
        SCOPED_TRACE(origin);
        Rig rig(kCIRCUIT, 0, {{}, {kOTHER_CAR, 0, CAR_DRIVE_PLAYER, 1}});
        // The actor clock moved by the origin, the race time kept.
        cRace& race = rig.race();
        const int32_t raceTime = race.getRaceTime();
        race.setClock(int32_t(uint32_t(race.getStartTime()) - uint32_t(origin)),
                      int32_t(uint32_t(race.getTimeOffset()) + uint32_t(origin)));
        ASSERT_EQ(race.getActorClock(), origin);
        ASSERT_EQ(race.getRaceTime(), raceTime);
        rig.start();
        // The first tick has no previous one.
        rig.frameAfter(25, kFLOORED);
        EXPECT_FLOAT_EQ(rig.car().physics().dt, 1.0f / 120.0f);
        EXPECT_FLOAT_EQ(rig.rival().physics->dt, 1.0f / 120.0f);
        for (const uint32_t ms : {25u, 18u, 40u}) {
            rig.frameAfter(ms, kFLOORED);
            EXPECT_FLOAT_EQ(rig.car().physics().dt, float(ms) * 0.001f) << ms << " ms";
            EXPECT_FLOAT_EQ(rig.rival().physics->dt, float(ms) * 0.001f) << ms << " ms";
        }
        std::vector<TraceRow> rows;
        for (int f = 0; f < 240; ++f) {
            rig.frameAfter(17, kFLOORED);
            rows.push_back(rig.traceRow());
        }
        if (first.empty()) {
            first = rows;
            continue;
        }
        for (size_t f = 0; f < rows.size(); ++f) {
            ASSERT_EQ(rows[f].position[0], first[f].position[0]) << "frame " << f;
            ASSERT_EQ(rows[f].position[2], first[f].position[2]) << "frame " << f;
            ASSERT_EQ(rows[f].speed, first[f].speed) << "frame " << f;
        }
    }
}

TEST_F(PhysicsCarShown, CatchUpActsInTheVersusModes)
{
    struct Case
    {
        const char* name;
        cGameSession::SESSION_MODE mode;
        float difference;
        bool active;
    };
    const Case cases[] = {
        {"in_shop_behind", cGameSession::SESSION_MODE_STORE_VERSUS, -100.0f, true},
        {"online_behind", cGameSession::SESSION_MODE_ONLINE_BATTLE, -100.0f, true},
        {"in_shop_ahead", cGameSession::SESSION_MODE_STORE_VERSUS, 50.0f, false},
        {"story_behind", cGameSession::SESSION_MODE_STORY, -100.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cGameSession session;
        cGameSession::_pInstance = &session;
        session.setMode(c.mode);
        {
            Rig rig(kCIRCUIT, 0, {{}});
            session.setRace(&rig.race());
            rig.race().setCatchUpEnabled(true);
            rig.start();
            ScriptedDriver driver;
            for (int f = 0; f < 300; ++f) {
                rig.race().setDifference(c.difference);
                rig.frame(driver.drive(rig.car(), rig.state()));
            }
            const sCarPhysics& p = rig.car().physics();
            EXPECT_EQ(p.catchUpActive, c.active);
            if (c.active)
                EXPECT_GT(p.catchUp, 1.0f) << "the factor did not rise";
            else
                EXPECT_FLOAT_EQ(p.catchUp, 1.0f);
            session.setRace(nullptr);
        }
        cGameSession::_pInstance = nullptr;
    }
}

// The rough stretch of the circuit: code 45 on the left lanes, 47 on the right ones, so a car on
// the centre line has a wheel pair on each. Each wheel on 45 costs 0.03 m/s a step while the
// speed ratio is between 0.1 and 0.5, each on 47 0.01 above 0.1; the pose step leaves that loss
// for the next driving step, and on the plain lanes it leaves none. The same drive (the same
// controls every frame) is then run again with that loss taken away before every driving step:
// identical up to the stretch, faster after it.
TEST_F(PhysicsCarShown, TheRoughStretchCostsSpeed)
{
    namespace marks = coursegen::circuit_marks;
    struct Case
    {
        const char* name;
        float targetRatio; // gas while the speed ratio is below this
        bool lowCostsToo;  // the code-45 wheels cost speed on the stretch
    };
    const Case cases[] = {
        {"part_throttle", 0.3f, true},
        {"floored", 10.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Controls> drive;
        std::vector<TraceRow> trace;
        int wheelsLow = 0, wheelsRight = 0, costedLow = 0, firstRough = -1;
        float lossSum = 0.0f, roughSpeed = 0.0f;
        {
            Rig rig(kCIRCUIT, 0, {{}});
            rig.start();
            ScriptedDriver driver;
            // Until 30 frames past the stretch.
            int past = 0;
            for (int f = 0; f < 4000 && past < 30; ++f) {
                Controls controls = driver.drive(rig.car(), rig.state());
                controls.gas = rig.car().physics().speedRatio < c.targetRatio ? 255 : 0;
                rig.frame(controls);
                drive.push_back(controls);
                trace.push_back(rig.traceRow());
                const sCarPhysics& p = rig.car().physics();
                float expected = 0.0f;
                int low = 0, right = 0;
                for (int w = 0; w < 4; ++w) {
                    if (p.wheelSurface[w] == marks::kROUGH_LEFT) {
                        ++low;
                        if (p.speedRatio > 0.1f && p.speedRatio < 0.5f) {
                            expected += 0.03f;
                            ++costedLow;
                        }
                    }
                    if (p.wheelSurface[w] == marks::kROUGH_RIGHT) {
                        ++right;
                        if (p.speedRatio > 0.1f)
                            expected += 0.01f;
                    }
                }
                ASSERT_FLOAT_EQ(p.speedLoss, expected)
                    << "frame " << f << ": " << low << " wheels on 45, " << right
                    << " on 47, ratio " << p.speedRatio;
                wheelsLow += low;
                wheelsRight += right;
                lossSum += expected;
                if (firstRough < 0 && low + right > 0)
                    firstRough = f;
                past = firstRough >= 0 && low + right == 0 ? past + 1 : 0;
            }
            ASSERT_GE(firstRough, 0) << "the car never met the rough stretch; path position "
                                     << rig.actor().pathPosition;
            roughSpeed = rig.car().physics().speed;
        }
        EXPECT_GT(firstRough, 60);
        // The floored car takes the stretch on its right lanes.
        EXPECT_GT(c.lowCostsToo ? wheelsLow : wheelsRight, 0);
        if (c.lowCostsToo)
            EXPECT_GT(costedLow, 0) << "no code-45 wheel within the speed-ratio window";
        else
            EXPECT_EQ(costedLow, 0) << "the speed ratio fell below 0.5 on the stretch";
        ASSERT_GT(lossSum, 0.0f);

        Rig plain(kCIRCUIT, 0, {{}});
        plain.start();
        for (size_t f = 0; f < drive.size(); ++f) {
            plain.frame(drive[f]);
            if (int(f) < firstRough) {
                ASSERT_EQ(traceBytes({plain.traceRow()}), traceBytes({trace[f]})) << "frame " << f;
            }
            // The same drive without the surface's cost.
            plain.car().physics().speedLoss = 0.0f;
        }
        // Most of the loss is still missing from the speed past the stretch.
        const float behind = plain.car().physics().speed - roughSpeed;
        RecordProperty(std::string(c.name) + "_loss", std::to_string(lossSum));
        RecordProperty(std::string(c.name) + "_behind", std::to_string(behind));
        EXPECT_GT(behind, 0.5f * lossSum) << "loss " << lossSum << " m/s";
        EXPECT_LT(behind, 1.5f * lossSum) << "loss " << lossSum << " m/s";
    }
}

} // namespace physics_car_shown_test
