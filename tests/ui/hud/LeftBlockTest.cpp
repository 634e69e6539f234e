// The left information block on the game's generated layout: times, clamps, colours, sections,
// victories and the mode patterns.
#include <gtest/gtest.h>

#include "tests/ui/hud/HudTestSupport.h"
#include "tests/ui/screens/ScreenTestSupport.h"
#include "ui/layout/cVeloData.h"
#include "ui/race/cVelo2DLeftBlock.h"

namespace {

using hudtest::cellColour;
using hudtest::counterValue;
using screentest::GameLayoutScope;

// Drives the block without a race or a pack: a test writes the members, calls tick() and reads the
// modules. Nothing is loaded until start() is called.
class LeftBlockTest : public ::testing::Test
{
protected:
    void start(long mode)
    {
        block.initialize(mode);
        ASSERT_TRUE(block.loaded);
    }
    // Also runs after tests that have already destroyed the block, so a repeated destroy() must do
    // no harm.
    void TearDown() override { block.destroy(); }

    // Declared before the block, so the layouts' scope is there first and goes last.
    GameLayoutScope scope;
    cVelo2DLeftBlock block{VELO_GAMEPATH(cVelo2DLeftBlock::kSTEM)};
};

TEST_F(LeftBlockTest, TotalTimeByTheTimeRule)
{
    start(2);
    const long cases[][2] = {{0, 0}, {-20, 0}, {83456, 123456}, {599999, 959999}, {600500, 1000500}};
    for (const auto& c : cases) {
        block.totalTime = int32_t(c[0]);
        block.tick(1.0f);
        EXPECT_EQ(counterValue(block, 5), c[1]) << "total " << c[0];
    }
}

struct TimeLeftCase
{
    int32_t given;
    int32_t stored;
    float green, blue;
};

TEST_F(LeftBlockTest, TimeLeftClampsAndTurnsOrangeRedInTheLastTenSeconds)
{
    start(2);
    // The value is clamped to 0 to 99 and written back to the member. The colour changes below 10,
    // so 10 is still white; as it follows -3 here, it also shows the digits turning white again.
    const TimeLeftCase cases[] = {
        {150, 99, 1.0f, 1.0f}, {-3, 0, 0.25f, 0.0f}, {10, 10, 1.0f, 1.0f}, {9, 9, 0.25f, 0.0f},
    };
    for (const TimeLeftCase& c : cases) {
        SCOPED_TRACE(c.given);
        block.timeLeft = c.given;
        block.tick(1.0f);
        EXPECT_EQ(block.timeLeft, c.stored);
        EXPECT_EQ(counterValue(block, 4), c.stored);
        for (uint32_t cell = 0; cell < 2; ++cell) {
            EXPECT_FLOAT_EQ(cellColour(block, 4, cell, 0), 1.0f) << "red stays";
            EXPECT_FLOAT_EQ(cellColour(block, 4, cell, 1), c.green);
            EXPECT_FLOAT_EQ(cellColour(block, 4, cell, 2), c.blue);
        }
    }
}

TEST_F(LeftBlockTest, VictoriesOnlyInTheVersusModes)
{
    start(4);
    block.victories = 12345;
    block.tick(1.0f);
    EXPECT_EQ(block.victories, 9999);
    EXPECT_EQ(counterValue(block, 72), 9999);
    // A new mode needs a fresh initialize(), so the block is destroyed in between.
    block.destroy();

    start(3);
    block.victories = 12345;
    block.tick(1.0f);
    EXPECT_EQ(block.victories, 12345) << "time attack leaves the victories alone";
    EXPECT_EQ(counterValue(block, 72), 0);
}

TEST_F(LeftBlockTest, ModePatternAndLapFlag)
{
    // Pairs of mode and expected pattern in module 71; modes 2 and 6 share pattern 0.
    const long patterns[][2] = {{2, 0}, {3, 1}, {4, 2}, {5, 3}, {6, 0}};
    for (const auto& p : patterns) {
        SCOPED_TRACE(p[0]);
        start(p[0]);
        EXPECT_FALSE(block.lapTime);
        block.tick(1.0f);
        EXPECT_EQ(block.getPatternList(71, 0), p[1]);
        EXPECT_EQ(block.getPatternList(1, 0), 0);
        block.lapTime = true;
        block.tick(1.0f);
        EXPECT_EQ(block.getPatternList(1, 0), 2);
        block.destroy();
    }
}

TEST_F(LeftBlockTest, SectionRowsStartWhenTheirSectionReportsATime)
{
    start(2);
    // Row 0 runs from the start; the others wait for a time of their own.
    EXPECT_EQ(block.sectionStarted[0], 1);
    for (int i = 1; i < 5; ++i)
        EXPECT_EQ(block.sectionStarted[i], 0);
    block.setSectionCount(7);
    // The count stops at 4 although there are five row flags.
    EXPECT_EQ(block.sectionCount, 4);
    block.setSectionCount(2);
    block.setSectionTime(9, 5); // ignored
    block.setSectionTime(-1, 5);
    block.setSectionTime(0, 61234);
    block.setSectionTime(1, 0);
    block.tick(1.0f);
    // Section i is shown by module 61 + i; 61234 ms is 1 min 1 s 234, so 101234.
    EXPECT_EQ(counterValue(block, 61), 101234);
    EXPECT_EQ(block.sectionStarted[1], 0) << "a section without time keeps its row asleep";

    block.setSectionTime(1, 2500);
    block.tick(1.0f);
    EXPECT_EQ(block.sectionStarted[1], 1);
    // The tick above only starts the row; the layouts step once before the next tick's value is
    // read from it.
    GameLayoutScope::frame();
    block.tick(1.0f);
    EXPECT_EQ(counterValue(block, 62), 2500) << "row 2 runs once started";
    EXPECT_EQ(block.sectionStarted[2], 0) << "rows beyond the section count stay";
}

} // namespace
