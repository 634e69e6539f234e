#pragma once
// A driver with nobody at the wheel: floored throttle, steering toward a guide-path point ahead of
// the car, from the car state's position (its travel from frame to frame) and the path position
// the car publishes in the car state. The tests drive their physics cars with it, and a play
// script drives the player's car of a running race to that race's end. Paced, it also takes the
// speed the bends ahead allow, looks less far ahead where the path bends, damps its swing about
// the line, and takes a put-back to the last good state as a sign to go slower, closer to the
// path, over that stretch.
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
    // The put-backs seen in a row at one stretch (paced), and the path position of the last.
    int32_t putBacks() const { return _putBacks; }
    float putBackAt() const { return _putBackAt; }

    // How far ahead the driver looks: points (a quarter metre each) at rest, and per m/s.
    float lookAheadBase = 16.0f;
    float lookAheadPerSpeed = 1.7f;
    float gain = 200.0f;

    // Paced driving (off: the floored throttle and the fixed look-ahead, as the traces drive).
    bool paced = false;
    // Points ahead per m/s when paced: a shorter reach weaves at speed.
    float pacedLookAheadPerSpeed = 2.5f;
    // Metres of damping: the heading error's change a metre, so weighted, adds to the error.
    float steerDamping = 5.0f;
    // The sideways grip the bends are taken with and the braking toward them (m/s^2), the
    // farthest the paced driver's chord to its steering point may lie off a bend's path (m), and
    // how much of the speed and of that distance each put-back at one stretch keeps.
    float bendGrip = 9.0f;
    float bendBraking = 7.0f;
    float chordDepth = 0.6f;
    float putBackShare = 0.8f;

private:
    // The path's bend (radians a metre, unsigned) around a path position.
    static float bend(const cTolvaCar& car, float position);
    float pace(const cTolvaCar& car, float position, float speed) const;
    float lookAhead(const cTolvaCar& car, float position, float speed) const;
    // A put-back seen: the car jumped back along the path.
    void notePutBack(float position);
    // The share of the pace and chord depth kept after put-backs at the stretch ahead.
    float care() const;

    bool _hasPrevious = false;
    float _previous[2] = {0.0f, 0.0f};
    float _travel = 0.0f;
    const cActor* _actor = nullptr;
    // Where the car was last put back to, how often about there, and how far on that counts.
    float _putBackAt = -1.0e9f;
    int _putBacks = 0;
    float _error = 0.0f; // the heading error of the previous frame
};
