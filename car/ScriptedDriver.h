#pragma once
// A driver with nobody at the wheel: floored throttle, steering toward a guide-path point ahead of
// the car, from the car state's position (its travel from frame to frame) and the path position
// the car publishes in the car state. The tests drive their physics cars with it, and a play
// script drives the player's car of a running race to that race's end.
#include <cstdint>

class cActor;
struct cCarState;
class cRace;
class cTolvaCar;

// Pedals and wheel for the next frame.
struct ScriptedControls
{
    uint8_t gas = 0;
    uint8_t brake = 0;
    int steer = 0; // -128 (left) .. 127 (right)
};

class ScriptedDriver
{
public:
    // What driveRace found.
    enum RACE_DRIVE : int32_t {
        RACE_NO_CAR = 0,  // no race, or its player drives no physics car
        RACE_DRIVING = 1, // the controls are for the player's car
        RACE_ENDED = 2,   // the player's car has reached the goal or dropped out
    };

    ScriptedControls drive(const cTolvaCar& car, const cCarState& state);
    // The controls of the player's car of a race (null: no race). A new race or a new car starts
    // the travel estimate afresh.
    int32_t driveRace(const cRace* race, ScriptedControls* controls);
    // Forgets the previous frame's position.
    void reset();

    // How far ahead the driver looks: points (a quarter metre each) at rest, and per m/s.
    float lookAheadBase = 16.0f;
    float lookAheadPerSpeed = 1.7f;
    float gain = 200.0f;

private:
    bool _hasPrevious = false;
    float _previous[2] = {0.0f, 0.0f};
    float _travel = 0.0f;
    const cActor* _actor = nullptr;
};
