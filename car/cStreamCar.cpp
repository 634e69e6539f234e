#include "car/cStreamCar.h"

#include <cmath>

#include "car/EngineSound.h"
#include "car/TolvaMath.h"
#include "course/cCourse.h"
#include "course/cCourseCollision.h"
#include "player/cGameSession.h"
#include "race/base/cRace.h"

using tolva_math::kTWO_PI_F;
using tolva_math::wrapOnce;

// Below this a time difference is no difference (the smallest normal float).
static constexpr float kMIN_FRAME_DT = 1.1754944e-38f;

// Frames far apart in a short time (finite each, outside input) overflow a difference: such a
// rate means nothing, and carried on it would put the car at infinity.
static float finiteRate(float v)
{
    return std::isfinite(v) ? v : 0.0f;
}

cStreamCar::cStreamCar()
{
    kind = KIND_STREAM;
    frameState.init();
}

void cStreamCar::init(unsigned long raceClockMs)
{
    (void)raceClockMs;
    initCollyAndEffect();
    const cGameSession* session = cGameSession::_pInstance;
    makeOtherCarEngineSound(session != nullptr ? session->getRace() : nullptr);
}

void cStreamCar::changeCondition(long condition)
{
    if (condition == 3 && engineSound != nullptr)
        engineSound->start();
}

void cStreamCar::exit()
{
    if (engineSound != nullptr)
        engineSound->stop();
}

void cStreamCar::pushFrame(const cCarState& f, int32_t time)
{
    for (int i = 0; i + 1 < kHISTORY; ++i) {
        for (int k = 0; k < 3; ++k) {
            posHist[i][k] = posHist[i + 1][k];
            velHist[i][k] = velHist[i + 1][k];
        }
        yawHist[i] = yawHist[i + 1];
        yawRateHist[i] = yawRateHist[i + 1];
        timeHist[i] = timeHist[i + 1];
    }
    const int n = kHISTORY - 1;
    posHist[n][0] = f.position.x;
    posHist[n][1] = f.position.y;
    posHist[n][2] = f.position.z;
    yawHist[n] = f.yaw;
    timeHist[n] = time;
    const float dt = float(int64_t(timeHist[n]) - int64_t(timeHist[n - 1])) * 0.001f;
    if (dt > kMIN_FRAME_DT) {
        const float perSecond = 1.0f / dt;
        for (int k = 0; k < 3; ++k) {
            velHist[n][k] = finiteRate((posHist[n][k] - posHist[n - 1][k]) * perSecond);
            accel[1][k] = finiteRate((velHist[n][k] - velHist[n - 1][k]) * perSecond);
        }
        yawRateHist[n] = finiteRate(wrapOnce(yawHist[n] - yawHist[n - 1]) * perSecond);
    }
    ++consumedFrames;
}

void cStreamCar::tick(unsigned long clockMs)
{
    cCarProgram::tick(clockMs);
    cCarState* cs = getCarState();
    if (cs == nullptr)
        return;
    const int32_t clock = int32_t(uint32_t(clockMs));
    const int32_t prevClock = lastClock;
    lastClock = clock;

    cCarState f = *cs;
    const _sSerial::_sVector3d start = cs->position;

    // Every due frame in order; the bound leaves the rest for the next tick. A frame's time may
    // be -1 (a millisecond before the start): hasNextFrame, not the time, says whether one waits.
    // w ends as the time of the frame left waiting, -1 when none is.
    int32_t w = -1;
    for (int taken = 0; hasNextFrame(); ++taken) {
        w = getNextFrameTime();
        if (w >= clock || taken >= kMAX_FRAMES_PER_TICK)
            break;
        getNextFrame(&f);
        pushFrame(f, w);
        w = -1;
    }

    // Snap to the work copy unless a frame was reported due recently.
    if (uint32_t(clock) - uint32_t(pendingTime) > kSNAP_MS) {
        cs->throttle = f.throttle;
        cs->brake = f.brake;
        cs->position = f.position;
        cs->pitch = f.pitch;
        cs->yaw = f.yaw;
        cs->roll = f.roll;
        cs->flags = f.flags;
    }

    const int n = kHISTORY - 1;
    const float e = float(uint32_t(clock) - uint32_t(timeHist[n])) * 0.001f;
    // The first frame is differenced against the zero history and the second's acceleration
    // against that: velocity counts from two frames, acceleration from three.
    if (consumedFrames >= 2 && std::fabs(e) < kEXTRAPOLATION_LIMIT) {
        const float a = consumedFrames >= 3 ? e * e * 0.5f : 0.0f;
        float pos[3];
        for (int k = 0; k < 3; ++k)
            pos[k] = posHist[n][k] + velHist[n][k] * e + accel[1][k] * a;
        float yaw = yawHist[n] + yawRateHist[n] * e;
        if (yaw >= kTWO_PI_F)
            yaw -= kTWO_PI_F;
        else if (yaw < 0.0f)
            yaw += kTWO_PI_F;
        const float dtYaw = float(int64_t(timeHist[n]) - int64_t(timeHist[n - 1])) * 0.001f;
        if (dtYaw != 0.0f)
            yawRateHist[n] = finiteRate(wrapOnce(yawHist[n] - yawHist[n - 1]) / dtYaw);
        // A sum that overflows keeps the newest frame's values.
        for (int k = 0; k < 3; ++k) {
            if (!std::isfinite(pos[k]))
                pos[k] = posHist[n][k];
        }
        if (!std::isfinite(yaw))
            yaw = yawHist[n];

        const _sSerial::_sVector3d at(pos[0], pos[1], pos[2]);
        if (course != nullptr && course->getCollision() != nullptr)
            course->getCollision()->check(&cs->colliResult[cCarState::kCOLLI_BODY], at);
        if (clock != prevClock) {
            const float dx = at.x - start.x, dy = at.y - start.y, dz = at.z - start.z;
            const float span = float(int64_t(clock) - int64_t(prevClock)) * 0.001f;
            cs->speed = finiteRate(std::sqrt(dx * dx + dy * dy + dz * dz) / span * 3.6f);
        }
        cs->throttle = f.throttle;
        cs->brake = f.brake;
        cs->pitch = f.pitch;
        cs->roll = f.roll;
        cs->flags = f.flags;
        cs->steerAngle = f.steerAngle;
        for (int i = 0; i < cCarState::kTIRES; ++i) {
            cs->tireSpin[i] = f.tireSpin[i];
            cs->susStroke[i] = tolva_math::clampf(f.getSusStrokeCoefficient(unsigned(i), false), -1.0f, 1.0f);
        }
        cs->position = at;
        cs->yaw = yaw;
        pendingTime = w;
    }
    cs->updateMatrix();
    tickCollyAndEffect();
    if (const cGameSession* session = cGameSession::_pInstance; session != nullptr && engineSound != nullptr)
        static_cast<cEngineSoundOtherCar*>(engineSound)->execute(session->getRace(), cs);
    tickSE();
}
