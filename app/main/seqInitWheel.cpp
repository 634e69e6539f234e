/*
 * Passes the elapsed milliseconds to cFeedback::initPolling on each tick and ends the step once
 * that returns true. The time comes from a timer slot taken in onCreate and given back in onExit,
 * or from the game clock when there is no slot; onDraw blinks its text by the same value.
 */
#include "app/main/seqInitWheel.h"

#include "app/base/cTimer.h"
#include "cabinet/cFeedback.h"
#include "engine/render/sFix.h"
#include "engine/system/sSystem.h"

void seqInitWheel::makeName()
{
    setName("InitWheel");
}

void seqInitWheel::onCreate(void*)
{
    startTime = cTimer::now();
    elapsed = 0;
    timerHandle = cTimer::_pInstance ? cTimer::_pInstance->createTimer() : -1;
}

void seqInitWheel::onTick(void*)
{
    // Without a timer slot (all 16 taken) the elapsed time still has to move, or the start-up
    // would never reach its end.
    cTimer* timer = cTimer::_pInstance;
    if (timer && timerHandle >= 0)
        elapsed = timer->updateTimer(timerHandle);
    else
        elapsed = int32_t(uint32_t(cTimer::now()) - uint32_t(startTime));
    cFeedback* device = cFeedback::pInstance;
    if (!device || device->initPolling(elapsed))
        kill();
}

void seqInitWheel::onDraw(void*)
{
    // Elapsed 0 to 511 draws nothing, so a shorter start-up shows no text.
    if (!isTextShown(elapsed))
        return;
    const long column = long(_sSystem::ulWindowSizeX / 16) - 13;
    const long row = long(_sSystem::ulWindowSizeY / 32);
    _sFix::put(column, row, _sFix::FIX_COLOR_WHITE, "%s", "Initializing Kickback...");
}

void seqInitWheel::onExit(void*)
{
    if (timerHandle >= 0 && cTimer::_pInstance)
        cTimer::_pInstance->deleteTimer(timerHandle);
    timerHandle = -1;
}
