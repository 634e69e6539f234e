#pragma once
// Where the race meets the record and rival pieces beside it (ranking entries and time records,
// the rival's lines): the race calls through this table, whose null entries are skipped, so a
// race without a rival, or without records, runs all the same.
#include <cstdint>

class cRace;

struct sRaceRivalHooks
{
    // The player's car reached the goal at race time `time` (state 5 set): the ranking entry and
    // the time record of the race.
    void (*pOnPlayerGoal)(cRace* race, int32_t time) = nullptr;
    // Once per tick after the checks (any state from 2 on): the rival's lines follow the race.
    void (*pOnTick)(cRace* race) = nullptr;
    // The race ends (exit): the lines stop and fade.
    void (*pOnExit)(cRace* race) = nullptr;
    // The race is being destroyed (with or without its exit): nothing may keep it.
    void (*pOnDestroy)(cRace* race) = nullptr;
};

// Process-wide; main thread only.
extern sRaceRivalHooks g_raceRivalHooks;
