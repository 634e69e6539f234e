#pragma once
// A rival's speech balloon: trunk 5 of its layout for 180 frames, playing its closing momlist
// (branch 0, leaf 0, momlist 1) in the last 30. Main thread only.
#include "ui/layout/cVeloEffect.h"

class cVelo2DRivalBalloon : public cVeloEffect
{
public:
    static constexpr float kLIFE_FRAMES = 180.0f;
    static constexpr float kCLOSING_FRAMES = 30.0f;

    explicit cVelo2DRivalBalloon(const char* stem) : cVeloEffect(stem) {}

    using cVeloEffect::initialize;
    virtual void initialize();
    void tick(float step) override;
};
