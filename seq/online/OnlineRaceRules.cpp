/*
 * Decides what an online race does when the opponent falls silent, settles the goal values both
 * cabinets measured and counts the battle in a player's record. SilenceWatch is ticked with the
 * current lag and a monitorView snapshot, and keeps its check flags between ticks. GoalExchange
 * runs from start through receive to settle.
 */
#include "seq/online/OnlineRaceRules.h"

#include "core/nuvoset/Platform.h"
#include "net/cNetStatMonitor.h"
#include "player/cPlayerData.h"

namespace online_race {
namespace {

constexpr int kBATTLES = 0;
constexpr int kWINS = 1;
constexpr int kNO_CONTESTS = 2;
constexpr int kBEST_RUN = 3;
constexpr int kCURRENT_RUN = cPlayerData::kONLINE_WIN_STREAK;

// The card's counters stop at their range instead of wrapping.
void countUp(uint32_t& counter)
{
    if (counter < UINT32_MAX)
        ++counter;
}

} // namespace

sMonitorView monitorView(const cNetStatMonitor* monitor)
{
    sMonitorView view;
    // Without a monitor all flags stay false, which the silence watch judges as this cabinet's own
    // fault.
    if (!monitor)
        return view;
    view.checkPending = monitor->bMatchCheckRunning;
    view.linkUp = monitor->isLinkUp();
    view.authorised = monitor->isQuarnetAuthorized();
    view.serverAlive = monitor->bMatchServerAlive.load();
    return view;
}

SilenceWatch::Action SilenceWatch::tick(int32_t lag, const sMonitorView& monitor, float leaderShare,
                                        bool firstLoss)
{
    if (checkRequested && lag > kFAULT_MS && !checkDone) {
        // A check that has not answered in 2 s means this cabinet cannot reach the server.
        ownFault = monitor.checkPending || !(monitor.linkUp && monitor.authorised && monitor.serverAlive);
        checkRequested = false;
        checkDone = true;
    }
    if (lag <= kCHECK_MS) {
        // Hearing the opponent again rearms the watch for another check. ownFault keeps its last
        // verdict until that check is requested.
        checkRequested = checkDone = false;
        return NONE;
    }
    Action action = NONE;
    if (!checkRequested && !checkDone) {
        checkRequested = true;
        checkDone = false;
        ownFault = false;
        action = REQUEST_CHECK;
    }
    // Being lost overrides a check request from the same tick. With a share of 0.2 the first loss
    // aborts; a later one goes on alone.
    if (lag > kLOST_MS)
        action = leaderShare < kEARLY_SHARE && firstLoss ? ABORT : GO_ON_ALONE;
    return action;
}

void countBattle(cPlayerData& record, bool won, bool disconnected)
{
    uint32_t* c = record.battleCounters;
    countUp(c[kBATTLES]);
    if (won) {
        countUp(c[kWINS]);
        countUp(c[kCURRENT_RUN]);
        // The current run is raised first, so a win that takes it from 4 to 5 also lifts a best of
        // 4 to 5.
        if (c[kCURRENT_RUN] > c[kBEST_RUN])
            c[kBEST_RUN] = c[kCURRENT_RUN];
    } else {
        c[kCURRENT_RUN] = 0;
    }
    // Counted on top of the win or loss above, not instead of it.
    if (disconnected)
        countUp(c[kNO_CONTESTS]);
}

bool wonBattle(int32_t abortReason, int32_t rank)
{
    return abortReason == 0 && rank == 0;
}

void GoalExchange::start(const battle::sGoalRecord& measured)
{
    own = measured;
    // Our own values fill the result at once, so it is usable before any packet arrives.
    result = measured;
    state = SENDING;
}

void GoalExchange::receive(const battle::sGoalRecord& peer)
{
    // Drops packets that come before start or after the first merge.
    if (state != SENDING)
        return;
    const battle::sGoalMerge merge = battle::mergeGoal(own, peer);
    lastOutcome = merge.outcome;
    if (merge.outcome != battle::MERGE_MEANS)
        nuvo::Platform::printf("[online race] the peer's goal (%u, %u, %.2f) lies far from ours (%u, %u, "
                               "%.2f) or is not finite: ours stand\n", peer.total[0], peer.total[1],
                               double(peer.difference), own.total[0], own.total[1], double(own.difference));
    result = merge.result;
    // Set even when the peer's values were refused, so sending stops and no later packet is tried.
    state = MERGED;
}

const battle::sGoalRecord& GoalExchange::settle()
{
    if (state != MERGED)
        result = own;
    return result;
}

} // namespace online_race
