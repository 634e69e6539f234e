// The facts of the rival's line conditions and the evaluation of the conditions.
#include <gtest/gtest.h>

#include "race/rival/cMonologueCondition.h"
#include "MonologueTestSupport.h"

using monologue_test::asCondition;
using monologue_test::condition;

namespace {

// Car 270 with attributes 295 and 300; tune count 12; stage 305 won, 306 lost, both battled;
// a wet course and a female player; the rival's first move seen.
cMonologueCondition facts()
{
    // Facts not set below keep the defaults of a fresh object. The rows for the player's move and
    // the rival's second move rely on those being unseen.
    cMonologueCondition c;
    c.playerCar = 270;
    // Car and attribute numbers share kind 256, and the value alone decides which is meant: 270 is
    // compared with the car, 300 with both attributes, and 250 belongs to neither group.
    c.attributes[0] = 295;
    c.attributes[1] = 300;
    c.facts.tuneCount = 12;
    // The index is the stage value minus 304, so stages[1] answers for 305 and stages[2] for 306.
    c.facts.stages[1] = cMonologueCondition::STAGE_WON | cMonologueCondition::STAGE_BATTLED;
    c.facts.stages[2] = cMonologueCondition::STAGE_LOST | cMonologueCondition::STAGE_BATTLED;
    c.facts.wet = 1;
    c.facts.female = 1;
    c.facts.rivalMove1 = 1;
    return c;
}

} // namespace

// A term is three words: kind, operator and value. Between two terms stands one joining word, 6
// for AND or 7 for OR.
TEST(MonologueConditionTest, ConditionsAsATable)
{
    struct Case
    {
        const char* label;
        std::vector<int32_t> words;
        bool holds;
    };
    // Operators 0, 1, 2, 4 and 5 mean equal, not equal, at least, greater and less. For yes-or-no
    // kinds such as a won stage, the results match comparing the fact, 0 or 1, with 1: greater can
    // then never hold, and operator 3 always does. The second mixed row, (T or F) and F, gives
    // false, while AND binding tighter would give true. The sixteen terms take 16 * 3 + 15 = 63
    // words, the longest condition accepted.
    const Case cases[] = {
        {"no words hold", {}, true},
        {"car equal", {256, 0, 270}, true},
        {"car not equal", {256, 1, 270}, false},
        {"car greater", {256, 4, 269}, true},
        {"a value outside cars and attributes is false", {256, 0, 250}, false},
        {"attribute equal to one of them", {256, 0, 300}, true},
        {"attribute equal to none", {256, 0, 301}, false},
        {"attribute not equal holds only when none equals", {256, 1, 300}, false},
        {"attribute not equal to every one", {256, 1, 301}, true},
        {"every attribute less", {256, 5, 301}, true},
        {"not every attribute greater", {256, 4, 296}, false},
        {"tune count at least 12", {257, 2, 12}, true},
        {"tune count above 12", {257, 4, 12}, false},
        {"won stage 305", {258, 0, 305}, true},
        {"won stage: operator 4 is always false", {258, 4, 305}, false},
        {"not won stage: operator 3 is always true", {258, 3, 306}, true},
        {"won stage 306 with operator 1", {258, 1, 306}, true},
        {"lost stage 306", {259, 0, 306}, true},
        {"battled stage 305", {260, 2, 305}, true},
        {"stage value outside the stages", {258, 3, 330}, false},
        {"player move not seen", {261, 0, 330}, false},
        {"player move needs 330", {261, 1, 331}, false},
        {"rival first move", {262, 0, 331}, true},
        {"rival second move", {262, 0, 332}, false},
        {"rival move needs 331 or 332", {262, 1, 333}, false},
        {"kind 263 has no truth", {263, 3, 0}, false},
        {"kinds outside 256 to 265 have no truth", {266, 3, 0}, false},
        {"weather ignores its value", {264, 0, 12345}, true},
        {"male", {265, 0, 336}, false},
        {"female by any other value", {265, 0, 0}, true},
        {"operator above 7 is false", {257, 9, 12}, false},
        {"AND", {256, 0, 270, 6, 257, 5, 10}, false},
        {"OR", {256, 0, 270, 7, 257, 5, 10}, true},
        {"AND then OR, left to right: (F and T) or T", {256, 1, 270, 6, 264, 0, 0, 7, 259, 0, 306},
         true},
        {"AND then OR, left to right: (T or F) and F", {264, 0, 0, 7, 256, 1, 270, 6, 265, 0, 336},
         false},
        {"sixteen terms", {257, 2, 0, 6, 257, 2, 1, 6, 257, 2, 2, 6, 257, 2, 3, 6, 257, 2, 4, 6,
                           257, 2, 5, 6, 257, 2, 6, 6, 257, 2, 7, 6, 257, 2, 8, 6, 257, 2, 9, 6,
                           257, 2, 10, 6, 257, 2, 11, 6, 257, 2, 12, 6, 264, 0, 0, 6, 265, 0, 1,
                           6, 262, 0, 331},
         true},
    };
    const cMonologueCondition c = facts();
    for (const Case& row : cases) {
        const std::vector<int32_t> words = condition(row.words);
        EXPECT_EQ(c.testCondition(asCondition(words)), row.holds) << row.label;
    }
}

