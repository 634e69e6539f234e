#include "player/cDriverClass.h"

#include "player/database/cGameDB.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Rules with every table entry distinct by group and column: winner +(10 g + c), loser
// -(10 g + c + 1), computer win +(5 + c).
sGameSetting rules()
{
    sGameSetting r;
    for (int g = 0; g < sGameSetting::kCLASSES; ++g) {
        for (int c = 0; c < sGameSetting::kCLASS_COLUMNS; ++c) {
            r.classWinnerAddition[g][c] = 10 * g + c;
            r.classLoserAddition[g][c] = -(10 * g + c + 1);
            r.classComWinAddition[g][c] = 5 + c;
        }
    }
    r.prideStartPoint = 500;
    r.prideWinnerAddition = 50;
    r.prideLoserAddition = -40;
    r.prideNoContestAddition = 20;
    r.winsToPromote = 2;
    r.losesToDroppedDown = 1;
    r.promotionSuccessPointBegin = 30;
    r.promotionFailedPointBegin = 60;
    r.droppedDownPointBegin = 70;
    return r;
}

struct ClassCase
{
    const char* name;
    cDriverClass before; // state, class, points, streak
    long opponent;
    long result;
    long code;
    cDriverClass after;
    int losesToDroppedDown = 1;
};

class UpdateClass : public ::testing::TestWithParam<ClassCase>
{};

TEST_P(UpdateClass, AppliesTheBattleResult)
{
    const ClassCase& c = GetParam();
    sGameSetting r = rules();
    r.losesToDroppedDown = c.losesToDroppedDown;
    cDriverClass d = c.before;
    EXPECT_EQ(d.updateClass(c.opponent, c.result, r), c.code);
    EXPECT_EQ(d.state, c.after.state);
    EXPECT_EQ(d.classNo, c.after.classNo);
    EXPECT_EQ(d.points, c.after.points);
    EXPECT_EQ(d.streak, c.after.streak);
}

