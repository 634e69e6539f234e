/*
 * Starts trunk 5 with a limited life and, below 30 remaining frames, queues the closing swap
 * unless an equal one already waits.
 */
#include "ui/race/cVelo2DRivalBalloon.h"

void cVelo2DRivalBalloon::initialize()
{
    cVeloEffect::initialize(5);
    lifeTime = kLIFE_FRAMES;
    autoRelease = 1;
    StartBranch(0);
}

void cVelo2DRivalBalloon::tick(float)
{
    if (!loaded || lifeTime >= kCLOSING_FRAMES)
        return;
    const sMomSwap closing{0, 0, 1};
    for (const sMomSwap& queued : swapQueue())
        if (queued == closing)
            return;
    pushMomlistSwap(0, 0, 1);
}
