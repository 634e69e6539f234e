// The pose step: the wheels and body corners placed in the world, the road under each wheel, the
// walls at each corner, a cosmetic suspension from the body's acceleration, pitch and roll from
// the wheel heights, jumps, the wall push, the published pose, and the last good state kept for
// when the car leaves the road.
#include "car/cTolvaCar.h"

#include "car/TolvaMath.h"
#include "carmodel/state/cCarState.h"
#include "course/cCourse.h"
#include "course/cCourseCollision.h"

#include <cmath>
#include <cstring>

using namespace tolva_math;
using _sSerial::_sVector3d;

namespace {

constexpr uint32_t kWALL_BIT = 0x8000u;
// Front wheel angle per unit of steering.
constexpr float kSTEER_ANGLE = kPI_F * 0.235f;

// M = Ry(yaw) Rx(pitch) Rz(roll), rows.
struct Rotation
{
    float m[3][3];

    Rotation(float pitch, float yaw, float roll)
    {
        const float cy = std::cos(yaw), sy = std::sin(yaw);
        const float cp = std::cos(pitch), sp = std::sin(pitch);
        const float cr = std::cos(roll), sr = std::sin(roll);
        // Rx Rz
        const float xz[3][3] = {{cr, -sr, 0.0f}, {cp * sr, cp * cr, -sp}, {sp * sr, sp * cr, cp}};
        const float ry[3][3] = {{cy, 0.0f, sy}, {0.0f, 1.0f, 0.0f}, {-sy, 0.0f, cy}};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                m[r][c] = ry[r][0] * xz[0][c] + ry[r][1] * xz[1][c] + ry[r][2] * xz[2][c];
    }
    void apply(const float local[3], const float origin[3], float out[3]) const
    {
        for (int r = 0; r < 3; ++r)
            out[r] = m[r][0] * local[0] + m[r][1] * local[1] + m[r][2] * local[2] + origin[r];
    }
};

// asin of a ratio, the divisor checked: a car without axle or track length stands level.
float asinRatio(float numerator, float divisor)
{
    if (!(divisor > 0.0f))
        return 0.0f;
    return std::asin(clampf(numerator / divisor, -0.99f, 0.99f));
}

} // namespace

void cTolvaCar::calcTireColli(int wheel, const float world[3])
{
    sCarPhysics& p = *_pPhysics;
    cCarState* cs = state();
    cCourseCollision* collision = course != nullptr ? course->getCollision() : nullptr;
    if (cs == nullptr || collision == nullptr) {
        p.groundHeight[wheel] = 0.0f;
        p.wheelSurface[wheel] = 0;
        return;
    }
    cCrsColliResult& r = cs->colliResult[cCarState::kCOLLI_TIRE + wheel];
    const bool hit = collision->check(&r, _sVector3d(world[0], world[1], world[2]));
    if (!hit) {
        p.groundHeight[wheel] = 0.0f;
        p.wheelSurface[wheel] = 0;
        return;
    }
    // A wall triangle keeps the height of the road the wheel last stood on.
    if ((r.ulAttribute & kWALL_BIT) == 0 && std::isfinite(r.fDistance))
        p.groundHeight[wheel] = r.fDistance;
    p.wheelSurface[wheel] = uint8_t(r.ulAttribute & 0xFF);
}

void cTolvaCar::calcBodyColli(int corner, const float world[3])
{
    sCarPhysics& p = *_pPhysics;
    cCarState* cs = state();
    cCourseCollision* collision = course != nullptr ? course->getCollision() : nullptr;
    p.wallDepth[corner] = 0.0f;
    p.wallCode[corner] = 0;
    if (cs == nullptr || collision == nullptr)
        return;
    cCrsColliResult& r = cs->colliResult[cCarState::kCOLLI_CORNER + corner];
    const _sVector3d previous = r.vPosition;
    const bool hit = collision->checkWall(&r, _sVector3d(world[0], world[1], world[2]), previous);
    if (hit && (r.ulAttribute & kWALL_BIT) != 0 && r.fDistance > 0.0f
        && std::isfinite(r.fDistance)) {
        p.wallNormal[corner][0] = r.vNormal.x;
        p.wallNormal[corner][1] = r.vNormal.y;
        p.wallNormal[corner][2] = r.vNormal.z;
        p.wallCode[corner] = uint8_t(r.ulAttribute & 0xFF);
        p.wallDepth[corner] = r.fDistance;
    }
}

