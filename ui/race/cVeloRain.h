#pragma once
// A rain layout kept just ahead of the player's car: every frame its placement is the car's
// rotation Rz Rx Ry at the car's position moved along the forward axis, 6 m in view mode 2, else
// 4 m. Nothing in the race creates one. Main thread only.
#include <cstdint>

#include "ui/layout/cVeloEffect.h"

namespace _sSerial {
struct _sMatrix34;
} // namespace _sSerial
struct cCarState;

class cVeloRain : public cVeloEffect
{
public:
    // The player's view mode, as the view code keeps it.
    int32_t viewMode = 0;

    explicit cVeloRain(const char* stem) : cVeloEffect(stem) {}

    using cVeloEffect::initialize;
    virtual void initialize() { cVeloEffect::initialize(0); }
    void tick(float step) override;

    static _sSerial::_sMatrix34 placement(const cCarState& state, int32_t viewMode);
};
