// The computer rival's driver: each frame it advances the rival along the guide path at a pace
// from the path's timing, its tables and its distance to the player, reads the bends ahead for
// brake, skid, pops and tyre smoke, raises a few rivals' scripted events, and moves the rival
// toward the smoothed path point with its yaw and steering. Everything is in path points.
#include "car/cTolvaOther.h"

#include "car/OtherCarPath.h"
#include "car/RivalTables.h"
#include "carmodel/state/cCarState.h"

#include <algorithm>
#include <cmath>

namespace {

// Drives a computer rival along a path, one frame per OtherCarTest call. The pace moves pathPos,
// smoothPos trails it, and the car's position is drawn toward the path point at smoothPos, while
// headings further along the path set brake, pops and smoke. The point's duration and the
// end-of-path mark found in the last step serve the next call, so the pace rests on the previous
// frame. A standing or finished rival skips the effects of driving but still gets the last step.
// Without a car state the motion goes on and its outputs are left out.
constexpr float kDRIVE_PI = 3.14159265358979f;

float driveWrap(float a)
{
    if (!std::isfinite(a))
        return 0.0f;
    return std::remainder(a, 2.0f * kDRIVE_PI);
}

// Wrapped, so headings of 3.1 and -3.1 differ by 0.083 rather than 6.2.
float driveBend(float a, float b) { return std::fabs(driveWrap(a - b)); }

float driveClamp01(float v) { return std::isfinite(v) ? std::min(1.0f, std::max(0.0f, v)) : 0.0f; }

// Lists of rivals by behaviour (membership by id).
bool driveAmong(int32_t id, std::initializer_list<int32_t> ids)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

bool popsAfterfire(int32_t id)
{
    return driveAmong(id, {2, 3, 5, 6, 9, 10, 11, 12, 13, 14, 16, 17, 21, 23, 24});
}

// Which tyre-smoke values spin at launch: 1 rear, 2 front, 3 all, 0 none.
int spinningWheels(int32_t id)
{
    if (driveAmong(id, {0, 1, 2, 3, 5, 7, 9, 10, 11, 12, 13, 14, 15, 19, 22, 24, 25, 26, 27}))
        return 1;
    if (driveAmong(id, {4, 20, 21}))
        return 2;
    if (driveAmong(id, {6, 8, 16, 17, 18, 23}))
        return 3;
    return 0;
}

bool steersByPath(int32_t id)
{
    return driveAmong(id, {0, 1, 2, 3, 5, 7, 9, 10, 11, 12, 13, 14, 15, 19, 23, 24, 25});
}

bool driveInside(float v, std::initializer_list<std::pair<float, float>> windows)
{
    for (const auto& w : windows)
        if (v > w.first && v < w.second)
            return true;
    return false;
}

} // namespace

