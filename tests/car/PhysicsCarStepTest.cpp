// The driving step's own numbers: the rates, factors, thresholds and dampings the physics car's
// and the rival's steps apply, each checked as the value it gives on a frame of a lap (from the
// state before and after the frame) or on one step of a state set up for it, so a changed
// constant fails with the quantity it moved.
#include "car/OtherCarPath.h"
#include "car/PhysicsTables.h"
#include "car/RivalTables.h"
#include "car/TolvaMath.h"
#include "carmodel/state/cCarState.h"
#include "engine/scene/math/sRandom.h"
#include "player/cGameSession.h"
#include "tests/car/CarHarness.h"
#include "tests/car/GoldenTrace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace physics_car_step_test {

using namespace car_harness;
using namespace tolva_math;

class PhysicsCarStep : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        std::string error;
        ASSERT_TRUE(Data::setUp(&error)) << error;
    }
    static void TearDownTestSuite() { Data::leave(); }
};

// Within float rounding of the same formula (a changed constant moves the value far more).
bool near(float expected, float actual)
{
    return std::fabs(expected - actual) <= 1.0e-5f * std::fmax(1.0f, std::fabs(expected));
}

// What a frame gives the checks: the physics state before and after it, and the cars.
struct CarFrame
{
    const sCarPhysics& before;
    const sCarPhysics& after;
    const cTolvaCar& car;
    float pathBefore; // the path position the guidance of the frame saw
    const cCarState& state;
};

// The horizontal distance a wheel moved over the frame, as km/h at 60 steps a second:
// distance x dt x 60^4 / 1000.
float wheelSpeedOf(const CarFrame& f, int w)
{
    const float dx = f.after.wheelPos[w][0] - f.before.wheelPos[w][0];
    const float dz = f.after.wheelPos[w][2] - f.before.wheelPos[w][2];
    return std::sqrt(dx * dx + dz * dz) * f.after.dt * 12960.0f;
}

struct CarCheck
{
    const char* name;
    // Whether the frame is one the check applies to.
    std::function<bool(const CarFrame&)> applies;
    // The expected value and the value the step gave.
    std::function<float(const CarFrame&)> expected;
    std::function<float(const CarFrame&)> actual;
};

// Whether the frame just run put the car back rather than stepped it: three wheels off the road
// codes put the last good state back, and a hard wall hit puts the car back onto the path.
bool putBack(Rig& rig, const sCarPhysics& before)
{
    int offRoad = 0;
    for (int w = 0; w < 4; ++w) {
        const cCrsColliResult& r = rig.state().colliResult[cCarState::kCOLLI_TIRE + w];
        offRoad += (r.bHit ? (r.ulAttribute & 0xFF) : 0u) < 16u ? 1 : 0;
    }
    return offRoad > 2 || before.hardWall;
}

const float* gearsOf(const sCarPhysics& p) { return gearRecordOf(p.course, shiftRowOf(p.carIndex & 31).gearSet); }

