// The driving step's guidance and end: the look-ahead on the guide path and the pull toward it,
// the hard-wall reset, the cornering penalty; then the motion, the car-to-car contact, the path
// position and progress with the wrong-way test, and the force feedback.
#include "car/cTolvaCar.h"

#include "app/base/tInterfaceSupport.h"
#include "cabinet/cFeedback.h"
#include "cabinet/cSystem.h"
#include "car/OtherCarPath.h"
#include "car/PhysicsTables.h"
#include "car/TolvaMath.h"
#include "carmodel/state/cCarState.h"
#include "player/cGameConfig.h"
#include "player/cGameSession.h"

#include <algorithm>
#include <cmath>

using namespace tolva_math;

namespace {

// Path positions inside which the pull is off.
bool inNoPullZone(int cd, float pos)
{
    // Positions are path points and the bounds are exclusive, so 11200 itself still pulls.
    // stepGuidance reads this for the pull alone: driving by the path and the hard-wall reset work
    // inside a zone too.
    if (cd == 7)
        return pos > 11200.0f && pos < 12300.0f;
    if (cd == 9)
        return (pos > 9400.0f && pos < 9700.0f) || (pos > 10400.0f && pos < 11350.0f);
    return false;
}

// Path positions inside which cornering costs nothing.
bool inFreeCornerZone(int cd, float pos)
{
    // Exclusive at both ends. Inside a zone stepGuidance sets the complement back to 1, whatever
    // the turn ahead and the speed.
    auto in = [pos](float lo, float hi) { return pos > lo && pos < hi; };
    switch (cd) {
    case 6: return in(13940.0f, 14020.0f);
    case 7: return in(4050.0f, 4120.0f);
    case 10: return in(11900.0f, 12070.0f);
    case 11: return in(1840.0f, 2150.0f) || in(11197.0f, 11267.0f);
    default: return false;
    }
}

} // namespace

float cTolvaCar::pathDirection(float from, float to) const
{
    const OtherCarPath& a = pathPoint(from);
    const OtherCarPath& b = pathPoint(to);
    // The heading whose travel (-sin, -cos) runs from a to b.
    return std::atan2(-(b.x - a.x), -(b.z - a.z));
}

