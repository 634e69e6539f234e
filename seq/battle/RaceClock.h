#pragma once
// The race clock of a battle between cabinets. A match interface measures its sync offset on the
// network clock (the host's monotonic milliseconds): the server's clock is the network clock
// minus the offset. The race clock is the frame clock minus the race's origin, and the frame
// clock counts from the program's start; the origin takes the two clocks' distance too, so that
// the race clock reads the server's clock, on which the server's start time comes. Both are
// taken at the frame's start, however far into its frame the origin is asked for.
#include <cstdint>

namespace battle {

// The origin to give cRace::setClock for the match interface's sync offset, now.
int32_t raceClockOrigin(int32_t syncOffset);

} // namespace battle
