/*
 * Each move flips the choice, switches to list 1 for manual or 2 for automatic, and keeps the
 * matching closing list in endList, so that end() needs no choice of its own.
 */
#include "ui/screens/cVeloMissionSelect.h"

#include "ui/screens/SelectScreen.h"

long cVeloMissionSelect::initialize(VlkDataInst* inst, unsigned long trunk, float rate)
{
    manual = false;
    endList = kEND_AUTOMATIC;
    return cRawVeloEffect::initialize(inst, trunk, rate);
}

void cVeloMissionSelect::start()
{
    select_screen::listSwitch(*this, 1, 0, 0);
}

void cVeloMissionSelect::change()
{
    manual = !manual;
    select_screen::listSwitch(*this, 1, 0, manual ? 1 : 2);
    endList = manual ? kEND_MANUAL : kEND_AUTOMATIC;
}

void cVeloMissionSelect::end()
{
    select_screen::listSwitch(*this, 1, 0, uint32_t(endList));
}
