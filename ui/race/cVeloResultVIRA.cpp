/*
 * Drives the two result layouts. cVeloResultVIRA stores result and timeMode and writes both texts
 * again on each tick, while cVeloResultNET writes them in its setters and uses tick for the
 * avatar-point gauge. That gauge moves currentPoints towards targetPoints one point at a time,
 * with gaugeFrames as the timer.
 */
#include "ui/race/cVeloResultVIRA.h"

namespace {

constexpr long kCAPTION = 1;
constexpr long kRESULT = 2;
constexpr long kGAUGE_LIST = 20;
constexpr long kGAUGE_CELLS_CODE = 21;

} // namespace

void cVeloResultVIRA::start()
{
    visible = 1;
    active = 1;
    const sMomSwap opening{0, 0, 0};
    // Keeps a repeated start from queueing the opening swap twice while the first is still
    // waiting.
    for (const sMomSwap& queued : swapQueue())
        if (queued == opening)
            return;
    pushMomlistSwap(0, 0, 0);
}

void cVeloResultVIRA::end()
{
    swapMomlist(0, 0, 3, 1);
    visible = 0;
}

void cVeloResultVIRA::tick(float)
{
    if (result == 0)
        setOlfText(kRESULT, kTEXT_RESULT_0, true);
    else if (result == 1)
        setOlfText(kRESULT, kTEXT_RESULT_1, true);
    else
        setOlfText(kRESULT, kRETIRE, true);
    setOlfText(kCAPTION, timeMode != 0 ? kTEXT_TOTAL_TIME : kTEXT_RACE_TIME, true);
}

void cVeloResultNET::start()
{
    visible = 1;
    active = 1;
    swapMomlist(0, 0, 0, 1);
}

void cVeloResultNET::end()
{
    swapMomlist(0, 0, 3, 1);
    gaugeStarted = false;
}

void cVeloResultNET::setResult(long r)
{
    if (r == 0)
        setOlfText(kRESULT, kTEXT_RESULT_0, true);
    else if (r == 1)
        setOlfText(kRESULT, kTEXT_RESULT_1, true);
    else if (r == 2)
        setOlfText(kRESULT, kRETIRE, true);
}

void cVeloResultNET::setTimeMode(long m)
{
    if (m == 0 || m == 1)
        setOlfText(kCAPTION, m == 1 ? kTEXT_TOTAL_TIME : kTEXT_RACE_TIME, true);
}

void cVeloResultNET::setTgtAvatorPoint(long t)
{
    const int32_t clamped = int32_t(t < 0 ? 0 : (t > 10 ? 10 : t));
    // A target below the current value means the gauge has to wrap. With ten cells, current 8 and
    // target 3 the target becomes 13, and tick takes ten off both once current passes 10.
    targetPoints = clamped < currentPoints ? clamped + kGAUGE_CELLS : clamped;
}

void cVeloResultNET::tick(float step)
{
    setPatternList(kGAUGE_LIST, 0, currentPoints, true);
    if (!getMomOfKind(kGAUGE_LIST, kID_LIST_DRAW)) {
        // The wait restarts for as long as the list is not drawn.
        gaugeFrames = step;
        return;
    }
    if (gaugeFrames < kGAUGE_FRAMES) {
        gaugeFrames += step;
        return;
    }
    // The first full wait only arms the gauge; counting begins after a second one.
    if (!gaugeStarted) {
        gaugeStarted = true;
        gaugeFrames = 0.0f;
        return;
    }
    currentPoints += 1;
    if (currentPoints > kGAUGE_CELLS) {
        currentPoints -= kGAUGE_CELLS;
        targetPoints -= kGAUGE_CELLS;
    }
    // The step went past the target, so it is taken back and no cell layer stays lit.
    if (targetPoints < currentPoints) {
        currentPoints = targetPoints;
        for (long layer = 0; layer < kGAUGE_CELLS; ++layer)
            setLayerDraw(kGAUGE_CELLS_CODE, layer, 0, true);
    } else {
        swapMomlist(0, 0, 1, 1);
        for (long layer = 0; layer < kGAUGE_CELLS; ++layer)
            setLayerDraw(kGAUGE_CELLS_CODE, layer, 0, true);
        // The gauge's cells are layers 0 to 9 only.
        if (currentPoints >= 1 && currentPoints <= kGAUGE_CELLS)
            setLayerDraw(kGAUGE_CELLS_CODE, currentPoints - 1, currentPoints, true);
        setPatternList(kGAUGE_LIST, 0, currentPoints, true);
    }
    gaugeFrames = step;
}
