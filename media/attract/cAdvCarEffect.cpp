/*
 * Drives one smoke effect and one tyre-mark manager per wheel from the car state's densities.
 * initialize creates them, update feeds them each frame, draw draws the marks only, and terminate
 * frees everything. Each step skips wheels whose objects do not exist, so update and draw do
 * nothing harmful before initialize.
 */
#include "media/attract/cAdvCarEffect.h"

#include <algorithm>

#include "carmodel/state/cCarState.h"
#include "engine/scene/math/sVector4d.h"
#include "ui/race/cVeloSmoke.h"
#include "ui/race/particles/cTireMarkManager.h"

void cAdvCarEffect::initialize()
{
    for (int w = 0; w < kWHEELS; ++w) {
        // Existing objects are kept, so a second call neither leaks nor resets them.
        if (smoke[w] == nullptr) {
            smoke[w] = new cVeloSmoke();
            smoke[w]->initialize();
        }
        if (tireMark[w] == nullptr) {
            tireMark[w] = new cTireMarkManager();
            tireMark[w]->initialize();
        }
    }
}

void cAdvCarEffect::update(const cCarState* state)
{
    if (state == nullptr)
        return;
    for (int w = 0; w < kWHEELS; ++w) {
        const float d1 = state->skidSmoke[w];
        const float d2 = state->skidDust[w];
        const _sSerial::_sMatrix34& wheel = state->tireMatrix[w];
        if (cVeloSmoke* s = smoke[w]) {
            s->setMixture(0.0f);
            s->setDensity(d1, cVeloSmoke::SMOKE_MODE_2);
            s->setDensity(d2, cVeloSmoke::SMOKE_MODE_1);
            // Scale is twice the density up to a cap: 0.22 gives 0.44, and the cap of 2 is reached
            // at density 1.
            s->setScale(std::min(kSCALE_GAIN * d1, kSCALE_MAX), cVeloSmoke::SMOKE_MODE_2);
            s->setScale(std::min(kSCALE_GAIN * d2, kSCALE_MAX), cVeloSmoke::SMOKE_MODE_1);
            s->setMatrix(wheel);
            // Only the first density switches the smoke, and it switches both modes together.
            if (enabled && d1 > kSMOKE_THRESHOLD)
                s->on(cVeloSmoke::SMOKE_MODE_BOTH);
            else
                s->off(cVeloSmoke::SMOKE_MODE_BOTH);
        }
        if (cTireMarkManager* mark = tireMark[w]) {
            // The manager is updated even when not marking, so it still gets the wheel's current
            // position.
            mark->marking = enabled && d1 > kMARK_THRESHOLD;
            const _sSerial::_sVector3d at = wheel.getTranslation();
            mark->update(_sSerial::_sVector4d{at.x, at.y - kMARK_DROP, at.z, d1}, {0.0f, 1.0f, 0.0f});
        }
    }
}

void cAdvCarEffect::draw()
{
    for (cTireMarkManager* mark : tireMark)
        if (mark != nullptr)
            mark->draw();
}

void cAdvCarEffect::terminate()
{
    for (int w = 0; w < kWHEELS; ++w) {
        if (smoke[w] != nullptr) {
            smoke[w]->off(cVeloSmoke::SMOKE_MODE_BOTH);
            smoke[w]->destroy();
            delete smoke[w];
            // Nulling the pointers lets the destructor call terminate again, and lets initialize
            // create new objects.
            smoke[w] = nullptr;
        }
        delete tireMark[w];
        tireMark[w] = nullptr;
    }
}
