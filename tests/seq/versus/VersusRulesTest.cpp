// The versus rules by value: a race's points, the consecutive-win count and the limits 1, 3, 5
// and 0, the result's exit bits, the continue's first answer and the bonus count-down.
#include <gtest/gtest.h>

#include <limits>

#include "seq/versus/VersusRules.h"

namespace versus_test {
namespace {

// The first argument acts like a rank taken as a bool: false is first place, true is behind. The
// second is the abort reason, and of the values tried here only 1 turns a first place into a loss.
TEST(VersusRules, ARaceIsWonOnlyByAFirstPlaceBeforeTheTimeRunsOut)
{
    EXPECT_TRUE(vs_rules::isWon(false, 0));
    EXPECT_TRUE(vs_rules::isWon(false, -1));
    EXPECT_FALSE(vs_rules::isWon(false, 1)) << "time up";
    EXPECT_FALSE(vs_rules::isWon(true, 0));
    EXPECT_TRUE(vs_rules::isWon(false, 5)) << "only time up takes a win away here";
}

TEST(VersusRules, RacePoints)
{
    // RaceBonus 100, VSWinnerBonus 500, rate 10 points a metre, maximum 300.5.
    struct Case
    {
        const char* name;
        bool won;
        float difference;
        float max;
        // In points, after the rate, the cut to a whole number and the maximum.
        int32_t advantage;
        int32_t race;
    } cases[] = {
        {"won by 12.39 m", true, 12.39f, 300.5f, 123, 723},
        {"won by a large margin: capped at the truncated maximum", true, 95.0f, 300.5f, 300, 900},
        {"won with a negative difference", true, -4.0f, 300.5f, 0, 600},
        {"lost", false, 30.0f, 300.5f, 0, 100},
        {"lost with a negative maximum takes it", false, 30.0f, -7.9f, -7, 93},
        {"a difference that is not finite counts 0", true, std::numeric_limits<float>::infinity(), 300.5f, 0, 600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The maximum also applies to a loser's advantage of 0: with -7.9 it becomes -7 and the
        // race gives 93. An infinite difference is turned to 0 and not held at the maximum, so it
        // earns 600 and not 900.
        const vs_rules::sRacePoints p = vs_rules::racePoints(c.won, c.difference, 100, 500, 10.0f, c.max);
        EXPECT_EQ(p.battle, 100);
        EXPECT_EQ(p.win, c.won ? 500 : 0);
        EXPECT_EQ(p.advantage, c.advantage);
        EXPECT_EQ(p.race, c.race);
    }
}

// A limit counts as reached from that number of wins upwards, so 4 wins at limit 3 still report
// it. The limits 0 and 1 never do, however long the streak.
TEST(VersusRules, TheStreakLimitAndTheResultBits)
{
    struct Case
    {
        int32_t limit;
        int32_t victories; // after the race
        bool reached;
    } cases[] = {
        {1, 1, false}, {1, 9, false}, // " 1 TIME": never reported
        {3, 2, false}, {3, 3, true},  {3, 4, true},
        {5, 4, false}, {5, 5, true},
        {0, 50, false}, // no limit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "limit " << c.limit << ", " << c.victories << " wins");
        EXPECT_EQ(vs_rules::isStreakLimit(c.victories, c.limit), c.reached);
    }
    EXPECT_EQ(vs_rules::nextVictories(true, 2), 3);
    // A loss ends the streak outright; it does not take one win off.
    EXPECT_EQ(vs_rules::nextVictories(false, 2), 0);
    EXPECT_EQ(vs_rules::resultCode(false, false), 0);
    // The two bits are independent here: the first argument adds 2 and the second adds 1, even for
    // a limit without a win.
    EXPECT_EQ(vs_rules::resultCode(false, true), 1);
    EXPECT_EQ(vs_rules::resultCode(true, false), 2);
    EXPECT_EQ(vs_rules::resultCode(true, true), 3);
    EXPECT_EQ(vs_rules::clampTotal(-5), 0);
    EXPECT_EQ(vs_rules::clampTotal(1000000000LL), 999999999);
    EXPECT_EQ(vs_rules::clampTotal(42), 42);
}

// The limit is looked at first, then the win. A winner stays for free unless the limit is exactly
// 1, which sends him to the same question as a loser.
TEST(VersusRules, TheContinuesFirstAnswer)
{
    struct Case
    {
        const char* name;
        bool limitReached;
        bool raceWon;
        int32_t limit;
        vs_rules::ContinueStart start;
    } cases[] = {
        {"the limit reached leaves with the bonus", true, true, 3, vs_rules::START_LEAVE_WITH_BONUS},
        {"a winner below 3 stays", false, true, 3, vs_rules::START_WINNER_STAYS},
        {"a winner without a limit stays", false, true, 0, vs_rules::START_WINNER_STAYS},
        {"a winner with the limit 1 pays", false, true, 1, vs_rules::START_ASK},
        {"a loser is asked", false, false, 3, vs_rules::START_ASK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(vs_rules::continueStart(c.limitReached, c.raceWon, c.limit), c.start);
    }
}

TEST(VersusRules, TheBonusCountsDownOverItsPhase)
{
    // Bonus 1000 over 10 s from total 5000.
    struct Case
    {
        int32_t at;
        int64_t bonus, total;
    } cases[] = {{0, 1000, 5000}, {2500, 750, 5250}, {9999, 1, 5999}, {10000, 0, 6000}, {12000, 0, 6000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        // The phase runs from 100 to 10100, so the result must depend on the time since its start
        // and not on the clock itself. At 2500 a quarter has moved: 750 and 5250. At 9999 the
        // 999.9 moved is cut to 999, which leaves 1, so bonus and total add up to 6000 at each
        // step; past the end they hold at 0 and 6000.
        const vs_rules::sBonusShown s = vs_rules::bonusCountDown(100 + c.at, 100, 10100, 1000, 5000, 6000);
        EXPECT_EQ(s.bonus, c.bonus);
        EXPECT_EQ(s.total, c.total);
    }
    EXPECT_STREQ(vs_rules::bonusTitle(3, false), "3 CONSECUTIVE WIN BONUS");
    EXPECT_STREQ(vs_rules::bonusTitle(5, false), "5 CONSECUTIVE WIN BONUS");
    // The Japanese titles go to a setter that reads Shift-JIS.
    EXPECT_STREQ(vs_rules::bonusTitle(3, true), "\x82\x52\x98\x41\x8F\x9F\x83\x7B\x81\x5B\x83\x69\x83\x58");
    // Compared byte by byte, and it differs from the title for 3 only in its second byte.
    EXPECT_STREQ(vs_rules::bonusTitle(5, true), "\x82\x54\x98\x41\x8F\x9F\x83\x7B\x81\x5B\x83\x69\x83\x58");
}

} // namespace
} // namespace versus_test
