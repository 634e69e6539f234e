#pragma once
// The tachometer of the race HUD on "RAC000_meter_l": the needle (module 0, a rotate module
// whose word 8 is the engine speed), the speed (1), the gear (2) and the transmission indicator
// (4). The race writes the four values every frame; the needle follows the engine speed by at
// most 500 a frame so that a gear change sweeps instead of jumping. The trunk is the car's:
// the spec flags word picks it (bits 0 to 3 when bit 20 is set, else bits 4 to 7). Main thread
// only.
#include <cstdint>

#include "ui/layout/cVeloEffect.h"

class cVelo2DTacho : public cVeloEffect
{
public:
    static constexpr const char* kSTEM = "RAC000_meter_l";
    static constexpr float kNEEDLE_STEP = 500.0f;

    uint8_t indicator = 0;
    float engineSpeed = 0.0f;
    float speed = 0.0f;
    int32_t gear = 0;
    float needle = 0.0f; // what module 0 shows
    // The player car's spec flags word, set before initialize.
    uint32_t specFlags = 0;

    explicit cVelo2DTacho(const char* stem);

    using cVeloEffect::initialize;
    virtual void initialize();
    void tick(float step) override;

    static long trunkOf(uint32_t specFlags);
    // The needle one frame on from `from` toward `to`.
    static float stepNeedle(float from, float to);
};