// The formulas of the driving step for the frames of a lap. The pose step of the same tick does
// not touch these fields (only its fall-back to a saved state would, and the lap keeps the road).
std::vector<CarCheck> carChecks()
{
    auto always = [](const CarFrame&) { return true; };
    return {
        {"yaw_rate_increment", [](const CarFrame& f) { return f.after.speedRatio != 0.0f; },
         [](const CarFrame& f) {
             const sCarPhysics& p = f.after;
             const int car = p.carIndex & 31;
             const float b = std::fmin(((1.0f - p.throttle) * 0.6f + 1.0f) * std::fmin(p.speedRatio * 2.55f, 1.0f)
                                           * (p.brake * 0.5f + 1.0f),
                                       1.0f);
             const float a = clampf(p.steering * kPI_F / 6.0f, -kPI_F / 6.0f, kPI_F / 6.0f);
             return a * b * 0.85f * 1.3f * p.dt * 5.76f * 1.23f * 0.854f * CarSetddry[car] * CourseSetddry[p.course & 7];
         },
         [](const CarFrame& f) { return f.after.yawRateSteer; }},
        {"yaw_accumulates_the_rate", [](const CarFrame& f) { return f.after.speedRatio != 0.0f; },
         [](const CarFrame& f) {
             return f.before.yawAcc + clampf(f.before.yawRate + f.after.yawRateSteer, -kPI_F / 4.0f, kPI_F / 4.0f);
         },
         [](const CarFrame& f) { return f.after.yawAcc; }},
        {"yaw_rate_damping", [](const CarFrame& f) { return f.after.speedRatio != 0.0f; },
         [](const CarFrame& f) {
             const float y = clampf(f.before.yawRate + f.after.yawRateSteer, -kPI_F / 4.0f, kPI_F / 4.0f);
             const float s = f.after.speedRatio;
             const float r = std::fabs(y) * (1.0f - std::fmin(s * s * 1.1f * 0.9f * 0.1f, 0.01f));
             return towardZero(y, r * f.after.dt * 60.0f);
         },
         [](const CarFrame& f) { return f.after.yawRate; }},
        {"slip_angle", always,
         [](const CarFrame& f) { return f.after.steering * 0.4487989505f + f.after.yawAcc - f.before.bodyHeading; },
         [](const CarFrame& f) { return f.after.slipAngle; }},
        {"slide_increment", [](const CarFrame& f) { return !f.after.wet && !f.after.onCode32; },
         [](const CarFrame& f) {
             const sCarPhysics& p = f.after;
             const int cd = cdIndex(f.car.getCourseDirection());
             return 0.9f * 60.0f * 1.3f * p.slipAngle * 0.00111f * p.dt * 3.68f * 0.8f
                    * (1.0f - (1.0f - SetddFai[cd]) * p.counterSmoothedShare * p.throttle)
                    * CarSetddfai[p.carIndex & 31] * CourseSetddfai[p.course & 7] * p.grip;
         },
         [](const CarFrame& f) { return f.after.slideInc; }},
        {"slide_rate_damping", always,
         [](const CarFrame& f) {
             const float r = f.before.slideRate + f.after.slideInc;
             return towardZero(r, 0.15f * std::fabs(r) * f.after.dt * 60.0f);
         },
         [](const CarFrame& f) { return f.after.slideRate; }},
        {"steering_filter", always,
         [](const CarFrame& f) {
             const float c = clampf(f.after.counterSmoothed / 140.0f, -0.6f, 0.6f);
             const float s = f.before.steering;
             return clampf(s + (c + float(f.car._nSteerInput) / 180.0f - s) / CarSetSteerDelay[f.after.carIndex & 31],
                           -1.0f, 1.0f);
         },
         [](const CarFrame& f) { return f.after.steering; }},
        {"pull_weight", [](const CarFrame& f) { return f.after.slide <= 5.5f && f.car.getStartPathIndex() < f.pathBefore; },
         [](const CarFrame& f) {
             const int cd = cdIndex(f.car.getCourseDirection());
             return std::fmin(HandlePathLimit[cd], std::fabs(f.after.steering * f.after.grip)) * -43.3f + 20.0f;
         },
         [](const CarFrame& f) { return f.after.pullWeight; }},
        {"cornering_complement", always,
         [](const CarFrame& f) {
             const int cd = cdIndex(f.car.getCourseDirection());
             const float e = f.car.getHeadingError();
             return 1.0f - clampf(20.0f * clampf(e - 0.3f * ForcePenaCourner[cd], 0.0f, 1.0f)
                                      * clampf(f.after.speedRatio - 0.48f * ForcePenaVRate[cd], 0.0f, 1.0f),
                                  0.0f, 1.0f);
         },
         [](const CarFrame& f) { return f.car.getCornerComplement(); }},
        {"revs_rate_in_gear", [](const CarFrame& f) { return f.after.gear >= 1 && f.after.revsRate != 0.0f; },
         [](const CarFrame& f) {
             const float* R = gearsOf(f.after);
             const int g = f.after.gear;
             return f.after.targetRevs > f.after.revs - f.after.revsRate ? 60.0f * R[8 + g] * 0.1f * f.after.dt
                                                                           : 60.0f * R[15 + g] * -0.1f * f.after.dt;
         },
         [](const CarFrame& f) { return f.after.revsRate; }},
        {"target_revs", always,
         [](const CarFrame& f) {
             const float a = (f.after.gear != 0 && f.after.throttle > 0.1f) ? 1.0f : f.after.throttle;
             return 800.0f + a * (10000.0f - 800.0f - 500.0f);
         },
         [](const CarFrame& f) { return f.after.targetRevs; }},
        // The engine drives the speed half-way toward the gear's speed at the new revs: what is
        // left after the step equals the change made.
        {"engine_drives_half_way", [](const CarFrame& f) { return f.after.gear >= 1 && f.after.speed > 0.0f; },
         [](const CarFrame& f) {
             const float* R = gearsOf(f.after);
             return R[1 + f.after.gear] * (f.after.revs / 10000.0f) * f.after.topSpeed - f.after.speed;
         },
         [](const CarFrame& f) { return f.after.speedChange; }},
        {"shown_revs_follow_a_fifth", [](const CarFrame& f) { return !f.after.limiter; },
         [](const CarFrame& f) {
             const sCarPhysics& p = f.after;
             const float v = shiftRowOf(p.carIndex & 31).redline;
             const float extra = std::fmax(p.launchRevs, std::fmin(std::fmax(v + 1500.0f - f.before.shownRevs, 0.0f), 2600.0f)
                                                             / 50.0f * std::fabs(p.counterSmoothed));
             const float goal = std::fmax(800.0f, extra + std::fmax(800.0f, p.revs));
             return f.before.shownRevs + (goal - f.before.shownRevs) * 0.2f;
         },
         [](const CarFrame& f) { return f.after.shownRevs; }},
        {"tacho_needle", always,
         [](const CarFrame& f) { return f.before.needle + (f.after.shownRevs - f.before.needle) * 0.27f; },
         [](const CarFrame& f) { return f.after.needle; }},
        // Frames whose target decayed to 0 leave its value before the decay open.
        {"counter_steer_smoothing", [](const CarFrame& f) { return f.after.counterTarget != 0.0f; },
         [](const CarFrame& f) {
             // The target the step set is the decayed value plus what the decay took.
             const float decay = 0.27f * f.after.dt * 60.0f;
             const float target = f.after.counterTarget + (f.after.counterTarget > 0.0f ? decay : -decay);
             return f.before.counterSmoothed + (target - f.before.counterSmoothed) * 0.02f;
         },
         [](const CarFrame& f) { return f.after.counterSmoothed; }},
        {"motion_along_the_travel", [](const CarFrame& f) { return f.after.speed > 0.0f; },
         [](const CarFrame& f) { return -std::sin(f.after.travelDir) * f.after.speed * f.after.catchUp * f.after.dt; },
         [](const CarFrame& f) { return f.after.move[0]; }},
        {"stroke_change", always,
         [](const CarFrame& f) {
             const sCarPhysics& p = f.after;
             const float dot = p.accel[0] * p.wheelOffset[0][0] + p.accel[1] * p.wheelOffset[0][1]
                               + p.accel[2] * p.wheelOffset[0][2];
             return (clampf(2.0f * dot, -0.1f, 0.1f) - f.before.susStroke[0]) * 0.7f;
         },
         [](const CarFrame& f) { return f.after.strokeChange[0]; }},
        {"wheel_speed", always, [](const CarFrame& f) { return wheelSpeedOf(f, 1); },
         [](const CarFrame& f) { return f.after.wheelSpeed[1]; }},
        {"tyre_travel_is_the_wheel_speed_to_240", [](const CarFrame& f) { return f.after.wheelSpeed[2] > 1.0f; },
         [](const CarFrame& f) { return clampf(wheelSpeedOf(f, 2), 0.0f, 240.0f); },
         [](const CarFrame& f) { return f.state.tireTravel[2]; }},
        {"stroke_speed_damping", always,
         [](const CarFrame& f) {
             const float speed = clampf(f.before.strokeSpeed[0] + f.after.strokeChange[0], -0.002f, 0.002f);
             return speed * 0.92f;
         },
         [](const CarFrame& f) { return f.after.strokeSpeed[0]; }},
    };
}

