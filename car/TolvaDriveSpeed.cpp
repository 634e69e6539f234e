// The driving step's middle: the speed loss (brake, drag, slide, wall scrub, cornering), the
// gearbox, the engine revs that drive the speed through the gear, the shown revs with the
// limiter, and the afterfire bits.
#include "car/cTolvaCar.h"

#include "app/base/tInterfaceSupport.h"
#include "cabinet/cUi.h"
#include "car/PhysicsTables.h"
#include "car/TolvaMath.h"
#include "carmodel/state/cCarState.h"
#include "player/cGameSession.h"

#include <cmath>

using namespace tolva_math;

// Turns brake, walls, bends and throttle into the car's new speed and the revs on the tacho.
// stepSpeedAndEngine adds up speedLoss, has stepGear settle the gear, takes the loss off the
// speed, reads the revs from what is left, moves them toward the pedal's target and lets them pull
// the speed half-way after them. The gear comes first because its record supplies both the speed
// share and the rev rates. speedRatio is only read here, so losses and gear choice use its value
// on entry. The shown revs never feed back into the speed.
void cTolvaCar::stepGear()
{
    sCarPhysics& p = *_pPhysics;
    const int car = p.carIndex & 31;
    const cUi* ui = tInterfaceSupport<cUi>::pInstance;
    const bool down = ui != nullptr && ui->isShiftDownTrg();
    const bool up = ui != nullptr && ui->isShiftUpTrg();
    p.gearCount = clampi(shiftRowOf(car).gearCount, 1, 6);
    const float* R = gearRecordOf(p.course, shiftRowOf(car).gearSet);
    if (p.manual) {
        if (down) {
            p.gear -= 1;
            p.shiftTimer = 60;
        }
        if (up && p.gear < p.gearCount)
            p.gear += 1;
        p.gear = clampi(p.gear, 1, p.gearCount);
        if (p.shiftTimer > 0)
            --p.shiftTimer;
    } else {
        int candidate = p.gearCount;
        for (int g = 1; g <= p.gearCount; ++g)
            if (R[0] * R[g + 1] > p.speedRatio) {
                candidate = g;
                break;
            }
        // While a kick-down shows one gear lower, the candidate above it is taken at once, so
        // the choice comes back each step.
        int chosen = clampi(p.gear, 1, p.gearCount);
        // Upshifts come at once, downshifts need a 5 % margin so the gear does not hunt around a
        // threshold. If second gear's R[0] * R[3] is 0.45, third is entered once speedRatio
        // reaches 0.45 but left only at 0.4275 or below.
        if (candidate > chosen)
            chosen = candidate;
        else if (candidate < chosen && p.speedRatio <= 0.95f * R[0] * R[candidate + 1])
            chosen = candidate;
        if (down)
            p.shiftTimer = 60;
        p.gear = chosen;
        if (p.shiftTimer > 0) {
            p.gear = clampi(chosen - 1, 1, 6);
            --p.shiftTimer;
        }
    }
    // Gear 0 uncouples engine and speed: stepSpeedAndEngine then keeps the revs apart from the
    // speed and skips the drive in step 12.
    if (!_bRacing)
        p.gear = 0;
}