// Runs between stepYawAndSlide, which sets travelDir from bodyHeading, and stepMotion, which moves
// the car along it. The path position used here is the one stepMotion found in the previous step.
void cTolvaCar::stepGuidance()
{
    sCarPhysics& p = *_pPhysics;
    const int cd = cdIndex(_nCourseDirection);
    // 1. look-ahead, past a patched span
    const float L = patchLookAhead(cd, _fPathPosition + 12.0f);
    // 2.
    _bNoPull = inNoPullZone(cd, _fPathPosition);
    // 3. the heading toward the look-ahead point, made comparable with the travel direction
    const OtherCarPath& ahead = pathPoint(L);
    // The same heading convention as pathDirection, but measured from where the car really is, so
    // being off the path shows up as an angle.
    float t = std::atan2(-(ahead.x - p.pos[0]), -(ahead.z - p.pos[2]));
    float theta = wrapFull(p.travelDir);
    // Near half a turn the two angles can have opposite signs and still be close. With theta 3.0
    // and t -3.1, t becomes 6.283 - 3.1 = 3.183, only 0.183 away; blended as they were, they would
    // average to a heading near 0, the opposite way.
    if (std::fabs(t) > 1.6f && theta * t < 0.0f)
        t = theta > 0.0f ? kTWO_PI_F - std::fabs(t) : std::fabs(t) - kTWO_PI_F;
    // 4. pull weight: larger is weaker
    float w = std::fmin(HandlePathLimit[cd], std::fabs(p.steering * p.grip)) * -43.3f + 20.0f;
    // Until the start point is passed the pull is almost nothing: step 7 moves the heading 1/101
    // of the way.
    if (_fStartPathIndex >= _fPathPosition)
        w = 100.0f;
    // Set last, so a big slide also replaces the start's weight.
    if (p.slide > 5.5f)
        w = 40.0f;
    // Step 7 turns the heading by 1/(w + 1) of the difference. Steering times grip of 0.2, if
    // under the table's limit, gives w = 11.34, about 8 percent a step. That divisor reaches zero
    // at 21/43.3, about 0.485, so the limits in HandlePathLimit must stay below it.
    p.pullWeight = w;
    // 5.-6.
    const float d = clampf(p.raceDifference, -200.0f, 0.0f);
    // Drops the speed multiplier to 1 at once, where stepCatchUp would only ease it down.
    if (p.slide > 7.0f && d > -60.0f)
        p.catchUp = 1.0f;
    // Clearing the count makes the next penalty wait for the full time again. stepMotion zeroes
    // speedLoss later in the same step, so the loss has to be used before then.
    if (float(p.wallFrames) > 60.0f * Rule1Sec[cd] && d > -60.0f) {
        p.wallFrames = 0;
        p.extraCounter += 1;
        p.speedLoss += 3.2f;
    }
    // 7. pull
    if (_nWrongWay == 0 && p.speedRatio > 0.2f && _bRacing && !_bNoPull)
        theta = wrapOnce((t + theta * w) / (w + 1.0f));
    // 8. the path drives
    const bool pathDrives =
        _nDriveMode == CAR_DRIVE_PATH || (_nDriveMode == CAR_DRIVE_PLAYER_AUTO && p.noThrottleFrames >= 301);
    // Replaces the blended heading outright. The 301 frames match the count at which stepInputs
    // starts working the throttle for an idle player; the two must change together.
    if (pathDrives) {
        theta = t;
        p.yaw = pathPoint(_fPathPosition).heading;
    }
    // 9. a hard wall hit puts the car back onto the path
    if (p.hardWall) {
        // Only x and z are put back; the height is left alone.
        const OtherCarPath& here = pathPoint(_fPathPosition);
        p.pos[0] = here.x;
        p.pos[2] = here.z;
        const float dir = pathDirection(_fPathPosition, _fPathPosition + 1.0f);
        // All the headings are set together: stepYawAndSlide rebuilds yaw from yawAcc and
        // travelDir from bodyHeading, so one left out would bring the old direction back in the
        // next step.
        theta = p.bodyHeading = p.yaw = p.yawAcc = dir;
        p.wallPush[0] = p.wallPush[1] = 0.0f;
        p.speed *= 0.9f;
        p.hardWall = false;
    }
    // The last writer wins: the wall reset over the path drive, the path drive over the pull.
    p.travelDir = theta;
    // 10. how much the road turns ahead
    const float P = _fPathPosition;
    // Compares the path's direction 14 points on with its direction here. The difference can cross
    // the half-turn seam, hence the wrapping below; only its size is kept, not its side.
    const float turn = pathDirection(P + 14.0f, P + 15.0f) - pathDirection(P, P + 1.0f);
    _fHeadingError = clampf(std::fabs(wrapOnce(wrapOnce(turn))), 0.0f, 0.6f);
    // 11. cornering penalty complement
    float k = 1.0f - clampf(20.0f * clampf(_fHeadingError - 0.3f * ForcePenaCourner[cd], 0.0f, 1.0f)
                                * clampf(p.speedRatio - 0.48f * ForcePenaVRate[cd], 0.0f, 1.0f),
                            0.0f, 1.0f);
    // Both the turn and the speed must exceed their thresholds to cost anything. With thresholds
    // of 0.15 and 0.48, a turn of 0.2 at speed ratio 0.9 gives 20 * 0.05 * 0.42 = 0.42, so k is
    // 0.58.
    if (inFreeCornerZone(cd, _fPathPosition))
        k = 1.0f;
    _fCornerComplement = k;
}

// Called by stepMotion after the car's own move and before the push is added, so contact is tested
// at the new position.
void cTolvaCar::stepCarContact()
{
    sCarPhysics& p = *_pPhysics;
    const _sSerial::_sVector3d pos(p.pos[0], p.pos[1], p.pos[2]);
    const _sSerial::_sVector3d rot(p.pitch, p.yaw, p.roll);
    // The last push goes in with the contact record and the updated one is copied back out below.
    _contact.pushX = p.carPush[0];
    _contact.pushZ = p.carPush[1];
    CommonCarCollision(_aCollision, &_contact, &_prevPose, pos, rot, _afGeometry, &_opponentPose,
                       _afOpponentGeometry, cGameSession::_pInstance != nullptr);
    p.carPush[0] = _contact.pushX;
    p.carPush[1] = _contact.pushZ;
    p.carContact = _contact.contact != 0;
}

