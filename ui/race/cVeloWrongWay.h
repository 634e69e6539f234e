#pragma once
// The wrong-way notice of the race HUD on "RAC000_notice_wrongway_m": shown the frame the car
// turns the wrong way, blinking (its trunk restarted) every 30 frames while it keeps going so,
// and gone at the end of the running period after it stops. The race pack moves the current
// state into the previous one and the race's report into the current one every frame. Main
// thread only.
#include "ui/layout/cVeloEffect.h"

class cVeloWrongWay : public cVeloEffect
{
public:
    static constexpr const char* kSTEM = "RAC000_notice_wrongway_m";
    static constexpr float kBLINK_FRAMES = 30.0f;

    bool previous = false;
    bool current = false;
    float blinkFrames = 0.0f;

    cVeloWrongWay();

    using cVeloEffect::initialize;
    virtual void initialize();
    void tick(float step) override;
    // Hidden and not reported, the notice neither blinks nor plays: showing it restarts both.
    void onUpdate(float step) override;
    // The pack's per-frame hand-over.
    void report(bool wrongWay)
    {
        previous = current;
        current = wrongWay;
    }
};
