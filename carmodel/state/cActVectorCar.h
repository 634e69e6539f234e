#pragma once
// A value actuator on a car: a point fixed in the car's own frame, following the car as its
// state moves. The car state belongs to whoever drives the car.
#include "app/cActionParam.h"

struct cCarState;

class cActVectorCar : public cActVector
{
public:
    const cCarState* car = nullptr;                           // not owned
    _sSerial::_sVector3d offset = _sSerial::_sVector3d::zero; // in the car's frame

    // value = the car's body matrix applied to offset; nothing without a car.
    void update() override;
};
