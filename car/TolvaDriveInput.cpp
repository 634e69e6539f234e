// The driving step's first half: time step, top speed and catch-up, counter-steer assists, pedals
// and wheel, skid, surface flags, yaw and slide. execTolvaCar, the whole step in its order, lives
// here too.
#include "car/cTolvaCar.h"

#include "app/base/tInterfaceSupport.h"
#include "cabinet/cUi.h"
#include "car/PhysicsTables.h"
#include "car/TolvaMath.h"
#include "carmodel/state/cCarState.h"
#include "player/cGameSession.h"
#include "race/base/cRace.h"

#include <cmath>

using namespace tolva_math;

// The order matters: top speed is rebuilt before catch-up adds to it and the inputs divide by it,
// the heading is settled before guidance bends it, and the motion uses the result. stepFeedback
// comes last because it advances the step count the others index by.
void cTolvaCar::execTolvaCar()
{
    stepTimeAndTopSpeed();
    stepCatchUp();
    stepInputs();
    stepYawAndSlide();
    stepGuidance();
    stepSpeedAndEngine();
    stepMotion();
    stepFeedback();
}

void cTolvaCar::stepTimeAndTopSpeed()
{
    sCarPhysics& p = *_pPhysics;
    float dt = _fStepLength;
    if (!(dt >= 0.008333334f)) // a NaN step reads as the shortest one too
        dt = 0.008333334f;
    // A long stall counts as one second at most.
    if (dt > 1.0f)
        dt = 1.0f;
    p.dt = dt;
    p.course = _nCourse & 7;
    p.idleRevs = 800.0f;
    p.revLimit = 10000.0f;
    // Rebuilt from the table each step, so what stepCatchUp adds does not pile up. A table value
    // of 180 gives 50 before the tuning bonus.
    p.topSpeed = SetMaxV[cdIndex(_nCourseDirection)] / 3.6f + p.tuneBonus;
}

// Eases the speed multiplier stepMotion uses and adds the car's top speed extras. Without a
// session both are left as they are.
void cTolvaCar::stepCatchUp()
{
    sCarPhysics& p = *_pPhysics;
    const cGameSession* session = cGameSession::_pInstance;
    if (session == nullptr)
        return;
    const int cd = cdIndex(_nCourseDirection);
    const int car = p.carIndex & 31;
    const int32_t mode = session->getMode();
    if (mode == cGameSession::SESSION_MODE_STORE_VERSUS || mode == cGameSession::SESSION_MODE_ONLINE_BATTLE) {
        // Store versus always runs at neutral scales; an online battle keeps those already set.
        if (mode == cGameSession::SESSION_MODE_STORE_VERSUS)
            for (float& s : _afCatchUpScale)
                s = 1.0f;
        const cRace* race = session->getRace();
        const float diff = clampf(p.raceDifference, -200.0f, 0.0f);
        // Only a negative difference counts as trailing; a leading car is clamped to 0 and gets
        // none.
        p.catchUpActive = race != nullptr && race->isCatchUpEnabled() && diff != 0.0f;
        float target = 1.0f;
        const float rate = p.course == 0 ? 0.01f * 0.18f : 0.01f * 0.12f;
        // With all factors at 1, a difference of -200 gives 1 + 0.0139 + 0.05 = 1.064. Course 0
        // ignores the size of the gap and gives a flat 1.08.
        if (p.catchUpActive) {
            if (p.course != 0)
                target = 1.0f + diff * -0.25f * 0.2f * _afCatchUpScale[0] * Boost_a[cd] / 3.6f / 200.0f
                         + _afCatchUpScale[2] * 0.05f * Boost_b[cd];
            else
                target = 1.0f + _afCatchUpScale[2] * 0.08f * Boost_b[cd];
        }
        // Runs when inactive too, easing back to 1. At a rate of 0.0012 and unit factors, half the
        // gap closes in about 578 steps.
        p.catchUp += (target - p.catchUp) * rate * _afCatchUpScale[1] * Boost_acc[cd];
    } else if (p.tuneEngine == 7) {
        // Outside the two versus modes the multiplier is left alone; the matching car gains 1/3.6
        // or half that instead.
        if (car == BancyoID[cd])
            p.topSpeed += 0.2777778f;
        else if (car == FukuBancyoID[cd])
            p.topSpeed += 0.1388889f;
    }
    p.topSpeed += SetMaxVCyousei[car] / 3.6f;
}

