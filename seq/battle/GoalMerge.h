#pragma once
// The settlement of a battle's goal: each cabinet measured both cars' totals and the difference
// between them, and the two measurements become one result on both. The means are taken in 64
// bits; a total of 0 (a section time missing on that side) yields to the other side's. The
// peer's measurement counts only when its difference is finite and its totals and difference lie
// near ours (2 s, 50 m): a peer whose clock or race went elsewhere must not decide our result,
// so then ours stand.
#include <cstdint>

#include "seq/battle/BattlePackets.h"

class cRace;

namespace battle {

constexpr uint32_t kMERGE_TOTAL_TOLERANCE_MS = 2000;
constexpr float kMERGE_DIFFERENCE_TOLERANCE_M = 50.0f;

enum MergeOutcome : int32_t {
    MERGE_MEANS = 0,          // the peer's values were taken into the means
    MERGE_PEER_NOT_FINITE = 1, // ours stand
    MERGE_PEER_TOTAL_FAR = 2,  // ours stand
    MERGE_PEER_DIFFERENCE_FAR = 3, // ours stand
};

struct sGoalMerge
{
    sGoalRecord result;
    MergeOutcome outcome = MERGE_MEANS;
};

sGoalMerge mergeGoal(const sGoalRecord& own, const sGoalRecord& peer);

// One log line of `sequence` with both cabinets' measurements and the outcome: each cabinet sees
// the other's car only as its packets draw it, so the two measurements differ by how far each
// copy strayed, and a run's two logs tell afterwards why they were or were not merged. The
// values are printed exactly (a difference to nine digits).
void logGoalMerge(const char* sequence, const sGoalRecord& own, const sGoalRecord& peer,
                  MergeOutcome outcome);

// This cabinet's measurement of its race: both actors' section totals over `sections`, and the
// race's difference turned to actor 0's view (negated when the player is actor 1).
sGoalRecord measureGoal(const cRace& race, int32_t sections, int32_t playerActorIndex);

// The actor (0 or 1) a settled goal's totals put first: the smaller total when both finished, the
// only total when one did; -1 when neither did or both are alike.
int32_t settledFirst(const sGoalRecord& settled);
// Each cabinet ranks the cars as it saw them, and cars that finish close together may each be
// first on their own cabinet. The settled totals are the same on both, so where they tell the
// cars apart they rank actors 0 and 1, for the records, the result and the continue alike; the
// race ranks no more once it has left its racing state.
void rankBySettledGoal(cRace& race, const sGoalRecord& settled);

// A goal packet of the peer taken while our race still runs: the peer's race ended first. It is
// kept for the goal exchange. One that names no finisher (both totals 0; a course without
// sections has no goal and ends only at the time-up) says the peer's time ran out. Each cabinet
// grants the time's extensions as it sees the cars cross a checkpoint, and its copy of the peer's
// car crosses a moment after the real one, so near the limit one cabinet may time up while the
// other has extended: ours then times up with the peer's, or it would race on alone until the
// peer's silence broke the battle off.
struct EarlyGoal
{
    bool held = false;
    sGoalRecord record;

    void hold(const sGoalRecord& goal)
    {
        if (!held)
            record = goal;
        held = true;
    }
    // The held packet into *out, once; false when none is held.
    bool take(sGoalRecord* out)
    {
        if (!held)
            return false;
        *out = record;
        held = false;
        return true;
    }
    bool peerTimedUp() const { return held && record.total[0] == 0 && record.total[1] == 0; }
    // Whether a packet is to be taken now: none held and the race running.
    bool wants(const cRace& race) const;
    // Once a racing frame: holds a packet that `arrived` (null: none) and times the race up
    // when the held one says the peer's did. `sequence` names the log's writer.
    void watch(cRace& race, const char* sequence, const sGoalRecord* arrived);
};

} // namespace battle
