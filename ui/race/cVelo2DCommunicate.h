#pragma once
// The network status icon on "./data/VELOTRA/INI/Common_icon_quarnet_status_m": branch 2 shows
// the link state in leaf 0 (momlist 0 all fine, 1 no database server, 2 no network service,
// 3 no link) and the match-server and pair-link warnings in leaves 1 and 2 (momlist 1 when on).
// The network status monitor hands the state over every frame (commIcon, installed with
// cNetStatMonitor::setCommIcon while the layout manager holds the icon); the icon switches only
// when a value changed, since a switch remakes the leaves' modules. Main thread only.
#include <cstdint>

#include "ui/layout/cVeloEffect.h"

class cVelo2DCommunicate : public cVeloEffect
{
public:
    static constexpr const char* kSTEM = "./data/VELOTRA/INI/Common_icon_quarnet_status_m";
    static constexpr uint32_t kBRANCH = 2;

    float frames = 0.0f;       // accumulated running time
    uint32_t momlists[3] = {}; // of leaves 0, 1 and 2

    cVelo2DCommunicate();
    ~cVelo2DCommunicate() override;

    void tick(float step) override { frames += step; }
    using cVeloEffect::initialize;
    virtual void initialize();
    void swap();

    // The network status monitor's icon hook: the layout manager's icon, when it has one,
    // shows the state and the two warnings.
    static void commIcon(int32_t state, bool matchWarning, bool pairWarning);
};
