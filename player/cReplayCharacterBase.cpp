#include "player/cReplayCharacterBase.h"

// Out of line so that the dispatch table is emitted once, here.
cReplayCharacterBase::~cReplayCharacterBase() = default;
