#pragma once
// The gearbox step of the car selection: automatic or manual, on "CAR040_mission_menu_m". The
// sequence lists the two options with automatic first and calls change on every move between
// them. Main thread only.
#include <cstdint>

#include "ui/layout/cVeloEffect.h"

class cVeloMissionSelect : public cRawVeloEffect
{
public:
    static constexpr int32_t kEND_MANUAL = 3;
    static constexpr int32_t kEND_AUTOMATIC = 4;

    bool manual = false;
    int32_t endList = kEND_AUTOMATIC;

    cVeloMissionSelect() = default;
    ~cVeloMissionSelect() override = default;

    using cRawVeloEffect::initialize;
    long initialize(VlkDataInst* inst, unsigned long trunk, float rate) override;
    // The manual flag is kept: only initialize resets it.
    void start();
    void change();
    // The list of the option chosen: 3 manual, 4 automatic.
    void end();
    void tick(float) override {}
};
