#include "seq/replay/ReplayClock.h"

#include "app/base/cTimer.h"
#include "car/cGhostSelector.h"
#include "race/base/cRace.h"

namespace seq_replay {

bool stepReplayClock(cRace& race, cGhostSelector& selector)
{
    const int32_t now = cTimer::now();
    // From the race time the race computed last, not from now.
    const int32_t advanced = int32_t(uint32_t(race.getLastRaceTime()) + kTICK_RACE_MS);
    const int32_t t = selector.hookRaceTime(advanced);
    // The race's next race time is t (32-bit clock arithmetic wraps, as the race's does).
    race.setClock(race.getStartTime(), int32_t(uint32_t(now) - uint32_t(race.getStartTime()) - uint32_t(t)));
    return t != advanced;
}

} // namespace seq_replay