TEST_F(PhysicsCarStep, EveryFrameOfALapFollowsTheStepsFormulas)
{
    Rig rig(kCIRCUIT, 0, {{kTEST_CAR}});
    // The countdown with the pedal floored (the launch revs), then the lap with a stretch of
    // braking.
    rig.setCondition(0, cActor::ACTOR_CONDITION_RACE);
    rig.setCondition(0, cActor::ACTOR_CONDITION_STANDING);
    for (int f = 0; f < 60; ++f)
        rig.frame({255, 0, 0});
    rig.start();
    ScriptedDriver driver;
    const std::vector<CarCheck> checks = carChecks();
    std::vector<int> applied(checks.size(), 0), failed(checks.size(), 0);
    int turning = 0, counterSteering = 0, restored = 0;
    for (int f = 0; f < 1500; ++f) {
        const sCarPhysics before = rig.car().physics();
        const float pathBefore = rig.car().getPathPosition();
        Controls c = driver.drive(rig.car(), rig.state());
        if (f >= 700 && f < 760) {
            c.gas = 0;
            c.brake = 200;
        }
        rig.frame(c);
        const sCarPhysics& after = rig.car().physics();
        const CarFrame frame{before, after, rig.car(), pathBefore, rig.state()};
        if (putBack(rig, before)) {
            ++restored;
            continue;
        }
        for (size_t i = 0; i < checks.size(); ++i) {
            if (!checks[i].applies(frame))
                continue;
            ++applied[i];
            const float e = checks[i].expected(frame), a = checks[i].actual(frame);
            if (!near(e, a) && failed[i]++ < 2)
                ADD_FAILURE() << checks[i].name << " at frame " << rig.frames() << ": expected " << e << ", the step gave " << a;
        }
        turning += after.yawRateSteer != 0.0f ? 1 : 0;
        counterSteering += after.counterSmoothed != 0.0f ? 1 : 0;
    }
    for (size_t i = 0; i < checks.size(); ++i) {
        EXPECT_GT(applied[i], 100) << checks[i].name << " was checked on too few frames";
        EXPECT_EQ(failed[i], 0) << checks[i].name << " failed on " << failed[i] << " frames";
    }
    EXPECT_LT(restored, 10) << "the lap left the road or hit hard walls";
    // The lap exercises what the formulas weigh.
    EXPECT_GT(turning, 200);
    EXPECT_GT(counterSteering, 100);
}

// ---- single steps of a set-up state ----

// A racing car at speed on the straight after the grid, its pedals held for two frames.
struct StepBench
{
    Rig rig{kCIRCUIT, 0, {{kTEST_CAR}}};
    StepBench(const Controls& controls)
    {
        rig.start();
        ScriptedDriver driver;
        for (int f = 0; f < 240; ++f)
            rig.frame(driver.drive(rig.car(), rig.state()));
        for (int f = 0; f < 2; ++f) {
            Controls c = driver.drive(rig.car(), rig.state());
            c.gas = controls.gas;
            c.brake = controls.brake;
            rig.frame(c);
        }
    }
    sCarPhysics& p() { return rig.car().physics(); }
    // One driving step of 1/60 s.
    void step()
    {
        rig.car()._fStepLength = 1.0f / 60.0f;
        rig.car().execTolvaCar();
    }
};

