// The computer rival on the road: the road under each wheel, a small spring per wheel driven by
// the rival's change of motion, the body's height, pitch and roll from the four wheel heights, a
// flight after jump surfaces, and the per-wheel and per-corner course results the effects read.
// Walls push nothing: the path keeps the rival on the road.
#include "car/cTolvaOther.h"

#include "carmodel/state/cCarState.h"
#include "course/cCourse.h"
#include "course/cCourseCollision.h"

#include <algorithm>
#include <cmath>

namespace {

// The jump surface: road kind, surface jump.
constexpr uint8_t kJUMP_SURFACE = 28;

struct RivalRotation
{
    float m[3][3];

    // Ry(yaw) Rx(pitch) Rz(roll) on column vectors.
    RivalRotation(float yaw, float pitch, float roll)
    {
        const float cy = std::cos(yaw), sy = std::sin(yaw);
        const float cp = std::cos(pitch), sp = std::sin(pitch);
        const float cr = std::cos(roll), sr = std::sin(roll);
        // Rx Rz
        const float xz[3][3] = {{cr, -sr, 0.0f}, {cp * sr, cp * cr, -sp}, {sp * sr, sp * cr, cp}};
        const float y[3][3] = {{cy, 0.0f, sy}, {0.0f, 1.0f, 0.0f}, {-sy, 0.0f, cy}};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                m[i][j] = y[i][0] * xz[0][j] + y[i][1] * xz[1][j] + y[i][2] * xz[2][j];
    }

    _sSerial::_sVector3d apply(float x, float yv, float z, const float* P) const
    {
        return _sSerial::_sVector3d(m[0][0] * x + m[0][1] * yv + m[0][2] * z + P[0],
                                    m[1][0] * x + m[1][1] * yv + m[1][2] * z + P[1],
                                    m[2][0] * x + m[2][1] * yv + m[2][2] * z + P[2]);
    }
};

float placeClamp(float v, float low, float high)
{
    if (!std::isfinite(v))
        return 0.0f;
    return std::min(high, std::max(low, v));
}

bool placeFinite3(const float* v) { return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); }

} // namespace

