/*
 * Runs the screen fade as an effect whose mode decides what each tick writes into the layout's
 * fade records. The update ticks first and runs the trunk afterwards, so the trunk already works
 * with the new direction. A finished fade-in raises the remake flag, which initialize clears
 * again.
 */
#include "ui/layout/cVeloFade.h"

#include <cmath>

#include "layout/VlkDataInst.h"
#include "layout/VlkTrunk.h"
#include "ui/layout/cVeloData.h"

cVeloFade::cVeloFade() : cVeloEffect(kSTEM) {}

void cVeloFade::initialize()
{
    cVeloEffect::initialize(0);
    mode = MODE_IDLE;
    frames = 0.0f;
    previousMode = MODE_IDLE;
    remake = 0;
    // Emptied before collecting, so no record of an earlier data instance stays in the set.
    _fadeModules.clear();
    if (_pData && _pData->getDataInst())
        cVeloUtility::enumVldMom(_pData->getDataInst(), kFADE_CODE, _fadeModules);
}

void cVeloFade::tick(float step)
{
    frames -= step;
    // Only a fade-in ends by its frames: with 2 left and a step of 1, the second tick reaches 0
    // and switches to MODE_NONE.
    if (frames <= 0.0f && mode == MODE_IN)
        mode = MODE_NONE;
    visible = 1;
    VlkDataInst* inst = _pData ? _pData->getDataInst() : nullptr;
    for (_vldMom* mom : _fadeModules) {
        if (mode == MODE_NONE) {
            visible = 0;
            continue;
        }
        if (mode < MODE_IN || mode > MODE_BLACK_OUT)
            continue;
        // The direction word: 1 plays the fade in, 0 out.
        uint32_t* direction =
            inst && mom->paramNum > 0 ? inst->NativeRecord<uint32_t>(mom->param, 1) : nullptr;
        if (direction)
            *direction = mode == MODE_OUT ? 0u : 1u;
        if (mode == MODE_BLACK_OUT)
            setFrame(0.0f);
    }
    // Comparing with the previous mode raises the flag on the change alone, not on every tick
    // spent in MODE_NONE.
    if (mode == MODE_NONE && previousMode != MODE_NONE)
        remake = 1;
    previousMode = mode;
}

void cVeloFade::onUpdate(float step)
{
    if (!loaded || !active)
        return;
    tick(step);
    clearMaskState();
    if (_pTrunk)
        _pTrunk->ServerExec(step * timeScale);
    // A negative life time is not counted down; others stop at 0, so 1 with a step of 2 gives 0
    // and not -1.
    if (lifeTime >= 0.0f)
        lifeTime = lifeTime - step > 0.0f ? lifeTime - step : 0.0f;
}

void cVeloFade::destroy()
{
    _fadeModules.clear();
    if (registered)
        cVeloEffect::destroy();
}