TEST_F(PhysicsCarStep, TheAutomaticShiftsDownOnlyFivePercentBelowTheGearsShare)
{
    struct Case
    {
        const char* name;
        int32_t gear;
        // The speed ratio as a share of R[0] x R[3], the upper bound of second gear.
        float share;
        int32_t expected;
    };
    const Case cases[] = {
        {"just_under_second_stays_in_third", 3, 0.96f, 3},
        {"six_percent_under_shifts_to_second", 3, 0.94f, 2},
        {"at_95_percent_shifts", 3, 0.9499f, 2},
        {"above_second_shifts_up_at_once", 2, 1.01f, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StepBench bench({255, 0, 0});
        sCarPhysics& p = bench.p();
        ASSERT_FALSE(p.manual);
        const float* R = gearsOf(p);
        ASSERT_LT(R[0] * R[2], 0.9f * R[0] * R[3]) << "second gear's band is too narrow for the cases";
        p.gear = c.gear;
        p.shiftTimer = 0;
        p.speed = c.share * R[0] * R[3] * p.topSpeed;
        bench.step();
        EXPECT_EQ(p.gear, c.expected) << "speed ratio " << p.speedRatio << " against " << R[0] * R[3];
    }
}

// The speed loss of a step on the straight, from the speed before and after it: the engine
// drives the speed half-way toward the gear's speed from the speed less the loss.
TEST_F(PhysicsCarStep, BrakeDragAndSlideMakeTheSpeedLoss)
{
    struct Case
    {
        const char* name;
        uint8_t gas, brake;
        float slideRate; // before the step
        // Wall-contact frames before the step: above 60 x the course's rule time the path
        // guidance adds 3.2 to the loss before the speed step takes it, clamped to 3.
        int32_t wallFrames;
    };
    const Case cases[] = {
        {"drag_only", 255, 0, 0.0f, 0},
        {"half_brake", 255, 127, 0.0f, 0},
        {"sliding", 255, 0, 0.004f, 0},
        {"braking_and_sliding", 200, 222, -0.003f, 0},
        {"wall_rule_before_the_speed", 255, 0, 0.0f, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StepBench bench({c.gas, c.brake, 0});
        sCarPhysics& p = bench.p();
        p.speedLoss = p.scrub = p.slide = p.slideMemory = 0.0f;
        p.wallPush[0] = p.wallPush[1] = 0.0f;
        p.slideRate = c.slideRate;
        p.wallFrames = c.wallFrames;
        const int32_t extraBefore = p.extraCounter;
        const float speedBefore = p.speed;
        bench.step();
        if (c.wallFrames > 0) {
            EXPECT_EQ(p.wallFrames, 0);
            EXPECT_EQ(p.extraCounter, extraBefore + 1);
        }
        ASSERT_EQ(bench.rig.car().getCornerComplement(), 1.0f) << "no cornering penalty on the straight";
        ASSERT_GE(p.gear, 1);
        ASSERT_GT(p.speedRatio, 0.1f);
        const float* R = gearsOf(p);
        const float drive = R[1 + p.gear] * (p.revs / 10000.0f) * p.topSpeed;
        const float loss = drive + speedBefore - 2.0f * p.speed;
        float expected = (1.0f - p.speedRatio) * p.brake * 0.07f + p.speedRatio * 0.001f + std::fabs(p.slideRate * 1.6f)
                         + p.slide / 700.0f;
        if (c.wallFrames > 0)
            expected = 3.0f;
        EXPECT_NEAR(loss, expected, 2.0e-5f) << "brake " << p.brake << ", speed ratio " << p.speedRatio
                                             << ", slide rate " << p.slideRate;
        EXPECT_EQ(p.speedLoss, 0.0f) << "the loss is consumed by the step";
    }
}

// In the versus modes a slide past 7, with the race difference (clamped to -200..0) above -60,
// sets the catch-up factor back to 1 for the step's motion; otherwise the factor keeps the value
// the catch-up step eased it to. With no race the catch-up is off and eases toward 1.
TEST_F(PhysicsCarStep, ASlidePastSevenTakesTheCatchUpBackToOneInAVersusRace)
{
    struct Case
    {
        const char* name;
        float slide, difference;
        bool reset;
    };
    const Case cases[] = {
        {"just_past_seven", 7.01f, 0.0f, true},
        {"just_under_seven", 6.99f, 0.0f, false},
        {"at_seven", 7.0f, 0.0f, false},
        {"ahead_counts_as_level", 7.01f, 40.0f, true},
        {"behind_less_than_60", 7.01f, -59.0f, true},
        {"behind_more_than_60", 7.01f, -61.0f, false},
    };
    constexpr float kBEFORE = 1.3f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StepBench bench({255, 0, 0});
        const ModeSession versus(cGameSession::SESSION_MODE_STORE_VERSUS);
        sCarPhysics& p = bench.p();
        cTolvaCar& car = bench.rig.car();
        const int cd = cdIndex(car.getCourseDirection());
        p.slide = c.slide;
        p.slideMemory = 0.0f;
        p.raceDifference = c.difference;
        p.wallFrames = 0;
        p.catchUp = kBEFORE;
        bench.step();
        ASSERT_FALSE(p.catchUpActive) << "no race, no catch-up";
        const float rate = p.course == 0 ? 0.01f * 0.18f : 0.01f * 0.12f;
        const float eased =
            kBEFORE + (1.0f - kBEFORE) * rate * car.getCatchUpScale(1) * Boost_acc[cd];
        EXPECT_FLOAT_EQ(p.catchUp, c.reset ? 1.0f : eased);
    }
}

// The versus wall scrub's speed loss, s x 32 with s = (|wall push x| + |wall push z|) / 2, is
// taken only while the car-to-car push (|x| + |z|) stays under 0.0175; outside the versus modes
// it is taken whatever the push. The scrub builds by s x 50 either way, and a 700th of it is
// lost the same step.
TEST_F(PhysicsCarStep, TheVersusWallLossStopsAtACarPushOf0_0175)
{
    struct Case
    {
        const char* name;
        int32_t mode;
        float pushX, pushZ; // the car-to-car push before the step
        bool wallLoss;
    };
    const Case cases[] = {
        {"versus_no_contact", cGameSession::SESSION_MODE_STORE_VERSUS, 0.0f, 0.0f, true},
        {"versus_push_just_under", cGameSession::SESSION_MODE_STORE_VERSUS, 0.01f, -0.0074f, true},
        {"versus_push_just_over", cGameSession::SESSION_MODE_STORE_VERSUS, 0.01f, -0.0076f, false},
        {"online_push_just_over", cGameSession::SESSION_MODE_ONLINE_BATTLE, -0.0176f, 0.0f, false},
        {"story_push_over", cGameSession::SESSION_MODE_STORY, 0.01f, -0.0076f, true},
    };
    constexpr float kWALL_PUSH = 0.004f; // s = 0.004
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StepBench bench({255, 0, 0});
        const ModeSession session(c.mode);
        sCarPhysics& p = bench.p();
        p.speedLoss = p.scrub = p.slide = p.slideMemory = p.slideRate = 0.0f;
        p.raceDifference = 0.0f;
        p.wallFrames = 0;
        p.wallPush[0] = kWALL_PUSH;
        p.wallPush[1] = -kWALL_PUSH;
        p.carPush[0] = c.pushX;
        p.carPush[1] = c.pushZ;
        const float speedBefore = p.speed;
        bench.step();
        ASSERT_EQ(bench.rig.car().getCornerComplement(), 1.0f)
            << "no cornering penalty on the straight";
        ASSERT_FALSE(p.catchUpActive);
        ASSERT_GE(p.gear, 1);
        ASSERT_GT(p.speedRatio, 0.1f);
        const float s = kWALL_PUSH;
        const float* R = gearsOf(p);
        const float drive = R[1 + p.gear] * (p.revs / 10000.0f) * p.topSpeed;
        const float loss = drive + speedBefore - 2.0f * p.speed;
        const float expected =
            p.speedRatio * 0.001f + (c.wallLoss ? s * 32.0f : 0.0f) + s * 50.0f / 700.0f;
        EXPECT_NEAR(loss, expected, 2.0e-5f) << "speed ratio " << p.speedRatio;
        EXPECT_FLOAT_EQ(p.scrub, s * 50.0f * (1.0f - 1.0f / 700.0f));
    }
}