void cTolvaOther::OtherCarTest()
{
    sCarPhysics& p = *physics;
    cCarState* cs = getCarState();
    const int32_t id = rivalId;
    // 1. the section's factor
    const float S = RivalSectionLevel[id][sectionOf(pathPos)];
    bool skipToEnd = false;
    // 2. standing
    if (pathEnd || !running) {
        if (cs != nullptr) {
            cs->brake = 1.0f;
            for (int w = 0; w < 4; ++w)
                cs->skidSmoke[w] = cs->skidDust[w] = cs->tireTravel[w] = 0.0f;
        }
        skipToEnd = true;
    }
    if (!skipToEnd) {
        // 3. the target pace
        float target;
        if (pointDuration == 0.0f || !std::isfinite(pointDuration))
            target = 0.98f;
        else {
            // v is in path points per frame: a dt of 1/60 over a duration of 1/30 gives 0.5. The
            // section counts for 60 % of its factor, so S = 0.9 yields 0.94.
            const float v = p.dt / pointDuration;
            const float L = p.wet ? RivalLevelRain[id] : RivalLevel[id];
            if (p.raceDifference > keepUp[1])
                target = v * 1.8f;
            else
                target = (0.6f * S + 0.4f) * L * v * racePace * level;
            if (p.raceDifference < keepUp[0])
                target = v * 0.8f;
        }
        if (finished) {
            if (cs != nullptr)
                cs->brake = 1.0f;
            // With the 0.8 follow below, the speed falls by 0.88 % a frame, so the rival rolls out
            // rather than stopping dead.
            target = speed * 0.989f;
        }
        if (!std::isfinite(target))
            target = 0.0f;
        // A point duration near 0 makes a pace no path has: a frame never passes 1000 points.
        target = std::min(1000.0f, std::max(-1000.0f, target));
        // 4.
        speed += (target - speed) * 0.8f;
        pathPos += speed;
        if (!std::isfinite(pathPos))
            pathPos = 0.0f;
        pathPos = std::min(float(kOTHER_CAR_PATH_POINTS), std::max(0.0f, pathPos));
        // 5.
        if (finished) {
            if (cs != nullptr)
                for (int w = 0; w < 4; ++w)
                    cs->skidSmoke[w] = cs->skidDust[w] = 0.0f;
            skipToEnd = true;
        }
    }
    if (!skipToEnd) {
        const long t = otherCarPathIndex(pathPos);
        // 6. the bend ahead
        const float c1 = driveBend(heading(t + 46), heading(t + 32));
        // True only on the frame where the bend between 32 and 46 points ahead first passes 0.2
        // rad; prevCurve is renewed after the pops for this reason.
        const bool entering = c1 > 0.2f && prevCurve <= 0.2f;
        // 7. pops
        uint32_t flags = cs != nullptr ? cs->flags : 0u;
        if (id == 8 || id == 18) {
            if (entering) {
                flags |= cCarState::kFLAG_MISFIRE_FLAME | cCarState::kFLAG_MISFIRE_SOUND;
                // Counts down to 1 over the next 29 frames, when the branch below gives a second
                // burst with sound but no flame.
                p.specialAfterfireTimer = 30;
                p.specialAfterfire = true;
            } else {
                flags &= ~(cCarState::kFLAG_MISFIRE_FLAME | cCarState::kFLAG_MISFIRE_SOUND);
                p.specialAfterfire = false;
            }
            if (p.specialAfterfireTimer == 1) {
                flags &= ~cCarState::kFLAG_MISFIRE_FLAME;
                flags |= cCarState::kFLAG_MISFIRE_SOUND;
                p.specialAfterfire = true;
            }
            p.specialAfterfireTimer = std::min(100, std::max(0, p.specialAfterfireTimer - 1));
        } else if (popsAfterfire(id)) {
            // The flag lasts one frame, and a bend entered during the 70-frame countdown gives no
            // pop.
            if (entering && afterfireTimer == 0) {
                flags |= cCarState::kFLAG_AFTERFIRE;
                p.afterfire = true;
                afterfireTimer = 70;
            } else {
                flags &= ~cCarState::kFLAG_AFTERFIRE;
                p.afterfire = false;
                afterfireTimer = std::min(100, std::max(0, afterfireTimer - 1));
            }
        }
        // 8. brake and skid
        prevCurve = c1;
        const float brake = driveClamp01((c1 - 0.18f) * 10.0f);
        // Moves one unit a frame, so the brake heat taken from it needs 255 frames of bends to go
        // from 0 to full.
        skidIntensity = std::min(255, std::max(0, skidIntensity + (c1 > 0.2f ? 1 : -1)));
        // 9. scripted events, each held only while its window holds
        uint8_t events = ownPose.flags;
        float brakeOut = brake;
        if (id == 21) {
            events &= uint8_t(~EVENT_BRAKING);
            if (driveInside(pathPos, {{3380, 3480}, {4050, 4150}, {5720, 5820}, {6700, 6800}})) {
                events |= EVENT_BRAKING;
                brakeOut = 1.0f;
            }
        }
        if (id == 19) {
            events &= uint8_t(~EVENT_RIVAL19);
            if (driveInside(pathPos, {{7140, 7145}, {7840, 7845}, {7970, 7975}, {8180, 8185}, {8320, 8325}}))
                events |= EVENT_RIVAL19;
        }
        if (id == 25) {
            events &= uint8_t(~EVENT_LIGHTS_OFF);
            if (!(pathPos > 9800.0f && pathPos < 12200.0f)) {
                eventState = 0;
                flags |= cCarState::kFLAG_HEADLAMP;
            } else {
                const float d = p.raceDifference;
                // With d at 10 state 0 becomes 1 and the lamps go out; at -5 it becomes 2 and they
                // return. State 2 keeps them on even if d is 10 again, until d passes 21 or the
                // rival leaves the stretch and the state resets.
                if (eventState == 0 && d > 4.0f && d < 20.0f)
                    eventState = 1;
                else if (eventState == 1 && d < -4.2f)
                    eventState = 2;
                if (d > 21.0f) {
                    eventState = 0;
                    flags |= cCarState::kFLAG_HEADLAMP;
                } else if (eventState == 1) {
                    flags &= ~cCarState::kFLAG_HEADLAMP;
                    events |= EVENT_LIGHTS_OFF;
                } else
                    flags |= cCarState::kFLAG_HEADLAMP;
            }
        }
        ownPose.flags = events;
        if (cs != nullptr) {
            cs->flags = flags;
            cs->brake = brakeOut;
            for (float& v : cs->brakeHeat)
                v = float(skidIntensity) / 255.0f;
            // 10. tyre smoke in bends and from spinning wheels at launch
            if (speed > 0.5f) {
                // Smoke looks at the 14 points just ahead, while the brake looks 32 to 46 ahead,
                // so the rival brakes before its tyres smoke.
                const float c2 = driveBend(heading(t + 14), heading(t));
                const float k = driveClamp01((c2 - 0.18f) * 10.0f);
                if (p.launchRevs <= 450.0f) {
                    for (int w = 0; w < 4; ++w)
                        cs->skidSmoke[w] = cs->skidDust[w] = k;
                } else {
                    // Runs from 1.33 at 6000 revs to 0.1 at 450. With 2 % lost per frame that
                    // takes about 130 frames; wheels that are not driven keep their earlier
                    // values.
                    const float w = p.launchRevs / 4500.0f;
                    const int driven = spinningWheels(id);
                    for (int i = 0; i < 4; ++i) {
                        const bool front = i < 2;
                        if (driven == 3 || (driven == 1 && !front) || (driven == 2 && front))
                            cs->skidSmoke[i] = cs->skidDust[i] = w;
                    }
                }
            } else
                for (int w = 0; w < 4; ++w)
                    cs->skidSmoke[w] = cs->skidDust[w] = 0.0f;
            // 11. the wheel speeds from the placement's wheel travel
            for (int w = 0; w < 4; ++w)
                cs->tireTravel[w] = std::isfinite(p.wheelSpeed[w]) ? std::min(240.0f, std::max(0.0f, p.wheelSpeed[w])) : 0.0f;
        }
    }
    // 12. every frame
    p.launchRevs = running ? p.launchRevs * 0.98f : 6000.0f;
    // Halving the gap each frame leaves smoothPos about one frame's advance behind at a steady
    // pace, which softens changes of speed.
    smoothPos += (pathPos - smoothPos) * 0.5f;
    if (!std::isfinite(smoothPos))
        smoothPos = pathPos;
    OtherCarPath out;
    pathEnd = getPosi(smoothPos, &out);
    // Taken at pathPos, while out.heading belongs to the trailing smoothPos; their difference is
    // the path steering below.
    headingAhead = heading(otherCarPathIndex(pathPos));
    pointDuration = out.duration;
    // In double: a wild path's far points must not overflow the step.
    const float dx = float((double(out.x) - double(p.pos[0])) * 0.2);
    // A fifth of the gap is closed per frame. Height is left out because execOtherCar sets it from
    // the road.
    const float dz = float((double(out.z) - double(p.pos[2])) * 0.2);
    p.move[0] = dx;
    p.move[1] = 0.0f;
    p.move[2] = dz;
    // execOtherCar takes the frame-to-frame change of this as the push on its wheel springs.
    velocity[0] = dx * p.dt;
    velocity[1] = 0.0f;
    velocity[2] = dz * p.dt;
    p.pos[0] += dx;
    p.pos[2] += dz;
    if (!std::isfinite(p.pos[0]) || !std::isfinite(p.pos[2])) {
        p.pos[0] = out.x;
        p.pos[2] = out.z;
    }
    p.yaw = out.heading;
    if (cs != nullptr) {
        const float u = std::sqrt(dx * dx + dz * dz) * 3.6f;
        const float front = 2.0f * kDRIVE_PI * geometry[8], rear = 2.0f * kDRIVE_PI * geometry[9];
        for (int w = 0; w < 4; ++w) {
            const float r = w < 2 ? front : rear;
            // Wrapping at 1024 whole turns keeps the wheel's angle unchanged and the float small
            // enough to take fine steps.
            if (r > 0.0f && std::isfinite(u))
                cs->tireSpin[w] = std::fmod(cs->tireSpin[w] + u / r, 2.0f * kDRIVE_PI * 1024.0f);
        }
        // The outer wrap keeps a crossing of pi from turning into full lock. A difference of 0.3
        // rad steers 0.21; the limit is met from about 0.79.
        if (steersByPath(id))
            cs->steerAngle = std::min(0.55f, std::max(-0.55f, 0.7f * driveWrap(driveWrap(headingAhead) - driveWrap(p.yaw))));
        else
            // The recording is -1..1; a path holding more steers no further.
            cs->steerAngle = std::min(1.0f, std::max(-1.0f, out.steer)) * 3.141592f * 0.235f;
    }
}
