#pragma once
// The global screen fade, owned and driven by the layout manager (FadeIn, FadeOut, BlackOut,
// FadeReset). Each tick writes the direction word of every fade module of its layout (the module
// records with code 1): a fade-in plays the layout forwards for its frames, then hides it and asks
// the manager to rebuild it (remake); a fade-out leaves it showing at its dark end; a black-out
// holds it at time 0 of a fade-in every frame. Main thread only.
#include <cstdint>
#include <set>

#include "ui/layout/cVeloEffect.h"

struct _vldMom;

class cVeloFade : public cVeloEffect
{
public:
    enum : int32_t {
        MODE_IDLE = -1, // after initialize
        MODE_NONE = 0,
        MODE_IN = 1,
        MODE_OUT = 2,
        MODE_BLACK_OUT = 3,
    };
    static constexpr const char* kSTEM = "./data/VELOTRA/INI/Common_global_fade_m";
    static constexpr long kFADE_CODE = 1;

    cVeloFade();

    using cVeloEffect::initialize;
    // Started on trunk 0, mode and previous mode idle, no frames, remake clear, the fade
    // modules collected.
    virtual void initialize();
    void tick(float step) override;
    // tick, then the trunk by step x time scale and the life time; no queued switches.
    void onUpdate(float step) override;
    void destroy() override;
    bool isRemake() const { return remake != 0; }
    const std::set<_vldMom*>& fadeModules() const { return _fadeModules; }

    int32_t mode = MODE_NONE;
    int32_t previousMode = MODE_NONE;
    float frames = 0.0f;
    uint8_t remake = 0;

private:
    std::set<_vldMom*> _fadeModules;
};
