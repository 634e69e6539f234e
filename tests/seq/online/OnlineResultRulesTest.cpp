// The online result's rules with the values of a point assignment: win and advantage bonuses,
// avatar points and their wrap, the consecutive-win limit, the count-up step, the points cap,
// the time text and the exit code.
#include <gtest/gtest.h>

#include <limits>

#include "player/database/cGameDB.h"
#include "seq/online/OnlineResultRules.h"

namespace online_result_test {
namespace {

using namespace online_result;

// Built through sGameSetting and pointRules(), so the tests below also cover the copying of the
// settings into the rules.
sPointRules rules()
{
    sGameSetting s;
    s.raceBonus = 1000;
    s.netWinnerBonus = 3000;
    s.netStrWinBonusBase = 500;
    s.netStrWinBonusMax = 2000;
    s.vsAdvantageBonusRate = 10.0f;
    s.vsAdvantageBonusMax = 1500.0f;
    s.avatarPointWin = 3;
    s.avatarPointLose = 1;
    s.avatarPointRetire = 0;
    s.avatarPointStrWin = 5;
    return pointRules(&s);
}

TEST(OnlineResultRules, PointsOfABattle)
{
    const sPointRules r = rules();
    EXPECT_EQ(r.raceBonus, 1000);
    struct Win
    {
        bool won;
        int32_t streak, points;
    } wins[] = {{false, 3, 0}, {true, 1, 3500}, {true, 3, 4500}, {true, 4, 5000}, {true, 9, 5000}, {true, -2, 3000}};
    // A win pays 3000 + min(streak x 500, 2000): a streak of 3 gives 4500, 4 just meets the cap,
    // and 9 is held at 5000. A negative streak adds nothing instead of taking points away, and a
    // loss pays 0.
    for (const Win& w : wins)
        EXPECT_EQ(winPoint(w.won, w.streak, r), w.points) << w.won << " " << w.streak;
    struct Advantage
    {
        bool won;
        float difference;
        int32_t bonus;
    } advantages[] = {
        {true, 12.75f, 127}, {true, -3.0f, 0}, {true, 400.0f, 1500}, {false, 50.0f, 0},
        {true, std::numeric_limits<float>::quiet_NaN(), 0}, {true, std::numeric_limits<float>::infinity(), 0},
    };
    // The bonus is truncated, not rounded: 12.75 x 10 = 127.5 gives 127. 400 x 10 is held at 1500.
    // An infinite difference gives 0 rather than the cap, and NaN must be caught before the
    // conversion to an integer, which C++ leaves undefined.
    for (const Advantage& a : advantages)
        EXPECT_EQ(advantageBonus(a.won, a.difference, r), a.bonus) << a.won << " " << a.difference;
    sPointRules negative = r;
    negative.advantageMax = -20.5f;
    EXPECT_EQ(advantageBonus(false, 5.0f, negative), -20) << "a loss takes min(0, trunc(max))";
    EXPECT_EQ(pointRules(nullptr).winnerBonus, 0);
}

TEST(OnlineResultRules, AvatarPointsAndTheirWrap)
{
    const sPointRules r = rules();
    // The retirement flag outranks the win flag, which is set here as well.
    EXPECT_EQ(avatarPointsFor(true, false, false, r), 0) << "a time-up retires";
    EXPECT_EQ(avatarPointsFor(false, true, true, r), 5);
    EXPECT_EQ(avatarPointsFor(false, true, false, r), 3);
    EXPECT_EQ(avatarPointsFor(false, false, false, r), 1);
    struct Step
    {
        int32_t now, add, value;
        bool wrap;
    } steps[] = {{8, 5, 3, true}, {9, 1, 0, true}, {4, 5, 9, false}, {0, 0, 0, false},
                 {0, 27, 7, true}, {3, -5, 0, false}, {14, 1, 0, true}, {-3, 2, 2, false}};
    // The start value is held to 0..9 before adding: 14 + 1 counts as 9 + 1 and wraps to 0, and -3
    // + 2 gives 2. Adding 27 passes ten twice, yet leaves 7 and a single wrap flag. A negative sum
    // stops at 0 without a wrap.
    for (const Step& s : steps) {
        const sAvatarStep a = addAvatarPoints(s.now, s.add);
        EXPECT_EQ(a.value, s.value) << s.now << "+" << s.add;
        EXPECT_EQ(a.wrap, s.wrap) << s.now << "+" << s.add;
    }
}

TEST(OnlineResultRules, LimitCountAndText)
{
    EXPECT_FALSE(reachesWinLimit(5, 1)) << "1 is off";
    EXPECT_FALSE(reachesWinLimit(2, 3));
    EXPECT_TRUE(reachesWinLimit(3, 3));
    EXPECT_TRUE(reachesWinLimit(5, 5));
    // 50 points a ms, ten times that when fast: 16 ms give 800 or 8000. Negative time gives 0, so
    // the count cannot run backwards.
    EXPECT_EQ(countStep(16, false), 800);
    EXPECT_EQ(countStep(16, true), 8000);
    EXPECT_EQ(countStep(-5, false), 0);
    EXPECT_EQ(clampTotal(999999998LL + 5), 999999999);
    EXPECT_EQ(clampTotal(-1), 0);
    char text[32];
    // 75123 ms is 1 min, 15 s and 123 ms, the minutes padded with a space to two places. Zero
    // stands for no time and shows dashes.
    EXPECT_STREQ(timeText(75123, text, sizeof text), " 1'15\"123");
    EXPECT_STREQ(timeText(0, text, sizeof text), "--'--\"---");
    EXPECT_STREQ(timeText(600000, text, sizeof text), "10'00\"000");
    EXPECT_STREQ(timeText(999, text, sizeof text), " 0'00\"999");
    // The first flag adds 2 and the second adds 1, so the four results stay distinct.
    EXPECT_EQ(exitCode(false, false), 0);
    EXPECT_EQ(exitCode(false, true), 1);
    EXPECT_EQ(exitCode(true, false), 2);
    EXPECT_EQ(exitCode(true, true), 3);
}

} // namespace
} // namespace online_result_test
