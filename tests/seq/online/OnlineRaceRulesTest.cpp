// The online race's rules: the silence watch at 2, 4 and 10 s with the monitor's answer, the
// early abort against the race run alone, the online record of a battle, and the goal exchange
// on both cabinets.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

#include "player/cPlayerData.h"
#include "seq/online/OnlineRaceRules.h"

namespace online_race_test {
namespace {

using namespace online_race;
using Action = SilenceWatch::Action;

// Each row drives one unbroken silence through the watch and expects two actions in all: the check
// request, then the verdict on the loss. The own-fault flag does not alter that verdict: the
// pending and server-down rows abort just as the healthy one does.
TEST(OnlineSilenceWatch, ChecksJudgesAndLosesTheOpponent)
{
    sMonitorView healthy;
    healthy.linkUp = healthy.authorised = healthy.serverAlive = true;
    sMonitorView pending = healthy;
    pending.checkPending = true;
    sMonitorView serverDown = healthy;
    serverDown.serverAlive = false;
    struct Case
    {
        const char* name;
        sMonitorView monitor;
        // The bound excludes the quarter itself: 0.2 with a first loss aborts, while exactly 0.25
        // already goes on alone.
        float leader;
        bool firstLoss;
        bool fault;
        Action atLoss;
    } cases[] = {
        {"healthy here, early, first loss: abort", healthy, 0.2f, true, false, SilenceWatch::ABORT},
        {"the check still runs: our fault", pending, 0.2f, true, true, SilenceWatch::ABORT},
        {"the server down for us: our fault", serverDown, 0.2f, true, true, SilenceWatch::ABORT},
        {"past a quarter: alone", healthy, 0.25f, true, false, SilenceWatch::GO_ON_ALONE},
        {"not the first loss: alone", healthy, 0.1f, false, false, SilenceWatch::GO_ON_ALONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh watch per row, since checkRequested, checkDone and ownFault persist from tick to
        // tick.
        SilenceWatch w;
        // A silence growing 100 ms a tick from 1.9 s; the actions and the tick they came at.
        std::vector<std::pair<int32_t, Action>> actions;
        // The steps land exactly on 2000, 4000 and 10000 ms. The limits are strict, so the actions
        // come one step later, at 2100 and 10100.
        for (int32_t lag = 1900; lag <= 10100; lag += 100) {
            const Action a = w.tick(lag, c.monitor, c.leader, c.firstLoss);
            if (a != SilenceWatch::NONE)
                actions.emplace_back(lag, a);
            if (lag == 4000) {
                EXPECT_FALSE(w.checkDone) << "judged only past 4 s";
            }
            if (lag == 4100) {
                EXPECT_TRUE(w.checkDone);
            }
        }
        // Quiet ticks were dropped above, so a size of two also shows that the request is not
        // repeated during the silence. The assert stops here before the indexing below could run
        // past a shorter list.
        ASSERT_EQ(actions.size(), 2u);
        EXPECT_EQ(actions[0], std::make_pair(2100, SilenceWatch::REQUEST_CHECK)) << "past 2 s";
        EXPECT_EQ(actions[1], std::make_pair(10100, c.atLoss)) << "past 10 s";
        EXPECT_EQ(w.ownFault, c.fault);
    }
}

TEST(OnlineSilenceWatch, APacketClearsTheWatch)
{
    sMonitorView healthy;
    healthy.linkUp = healthy.authorised = healthy.serverAlive = true;
    SilenceWatch w;
    EXPECT_EQ(w.tick(2500, healthy, 0.0f, true), SilenceWatch::REQUEST_CHECK);
    EXPECT_EQ(w.tick(2600, healthy, 0.0f, true), SilenceWatch::NONE) << "asked once";
    // A packet reaches the watch only as a smaller lag: falling from 2600 to 100 ms clears the
    // request, so 2100 can ask anew.
    EXPECT_EQ(w.tick(100, healthy, 0.0f, true), SilenceWatch::NONE);
    EXPECT_FALSE(w.checkRequested);
    EXPECT_FALSE(w.checkDone);
    EXPECT_EQ(w.tick(2100, healthy, 0.0f, true), SilenceWatch::REQUEST_CHECK) << "a new silence asks again";
}

// One record runs through the rows, so their figures are running totals and their order matters. A
// disconnected battle still counts as a battle and as a win or loss, with a no-contest on top. In
// row four a win by disconnection lifts the current run from 0 to 1, and the best stays at 2.
TEST(OnlineRecord, CountsEachBattle)
{
    struct Step
    {
        bool won, disconnected;
        uint32_t battles, wins, noContests, best, current;
    } steps[] = {
        {true, false, 1, 1, 0, 1, 1},
        {true, false, 2, 2, 0, 2, 2},
        {false, false, 3, 2, 0, 2, 0},
        {true, true, 4, 3, 1, 2, 1},
        {false, true, 5, 3, 2, 2, 0},
    };
    cPlayerData record;
    std::memset(record.battleCounters, 0, sizeof record.battleCounters);
    for (const Step& s : steps) {
        countBattle(record, s.won, s.disconnected);
        EXPECT_EQ(record.battleCounters[0], s.battles);
        EXPECT_EQ(record.battleCounters[1], s.wins);
        EXPECT_EQ(record.battleCounters[2], s.noContests);
        EXPECT_EQ(record.battleCounters[3], s.best);
        EXPECT_EQ(record.battleCounters[4], s.current);
    }
    for (int i = 5; i < cPlayerData::kNUM_BATTLE_COUNTERS; ++i)
        EXPECT_EQ(record.battleCounters[i], 0u) << "the in-shop record is not touched";
    // An unsigned counter at its maximum would wrap to 0 on a plain increment.
    record.battleCounters[0] = UINT32_MAX;
    countBattle(record, false, false);
    EXPECT_EQ(record.battleCounters[0], UINT32_MAX) << "held at the range";

    // The first argument is how the race ended, the second the player's place; of these four pairs
    // only 0 and 0 wins.
    EXPECT_TRUE(wonBattle(0, 0));
    EXPECT_FALSE(wonBattle(0, 1));
    EXPECT_FALSE(wonBattle(1, 0)) << "a time-up is not a win";
    EXPECT_FALSE(wonBattle(6, 0));
}

battle::sGoalRecord goal(uint32_t a, uint32_t b, float d)
{
    battle::sGoalRecord g;
    g.total[0] = a;
    g.total[1] = b;
    g.difference = d;
    return g;
}

TEST(OnlineGoalExchange, EachSideUsesWhatItHas)
{
    // Cabinet A hears B's packet, B never hears A's: means on A, B's own values on B.
    GoalExchange a, b;
    // start() stores the cabinet's own record and begins sending. Only A is given a packet below,
    // so B still has nothing to merge when it settles.
    a.start(goal(60000, 61000, 2.0f));
    b.start(goal(60010, 60990, 3.0f));
    EXPECT_TRUE(a.sending());
    a.receive(b.own);
    EXPECT_EQ(a.state, GoalExchange::MERGED);
    EXPECT_FALSE(a.sending()) << "sending stops once merged";
    // A late packet after the merge must change nothing; averaged in again, the first total would
    // drop from 60005 to 30003.
    a.receive(goal(1, 1, 0.0f));
    const battle::sGoalRecord onA = a.settle();
    const battle::sGoalRecord onB = b.settle();
    // Means of both sides: (60000 + 60010) / 2 = 60005, (61000 + 60990) / 2 = 60995 and (2.0 +
    // 3.0) / 2 = 2.5.
    EXPECT_EQ(onA.total[0], 60005u);
    EXPECT_EQ(onA.total[1], 60995u);
    EXPECT_EQ(onA.difference, 2.5f);
    EXPECT_EQ(onB.total[0], 60010u);
    EXPECT_EQ(onB.difference, 3.0f);

    GoalExchange far;
    far.start(goal(60000, 61000, 2.0f));
    // A first total 30000 away from the own one is refused, so settle() keeps 60000 and not the
    // mean of 75000.
    far.receive(goal(90000, 61000, 2.0f));
    EXPECT_EQ(far.lastOutcome, battle::MERGE_PEER_TOTAL_FAR);
    EXPECT_EQ(far.settle().total[0], 60000u);
    // The same object is started again after a refusal. An infinite difference must not reach the
    // mean, which would be infinite too, so the own 2.0 stands.
    far.start(goal(60000, 61000, 2.0f));
    far.receive(goal(60000, 61000, std::numeric_limits<float>::infinity()));
    EXPECT_EQ(far.settle().difference, 2.0f);
}

} // namespace
} // namespace online_race_test
