#include "app/base/tSelecter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A list whose items are enabled as the pattern says ('1' enabled, '0' disabled).
class Pattern : public tSelecter<int>
{
public:
    explicit Pattern(const std::string& enabled)
    {
        for (char c : enabled) {
            addItem(nullptr, nullptr, c == '1');
        }
    }
};

struct MoveCase
{
    const char* name;
    std::string enabled;
    long start;
    char move;                 // n next, p prev, N nextStop, P prevStop
    std::vector<long> cursors; // after each of successive moves
};

class SelecterMoves : public ::testing::TestWithParam<MoveCase>
{};

TEST_P(SelecterMoves, MovesTheCursor)
{
    const MoveCase& c = GetParam();
    Pattern list(c.enabled);
    list.setCursor(c.start);
    for (size_t i = 0; i < c.cursors.size(); ++i) {
        long got = 0;
        switch (c.move) {
        case 'n':
            got = list.next();
            break;
        case 'p':
            got = list.prev();
            break;
        case 'N':
            got = list.nextStop();
            break;
        default:
            got = list.prevStop();
            break;
        }
        EXPECT_EQ(got, c.cursors[i]) << "move " << i;
        EXPECT_EQ(list.getCursor(), c.cursors[i]) << "move " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SelecterMoves,
    ::testing::Values(MoveCase{"NextWraps", "111", 0, 'n', {1, 2, 0, 1}},
                      MoveCase{"PrevWraps", "111", 0, 'p', {2, 1, 0}},
                      MoveCase{"NextSkipsDisabled", "10101", 0, 'n', {2, 4, 0}},
                      MoveCase{"PrevSkipsDisabled", "10101", 0, 'p', {4, 2, 0}},
                      MoveCase{"AloneComesBack", "0100", 1, 'n', {1, 1}},
                      MoveCase{"AllDisabledComesBack", "000", 1, 'p', {1}},
                      MoveCase{"NextStopHolds", "111", 1, 'N', {2, 2}},
                      MoveCase{"PrevStopHolds", "111", 1, 'P', {0, 0}},
                      MoveCase{"NextStopDisabledEndStays", "1110", 1, 'N', {2, 2}},
                      MoveCase{"PrevStopDisabledEndStays", "0111", 2, 'P', {1, 1}},
                      MoveCase{"NextStopSkipsToEnd", "1001", 0, 'N', {3, 3}},
                      MoveCase{"SingleItem", "1", 0, 'n', {0, 0}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(Selecter, EmptyListMovesGiveMinusOne)
{
    Pattern list("");
    EXPECT_EQ(list.getSize(), 0);
    EXPECT_EQ(list.next(), -1);
    EXPECT_EQ(list.prev(), -1);
    EXPECT_EQ(list.nextStop(), -1);
    EXPECT_EQ(list.prevStop(), -1);
    list.setCursor(0);
    EXPECT_EQ(list.getCursor(), 0);
    list.selectFirstEnable();
    EXPECT_EQ(list.getCursor(), 0);
}

TEST(Selecter, ItemsKeepTheirLabelsAndPayloads)
{
    int rows[2] = {10, 20};
    tSelecter<int> list;
    std::string label = "Automatic";
    EXPECT_EQ(list.addItem(label.c_str(), &rows[0], true), 1);
    label[0] = 'X'; // the item keeps its own copy
    EXPECT_EQ(list.addItem("Manual", &rows[1], false), 2);
    EXPECT_EQ(list.addItem(nullptr, nullptr, true), 3);
    EXPECT_STREQ(list.getItem(0)->label, "Automatic");
    EXPECT_EQ(list.getItem(1)->data, &rows[1]);
    EXPECT_FALSE(list.getItem(1)->enable);
    EXPECT_EQ(list.getItem(2)->label, nullptr);
    list.setCursor(1);
    EXPECT_EQ(list.getCurrent()->data, &rows[1]);
    list.setCursor(3); // beyond the list: unchanged
    EXPECT_EQ(list.getCursor(), 1);
    list.setCursor(-1);
    EXPECT_EQ(list.getCursor(), 1);
    list.putList(0, 0, nullptr, false);
    EXPECT_EQ(list.getSize(), 3);
}

TEST(Selecter, SelectFirstEnable)
{
    Pattern list("0010");
    list.selectFirstEnable();
    EXPECT_EQ(list.getCursor(), 2);
    Pattern none("000");
    none.setCursor(2);
    none.selectFirstEnable();
    EXPECT_EQ(none.getCursor(), 2);
}

TEST(Selecter, DisablingAfterBuildIsSkipped)
{
    Pattern list("111");
    list.getItem(1)->enable = false;
    EXPECT_EQ(list.next(), 2);
}

} // namespace
