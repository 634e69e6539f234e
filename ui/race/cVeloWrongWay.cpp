#include "ui/race/cVeloWrongWay.h"

#include "ui/layout/cVeloData.h"

cVeloWrongWay::cVeloWrongWay() : cVeloEffect(VELO_GAMEPATH(kSTEM)) {}

void cVeloWrongWay::initialize()
{
    cVeloEffect::initialize(0);
    visible = 0;
}

void cVeloWrongWay::onUpdate(float step)
{
    if (!visible && !current)
        return;
    cVeloEffect::onUpdate(step);
}

void cVeloWrongWay::tick(float step)
{
    blinkFrames += step;
    if (blinkFrames >= kBLINK_FRAMES) {
        blinkFrames = 0.0f;
        if (current)
            Restart();
        else
            visible = 0;
    }
    if (current && !previous) {
        blinkFrames = 0.0f;
        Restart();
        visible = 1;
    }
}
