#pragma once
// The published pose of a physics car, one per step: what the car-to-car collision and the other
// cars read of it. The car keeps its own, the previous one, the opponent's and a saved one.
#include "engine/scene/math/sVector3d.h"

#include <cstdint>

struct CAR_GEO
{
    _sSerial::_sVector3d pos;      // body centre
    _sSerial::_sVector3d posDelta; // pos minus the previous published pos
    _sSerial::_sVector3d rot;      // pitch, yaw, roll (x, y, z)
    _sSerial::_sVector3d prevPos;
    _sSerial::_sVector3d prevRot;
    float steerAngle;    // front wheel angle: steering * pi * 0.235
    uint8_t id;          // bits 0-4: participant number (own pose 0, opponent pose 1)
    uint8_t flags;       // bit 1: afterfire in this step
    uint8_t jump;        // bit 2: landed in this step
    uint8_t surface[4];  // surface code under each wheel
};

// Participant bits of CAR_GEO::id: the collision id.
constexpr uint8_t kCAR_GEO_ID_MASK = 0x1F;
