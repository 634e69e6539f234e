#include "car/ScriptedDriver.h"

#include <algorithm>
#include <cmath>

#include "car/OtherCarPath.h"
#include "car/cActor.h"
#include "car/cTolvaCar.h"
#include "carmodel/state/cCarState.h"
#include "race/base/cRace.h"

void ScriptedDriver::reset()
{
    _hasPrevious = false;
    _previous[0] = _previous[1] = 0.0f;
    _travel = 0.0f;
}

ScriptedControls ScriptedDriver::drive(const cTolvaCar& car, const cCarState& state)
{
    constexpr float kPI = 3.14159265f;
    ScriptedControls c;
    c.gas = 255;
    const float x = state.position.x, z = state.position.z;
    // The travel direction, in the physics heading's convention (travel (-sin, -cos)); the
    // body's heading (the car state's yaw - pi) until the car has moved.
    float travel = state.yaw - kPI;
    if (_hasPrevious) {
        const float dx = x - _previous[0], dz = z - _previous[1];
        travel = dx * dx + dz * dz > 1.0e-6f ? std::atan2(-dx, -dz) : _travel;
    }
    _hasPrevious = true;
    _previous[0] = x;
    _previous[1] = z;
    _travel = travel;
    const float speed = state.speed / 3.6f;
    const float ahead = lookAheadBase + lookAheadPerSpeed * speed;
    const OtherCarPath& target = car.pathPoint(state.pathTrackStore.fPathPos + ahead);
    const float t = std::atan2(-(target.x - x), -(target.z - z));
    float error = t - travel;
    while (error > kPI)
        error -= 2.0f * kPI;
    while (error < -kPI)
        error += 2.0f * kPI;
    // A positive heading error turns left: the wheel to the left, a negative byte.
    c.steer = int(std::max(-128.0f, std::min(127.0f, -error * gain)));
    return c;
}

int32_t ScriptedDriver::driveRace(const cRace* race, ScriptedControls* controls)
{
    *controls = ScriptedControls{};
    const cActor* actor = race != nullptr ? race->getActor(race->playerSlot()) : nullptr;
    if (actor != _actor) {
        _actor = actor;
        reset();
    }
    if (actor == nullptr)
        return RACE_NO_CAR;
    if (actor->condition == cActor::ACTOR_CONDITION_GOAL || actor->condition == cActor::ACTOR_CONDITION_ABORT)
        return RACE_ENDED;
    const cCarProgram* program = actor->carProgram;
    if (program == nullptr || actor->currentCarState == nullptr ||
        (program->kind != cCarProgram::KIND_TOLVA && program->kind != cCarProgram::KIND_VERSUS_SENDER))
        return RACE_NO_CAR;
    *controls = drive(*static_cast<const cTolvaCar*>(program), *actor->currentCarState);
    return RACE_DRIVING;
}
