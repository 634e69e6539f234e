#include "car/ScriptedDriver.h"

#include <algorithm>
#include <cmath>

#include "car/OtherCarPath.h"
#include "car/cActor.h"
#include "car/cTolvaCar.h"
#include "carmodel/state/cCarState.h"
#include "race/base/cRace.h"

namespace {

constexpr float kPI = 3.14159265f;
constexpr float kPOINT = 0.25f;             // metres between guide path points
constexpr int kBEND_SPAN = 16;              // points either side of a bend's measure
constexpr int kPACE_POINTS = 640;           // looked at ahead for the pace: braking from the top
constexpr int kPACE_STRIDE = 8;             // points between the pace's looks
constexpr float kPUT_BACK_REACH = 80.0f;    // points: put-backs this near count as one stretch
constexpr float kCAREFUL_SPAN = 240.0f;     // points beyond the put-back driven carefully
constexpr float kPUT_BACK_LEAST = 1.6f;     // metres back: a car's push is 1.5 at most
constexpr float kLEAST_CARE = 0.25f;        // of the pace and the chord's depth
constexpr float kLEAST_CAREFUL_PACE = 5.0f; // m/s: slower, a wall's push can hold the car back

float wrap(float a)
{
    while (a > kPI)
        a -= 2.0f * kPI;
    while (a < -kPI)
        a += 2.0f * kPI;
    return a;
}

// A record past the path's last point.
bool empty(const OtherCarPath& p)
{
    return p.x == p.y && p.z == p.heading;
}

float direction(const OtherCarPath& from, const OtherCarPath& to)
{
    return std::atan2(-(to.x - from.x), -(to.z - from.z));
}

} // namespace

void ScriptedDriver::reset()
{
    _hasPrevious = false;
    _previous[0] = _previous[1] = 0.0f;
    _travel = 0.0f;
    _putBackAt = -1.0e9f;
    _putBacks = 0;
    _error = 0.0f;
}

float ScriptedDriver::bend(const cTolvaCar& car, float position)
{
    const OtherCarPath& a = car.pathPoint(position - float(kBEND_SPAN));
    const OtherCarPath& b = car.pathPoint(position);
    const OtherCarPath& c = car.pathPoint(position + float(kBEND_SPAN));
    if (empty(b) || empty(c))
        return 0.0f;
    if (empty(a))
        return 0.0f;
    return std::fabs(wrap(direction(b, c) - direction(a, b))) / (float(kBEND_SPAN) * kPOINT);
}

// The fastest speed (m/s) from which every bend ahead can still be braked for.
float ScriptedDriver::pace(const cTolvaCar& car, float position, float speed) const
{
    float best = 1.0e9f;
    for (int j = 0; j <= kPACE_POINTS; j += kPACE_STRIDE) {
        if (empty(car.pathPoint(position + float(j + kBEND_SPAN))))
            break;
        const float k = std::max(bend(car, position + float(j)), 1.0e-4f);
        const float dist = float(j) * kPOINT;
        best = std::min(best, std::sqrt(bendGrip / k + 2.0f * bendBraking * dist));
        if (best < speed * 0.5f)
            break;
    }
    return best;
}

// Points ahead to steer at: the usual reach, shortened until the chord to the point lies
// within chordDepth of the path's sharpest bend on the way.
float ScriptedDriver::lookAhead(const cTolvaCar& car, float position, float speed) const
{
    const float usual = lookAheadBase + pacedLookAheadPerSpeed * speed;
    float k = 0.0f;
    for (float j = 0.0f; j <= usual; j += float(kPACE_STRIDE))
        k = std::max(k, bend(car, position + j));
    if (k <= 0.0f)
        return usual;
    const float depth = chordDepth * care();
    const float chord = std::sqrt(8.0f * depth / k) / kPOINT;
    return std::max(lookAheadBase, std::min(usual, chord));
}

float ScriptedDriver::care() const
{
    return _putBacks > 0 ? std::max(kLEAST_CARE, std::pow(putBackShare, float(_putBacks))) : 1.0f;
}

void ScriptedDriver::notePutBack(float position)
{
    if (_putBacks > 0 && std::fabs(position - _putBackAt) < kPUT_BACK_REACH)
        ++_putBacks;
    else
        _putBacks = 1;
    _putBackAt = position;
}

ScriptedControls ScriptedDriver::drive(const cTolvaCar& car, const cCarState& state)
{
    ScriptedControls c;
    c.gas = 255;
    const float x = state.position.x, z = state.position.z;
    const float position = state.pathTrackStore.fPathPos;
    const float speed = state.speed / 3.6f;
    // The travel direction, in the physics heading's convention (travel (-sin, -cos)); the
    // body's heading (the car state's yaw - pi) until the car has moved.
    float travel = state.yaw - kPI;
    float moved = 0.0f;
    if (_hasPrevious) {
        const float dx = x - _previous[0], dz = z - _previous[1];
        // A move back against the last travel, at speed, farther than another car's push can
        // take it in a step, is the car put back to its last good state: no travel, and the
        // stretch ahead is taken more carefully.
        const bool putBack = paced && speed > 2.0f
                             && -dx * std::sin(_travel) - dz * std::cos(_travel) < -kPUT_BACK_LEAST;
        if (putBack)
            notePutBack(position);
        else
            travel = dx * dx + dz * dz > 1.0e-6f ? std::atan2(-dx, -dz) : _travel;
        moved = putBack ? 0.0f : std::sqrt(dx * dx + dz * dz);
    }
    // Paced, the car's own direction of travel: the move between frames also holds the pushes
    // of walls and cars.
    if (paced)
        travel = car.physics().travelDir;
    _hasPrevious = true;
    _previous[0] = x;
    _previous[1] = z;
    _travel = travel;
    const float ahead =
        paced ? lookAhead(car, position, speed) : lookAheadBase + lookAheadPerSpeed * speed;
    const OtherCarPath& target = car.pathPoint(position + ahead);
    const float t = std::atan2(-(target.x - x), -(target.z - z));
    const float error = wrap(t - travel);
    // Paced, the error's change a metre damps the swing about the line whatever the frame's
    // length.
    float damped = error;
    if (paced && moved > 1.0e-3f)
        damped += steerDamping * wrap(error - _error) / moved;
    _error = error;
    // A positive heading error turns left: the wheel to the left, a negative byte.
    c.steer = int(std::max(-128.0f, std::min(127.0f, -damped * gain)));
    if (paced) {
        if (_putBacks > 0 && position >= _putBackAt + kCAREFUL_SPAN)
            _putBacks = 0;
        float limit = pace(car, position, speed);
        limit = std::max(limit * care(), std::min(limit, kLEAST_CAREFUL_PACE));
        // Lifted a little over the pace, braking harder the more it is over.
        if (speed > limit + 1.0f) {
            c.gas = 0;
            c.brake = uint8_t(std::min(255.0f, (speed - limit) * 64.0f));
        } else if (speed > limit) {
            c.gas = 0;
        }
    }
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
    if (actor->condition == cActor::ACTOR_CONDITION_GOAL
        || actor->condition == cActor::ACTOR_CONDITION_ABORT)
        return RACE_ENDED;
    const cCarProgram* program = actor->carProgram;
    if (program == nullptr || actor->currentCarState == nullptr
        || (program->kind != cCarProgram::KIND_TOLVA
            && program->kind != cCarProgram::KIND_VERSUS_SENDER))
        return RACE_NO_CAR;
    *controls = drive(*static_cast<const cTolvaCar*>(program), *actor->currentCarState);
    return RACE_DRIVING;
}