void cTolvaCar::execMCar()
{
    sCarPhysics& p = *_pPhysics;
    const float* geo = _afGeometry;
    const float dt = p.dt;
    cCarState* cs = state();

    // 1.
    float previousWheel[4][3];
    std::memcpy(previousWheel, p.wheelPos, sizeof(previousWheel));
    const Rotation M(p.pitch, p.yaw, p.roll);

    // 2. wheels on the road
    const float wheelLocal[4][3] = {
        {-geo[GEO_FRONT_TRACK], 0.0f, -geo[GEO_FRONT_AXLE]},
        {geo[GEO_FRONT_TRACK], 0.0f, -geo[GEO_FRONT_AXLE]},
        {-geo[GEO_REAR_TRACK], 0.0f, geo[GEO_REAR_AXLE]},
        {geo[GEO_REAR_TRACK], 0.0f, geo[GEO_REAR_AXLE]},
    };
    float h[4];
    for (int i = 0; i < 4; ++i) {
        float W[3];
        M.apply(wheelLocal[i], p.pos, W);
        const float dx = W[0] - previousWheel[i][0], dz = W[2] - previousWheel[i][2];
        p.wheelSpeed[i] = std::sqrt(dx * dx + dz * dz) * dt * 12960.0f;
        std::memcpy(p.wheelPos[i], W, sizeof(W));
        calcTireColli(i, W);
        // The result's distance is the wheel's height over the road, so this is the road's.
        h[i] = W[1] - p.groundHeight[i];
    }

    // 3. rough surfaces
    const float ratio = p.speedRatio;
    if (ratio > 0.5f) {
        float swapped[4] = {h[0], h[1], h[2], h[3]};
        for (int i = 0; i < 4; ++i)
            if (p.wheelSurface[i] == 45)
                swapped[i] = h[i ^ 1];
        std::memcpy(h, swapped, sizeof(h));
    }
    for (int i = 0; i < 4; ++i) {
        if (p.wheelSurface[i] == 45 && ratio > 0.1f && ratio < 0.5f)
            p.speedLoss += 0.03f;
        if (p.wheelSurface[i] == 47 && ratio > 0.1f)
            p.speedLoss += 0.01f;
    }

    // 4.-5. body corners against the walls, only with a driver
    const float frontDrop = -(geo[GEO_FRONT_RADIUS] + geo[GEO_BODY_HEIGHT]);
    const float rearDrop = -(geo[GEO_REAR_RADIUS] + geo[GEO_BODY_HEIGHT]);
    const float cornerLocal[4][3] = {
        {-geo[GEO_FRONT_WIDTH], frontDrop, -geo[GEO_FRONT_LENGTH]},
        {geo[GEO_FRONT_WIDTH], frontDrop, -geo[GEO_FRONT_LENGTH]},
        {-geo[GEO_REAR_WIDTH], rearDrop, geo[GEO_REAR_LENGTH]},
        {geo[GEO_REAR_WIDTH], rearDrop, geo[GEO_REAR_LENGTH]},
    };
    for (int i = 0; i < 4; ++i) {
        float K[3];
        M.apply(cornerLocal[i], p.pos, K);
        if (_bRacing || _bFinished) {
            calcBodyColli(i, K);
        } else {
            p.wallDepth[i] = 0.0f;
            p.wallCode[i] = 0;
        }
    }

    // 6. body motion
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 3; ++k)
            p.wheelOffset[i][k] = p.wheelPos[i][k] - p.pos[k];
    for (int k = 0; k < 3; ++k) {
        p.accel[k] = p.move[k] - p.prevMove[k];
        p.prevMove[k] = p.move[k];
    }

    // 7. suspension
    const float travel = _fSuspensionTravel;
    for (int i = 0; i < 4; ++i) {
        const float dot = p.accel[0] * p.wheelOffset[i][0] + p.accel[1] * p.wheelOffset[i][1]
                          + p.accel[2] * p.wheelOffset[i][2];
        const float target = clampf(2.0f * dot, -0.1f, 0.1f);
        p.strokeChange[i] = (target - p.susStroke[i]) * 0.7f;
        p.strokeSpeed[i] = clampf(p.strokeSpeed[i] + p.strokeChange[i], -0.002f, 0.002f);
        p.susStroke[i] += p.strokeSpeed[i];
        p.strokeSpeed[i] *= 0.92f;
        if (i < 2)
            p.susStroke[i] = clampf(p.susStroke[i], -0.3f * travel, travel);
        else
            p.susStroke[i] = clampf(p.susStroke[i], -0.2f * travel, 0.2f * travel);
        p.susDeflection[i] = p.susStroke[i] / travel;
    }

    // 8. pitch and roll from the wheel heights
    const float* s = p.susStroke;
    const float F = h[0] + s[0] + h[1] + s[1];
    const float R = h[2] + s[2] + h[3] + s[3];
    float pitch = asinRatio(((R + geo[GEO_REAR_RADIUS]) - (F + geo[GEO_FRONT_RADIUS])) * 0.5f,
                            geo[GEO_FRONT_AXLE] + geo[GEO_REAR_AXLE]);
    float roll = asinRatio(((h[0] + s[0] + h[2] + s[2]) - (h[1] + s[1] + h[3] + s[3])) * 0.5f,
                           geo[GEO_FRONT_TRACK] + geo[GEO_REAR_TRACK]);
    if (roll > 0.07f)
        roll = 0.07f;
    const float G = (F + R) * 0.25f + (geo[GEO_FRONT_RADIUS] + geo[GEO_REAR_RADIUS]) * 0.25f;

    // 9. jumps: the body falls back on a curve and never rises more than 2 over the road
    _bLanded = false;
    float extra = 0.0f;
    if (p.airborne >= 1) {
        const float above = p.pos[1] - G;
        extra = clampf(float(40 - p.airborne) * -0.0163f + above, 0.0f, 2.0f);
        if (above > 0.0f && extra == 0.0f) {
            _bLanded = true;
        } else {
            pitch = 0.0f;
            roll = 0.0f;
        }
    }
    p.pos[1] = std::isfinite(G) ? G + extra : p.pos[1];
    p.pitch = pitch;
    p.roll = roll;

    // 10. wall push
    float push[2] = {0.0f, 0.0f};
    for (int i = 0; i < 4; ++i) {
        push[0] += p.wallNormal[i][0] * p.wallDepth[i];
        push[1] += p.wallNormal[i][2] * p.wallDepth[i];
    }
    if (std::fabs(push[0]) > 4.0f || std::fabs(push[1]) > 4.0f)
        p.hardWall = true;
    p.wallPush[0] = clampf(push[0], -4.0f, 4.0f);
    p.wallPush[1] = clampf(push[1], -4.0f, 4.0f);

    // 11. the car state's per-wheel values
    if (cs != nullptr) {
        const bool launch = _bRacing && p.launchRevs > 450.0f;
        const float smoke = launch ? p.launchRevs / 4500.0f : p.slipRatio;
        const float dust = launch ? p.launchRevs / 4500.0f : p.counterShare;
        const int smoked = (p.carIndex >= 11 && p.carIndex <= 13) ? 2 : 4;
        for (int i = 0; i < 4; ++i) {
            cs->susStroke[i] = clampf(p.susDeflection[i], -1.0f, 1.0f);
            if (i < smoked)
                cs->skidSmoke[i] = smoke;
            cs->skidDust[i] = dust;
            cs->tireTravel[i] = clampf(p.wheelSpeed[i], 0.0f, 240.0f);
        }
    }

    // 12.
    p.pos[0] += p.wallPush[0];
    p.pos[2] += p.wallPush[1];

    // 13. the own pose
    const _sVector3d position(p.pos[0], p.pos[1], p.pos[2]);
    _ownPose.posDelta = position - _ownPose.pos;
    _ownPose.prevPos = _ownPose.pos;
    _ownPose.prevRot = _ownPose.rot;
    _ownPose.pos = position;
    _ownPose.rot.set(p.pitch, p.yaw, p.roll);
    _ownPose.steerAngle = p.steering * kSTEER_ANGLE;
    std::memcpy(_ownPose.surface, p.wheelSurface, sizeof(_ownPose.surface));
    _ownPose.flags = uint8_t((_ownPose.flags & ~0x02u) | (p.afterfire ? 0x02u : 0u));
    _ownPose.jump = uint8_t((_ownPose.jump & ~0x04u) | (_bLanded ? 0x04u : 0u));

    // 14.
    makeCommonCG();

    // 15. last good state: all four wheels on road codes saves it; three off the road restores it.
    // The codes were read before the wall push, so a pushed pose is not the one they vouch for:
    // saved, it could leave the road again from there every step and be put back to itself.
    int offRoad = 0;
    for (int i = 0; i < 4; ++i)
        if (p.wheelSurface[i] < 16)
            ++offRoad;
    const bool pushed = p.wallPush[0] != 0.0f || p.wallPush[1] != 0.0f;
    if (offRoad == 0 && !pushed) {
        _savedPose = _ownPose;
        _savedPhysics = p;
        _bSaved = true;
    } else if (offRoad > 2 && _bSaved) {
        // The speed lost since the save stays lost: a car that leaves the road again from the
        // saved pose every step would otherwise stand there at the saved speed, braking or not.
        const float speedNow = p.speed;
        _ownPose = _savedPose;
        p = _savedPhysics;
        if (speedNow < p.speed)
            p.speed = speedNow;
    }
}

void cTolvaCar::makeCommonCG()
{
    _prevPose = _ownPose;
    const cCarState* other = opponentState();
    if (other == nullptr)
        return;
    _opponentPose.id = 1;
    _opponentPose.posDelta = other->position - _opponentPose.pos;
    _opponentPose.prevPos = _opponentPose.pos;
    _opponentPose.prevRot = _opponentPose.rot;
    _opponentPose.pos = other->position;
    _opponentPose.rot.set(other->pitch, other->yaw, other->roll);
    _opponentPose.steerAngle = other->steerAngle * kSTEER_ANGLE;
}
