#pragma once
// The clock of a race played back from a recording: 16 ms of race time a tick whatever the
// frame, through the ghost selector, which may jump to the next scene it picked.
#include <cstdint>

class cGhostSelector;
class cRace;

namespace seq_replay {

constexpr int32_t kTICK_RACE_MS = 16;

// Sets the race's clock so that its next race time is one tick past the time it computed last,
// or where the selector puts it instead. True when the selector jumped (a new shot is due).
bool stepReplayClock(cRace& race, cGhostSelector& selector);

} // namespace seq_replay