// Steps 4 and 5 come first on purpose: steerInput, speedRatio and the pedal events still hold the
// previous step's values there, and are renewed further down.
void cTolvaCar::stepInputs()
{
    sCarPhysics& p = *_pPhysics;
    const cUi* ui = tInterfaceSupport<cUi>::pInstance;
    const int car = p.carIndex & 31;
    const int crs = p.course & 7;
    const float dt = p.dt;
    // 4. wheel: -128 reads as 127
    _nSteerInput = ui != nullptr ? clampi(-int(ui->getSteer()), -127, 127) : 0;

    // 5. counter-steer target, from the previous step's share and pedal events
    const float s = p.steerInput;
    // The cases below overwrite one another, so the later one wins. k is never negative, so the
    // target takes the wheel's sign.
    if (p.throttleFloored && p.speedRatio > 0.2f) {
        const float k = std::fmin(std::fabs(clampf(s, -0.33f, 0.33f) * 3.24f * CarSettrg[car]
                                            * CourseSettrg[crs]), 3.0f);
        const float m = CarSetXX2AccelLimit[car];
        p.counterTarget = k * clampf(s * (crs == 0 ? 2.0f : 1.0f), -m, m) * 127.0f;
    }
    if (p.brakePressed) {
        const float k = std::fmin(std::fabs(clampf(s, -0.33f, 0.33f) * 1.42f * CarSetBrake[car]), 2.9f);
        p.counterTarget = k * clampf(s, -0.7f, 0.7f) * 127.0f;
    }
    if (p.slide > 5.0f) {
        const float k = std::fmin(std::fabs(p.slide * clampf(s, -0.33f, 0.33f) * 1.42f * 0.5f
                                            * CarSetBrake[car]) * MakikomiVal[crs], 10.9f);
        p.counterTarget = k * clampf(s, -0.99f, 0.99f) * 127.0f;
    }
    const int ring = int(_ulSteps % kSTEER_HISTORY);
    p.steerHistory[ring] = p.steering;
    // The slot after the current one is the oldest in the ring. A negative product means the
    // steering has changed sides since then.
    const float turnedBack = p.steerHistory[(ring + 1) % kSTEER_HISTORY] * p.steering;
    // Only applies when no earlier case has set a target and the last one has fully decayed.
    if (turnedBack < 0.0f && p.counterTarget == 0.0f && p.speedRatio > 0.2f) {
        const float k = std::fmin(std::fabs(clampf(s, -0.35f, 0.35f) * 0.81f * CarSetcounter[car]
                                            * CourseSetcounter[crs]), 2.9f);
        p.counterTarget = k * clampf(s, -0.7f, 0.7f) * 127.0f;
    }
    if (p.shiftTimer == 58) {
        // The two halves meet: 1.8 * 0.3 is 0.54 as well, so the target does not jump there, and
        // the 0.9 cap is not reached.
        const float k = std::fabs(s) > 0.3f ? 0.54f : std::fmin(std::fabs(s * 0.9f * 2.0f), 0.9f);
        p.counterTarget = k * clampf(s, -0.7f, 0.7f) * 127.0f;
    }
    // 6. smoothing, then the target decays toward 0
    p.counterSmoothed += (p.counterTarget - p.counterSmoothed) * 0.02f;
    // Loses 0.27 per sixtieth of a second, so a target of 27 lasts about 100 steps at that rate.
    p.counterTarget = towardZero(p.counterTarget, 0.27f * dt * 60.0f);

    // 7. pedals
    const int gas = ui != nullptr ? ui->getAccel() : 0;
    const int brake = ui != nullptr ? ui->getBrake() : 0;
    // Below 32 the pedal is dead; 127 gives (127 - 32) / 190 = 0.5 and 222 or more is full.
    p.throttle = (!_bInputLocked && gas >= 32) ? float(gas - 32) / 190.0f : 0.0f;
    // Outside the race the brake is held full whatever the pedal, as 223/190 clamps to 1. A racing
    // pedal below 32 goes negative and clamps to 0.
    p.brake = _bRacing ? float(brake - 32) / 190.0f : 223.0f / 190.0f;
    p.throttle = clampf(p.throttle, 0.0f, 1.0f);
    p.brake = clampf(p.brake, 0.0f, 1.0f);

    // 8. steering through the car's filter
    const float c = clampf(p.counterSmoothed / 140.0f, -0.6f, 0.6f);
    // Closes a share of the gap each step; a larger delay means slower steering. The full wheel
    // alone settles at 127/180, about 0.71, and the counter-steer term supplies the rest of the
    // range.
    p.steering += (c + float(_nSteerInput) / 180.0f - p.steering) / CarSetSteerDelay[car];
    p.steering = clampf(p.steering, -1.0f, 1.0f);
    p.steeringChange = p.steering - p.prevSteering;
    // The wheel's raw share, without filter or assist; step 5 reads it in the next step.
    p.steerInput = clampf(float(_nSteerInput) / 127.0f, -1.0f, 1.0f);

    // 9. pedal events
    p.throttleFloored = p.throttle != p.prevThrottle && p.throttle == 1.0f;
    p.throttleFull = p.throttle == 1.0f;
    // Any change to a nonzero brake counts, not just the first touch.
    p.brakePressed = p.brake != p.prevBrake && p.brake != 0.0f;
    p.brakeNonZero = p.brake != 0.0f;

    // 10. speed ratio
    p.speedRatio = p.topSpeed > 0.0f ? p.speed / p.topSpeed : 0.0f;
    p.speedChange = p.speed - p.prevSpeed;
    p.prevSpeed = p.speed;

    // 11. the guide path drives
    if (_nDriveMode != CAR_DRIVE_PLAYER) {
        // In the automatic mode any throttle hands control straight back to the player.
        bool drive = true;
        if (_nDriveMode == CAR_DRIVE_PLAYER_AUTO) {
            if (p.throttle != 0.0f) {
                p.noThrottleFrames = 0;
                drive = false;
            } else {
                // The cap keeps the idle count bounded; 301 frames are about five seconds at 60
                // steps a second.
                p.noThrottleFrames = clampi(p.noThrottleFrames + 1, 0, 600);
                drive = p.noThrottleFrames >= 301;
            }
        }
        // Holds a steady pace: full throttle until the car gains 2 path points a step, then a
        // light one. The pedal events above were taken before this and do not see it.
        if (drive)
            p.throttle = _fPathPosition - p.prevPathPosition >= 2.0f ? 0.1f : 1.0f;
        p.prevPathPosition = _fPathPosition;
    }

    // 12. skid
    cCarState* cs = state();
    // Hard braking above a quarter of top speed nets +1 a step, anything else -2: a full skid
    // takes 255 steps to build and 128 to fade.
    for (int w = 0; w < 4; ++w) {
        if (p.speedRatio > 0.25f && p.brake > 0.3f)
            p.skid[w] += 3;
        p.skid[w] = clampi(p.skid[w] - 2, 0, 255);
        if (cs != nullptr)
            cs->brakeHeat[w] = _bRacing ? float(p.skid[w]) / 255.0f : 0.0f;
    }

    // 13. surfaces under the wheels
    p.onCode32 = p.onCode20 = false;
    bool jump = false;
    // One wheel on a surface is enough to set its flag.
    for (int w = 0; w < 4; ++w) {
        p.onCode32 = p.onCode32 || p.wheelSurface[w] == 32;
        p.onCode20 = p.onCode20 || p.wheelSurface[w] == 20;
        jump = jump || p.wheelSurface[w] == 28;
    }
    // Held at 40 while a wheel is on code 28, then counted down one a step.
    p.airborne = jump ? 40 : clampi(p.airborne - 1, 0, 300);
}

