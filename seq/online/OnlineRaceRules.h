#pragma once
// The online race's rules, apart from its screen: the watch over the opponent's silence (a
// match-server check after 2 s, this cabinet's fault judged after 4 s, the opponent lost after
// 10 s, and then either the race broken off early or run on alone), the goal exchange (our packet
// until the peer's is merged, our own values standing when it never comes) and both drivers'
// online records. The start screen's figures are seq/battle/StartScreen.h's.
#include <cstdint>

#include "seq/battle/GoalMerge.h"

class cNetStatMonitor;
struct cPlayerData;

namespace online_race {

// What the silence watch reads of the network status monitor.
struct sMonitorView
{
    bool checkPending = false; // the match-server check still runs
    bool linkUp = false;
    bool authorised = false;
    bool serverAlive = false;
};
sMonitorView monitorView(const cNetStatMonitor* monitor);

struct SilenceWatch
{
    static constexpr int32_t kCHECK_MS = 2000;
    static constexpr int32_t kFAULT_MS = 4000;
    static constexpr int32_t kLOST_MS = 10000;
    // Below this share of the course covered by the leader a lost opponent breaks the race off.
    static constexpr float kEARLY_SHARE = 0.25f;

    enum Action : int32_t {
        NONE = 0,
        REQUEST_CHECK = 1, // ask the monitor to check the match server
        ABORT = 2,         // break the race off (abort reason 6)
        GO_ON_ALONE = 3,   // mark the race disconnected and race alone
    };

    bool checkRequested = false;
    bool checkDone = false;
    bool ownFault = false;

    // One racing tick while the race is not yet marked disconnected: lag is the race clock
    // minus the opponent's last received race time; leaderShare the course share the car in
    // first place has covered; firstLoss whether this opponent loss is the session's first
    // background loss. ABORT or GO_ON_ALONE answers every tick past 10 s of silence: the caller
    // acts on the first (it leaves the racing state or marks the race disconnected, after which
    // it no longer asks) and counts the background loss then.
    Action tick(int32_t lag, const sMonitorView& monitor, float leaderShare, bool firstLoss);
};

// The battle counts in an online record (counters 0 battles, 1 wins, 2 no contests, 3 the best
// run of wins, 4 the current run): one battle, won or not, a no contest when the race was
// marked disconnected.
void countBattle(cPlayerData& record, bool won, bool disconnected);
// A driver won when the race ended without an abort reason (0 at the goal) and it finished first.
bool wonBattle(int32_t abortReason, int32_t rank);

// The goal exchange of one race: our measurement sent until the peer's packet is merged.
struct GoalExchange
{
    enum State : int32_t { NONE = 0, SENDING = 1, MERGED = 2 };
    State state = NONE;
    battle::sGoalRecord own;
    battle::sGoalRecord result;
    battle::MergeOutcome lastOutcome = battle::MERGE_MEANS;

    void start(const battle::sGoalRecord& measured);
    // The peer's packet: merged once (later packets change nothing).
    void receive(const battle::sGoalRecord& peer);
    // The exchange's end: without a merged packet our values stand.
    const battle::sGoalRecord& settle();
    bool sending() const { return state == SENDING; }
};

} // namespace online_race