// Columns: opponent - own + 3 held to 0..6. Groups: class 1-3 row 0, 4-6 row 1, ... 13-15 row 4.
INSTANTIATE_TEST_SUITE_P(
    Codes, UpdateClass,
    ::testing::Values(
        // Code 0: a promotion battle won short of the wins needed.
        ClassCase{"PromotionWinShort", {1, 5, 100, 0}, 5, 1, 0, {1, 5, 100, 1}},
        // Code 0: class 1 losing to 0 points stays in the normal state.
        ClassCase{"Class1FloorStaysNormal", {0, 1, 2, 0}, 1, -1, 0, {0, 1, 0, 0}},
        // Code 0: in a demotion battle with more than one loss needed, a loss only marks.
        ClassCase{"DemotionLossMarked", {2, 5, 0, 0}, 5, -1, 0, {2, 5, 0, 1}, 2},
        // Code 0: class 0 in a demotion battle cannot drop below 0.
        ClassCase{"DemotionAtClass0", {2, 0, 0, 0}, 0, -1, 0, {0, 0, 70, 0}},
        // Code 1: points above 99 start the promotion battle at 100.
        ClassCase{"PromotionBattleReached", {0, 4, 95, 0}, 4, 1, 1, {1, 4, 100, 0}},
        ClassCase{"ComWinReachesPromotion", {0, 4, 95, 0}, 4, 0, 1, {1, 4, 100, 0}},
        // Code 2: a promotion battle lost.
        ClassCase{"PromotionFailed", {1, 7, 100, 1}, 7, -1, 2, {0, 7, 60, 0}},
        // Code 3: class 2 losing to 0 points enters the demotion battle.
        ClassCase{"DemotionBattleReached", {0, 2, 3, 0}, 2, -1, 3, {2, 2, 0, 0}},
        // Code 4: a demotion battle won; the points are set from the winner table.
        ClassCase{"DemotionAvoided", {2, 8, 0, 1}, 10, 1, 4, {0, 8, 25, 0}},
        // Code 5: class 15 reaching the wins becomes class 16 with the pride start point.
        ClassCase{"PromotedToTop", {1, 15, 100, 1}, 15, 1, 5, {0, 16, 500, 0}},
        ClassCase{"Promoted", {1, 6, 100, 1}, 1, 1, 5, {0, 7, 30, 0}},
        // Code 6: a demotion battle lost.
        ClassCase{"Demoted", {2, 9, 0, 0}, 9, -1, 6, {0, 8, 70, 0}},
        // Code 7: points gained; opponent class 10 against 2 takes column 6.
        ClassCase{"PointsGainedColumn6", {0, 2, 10, 0}, 10, 1, 7, {0, 2, 16, 0}},
        // Opponent class 0 against 9 takes column 0 (row 2).
        ClassCase{"PointsGainedColumn0", {0, 9, 10, 0}, 0, 1, 7, {0, 9, 30, 0}},
        ClassCase{"ComWinPoints", {0, 3, 10, 0}, 3, 0, 7, {0, 3, 18, 0}},
        // Code 8: points lost (row 1, column 3: -14).
        ClassCase{"PointsLost", {0, 5, 50, 0}, 5, -1, 8, {0, 5, 36, 0}},
        // Code 9, 10 and 3 in the top class.
        ClassCase{"TopGained", {0, 16, 1000, 0}, 16, 1, 9, {0, 16, 1050, 0}},
        ClassCase{"TopNoContest", {0, 16, 1000, 0}, 16, 0, 9, {0, 16, 1020, 0}},
        ClassCase{"TopLost", {0, 16, 1000, 0}, 16, -1, 10, {0, 16, 960, 0}},
        ClassCase{"TopLostToDemotion", {0, 16, 30, 0}, 16, -1, 3, {2, 16, 0, 0}},
        ClassCase{"TopDemotionAvoided", {2, 16, 0, 0}, 16, 1, 4, {0, 16, 50, 0}},
        ClassCase{"TopDemoted", {2, 16, 0, 1}, 16, -1, 6, {0, 15, 70, 0}},
        ClassCase{"TopPointsCapped", {0, 16, 99990, 0}, 16, 1, 9, {0, 16, 99999, 0}},
        // Code 11 and 12: no-contest during a battle changes nothing.
        ClassCase{"NoContestInPromotion", {1, 6, 100, 1}, 6, 0, 11, {1, 6, 100, 1}},
        ClassCase{"NoContestInDemotion", {2, 6, 0, 1}, 6, 0, 12, {2, 6, 0, 1}},
        ClassCase{"TopNoContestInDemotion", {2, 16, 0, 0}, 16, 0, 12, {2, 16, 0, 0}},
        // Values from a damaged card: the class is held to 16, an unknown state is normal.
        ClassCase{"ClassAboveTopIsTop", {0, 40, 10, 0}, 16, 1, 9, {0, 16, 60, 0}},
        ClassCase{"UnknownStateIsNormal", {9, 4, 10, 0}, 4, 1, 7, {0, 4, 23, 0}},
        ClassCase{"PointsSaturate", {0, 16, 2147483600, 0}, 16, 1, 9, {0, 16, 99999, 0}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(DriverClass, WinsToPromoteCountedOneByOne)
{
    const sGameSetting r = rules();
    cDriverClass d{1, 15, 100, 0};
    EXPECT_EQ(d.updateClass(15, 1, r), cDriverClass::NO_CHANGE);
    EXPECT_EQ(d.updateClass(15, 1, r), cDriverClass::PROMOTED);
    EXPECT_EQ(d.classNo, 16);
    EXPECT_EQ(d.points, 500);
}

TEST(DriverClass, DemotionNeedsAWinToLeave)
{
    sGameSetting r = rules();
    r.losesToDroppedDown = 3;
    cDriverClass d{2, 5, 0, 0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(d.updateClass(5, -1, r), cDriverClass::NO_CHANGE);
        EXPECT_EQ(d.state, 2);
        EXPECT_EQ(d.streak, 1);
    }
    EXPECT_EQ(d.updateClass(5, 1, r), cDriverClass::DEMOTION_AVOIDED);
}

TEST(DriverClass, WithoutSettingsEveryRuleIsZero)
{
    cGameDB* saved = cGameDB::_pInstance;
    cGameDB::_pInstance = nullptr;
    cDriverClass d{1, 3, 100, 0};
    // Wins to promote 0: the first win promotes, with 0 points.
    EXPECT_EQ(d.updateClass(3, 1), cDriverClass::PROMOTED);
    EXPECT_EQ(d.classNo, 4);
    EXPECT_EQ(d.points, 0);
    cGameDB::_pInstance = saved;
}

TEST(DriverClass, ClassLetters)
{
    const char* const names[] = {"--", "D3", "D2", "D1", "C3", "C2", "C1", "B3", "B2",
                                 "B1", "A3", "A2", "A1", "S3", "S2", "S1", "SS"};
    for (int i = 0; i < 17; ++i) {
        EXPECT_STREQ(cDriverClass::static_getClassLetter(i), names[i]);
    }
    EXPECT_STREQ(cDriverClass::static_getClassLetter(17), "--");
    EXPECT_STREQ(cDriverClass::static_getClassLetter(-1), "--");
    cDriverClass d{0, 11, 0, 0};
    EXPECT_STREQ(d.getClassLetter(-1), "A2");
    EXPECT_STREQ(d.getClassLetter(), "A2");
    EXPECT_STREQ(d.getClassLetter(-5), "--");
    EXPECT_STREQ(d.getClassLetter(17), "--");
    EXPECT_STREQ(d.getClassLetter(16), "SS");
}

TEST(DriverClass, GroupsAndColumns)
{
    const int groups[17] = {0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 4};
    for (int c = 0; c < 17; ++c) {
        EXPECT_EQ(cDriverClass::groupOf(c), groups[c]) << "class " << c;
    }
    EXPECT_EQ(cDriverClass::groupOf(-3), 0);
    EXPECT_EQ(cDriverClass::groupOf(99), 4);
    EXPECT_EQ(cDriverClass::columnOf(10, 2), 6);
    EXPECT_EQ(cDriverClass::columnOf(0, 9), 0);
    EXPECT_EQ(cDriverClass::columnOf(5, 4), 4);
}

} // namespace