void cTolvaCar::stepSpeedAndEngine()
{
    sCarPhysics& p = *_pPhysics;
    const int cd = cdIndex(_nCourseDirection);
    const int car = p.carIndex & 31;
    const float dt = p.dt;
    const float k = _fCornerComplement;
    const cGameSession* session = cGameSession::_pInstance;
    const int32_t mode = session != nullptr ? session->getMode() : -1;

    // 1. brake, drag and slide
    p.speedLoss += (1.0f - p.speedRatio) * p.brake * 0.07f + p.speedRatio * 0.001f
                   + std::fabs(p.slideRate * 1.6f);
    if (p.speedRatio < 0.1f)
        p.speedLoss += p.brake * 0.2f;
    if (!_bRacing)
        p.speedLoss += 0.25f;

    // 2. wall scrub
    const float pushSum = std::fabs(p.wallPush[0]) + std::fabs(p.wallPush[1]);
    // Pushes of 0.6 and 0.2 give s = 0.4: a loss of 12.8, which the later clamp cuts to 3, and 20
    // of scrub, its upper bound.
    const float s = clampf(pushSum * 0.5f, 0.0f, 0.5f);
    if (mode == cGameSession::SESSION_MODE_STORE_VERSUS || mode == cGameSession::SESSION_MODE_ONLINE_BATTLE) {
        p.wallFrames = pushSum > 0.0001f ? p.wallFrames + 1 : 0;
        const float D = p.raceDifference;
        float limit = WallMinimumRate[cd] * 2.0f;
        if (D > 0.0f) {
            p.wallFrames = 0;
            limit = 2.0f;
        }
        if (D < -60.0f)
            limit = 1.0f;
        // Scrub at or over the limit blocks further wall loss, so one hard contact is not charged
        // again on each step. From 20 it decays by 1/700 a step and needs about 1600 steps to fall
        // below 2.
        if (p.speedRatio > 0.1f && p.scrub < limit) {
            p.scrub += s * 50.0f;
            if (std::fabs(p.carPush[0]) + std::fabs(p.carPush[1]) < 0.0175f)
                p.speedLoss += s * 32.0f;
        }
    } else if (p.speedRatio > 0.1f && p.scrub < 2.0f) {
        p.speedLoss += s * 32.0f;
        p.scrub += s * 50.0f;
    }

    // 3. cornering penalty
    p.speedLoss += (1.0f - k) * SpeedPenaFirst[cd] * 3.0f;
    p.slide = clampf(p.slide + (1.0f - k) * SpeedPenaSecond[cd] * 42.0f, 0.0f, 13.0f);

    // 4. slide memory
    if (p.speedRatio > 0.01f) {
        const float scrubShare = p.catchUpActive ? 0.4f * _afCatchUpScale[3] : 1.0f;
        p.speedLoss += p.scrub / 700.0f * scrubShare + p.slide / 700.0f;
        if (p.slide < (p.course == 4 ? 5.0f : 4.0f)) {
            const float m = p.course == 4 ? 4.0f : 1.0f;
            // Full brake off the throttle stores 0.72 + 0.1 = 0.82 a step, or 2.98 on course 4;
            // step 5 uses this store to cancel slide.
            p.slideMemory += m * clampf(p.brake - p.throttle, 0.0f, 1.0f) * 0.72f;
            if (p.throttle == 0.0f)
                p.slideMemory += 0.1f;
        }
    }

    // 5. decay and exchange
    p.scrub -= p.scrub / 700.0f;
    p.slide = clampf(p.slide - p.slide / 700.0f, 0.0f, 13.0f);
    if (p.slideMemory > 17.0f)
        p.slide = 0.0f;
    // Both old values are needed, since each result uses the other's. Slide 5 against memory 2
    // leaves slide 3 and, once clamped, memory 0; slide 2 against memory 6 leaves slide 0 and
    // memory 3.96.
    const float slide0 = p.slide, memory0 = p.slideMemory;
    p.slide = clampf(slide0 - memory0, 0.0f, 13.0f);
    p.slideMemory = (memory0 - slide0) * 0.99f;
    if (p.throttle < 0.1f || std::fabs(p.steering) < 0.2f)
        p.slide = clampf(p.slide, 0.0f, 7.5f);
    p.slideMemory = clampf(p.slideMemory, 0.0f, 28.0f);
    p.scrub = clampf(p.scrub, 0.0f, 20.0f);
    p.speedLoss = clampf(p.speedLoss, 0.0f, 3.0f);

    // 6. gears
    const int32_t gearBefore = p.gear;
    stepGear();
    // The record is a factor at [0], then runs of seven values indexed by gear 0..6: speed shares
    // from [1], rev rises from [8], rev falls from [15]. The clamp on g keeps the reads inside
    // these runs.
    const float* R = gearRecordOf(p.course, shiftRowOf(car).gearSet);
    const float v = shiftRowOf(car).redline;
    const int g = clampi(p.gear, 0, 6);

    // 7. launch revs
    if (!(p.revs >= 0.0f))
        p.revs = 0.0f;
    p.launchRevs = _bRacing ? p.launchRevs * 0.98f : p.throttle * 6000.0f;

    // 8.-9. the loss, then the revs the speed gives in this gear
    p.speed -= p.speedLoss;
    // share is the speed at 10000 revs in this gear. With 150 and a speed of 90 the ratio is 0.6,
    // so 6000 revs; in gear 0 the revs keep their own value.
    const float share = R[1 + g] * p.topSpeed;
    float ratio = p.revs / 10000.0f;
    if (g != 0)
        ratio = share > 0.0f ? p.speed / share : 0.0f;
    p.revs = ratio * 10000.0f;

    // 10.-11. the revs move toward the pedal's target
    const float a = (g != 0 && p.throttle > 0.1f) ? 1.0f : p.throttle;
    p.targetRevs = 800.0f + a * (10000.0f - 800.0f - 500.0f);
    if (p.targetRevs > p.revs)
        p.revsRate = p.revs > v + 1500.0f ? 0.0f : 60.0f * R[8 + g] * 0.1f * dt;
    else
        p.revsRate = 60.0f * R[15 + g] * -0.1f * dt;
    const float before = p.revs;
    p.revs += p.revsRate;
    p.revsCopy = p.revs;
    p.revsChange = p.revs - before;
    ratio = p.revs / 10000.0f;

    // 12. the engine drives the speed half-way toward the gear's speed at these revs
    if (g != 0) {
        // Revs raised from 6000 to 6100 with a share of 150 ask for 91.5; a speed of 90 goes up to
        // 90.75.
        p.speedChange = (R[1 + g] * ratio * p.topSpeed - p.speed) * 0.5f;
        p.speed += p.speedChange;
    }
    // 13.
    if (!_bRacing || p.speedRatio == 0.0f)
        p.revs = std::fmin(p.revs, 10000.0f);

    // 14. shown revs
    const float base = std::fmax(800.0f, p.revs);
    float extra = 0.0f;
    if (_bRacing)
        extra = std::fmax(p.launchRevs, std::fmin(std::fmax(v + 1500.0f - p.shownRevs, 0.0f), 2600.0f)
                                            / 50.0f * std::fabs(p.counterSmoothed));
    const float goal = std::fmax(800.0f, extra + base);
    float follow = 0.2f;
    if (p.manual && p.gear != gearBefore && p.gear >= 1)
        follow *= 0.3f;
    p.shownRevs += (goal - p.shownRevs) * follow;

    // 15. limiter
    if (p.shownRevs >= v + 1540.0f - 100.0f) {
        const float e = (p.shownRevs - v) + 1540.0f;
        // The wrap is at 1000 full turns, so the sine runs on without a jump.
        p.limiterPhase = std::fmod(p.limiterPhase + std::fmax(e, 800.0f), 6283.18530717959f);
        p.shownRevs = v + 1540.0f + std::fmin(e * 0.5f, 100.0f) * std::sin(p.limiterPhase);
        p.limiter = true;
    } else {
        p.limiter = false;
    }

    // 16. tacho needle
    p.revsRatio = p.shownRevs / 10000.0f;
    p.needleSpeed = (p.shownRevs - p.needle) * 0.27f;
    p.needle += p.needleSpeed;

    // 17. afterfire
    cCarState* cs = state();
    const bool pop = p.revs > 5000.0f && p.throttle == 0.0f && p.prevThrottle > 0.0f;
    if (car == 23 && p.tuneElectrical >= 7) {
        if (pop) {
            if (cs != nullptr)
                cs->flags |= 0x20u | 0x40u;
            p.specialAfterfire = true;
            p.specialAfterfireTimer = 30;
        } else {
            if (cs != nullptr)
                cs->flags &= ~(0x20u | 0x40u);
            p.specialAfterfire = false;
        }
        // The timer was set to 30 on the lift, so these come 10 and 29 steps later, and only while
        // the whole part of the speed is odd. The fmin keeps the int conversion in range.
        if ((p.specialAfterfireTimer == 20 || p.specialAfterfireTimer == 1)
            && (int(std::fmin(p.speed, 1.0e6f)) * 3) % 2 == 1) {
            if (cs != nullptr) {
                cs->flags &= ~0x20u;
                cs->flags |= 0x40u;
            }
            p.specialAfterfire = true;
        }
        p.specialAfterfireTimer = clampi(p.specialAfterfireTimer - 1, 0, 100);
    } else if (p.exhaustType == 1 && p.customMuffler) {
        if (pop) {
            if (cs != nullptr)
                cs->flags |= 0x02u;
            p.afterfire = true;
        } else {
            if (cs != nullptr)
                cs->flags &= ~0x02u;
            p.afterfire = false;
        }
    }
    // 18.
    if (!(p.speed >= 0.0f))
        p.speed = 0.0f;
}
