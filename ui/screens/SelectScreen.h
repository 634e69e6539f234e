#pragma once
// The few moves every selection screen makes on its layout: show and hide (the effect's active
// and visible switches together), a module-list switch applied at once, and one run of the
// trunk with step 0 so that modules made by a switch take the values written after it; the
// Shift-JIS form of the screens' Japanese literals.
#include "layout/VlkTrunk.h"
#include "ui/layout/cVeloEffect.h"

namespace select_screen {

inline void show(cVeloEffect& effect)
{
    effect.active = 1;
    effect.visible = 1;
}

inline void hide(cVeloEffect& effect)
{
    effect.active = 0;
    effect.visible = 0;
}

inline void runOnce(cVeloObject& object)
{
    if (VlkTrunk* trunk = object.getTrunk())
        trunk->ServerExec(0.0f);
}

// Module list n for the leaves of leaf id l in branch b, the trunk run once with step 0.
inline void listSwitch(cVeloObject& object, unsigned long b, unsigned long l, unsigned long n)
{
    object.swapMomlist(b, l, n, 1);
}

// The Shift-JIS form of a UTF-8 literal of the program, converted on first use and kept for
// the program's life (the text modules take Shift-JIS); the literal itself when it cannot be
// converted.
const char* sjis(const char* utf8);

} // namespace select_screen
