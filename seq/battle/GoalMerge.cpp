/*
 * Turns two cabinets' measurements of one race into a single result and ranks the cars by it.
 * measureGoal produces this side's record, mergeGoal combines it with the peer's or keeps ours,
 * and rankBySettledGoal applies the outcome to the race. EarlyGoal holds a peer record that
 * arrives while this race still runs, and ends the race when that record names no finisher.
 * Throughout, a total of 0 means missing, not a time of zero.
 */
#include "seq/battle/GoalMerge.h"

#include <cmath>

#include "car/cActor.h"
#include "core/nuvoset/Platform.h"
#include "race/base/cRace.h"

namespace battle {
namespace {

// Gives the same value whichever side calls it, so both cabinets settle alike: 61000 and 61003
// give 61001 on each. Two missing totals stay 0.
uint32_t meanTotal(uint32_t own, uint32_t peer)
{
    if (own == 0)
        return peer;
    if (peer == 0)
        return own;
    return uint32_t((uint64_t(own) + uint64_t(peer)) / 2u);
}

bool totalNear(uint32_t own, uint32_t peer)
{
    // A missing total on either side is not a disagreement: it yields.
    if (own == 0 || peer == 0)
        return true;
    // Signed 64-bit, so the gap is right whichever total is larger. The bound is inclusive: 2000
    // ms apart still merges, 2001 does not.
    const int64_t gap = int64_t(own) - int64_t(peer);
    return (gap < 0 ? -gap : gap) <= int64_t(kMERGE_TOTAL_TOLERANCE_MS);
}

} // namespace

sGoalMerge mergeGoal(const sGoalRecord& own, const sGoalRecord& peer)
{
    sGoalMerge merge;
    // Starts from our own values, so each early return below leaves them standing whole, never
    // half merged.
    merge.result = own;
    if (!std::isfinite(peer.difference)) {
        merge.outcome = MERGE_PEER_NOT_FINITE;
        return merge;
    }
    if (!totalNear(own.total[0], peer.total[0]) || !totalNear(own.total[1], peer.total[1])) {
        merge.outcome = MERGE_PEER_TOTAL_FAR;
        return merge;
    }
    // Our own difference is finite by the race's rule; compared in double so that no float
    // rounding near the bound decides.
    if (!(std::fabs(double(own.difference) - double(peer.difference))
          <= double(kMERGE_DIFFERENCE_TOLERANCE_M))) {
        merge.outcome = MERGE_PEER_DIFFERENCE_FAR;
        return merge;
    }
    merge.result.total[0] = meanTotal(own.total[0], peer.total[0]);
    merge.result.total[1] = meanTotal(own.total[1], peer.total[1]);
    // Both differences must be in actor 0's view, as measureGoal gives them; with opposite views
    // the signs would cancel out.
    merge.result.difference = float((double(own.difference) + double(peer.difference)) * 0.5);
    merge.outcome = MERGE_MEANS;
    return merge;
}

void logGoalMerge(const char* sequence, const sGoalRecord& own, const sGoalRecord& peer,
                  MergeOutcome outcome)
{
    nuvo::Platform::printf("[%s] the goal exchange: ours %u and %u ms, %.9g m; the peer's %u and %u ms, "
                           "%.9g m; outcome %d\n",
                           sequence, unsigned(own.total[0]), unsigned(own.total[1]), double(own.difference),
                           unsigned(peer.total[0]), unsigned(peer.total[1]), double(peer.difference),
                           int(outcome));
}

int32_t settledFirst(const sGoalRecord& settled)
{
    const uint32_t t0 = settled.total[0];
    const uint32_t t1 = settled.total[1];
    // Also catches two missing totals, so below this at most one of them is 0.
    if (t0 == t1)
        return -1;
    // Must come before the comparison, where a missing 0 would win as the smaller time: 0 and
    // 90000 puts actor 1 first.
    if (t0 == 0 || t1 == 0)
        return t0 != 0 ? 0 : 1;
    return t0 < t1 ? 0 : 1;
}

// Ranks count from 0. On a tie, without a finisher or with an actor absent, the ranks the race
// gave stay as they are.
void rankBySettledGoal(cRace& race, const sGoalRecord& settled)
{
    const int32_t first = settledFirst(settled);
    cActor* a0 = race.getActor(0);
    cActor* a1 = race.getActor(1);
    if (first < 0 || a0 == nullptr || a1 == nullptr)
        return;
    a0->rank = first == 0 ? 0 : 1;
    a1->rank = first == 0 ? 1 : 0;
}

sGoalRecord measureGoal(const cRace& race, int32_t sections, int32_t playerActorIndex)
{
    sGoalRecord goal;
    for (int32_t i = 0; i < cRace::kMAX_ACTORS; ++i) {
        const cRace::sActorRecord* record = race.getActorRecord(i);
        goal.total[i] = record != nullptr ? sectionTotal(record->sectionTime, sections) : 0;
    }
    // The race's value is in the player's view: 5 m measured with the player as actor 1 becomes -5
    // m.
    const float difference = race.getDifference();
    goal.difference = playerActorIndex == 1 ? -difference : difference;
    return goal;
}

bool EarlyGoal::wants(const cRace& race) const
{
    return !held && race.getState() == cRace::RACE_STATE_RACE;
}

void EarlyGoal::watch(cRace& race, const char* sequence, const sGoalRecord* arrived)
{
    if (race.getState() != cRace::RACE_STATE_RACE)
        return;
    // The first packet wins; a later one does not replace the held record or get logged.
    if (arrived != nullptr && !held) {
        hold(*arrived);
        nuvo::Platform::printf("[%s] the peer's goal came while we race, at race time %d: totals "
                               "%u and %u ms\n", sequence, int(race.getRaceTime()),
                               unsigned(arrived->total[0]), unsigned(arrived->total[1]));
    }
    // Tested after the hold, so a packet without a finisher ends the race in the frame it arrives.
    // Totals of 0 and 95000 name one finisher, and our race runs on.
    if (peerTimedUp()) {
        nuvo::Platform::printf("[%s] the peer's race timed up: ours times up with it\n", sequence);
        race.abort(cRace::ABORT_REASON_TIME_UP, cRace::RACE_STATE_END);
    }
}

} // namespace battle
