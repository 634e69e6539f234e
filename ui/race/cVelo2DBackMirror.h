#pragma once
// The frame around the back mirror on "RAC000_mirror_frame_m"; the race pack shows it through
// its visible flag when the view has a mirror, and it plays only while shown. Main thread only.
#include "ui/layout/cVeloEffect.h"

class cVelo2DBackMirror : public cVeloEffect
{
public:
    static constexpr const char* kSTEM = "RAC000_mirror_frame_m";

    explicit cVelo2DBackMirror(const char* stem) : cVeloEffect(stem) {}

    using cVeloEffect::initialize;
    virtual void initialize() { cVeloEffect::initialize(0); }
    void tick(float) override {}
    // A frame that is not shown does not play.
    void onUpdate(float step) override
    {
        if (visible)
            cVeloEffect::onUpdate(step);
    }
};
