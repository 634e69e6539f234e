/*
 * Each tick rebuilds the layout's matrix from the player car's current pitch, yaw, roll and
 * position, so nothing accumulates between frames. Without a race or a player the last matrix
 * stays.
 */
#include "ui/race/cVeloRain.h"

#include <cmath>

#include "car/cActor.h"
#include "carmodel/state/cCarState.h"
#include "engine/scene/math/sMatrix34.h"
#include "race/base/cRace.h"
#include "ui/race/HudCounter.h"

_sSerial::_sMatrix34 cVeloRain::placement(const cCarState& state, int32_t mode)
{
    const float cx = std::cos(state.pitch), sx = std::sin(state.pitch);
    const float cy = std::cos(state.yaw), sy = std::sin(state.yaw);
    const float cz = std::cos(state.roll), sz = std::sin(state.roll);
    const float rz[3][3] = {{cz, -sz, 0}, {sz, cz, 0}, {0, 0, 1}};
    const float rx[3][3] = {{1, 0, 0}, {0, cx, -sx}, {0, sx, cx}};
    const float ry[3][3] = {{cy, 0, sy}, {0, 1, 0}, {-sy, 0, cy}};
    float zx[3][3];
    // Roll times pitch first, then yaw on the right below; matrix products do not commute, so
    // another order would tilt the layout differently from the car.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            zx[r][c] = rz[r][0] * rx[0][c] + rz[r][1] * rx[1][c] + rz[r][2] * rx[2][c];
    _sSerial::_sMatrix34 m = _sSerial::_sMatrix34::unit;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m.m[r][c] = zx[r][0] * ry[0][c] + zx[r][1] * ry[1][c] + zx[r][2] * ry[2][c];
    const float ahead = mode == 2 ? 6.0f : 4.0f;
    // Column 2 is the rotated forward axis. With pitch and roll 0 and yaw 90 degrees it is (1, 0,
    // 0), so mode 2 adds 6 to x.
    m.m[0][3] = state.position.x + ahead * m.m[0][2];
    m.m[1][3] = state.position.y + ahead * m.m[1][2];
    m.m[2][3] = state.position.z + ahead * m.m[2][2];
    return m;
}

void cVeloRain::tick(float)
{
    const cRace* race = hud::currentRace();
    const cActor* player = race ? race->getActor(race->getPlayerIndex()) : nullptr;
    if (!player)
        return;
    setMatrix(placement(player->carState, viewMode));
}
