/*
 * Holds the momlist number shown by each of the icon's three leaves and switches the leaves
 * together when commIcon finds a difference.
 */
#include "ui/race/cVelo2DCommunicate.h"

#include "ui/layout/cVeloManager.h"

cVelo2DCommunicate::cVelo2DCommunicate() : cVeloEffect(kSTEM) {}

cVelo2DCommunicate::~cVelo2DCommunicate() = default;

void cVelo2DCommunicate::initialize()
{
    // commIcon compares against these, so a first report of state 0 without warnings switches
    // nothing.
    for (uint32_t& id : momlists)
        id = 0;
    frames = 0.0f;
    cVeloEffect::initialize(0);
}

void cVelo2DCommunicate::swap()
{
    for (uint32_t leaf = 0; leaf < 3; ++leaf)
        swapMomlist(kBRANCH, leaf, momlists[leaf], 1);
}

void cVelo2DCommunicate::commIcon(int32_t state, bool matchWarning, bool pairWarning)
{
    cVeloManager* manager = cVeloManager::get();
    cVelo2DCommunicate* icon = manager ? manager->statusIcon : nullptr;
    if (!icon || !icon->loaded)
        return;
    // A state outside 0 to 3 is shown as 3, the no-link picture.
    const uint32_t wanted[3] = {state >= 0 && state <= 3 ? uint32_t(state) : 3u,
                                matchWarning ? 1u : 0u, pairWarning ? 1u : 0u};
    bool changed = false;
    for (int i = 0; i < 3; ++i) {
        // Compared before it is overwritten; an earlier difference is kept.
        changed = changed || icon->momlists[i] != wanted[i];
        icon->momlists[i] = wanted[i];
    }
    if (changed)
        icon->swap();
}
