// The mode screens' shared rules: ordinals and rank texts, the warning rings of a time limit,
// the point count-up and the lamp masks.
#include <gtest/gtest.h>

#include <string>

#include "cabinet/cUi.h"
#include "carmodel/spec/ShiftJisText.h"
#include "seq/common/ModeScreen.h"

namespace mode_screen_test {

// Ranks are stored from zero, so 0 reads as first place, while a negative value has no rank and
// gives dashes in both languages. The English cases cover the teens rule: 11, 12 and 13 take "th"
// by their last two digits, so 110 gives "111th" although 100 gives "101st".
TEST(RankText, StoredRankPlusOneWithTheUsualEnglishOrdinal)
{
    const struct
    {
        int32_t stored;
        const char* english;
        const char* japanese;
    } cases[] = {
        {-1, "---", "---"},   {-5, "---", "---"},    {0, "1st", "1\x88\xCA"},
        {1, "2nd", "2\x88\xCA"}, {2, "3rd", "3\x88\xCA"}, {3, "4th", "4\x88\xCA"},
        {10, "11th", "11\x88\xCA"}, {11, "12th", "12\x88\xCA"}, {12, "13th", "13\x88\xCA"},
        {20, "21st", "21\x88\xCA"}, {21, "22nd", "22\x88\xCA"}, {22, "23rd", "23\x88\xCA"},
        {100, "101st", "101\x88\xCA"}, {101, "102nd", "102\x88\xCA"},
        {110, "111th", "111\x88\xCA"}, {112, "113th", "113\x88\xCA"},
        {32766, "32767th", "32767\x88\xCA"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        char text[32];
        EXPECT_EQ(std::string(seq_common::rankText(c.stored, true, text, sizeof text)), c.english);
        EXPECT_EQ(std::string(seq_common::rankText(c.stored, false, text, sizeof text)), c.japanese);
    }
    // The texts go to the literal text setters, which read Shift-JIS: "位" is its two bytes there.
    char rank[8];
    ASSERT_EQ(shiftjis::fromUtf8(rank, sizeof rank, "1\xE4\xBD\x8D"), 3);
    char text[32];
    EXPECT_EQ(std::string(seq_common::rankText(0, false, text, sizeof text)), rank);
    // Room for two characters and the terminator: rank 102 is cut to "10" instead of writing past
    // the buffer.
    char tiny[3];
    EXPECT_EQ(std::string(seq_common::rankText(101, true, tiny, sizeof tiny)), "10") << "cut, terminated";
}

TEST(WarningRule, RingsOncePerSecondInTheLastSixSeconds)
{
    seq_common::WarningRule rule;
    int rings = 0;
    std::string at;
    // A 10 s limit seen every 100 ms.
    for (int32_t left = 10000; left >= -500; left -= 100) {
        // A threshold answers true for one call, then the rule moves on to the next second; at 0
        // and below it stays silent.
        if (rule.tick(left)) {
            ++rings;
            at += std::to_string(left) + " ";
        }
    }
    EXPECT_EQ(rings, 6);
    EXPECT_EQ(at, "6000 5000 4000 3000 2000 1000 ");
    // The restart arms the 6000 ms warning again. Once that has rung, the next threshold is 5000,
    // so 5001 must not ring.
    rule.restart();
    EXPECT_TRUE(rule.tick(6000));
    EXPECT_FALSE(rule.tick(5001)) << "above the next warning";
}

TEST(PointCountUp, CountsFromTheStartAtTheGivenRates)
{
    struct Case
    {
        const char* name;
        int64_t total, earned;
        bool held;
        // The count is done when the remainder falls below zero, not when it reaches it: 8250
        // points leave exactly 0 after one tick and need a second. 82499 points need ten ticks, as
        // nine cover just 74250.
        int ticksToDone; // limited ticks of 33 ms after the start
    };
    const Case cases[] = {
        // 33 ms x 250 = 8250 points a tick.
        {"nothing earned: done at the first tick", 1000, 0, false, 1},
        {"one tick's worth exactly is not below zero yet", 0, 8250, false, 2},
        {"a little more than one tick", 0, 8251, false, 2},
        {"ten ticks", 5, 82499, false, 10},
        {"START held counts ten times faster", 5, 82499, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        seq_common::PointCountUp count;
        count.begin(c.total, c.earned, 3000);
        EXPECT_EQ(count.final, c.total + c.earned);
        int32_t now = 2990;
        EXPECT_FALSE(count.tick(now, 33, false)) << "before the start";
        EXPECT_EQ(count.shown, c.total);
        now = 3000;
        int ticks = 0;
        int rings = 0;
        // The bound of 100 ticks turns a count that never finishes into a failure instead of a
        // hang.
        while (!count.done && ticks < 100) {
            rings += count.tick(now, 33, c.held) ? 1 : 0;
            now += 33;
            ++ticks;
            // The last tick is left out because it stops at the total instead of overshooting:
            // 8251 points show 8251 after two ticks, not 16500.
            if (!count.done) {
                EXPECT_EQ(count.shown, c.total + int64_t(ticks) * 33 * (c.held ? 2500 : 250));
            }
        }
        EXPECT_EQ(ticks, c.ticksToDone);
        EXPECT_EQ(count.shown, c.total + c.earned);
        EXPECT_EQ(count.toCount, 0);
        // Rounded up: ten ticks ring on the 1st, 5th and 9th, which is (10 + 3) / 4 = 3.
        EXPECT_EQ(rings, (ticks + 3) / 4) << "every fourth tick, from the first";
    }
}

// A held START before the start time only pulls the start to now; points are counted from the
// following tick.
TEST(PointCountUp, AHeldStartMovesTheStartToNowAndTheTotalIsClamped)
{
    seq_common::PointCountUp count;
    count.begin(999999990, 1000, 5000);
    EXPECT_FALSE(count.tick(1000, 33, true));
    EXPECT_EQ(count.start, 1000);
    EXPECT_TRUE(count.tick(1033, 33, false)) << "the first counting tick rings";
    EXPECT_TRUE(count.done) << "8250 points in one tick cover the 1000";
    // The shown value keeps the raw sum; the limits 0 and 999999999 apply in clampedTotal() alone.
    // The second count sums to -40 and so gives 0.
    EXPECT_EQ(count.shown, 1000000990);
    EXPECT_EQ(count.clampedTotal(), 999999999);
    count.begin(-50, 10, 0);
    count.tick(0, 33, false);
    EXPECT_EQ(count.clampedTotal(), 0);
}

TEST(Lamps, SetRestartsThePatternAndOffClearsBothMasks)
{
    // The masks are static members of cUi, so they outlive the call and are read back without an
    // instance.
    seq_common::setLamps(0xC080, 0xC040);
    EXPECT_EQ(cUi::lightPatternMask[0], 0xC080u);
    EXPECT_EQ(cUi::lightPatternMask[1], 0xC040u);
    seq_common::lampsOff();
    EXPECT_EQ(cUi::lightPatternMask[0], 0u);
    EXPECT_EQ(cUi::lightPatternMask[1], 0u);
}

} // namespace mode_screen_test