void cTolvaCar::stepMotion()
{
    sCarPhysics& p = *_pPhysics;
    const float dt = p.dt;
    // 1. velocity along the travel direction
    float vx = 0.0f, vz = 0.0f;
    // Heading 0 travels toward -z: at speed 50, catch-up 1.02 and dt 1/60 the move is -0.85 in z.
    // A speed of zero or below moves nothing.
    if (p.speed > 0.0f) {
        vx = -std::sin(p.travelDir) * p.speed * p.catchUp;
        vz = -std::cos(p.travelDir) * p.speed * p.catchUp;
    }
    // Holds the car's own motion only; the pushes go straight into the position.
    p.move[0] = vx * dt;
    p.move[1] = 0.0f;
    p.move[2] = vz * dt;
    p.pos[0] += p.move[0];
    p.pos[2] += p.move[2];
    // 2. the other car
    if (_pOpponent != nullptr && (_bRacing || _bFinished) && opponentState() != nullptr)
        stepCarContact();
    // Early in the wait for the start a push is dropped before it can shift the car.
    if (!_bRacing && _ulSteps < 300)
        p.carPush[0] = p.carPush[1] = 0.0f;
    // The push is a distance for the whole step, so it is not scaled by dt.
    p.pos[0] += p.carPush[0];
    p.pos[2] += p.carPush[1];
    p.speedLoss = 0.0f;
    // 3. path position: the nearest point of a window around the last one, the later on a tie
    const int first = int(std::fmax(_fPathPosition - 200.0f, 0.0f));
    // Searching only from 200 points behind the last position keeps the car from jumping to
    // another stretch that happens to pass close by.
    int best = otherCarPathIndex(long(first));
    float bestDist = INFINITY;
    for (int i = 0; i < kPATH_SCAN; ++i) {
        const OtherCarPath& q = _pPath[otherCarPathIndex(long(first + i))];
        const float dx = q.x - p.pos[0], dz = q.z - p.pos[2];
        const float dist = dx * dx + dz * dz;
        if (dist <= bestDist) {
            bestDist = dist;
            best = otherCarPathIndex(long(first + i));
        }
    }
    _fPathPosition = float(best);
    // 4. lateral offset from the next point
    const OtherCarPath& next = pathPoint(_fPathPosition + 1.0f);
    // Offsets along the world's x and z axes, each limited by itself, not a distance across the
    // road.
    float offset[2] = {clampf(p.pos[0] - next.x, -7.0f, 7.0f), clampf(p.pos[2] - next.z, -7.0f, 7.0f)};
    // 5. progress
    float g = 60.0f * dt * (_fPathPosition - float(p.pathIndex));
    // Fills the ring with forward progress before the start, so a waiting car does not count as
    // going the wrong way.
    if (!_bRacing)
        g = 1.0f;
    if (_fPathPosition <= _fStartPathIndex && _ulSteps > 1200) {
        offset[0] *= 0.8f;
        offset[1] *= 0.8f;
    }
    // Overwrites the oldest entry. This relies on stepFeedback advancing _ulSteps once a step.
    _afProgress[_ulSteps % kPROGRESS_RING] = g;
    float sum = 0.0f;
    for (float v : _afProgress)
        sum += v;
    _fMeanProgress = sum / float(kPROGRESS_RING);
    // 6. wrong way
    const bool wrongWay = _fMeanProgress <= 0.0f;
    // A mean of exactly zero counts too, so a car standing still long enough in the race gets
    // here. The guide pull then stays off until 800 steps with positive mean have passed.
    if (wrongWay)
        _nWrongWay = 800;
    else if (_nWrongWay > 0)
        --_nWrongWay;
    // 7. the car state's progress record
    if (cCarState* cs = state()) {
        cs->pathTrackStore.fPathPos = _fPathPosition;
        cs->pathTrackStore.afValue[0] = _fMeanProgress;
        cs->pathTrackStore.afValue[1] = offset[0];
        cs->pathTrackStore.afValue[2] = offset[1];
        cs->pathTrackStore.aulWord[0] = wrongWay ? 1u : 0u;
        cs->pathTrackStore.aulWord[1] = _ulSteps;
    }
    // Kept for the next step, whose progress is measured from it.
    p.pathIndex = int32_t(_fPathPosition);
}