void cTolvaOther::execOtherCar()
{
    sCarPhysics& p = *physics;
    cCarState* cs = getCarState();
    if (!placeFinite3(p.pos))
        p.pos[0] = p.pos[1] = p.pos[2] = 0.0f;
    const float* g = geometry;
    const float T = suspensionTravel;
    const RivalRotation M(p.yaw, p.pitch, p.roll);
    const float P[3] = {p.pos[0], p.pos[1], p.pos[2]};
    cCourseCollision* colli = course != nullptr ? course->getCollision() : nullptr;
    const float wheel[4][3] = {{-g[0], 0.0f, -g[2]}, {g[0], 0.0f, -g[2]}, {-g[0], 0.0f, g[3]}, {g[0], 0.0f, g[3]}};
    const float cornerAt[4][3] = {{-g[4], -(g[8] + g[10]), -g[6]},
                                {g[4], -(g[8] + g[10]), -g[6]},
                                {-g[5], -(g[9] + g[10]), g[7]},
                                {g[5], -(g[9] + g[10]), g[7]}};
    // 1. the road under each wheel
    float road[4];
    bool jump = false;
    for (int i = 0; i < 4; ++i) {
        const _sSerial::_sVector3d W = M.apply(wheel[i][0], wheel[i][1], wheel[i][2], P);
        const float wx = W.x - p.wheelPos[i][0], wz = W.z - p.wheelPos[i][2];
        p.wheelSpeed[i] = std::sqrt(wx * wx + wz * wz) * p.dt * 12960.0f;
        p.wheelPos[i][0] = W.x;
        p.wheelPos[i][1] = W.y;
        p.wheelPos[i][2] = W.z;
        float distance = 0.0f;
        uint8_t surface = 0;
        if (cs != nullptr && colli != nullptr) {
            cCrsColliResult& r = cs->colliResult[cCarState::kCOLLI_TIRE + i];
            const float kept = r.bHit ? r.fDistance : 0.0f;
            colli->check(&r, W);
            if (r.bHit) {
                surface = uint8_t(r.ulAttribute & 0xFFu);
                // A wall triangle under a wheel says nothing of the road's height.
                distance = (r.ulAttribute & 0x8000u) != 0 ? kept : r.fDistance;
            }
        }
        if (!std::isfinite(distance))
            distance = 0.0f;
        p.wheelSurface[i] = surface;
        jump = jump || surface == kJUMP_SURFACE;
        road[i] = W.y - distance;
    }
    // 2. the airborne countdown
    p.airborne = jump ? kAIRBORNE : std::min(300, std::max(0, p.airborne - 1));
    // 3. the corners against the walls
    if (cs != nullptr && colli != nullptr)
        for (int i = 0; i < 4; ++i) {
            const _sSerial::_sVector3d C = M.apply(cornerAt[i][0], cornerAt[i][1], cornerAt[i][2], P);
            colli->checkWall(&cs->colliResult[cCarState::kCOLLI_CORNER + i], C, cs->position);
        }
    // 4. the change of motion
    float a[3];
    for (int k = 0; k < 3; ++k) {
        a[k] = velocity[k] - prevVelocity[k];
        prevVelocity[k] = velocity[k];
    }
    // 5. one spring per wheel
    for (int i = 0; i < 4; ++i) {
        const float o[3] = {p.wheelPos[i][0] - P[0], p.wheelPos[i][1] - P[1], p.wheelPos[i][2] - P[2]};
        const float load = placeClamp((a[0] * o[0] + a[1] * o[1] + a[2] * o[2]) * 8.6f, -0.1f, 0.1f);
        const float force = (load - p.susStroke[i]) * 0.8f;
        p.strokeSpeed[i] = placeClamp(p.strokeSpeed[i] + force, -0.002f, 0.002f);
        p.susStroke[i] += p.strokeSpeed[i];
        p.strokeSpeed[i] *= 0.92f;
        p.susStroke[i] = i < 2 ? placeClamp(p.susStroke[i], -0.3f * T, T) : placeClamp(p.susStroke[i], -0.2f * T, 0.2f * T);
        p.susDeflection[i] = T > 0.0f ? p.susStroke[i] / T : 0.0f;
    }
    // 6. the body from the four wheel heights
    float h[4];
    for (int i = 0; i < 4; ++i)
        h[i] = road[i] + p.susStroke[i];
    float height = (h[0] + h[1] + h[2] + h[3]) * 0.25f + (g[8] + g[9]) * 0.25f;
    const float wheelbase = g[2] + g[3], track = g[0] + g[0];
    float pitch = wheelbase != 0.0f ? std::asin(placeClamp(((h[2] + h[3]) - (h[0] + h[1])) * 0.5f / wheelbase, -0.99f, 0.99f)) : 0.0f;
    float roll = track != 0.0f ? std::asin(placeClamp(((h[0] + h[2]) - (h[1] + h[3])) * 0.5f / track, -0.99f, 0.99f)) : 0.0f;
    pitch = std::min(pitch, 0.28f);
    roll = std::min(roll, 0.07f);
    // 7. the flight after a jump surface: sinking faster each frame, never 2 m above the road
    if (p.airborne > 0) {
        const float fall = (p.pos[1] - height) - float(kAIRBORNE - p.airborne) * 0.0163f;
        if (fall >= 0.0f)
            height += std::min(fall, 2.0f);
    }
    // 8.
    p.pitch = pitch;
    p.roll = roll;
    p.pos[1] = std::isfinite(height) ? height : P[1];
    if (cs != nullptr)
        for (int i = 0; i < 4; ++i)
            cs->susStroke[i] = placeClamp(p.susDeflection[i], -1.0f, 1.0f);
}