TEST(MonologueConditionTest, CarWithoutAttributes)
{
    cMonologueCondition c = facts();
    // With -1 in both places the car has no attributes, which is a case of its own and not a
    // comparison with the number -1.
    c.attributes[0] = c.attributes[1] = -1;
    struct Case
    {
        int32_t op;
        bool holds;
    };
    // As numbers, -1 > 297 is false, yet operator 4 is expected to hold. Operator 0 is the one row
    // that fails; even 8 and 100, which are no comparisons, give true.
    const Case cases[] = {{0, false}, {1, true}, {2, true}, {3, true}, {4, true}, {5, true},
                          {8, true}, {100, true}};
    for (const Case& row : cases) {
        const std::vector<int32_t> words = condition({256, row.op, 297});
        EXPECT_EQ(c.testCondition(asCondition(words)), row.holds) << "operator " << row.op;
    }
    // The value 270 makes this a term about the car, so the exception for missing attributes does
    // not apply and the unknown operator is false again.
    const std::vector<int32_t> carTerm = condition({256, 8, 270});
    EXPECT_FALSE(c.testCondition(asCondition(carTerm))) << "a car term with operator 8";
}

TEST(MonologueConditionTest, CountsOutsideTheFormAreBounded)
{
    const cMonologueCondition c = facts();
    // The count is the only word in the buffer. A negative count must be treated like an empty
    // condition, which holds, without reading further.
    const std::vector<int32_t> negative = {-5};
    EXPECT_TRUE(c.testCondition(asCondition(negative)));
    EXPECT_TRUE(c.testCondition(nullptr));
    // One count word and 64 words after it, so the buffer is as long as its count says and the
    // refusal comes from the limit of 63.
    std::vector<int32_t> tooLong(65, 264);
    tooLong[0] = 64;
    EXPECT_FALSE(c.testCondition(asCondition(tooLong))) << "more than 63 words";
    // A count that cuts the second term short: the walk stops at the count.
    const std::vector<int32_t> cut = {5, 264, 0, 0, 6, 265};
    EXPECT_TRUE(c.testCondition(asCondition(cut)));
}

// The arguments are left side, right side and operator. 6 and 7 join two truth values here,
// through the same function that compares numbers; 8 and -1 are no operators and give false even
// for equal sides.
TEST(MonologueConditionTest, EvalOperator)
{
    EXPECT_TRUE(cMonologueCondition::evalOperator(3, 3, 0));
    EXPECT_TRUE(cMonologueCondition::evalOperator(3, 4, 1));
    EXPECT_TRUE(cMonologueCondition::evalOperator(4, 4, 2));
    EXPECT_TRUE(cMonologueCondition::evalOperator(4, 4, 3));
    EXPECT_FALSE(cMonologueCondition::evalOperator(4, 4, 4));
    EXPECT_FALSE(cMonologueCondition::evalOperator(4, 4, 5));
    EXPECT_FALSE(cMonologueCondition::evalOperator(1, 0, 6));
    EXPECT_TRUE(cMonologueCondition::evalOperator(1, 0, 7));
    EXPECT_FALSE(cMonologueCondition::evalOperator(1, 1, 8));
    EXPECT_FALSE(cMonologueCondition::evalOperator(1, 1, -1));
}

TEST(MonologueConditionTest, SpecialMovesStayUntilTheirCountersRunOut)
{
    cMonologueCondition c;
    // Both moves are reported in this one call and never again in the loop, so what follows
    // depends on the counters alone.
    c.execute(cMonologueCondition::kRIVAL_EVENT_MOVE_2 | cMonologueCondition::kRIVAL_EVENT_MOVE_1,
              cMonologueCondition::kPLAYER_STATUS_MOVE);
    // The call above counts as frame 1, so these start at 1, and loop pass n is frame n + 1. The
    // 399 passes outlast the longer counter.
    int lastMove1 = 1, lastMove2 = 1;
    for (int frame = 1; frame < 400; ++frame) {
        c.execute(0, 0);
        if (c.facts.rivalMove1)
            lastMove1 = frame + 1;
        if (c.facts.rivalMove2)
            lastMove2 = frame + 1;
    }
    // Seen in the first frame, counted down in it too: the flag holds for 119 and 359 frames.
    EXPECT_EQ(lastMove1, cMonologueCondition::kRIVAL_MOVE_1_FRAMES - 1);
    EXPECT_EQ(lastMove2, cMonologueCondition::kRIVAL_MOVE_2_FRAMES - 1);
    EXPECT_EQ(c.facts.playerMove, 1) << "the player's move stays for the race";
    // Seen again, the counter starts over.
    c.execute(cMonologueCondition::kRIVAL_EVENT_MOVE_1, 0);
    // One frame is already gone after a single call, because execute() sets the counter and counts
    // it down in the same call.
    EXPECT_EQ(c.facts.rivalMove1Counter, cMonologueCondition::kRIVAL_MOVE_1_FRAMES - 1);
}
