#pragma once
// The base of the car controllers whose motion is read from elsewhere rather than made by the
// physics model: the computer rival, the versus receiver and the stream car family. It gives
// them what their effects and sounds need to match the physics car's: course checks at the body,
// four body corners and four tyres (initCollyAndEffect, tickCollyAndEffect, for the stream
// family), estimates of speed, tyre smoke and skid from the car's motion, and the one-shot
// afterfire cues (tickSE) for all of them.
#include "car/cCarProgram.h"

class cRace;

class cOtherCarBase : public cCarProgram
{
public:
    // A frame's step beyond this (metres, either way) is a jump or a restart: speed and slip
    // keep their values.
    static constexpr float kJUMP = 2.0f;
    // km/h of one metre a frame at 60 frames a second.
    static constexpr float kFRAME_KMH = 216.0f;

    float corner[4][3] = {}; // car frame (x right, y up, z forward): front left, front right,
                             // rear left, rear right
    float prevPos[3] = {};

    // The corners from the bound car's geometry in the car database; prevPos cleared.
    void initCollyAndEffect();
    // Once per frame after the controller wrote the pose and rebuilt the body matrix.
    void tickCollyAndEffect();
    // Once per frame after the engine sound: "missfiresys_rival" for the special afterfire bit,
    // else "afterfire" for the afterfire bit, on the application's other-car afterfire player.
    void tickSE();

protected:
    // Replaces the engine sound with an other car's (wet false, other car, no turbo, scaled,
    // history cleared), with the custom muffler of the race's participant that drives this
    // controller. Only while engineSoundWanted.
    void makeOtherCarEngineSound(cRace* race);
};