TEST_F(PhysicsCarStep, TheCounterSteerTargetIsSmoothedAndDecays)
{
    StepBench bench({255, 0, 0});
    sCarPhysics& p = bench.p();
    // No event sets a target of its own in this step.
    p.slide = 0.0f;
    for (float& h : p.steerHistory)
        h = 0.0f;
    p.shiftTimer = 0;
    p.counterTarget = 100.0f;
    p.counterSmoothed = 10.0f;
    bench.step();
    EXPECT_FLOAT_EQ(p.counterSmoothed, 10.0f + 90.0f * 0.02f);
    EXPECT_FLOAT_EQ(p.counterTarget, 100.0f - 0.27f);
    EXPECT_FLOAT_EQ(p.counterShare, p.counterTarget / 114.3f);
}

TEST_F(PhysicsCarStep, LaunchRevsFallTwoPercentAStepWhileRacingAndLiftTheShownRevs)
{
    // The grid's input lock keeps the player's launch revs at 0 in a race: set them.
    StepBench bench({255, 0, 0});
    sCarPhysics& p = bench.p();
    p.counterTarget = p.counterSmoothed = 0.0f;
    p.slide = 0.0f;
    for (float& h : p.steerHistory)
        h = 0.0f;
    p.launchRevs = 9000.0f;
    const float shownBefore = p.shownRevs;
    bench.step();
    EXPECT_FLOAT_EQ(p.launchRevs, 9000.0f * 0.98f);
    ASSERT_FALSE(p.limiter);
    // The shown revs follow a fifth of the way toward the launch revs over the engine's.
    EXPECT_FLOAT_EQ(p.shownRevs, shownBefore + (std::fmax(800.0f, 8820.0f + std::fmax(800.0f, p.revs)) - shownBefore) * 0.2f);
}

