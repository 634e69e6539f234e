#pragma once
// Two steps every holder of screens takes with the effects it owns: showing or hiding one
// (its active and visible flags together), and stopping and deleting one, leaving the pointer
// null. A null effect is left alone.
#include "ui/layout/cVeloEffect.h"

inline void showEffect(cVeloEffect* effect, bool on)
{
    if (!effect)
        return;
    effect->active = on ? 1 : 0;
    effect->visible = on ? 1 : 0;
}

template <class T>
void destroyEffect(T*& effect)
{
    if (!effect)
        return;
    effect->destroy();
    delete effect;
    effect = nullptr;
}