// Every way out advances _ulSteps, on which the progress and steering rings depend. Without a
// feedback board only the clock and that count move on.
bool cTolvaCar::stepFeedback()
{
    sCarPhysics& p = *_pPhysics;
    cFeedback* ff = tInterfaceSupport<cFeedback>::pInstance;
    if (ff != nullptr) {
        // 1.
        if (_ulSteps == 19 && !_bFeedbackFailed)
            ff->servoOn();
        // 2.
        if (_ulSteps >= 21) {
            const float gain = p.wet ? 160.0f : 200.0f;
            // The same counter-steer term stepInputs adds to the steering, at 30 percent, so the
            // wheel gives way partly to the assist.
            const float c = clampf(p.counterSmoothed / 140.0f, -0.6f, 0.6f) * 0.3f;
            int player = 0;
            if (const cGameSession* session = cGameSession::_pInstance)
                if (const cGameConfig* config = session->getGameConfig())
                    player = int(config->getHandlingLevel());
            int op = 0;
            if (const cSystem* system = cSystem::_pInstance)
                op = system->getForceFeedbackStrength();
            // Both settings add up, less 4: a player level of 5 and an operator strength of 4 pick
            // entry 5.
            const int index = clampi(std::min(player, 10) + std::min(std::max(op, 0), 10) - 4, 0, 10);
            const float limit = float(KickBackForce[index]);
            float torque = float(int(clampf(gain * (p.steering - c), -limit, limit)));
            bool wall = false;
            for (int i = 0; i < 4; ++i)
                wall = wall || p.wallDepth[i] > 0.0f;
            if (_bFeedbackEnabled) {
                static const float kCORNER_GAIN[4] = {150.0f, -150.0f, -50.0f, 50.0f};
                for (int i = 0; i < 4; ++i) {
                    if (p.wallDepth[i] <= 0.0f)
                        continue;
                    // A corner stops pushing once the wheel is turned past its reach, whichever
                    // way it is turned.
                    const float reach = i < 2 ? 0.45f : 0.99f;
                    if (std::fabs(p.steerInput) < reach)
                        torque += p.wallDepth[i] * kCORNER_GAIN[i];
                }
            }
            const int t = int(clampf(torque, -100.0f, 100.0f));
            // Only a changed torque is sent. Zero goes out as a left torque of 0, which releases
            // the last one.
            if (t != _nLastTorque && !_bFeedbackFailed) {
                if (t < 1)
                    ff->addTorque(cFeedback::TQ_LEFT, -t);
                else
                    ff->addTorque(cFeedback::TQ_RIGHT, t);
            }
            _nLastTorque = t;
            int level = 0, period = 0;
            // Later cases replace earlier ones: wall over car contact over surface. At speed ratio
            // 0.5 the levels are 40, 8 and 80.
            if (p.onCode20) {
                level = int(clampf((p.speedRatio - 0.1f) * 200.0f, 0.0f, 120.0f));
                period = 10;
            }
            if (p.carContact) {
                level = int(clampf((p.speedRatio - 0.1f) * 20.0f, 0.0f, 120.0f));
                period = 5;
            }
            if (wall) {
                level = int(clampf((p.speedRatio - 0.1f) * 100.0f, 0.0f, 120.0f));
                period = 8;
            }
            if (_bFeedbackEnabled && !_bFeedbackFailed && level != _nLastVibration)
                ff->addVibration(level, period);
            _nLastVibration = level;
        }
        // 3. a board fault
        if (ff->GetRecv_() != 0) {
            // Before the race a fault ends the step with false and leaves the output enabled;
            // during it, the flag silences servo, torque and vibration and the drive goes on.
            if (!_bRacing) {
                ++_ulSteps;
                return false;
            }
            _bFeedbackFailed = true;
        }
    }
    // 4.
    if (_bRacing)
        _fDrivingTime += 60.0f * p.dt;
    ++_ulSteps;
    return true;
}
