/*
 * Shows one layout for five seconds with a lamp bit set meanwhile. Entering builds the effect and
 * starts a timer, ticks compare that timer with the limit, and leaving returns the timer and
 * clears the bit, while the effect stays until destruction.
 */
#include "seq/attract/seqGameTitle.h"

#include "app/base/cTimer.h"
#include "cabinet/cUi.h"
#include "ui/layout/cVeloData.h"
#include "ui/layout/cVeloEffect.h"
#include "ui/screens/ScreenEffects.h"

seqGameTitle::~seqGameTitle()
{
    if (effect)
        effect->resident = 0;
    destroyEffect(effect);
}

void seqGameTitle::makeName()
{
    setName("GameTitle");
}

void seqGameTitle::onCreate(void*)
{
    cUi::lightPatternMask[1] |= kLAMP_BIT;
    effect = new cVeloEffect(VELO_GAMEPATH(kLAYOUT));
    effect->initialize(0);
    showEffect(effect, true);
    effect->resident = 1;
    elapsed = 0;
    timer = cTimer::_pInstance ? cTimer::_pInstance->createTimer() : -1;
}

void seqGameTitle::onTick(void*)
{
    // Without a timer the limit never applies and only a signal ends the screen.
    if (timer < 0 || !cTimer::_pInstance)
        return;
    elapsed = cTimer::_pInstance->updateTimer(timer);
    if (elapsed > kSHOW_MS)
        kill();
}

bool seqGameTitle::parentSignalHandler(long senderSlot, long signal, void*)
{
    // Tested before the sender, so 5 counts from anyone and does not cut the screen short.
    if (signal == 5) {
        result = 5;
        return true;
    }
    if (senderSlot != parent || signal == 4)
        return false;
    result = int32_t(signal);
    kill();
    return true;
}

void seqGameTitle::onExit(void*)
{
    if (timer >= 0 && cTimer::_pInstance)
        cTimer::_pInstance->deleteTimer(timer);
    timer = -1;
    cUi::lightPatternMask[1] &= ~kLAMP_BIT;
}