TEST_F(PhysicsCarStep, TheSuspensionSpringSettlesAtItsRates)
{
    // Without a change of motion the target is 0: the stroke is pulled back at 0.7 of its
    // offset, the stroke speed clamped to 0.002 and damped by 0.92.
    struct Case
    {
        const char* name;
        float stroke;
        float strokeSpeed; // after the step, before its damping
    };
    const Case cases[] = {
        {"small_offset", 0.001f, -0.0007f},
        {"clamped_speed", 0.01f, -0.002f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StepBench bench({255, 0, 0});
        sCarPhysics& p = bench.p();
        for (int k = 0; k < 3; ++k)
            p.move[k] = p.prevMove[k];
        p.susStroke[0] = c.stroke;
        p.strokeSpeed[0] = 0.0f;
        bench.rig.car().execMCar();
        EXPECT_FLOAT_EQ(p.strokeChange[0], -c.stroke * 0.7f);
        EXPECT_FLOAT_EQ(p.susStroke[0], c.stroke + c.strokeSpeed);
        EXPECT_FLOAT_EQ(p.strokeSpeed[0], c.strokeSpeed * 0.92f);
        EXPECT_FLOAT_EQ(p.susDeflection[0], p.susStroke[0] / 0.04f);
    }
}

// The cornering penalty, which no bend of the generated roads reaches (their heading error stays
// under 0.3 x ForcePenaCourner): the golden slide's flying start into its jogged guide path, the
// wheel turned into it. On
// every frame the complement is the formula's value; the slide it builds is 42 x SpeedPenaSecond
// x (1 - k) more, less a 700th, less the slide memory; the grip falls past ForcePenaUnderStart
// and the pull weakens to 40 past 5.5.
TEST_F(PhysicsCarStep, TheCorneringPenaltyBuildsTheSlideAndTakesTheGrip)
{
    Rig rig(kCIRCUIT, 0, {{kTEST_CAR}});
    for (int first : golden::kJOG_FIRST)
        golden::jog(rig.car()._pPath, first);
    rig.start();
    ScriptedDriver driver;
    cTolvaCar& car = rig.car();
    const int cd = cdIndex(car.getCourseDirection());
    const float u = ForcePenaUnderStart[cd];
    int penalised = 0, slid = 0, gripLost = 0, gripFloor = 0, weakPull = 0, restored = 0;
    for (int f = 1; f <= golden::kSLIDE_FRAMES; ++f) {
        Controls c = driver.drive(car, rig.state());
        if (f >= golden::kSLIDE_STEER_FIRST && f < golden::kSLIDE_STEER_LAST)
            c.steer = 127;
        if (f == 1) {
            car.physics().speed = golden::kSLIDE_START_SPEED * car.physics().topSpeed;
            car.physics().revs = 7000.0f;
        }
        const sCarPhysics before = car.physics();
        const float pathBefore = car.getPathPosition();
        rig.frame(c);
        const sCarPhysics& p = car.physics();
        SCOPED_TRACE("frame " + std::to_string(f));
        // The steered car meets the wall.
        if (putBack(rig, before)) {
            ++restored;
            continue;
        }
        const float e = car.getHeadingError(), k = car.getCornerComplement();
        const float formula = 1.0f - clampf(20.0f * clampf(e - 0.3f * ForcePenaCourner[cd], 0.0f, 1.0f)
                                                * clampf(p.speedRatio - 0.48f * ForcePenaVRate[cd], 0.0f, 1.0f),
                                            0.0f, 1.0f);
        ASSERT_TRUE(near(formula, k)) << "heading error " << e << ", speed ratio " << p.speedRatio;
        penalised += k < 1.0f ? 1 : 0;
        // The slide on the floored throttle (no slide memory added), above the memory's 4.
        const float built = clampf(before.slide + (1.0f - k) * SpeedPenaSecond[cd] * 42.0f, 0.0f, 13.0f);
        if (k < 1.0f && built >= 4.0f && p.throttle > 0.0f && before.slideMemory <= 17.0f) {
            float slide = clampf(built - built / 700.0f, 0.0f, 13.0f);
            slide = clampf(slide - before.slideMemory, 0.0f, 13.0f);
            if (p.throttle < 0.1f || std::fabs(p.steering) < 0.2f)
                slide = clampf(slide, 0.0f, 7.5f);
            EXPECT_TRUE(near(slide, p.slide)) << slide << " against " << p.slide;
            ++slid;
        }
        // The grip and the pull weight see the slide of before the frame's speed step.
        const float grip = before.slide > u ? clampf(0.25f * (u + 4.0f - before.slide), 0.65f, 1.0f) : 1.0f;
        EXPECT_TRUE(near(grip, p.grip)) << grip << " against " << p.grip << " at slide " << before.slide;
        gripLost += p.grip < 1.0f ? 1 : 0;
        gripFloor += 0.25f * (u + 4.0f - before.slide) < 0.65f ? 1 : 0;
        if (before.slide > 5.5f && car.getStartPathIndex() < pathBefore) {
            EXPECT_EQ(p.pullWeight, 40.0f);
            ++weakPull;
        }
    }
    EXPECT_GT(penalised, 10);
    EXPECT_GT(slid, 5);
    EXPECT_GT(gripLost, 50);
    EXPECT_GT(gripFloor, 10) << "the slide never took the grip to its floor";
    EXPECT_LT(restored, 40) << "the run was mostly put back";
    EXPECT_GT(weakPull, 50);
}

// The path search of the motion step: the nearest of the 400 points from 200 before the last
// path position, the later of two at the same distance. A car standing on the grid does not move,
// so the points it stands on are known before the frame.
TEST_F(PhysicsCarStep, ThePathSearchTakesTheLaterOfTwoNearestPoints)
{
    struct Case
    {
        const char* name;
        int points;   // the points put under the car from `ahead` on
        int expected; // the path position's offset from `ahead`
    };
    const Case cases[] = {
        {"one_point", 1, 0},
        {"two_points_the_later", 2, 1},
        {"three_points_the_last", 3, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig(kCIRCUIT, 0, {{kTEST_CAR}});
        rig.setCondition(0, cActor::ACTOR_CONDITION_RACE);
        rig.setCondition(0, cActor::ACTOR_CONDITION_STANDING);
        for (int f = 0; f < 5; ++f)
            rig.frame({});
        cTolvaCar& car = rig.car();
        const sCarPhysics& p = car.physics();
        ASSERT_EQ(p.speed, 0.0f);
        const float x = p.pos[0], z = p.pos[2];
        // Inside the window and past what the guidance reads (15 points ahead).
        const int ahead = int(car.getPathPosition()) + 100;
        for (int i = 0; i < c.points; ++i) {
            car._pPath[ahead + i].x = x;
            car._pPath[ahead + i].z = z;
        }
        rig.frame({});
        ASSERT_EQ(p.pos[0], x) << "the standing car moved";
        ASSERT_EQ(p.pos[2], z) << "the standing car moved";
        EXPECT_EQ(car.getPathPosition(), float(ahead + c.expected));
    }
}

// Before the race a push left from the car-to-car step is cleared for the first 300 steps (the
// grid), and moves the car after them.
TEST_F(PhysicsCarStep, APushBeforeTheRaceIsClearedForThe300StepsOfTheGrid)
{
    struct Case
    {
        const char* name;
        uint32_t steps; // the step counter before the frame
        float moved;    // the car's move in x and z over the frame
    };
    const Case cases[] = {
        {"step_298", 298, 0.0f},
        {"step_299_the_last_cleared", 299, 0.0f},
        {"step_300_moves", 300, 0.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig(kCIRCUIT, 0, {{kTEST_CAR}});
        rig.setCondition(0, cActor::ACTOR_CONDITION_RACE);
        rig.setCondition(0, cActor::ACTOR_CONDITION_STANDING);
        for (int f = 0; f < 5; ++f)
            rig.frame({});
        cTolvaCar& car = rig.car();
        sCarPhysics& p = car.physics();
        ASSERT_FALSE(car.isRacing());
        ASSERT_EQ(p.speed, 0.0f);
        const float x = p.pos[0], z = p.pos[2];
        car._ulSteps = c.steps;
        p.carPush[0] = p.carPush[1] = 0.25f;
        rig.frame({});
        EXPECT_EQ(p.pos[0] - x, c.moved);
        EXPECT_EQ(p.pos[2] - z, c.moved);
        EXPECT_EQ(p.carPush[0], c.moved);
    }
}

// ---- the rival ----

TEST_F(PhysicsCarStep, TheRivalsFramesFollowItsFormulas)
{
    Rig rig(kCIRCUIT, 0, {{kTEST_CAR}, {kOTHER_CAR, 0, CAR_DRIVE_PLAYER, 8}});
    rig.start();
    ScriptedDriver driver;
    cTolvaOther& rival = rig.rival(1);
    int checked = 0, sprung = 0, moving = 0;
    for (int f = 0; f < 900; ++f) {
        const sCarPhysics before = *rival.physics;
        const float smooth = rival.smoothPos, pathPos = rival.pathPos;
        rig.frame(driver.drive(rig.car(0), rig.state(0)));
        const sCarPhysics& p = *rival.physics;
        SCOPED_TRACE("frame " + std::to_string(rig.frames()));
        // The pace: 80 % of the way to the target each frame, then the path position moves on.
        EXPECT_TRUE(near(pathPos + rival.speed, rival.pathPos)) << pathPos << " + " << rival.speed;
        // The smoothed position half-way to the path position; the body a fifth of the way to
        // the smoothed path point.
        ASSERT_TRUE(near(smooth + (rival.pathPos - smooth) * 0.5f, rival.smoothPos));
        OtherCarPath out;
        rival.getPosi(rival.smoothPos, &out);
        ASSERT_TRUE(near(before.pos[0] + float((double(out.x) - double(before.pos[0])) * 0.2), p.pos[0]));
        ASSERT_TRUE(near(before.pos[2] + float((double(out.z) - double(before.pos[2])) * 0.2), p.pos[2]));
        ASSERT_TRUE(near(before.launchRevs * 0.98f, p.launchRevs));
        // Its wheel speeds: the horizontal travel of a wheel x dt x 60^4 / 1000; the drive step,
        // which runs before the placement, gives the car state the previous frame's up to 240.
        const float wx = p.wheelPos[3][0] - before.wheelPos[3][0], wz = p.wheelPos[3][2] - before.wheelPos[3][2];
        const float wheel = std::sqrt(wx * wx + wz * wz) * p.dt * 12960.0f;
        ASSERT_TRUE(near(wheel, p.wheelSpeed[3])) << wheel << " against " << p.wheelSpeed[3];
        ASSERT_TRUE(near(clampf(before.wheelSpeed[3], 0.0f, 240.0f), rig.state(1).tireTravel[3]))
            << before.wheelSpeed[3] << " against " << rig.state(1).tireTravel[3];
        moving += wheel > 1.0f ? 1 : 0;
        // The spring of wheel 0: its speed damped by 0.92 after the stroke took it.
        const float T = rival.suspensionTravel;
        const float undamped = p.strokeSpeed[0] / 0.92f;
        if (std::fabs(undamped) > 1.0e-5f && std::fabs(p.susStroke[0]) < 0.2f * T) {
            ++sprung;
            EXPECT_NEAR(p.susStroke[0], before.susStroke[0] + undamped, 1.0e-7f);
        }
        ++checked;
    }
    EXPECT_EQ(checked, 900);
    EXPECT_GT(sprung, 50) << "the rival's springs hardly moved";
    EXPECT_GT(moving, 600) << "the rival's wheels hardly moved";
}

TEST_F(PhysicsCarStep, TheRivalsPaceClosesEightyPercentOfTheGap)
{
    Rig rig(kCIRCUIT, 0, {{kTEST_CAR}, {kOTHER_CAR, 0, CAR_DRIVE_PLAYER, 8}});
    rig.start();
    cTolvaOther& rival = rig.rival(1);
    for (int f = 0; f < 120; ++f)
        rig.frame({});
    // A point without a duration makes the target 0.98 points a frame whatever the tables say.
    struct Case
    {
        const char* name;
        float speed;
    };
    for (const Case& c : {Case{"from_rest", 0.0f}, Case{"from_fast", 3.0f}}) {
        SCOPED_TRACE(c.name);
        rival.pointDuration = 0.0f;
        rival.speed = c.speed;
        const float pathPos = rival.pathPos;
        rival.OtherCarTest();
        EXPECT_FLOAT_EQ(rival.speed, c.speed + (0.98f - c.speed) * 0.8f);
        EXPECT_FLOAT_EQ(rival.pathPos, pathPos + rival.speed);
    }
}

TEST_F(PhysicsCarStep, TheRivalsTargetPaceWeighsItsSectionAndLevel)
{
    // A story race: the rival reads its id's rows through the session's race. The holder puts
    // the previous session back however the test ends.
    struct StorySession
    {
        cGameSession session;
        cGameSession* previous = cGameSession::_pInstance;
        StorySession()
        {
            session.setMode(cGameSession::SESSION_MODE_STORY);
            cGameSession::_pInstance = &session;
        }
        ~StorySession() { cGameSession::_pInstance = previous; }
    } story;
    {
        // Rival 0: its first section's factor is 1.21.
        Rig rig(kCIRCUIT, 0, {{kTEST_CAR}, {kOTHER_CAR, 0, CAR_DRIVE_PLAYER, 0}});
        rig.start();
        for (int f = 0; f < 30; ++f)
            rig.frame({});
        cTolvaOther& rival = rig.rival(1);
        ASSERT_EQ(rival.rivalId, 0);
        ASSERT_LT(rival.pathPos, 1000.0f);
        const sCarPhysics& p = *rival.physics;
        ASSERT_FALSE(p.wet);
        rival.physics->raceDifference = 0.0f;
        rival.keepUp[0] = -1000.0f;
        rival.keepUp[1] = 1000.0f;
        rival.pointDuration = 0.005f;
        rival.speed = 0.0f;
        rival.OtherCarTest();
        const float v = p.dt / 0.005f;
        const float target = (0.6f * 1.21f + 0.4f) * RivalLevel[0] * v * rival.racePace * rival.level;
        EXPECT_FLOAT_EQ(RivalSectionLevel[0][0], 1.21f);
        EXPECT_FLOAT_EQ(rival.speed, target * 0.8f) << "v " << v << ", pace " << rival.racePace << ", level " << rival.level;
    }
}

// ---- the random start value ----

TEST_F(PhysicsCarStep, TheRandomStartValueComesFromTheGamesGenerator)
{
    struct Draw
    {
        float car, rival;
        int nextCDraw; // the C library's next draw after the set-up
    };
    auto make = [](unsigned long seed, unsigned cSeed) {
        _sRandom::initRandMT(seed);
        std::srand(cSeed);
        Rig rig(kCIRCUIT, 0, {{kTEST_CAR}, {kOTHER_CAR, 0, CAR_DRIVE_PLAYER, 8}});
        const int next = std::rand();
        return Draw{rig.car(0).physics().randomStart, rig.rival(1).physics->randomStart, next};
    };
    const Draw a = make(1234, 1), b = make(1234, 99), c = make(4321, 1);
    EXPECT_EQ(a.car, b.car) << "the C library's generator decided it";
    EXPECT_EQ(a.rival, b.rival) << "the C library's generator decided it";
    EXPECT_TRUE(a.car != c.car || a.rival != c.rival) << "the game generator's seed did not matter";
    // A 15-bit draw x 0.01 + 0.001.
    for (float v : {a.car, a.rival, c.car, c.rival}) {
        const float units = (v - 0.001f) / 0.01f;
        EXPECT_GE(units, -0.01f);
        EXPECT_LE(units, 32767.01f);
        EXPECT_NEAR(units, std::round(units), 0.02f) << v;
    }
    // The set-up draws nothing from the C library's generator.
    std::srand(1);
    EXPECT_EQ(a.nextCDraw, std::rand());
    _sRandom::initRandMT(5489);
}

} // namespace physics_car_step_test
