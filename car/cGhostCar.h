#pragma once
// The car controller that shows one car of a ghost: every frame the ghost's pose at the race
// clock goes into the car state, with the course checks the car model and its effects read.
#include <cstdint>

#include "car/cCarProgram.h"

class cGhostResource;

class cGhostCar : public cCarProgram
{
public:
    cGhostResource* ghost = nullptr; // not owned
    int32_t ghostSlot = -1;          // the car in the ghost, 0 or 1; -1 after exit
    float corner[4][3] = {};         // body corners in the car's frame, as the other cars have them

    cGhostCar(cGhostResource* resource, int32_t carInGhost);
    ~cGhostCar() override = default;

    // The corners from the recorded car's geometry (a car the database lacks plays as its first
    // car), then the pose at race time 0.
    void init(unsigned long raceClockMs) override;
    // The ghost's pose at the race clock, then the road under the body and the tyres and the
    // walls at the corners.
    void customUpdate() override;
    void exit() override;
};