// Two stages: steering turns the yaw, then the body heading chases the yaw through slideRate. The
// lag between them is the slide.
void cTolvaCar::stepYawAndSlide()
{
    sCarPhysics& p = *_pPhysics;
    const int car = p.carIndex & 31;
    const int crs = p.course & 7;
    const int cd = cdIndex(_nCourseDirection);
    const float dt = p.dt;
    // 14. yaw follows the steering
    const float b = std::fmin(((1.0f - p.throttle) * 0.6f + 1.0f) * std::fmin(p.speedRatio * 2.55f, 1.0f)
                                  * (p.brake * 0.5f + 1.0f),
                              1.0f);
    p.counterShare = std::fmin(std::fabs(p.counterTarget) / 114.3f, 1.0f);
    p.counterSmoothedShare = std::fmin(std::fabs(p.counterSmoothed) / 114.3f, 1.0f);
    const float a = clampf(p.steering * kPI_F / 6.0f, -kPI_F / 6.0f, kPI_F / 6.0f);
    const float u = ForcePenaUnderStart[cd];
    p.grip = 1.0f;
    // Continuous at the threshold: grip is 1 at slide u, 0.75 one above it, and stops at 0.65 from
    // 1.4 above.
    if (p.slide > u)
        p.grip = clampf(0.25f * (u + 4.0f - p.slide), 0.65f, 1.0f);
    p.yawRateSteer = a * b * 0.85f * 1.3f * dt * 5.76f * 1.23f * 0.854f * CarSetddry[car]
                     * CourseSetddry[crs];
    p.yawRate += p.yawRateSteer;
    p.yawRate = clampf(p.yawRate, -kPI_F / 4.0f, kPI_F / 4.0f);
    // A car at a standstill cannot turn on the spot.
    if (p.speedRatio == 0.0f)
        p.yawRate = 0.0f;
    // yawAcc is left unwrapped, as is bodyHeading, because the slip angle below is their
    // difference; wrapping just one would make it jump a full turn.
    p.yawAcc += p.yawRate;
    p.yaw = wrapOnce(p.yawAcc);
    // At 60 steps a second this takes off at least 99 percent of the rate, so the yaw nearly stops
    // turning as soon as the steering is centred.
    const float r = std::fabs(p.yawRate)
                    * (1.0f - std::fmin(p.speedRatio * p.speedRatio * 1.1f * 0.9f * 0.1f, 0.01f));
    p.yawRate = towardZero(p.yawRate, r * dt * 60.0f);

    // 15. the direction of travel follows the yaw through the slide integrator
    p.slipAngle = p.steering * 0.4487989505f + p.yawAcc - p.bodyHeading;
    p.slipRatio = std::fmin(std::fabs(p.slipAngle) / (kPI_F / 2.0f), 1.0f);
    // Counter-steer with the throttle open scales the increment toward SetddFai; with no throttle
    // or no counter-steer that factor is 1.
    p.slideInc = 0.9f * 60.0f * 1.3f * p.slipAngle * 0.00111f * dt * 3.68f * 0.8f
                 * (1.0f - (1.0f - SetddFai[cd]) * p.counterSmoothedShare * p.throttle)
                 * CarSetddfai[car] * CourseSetddfai[crs] * p.grip;
    if (p.wet)
        p.slideInc *= 0.85f;
    if (p.onCode32)
        p.slideInc *= 1.5f;
    // The rate carries over between steps, so the heading keeps swinging for a while after the
    // slip is gone.
    p.slideRate += p.slideInc;
    p.bodyHeading += p.slideRate;
    p.travelDir = wrapFull(p.bodyHeading);
    // About 85 percent of the rate survives each step at 60 a second.
    p.slideRate = towardZero(p.slideRate, 0.15f * std::fabs(p.slideRate) * dt * 60.0f);
}
