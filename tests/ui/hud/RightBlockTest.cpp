// The right information block on the game's generated layout: the advantage, its hysteresis,
// colour ramp and night dimming, the cycling texts, names, and the time-attack references.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "net/cNetStatMonitor.h"
#include "tests/ui/hud/HudTestSupport.h"
#include "tests/ui/screens/ScreenTestSupport.h"
#include "ui/layout/cVeloData.h"
#include "ui/race/HudCounter.h"
#include "ui/race/cVelo2DRightBlock.h"

namespace {

using hudtest::cellColour;
using hudtest::counterValue;
using hudtest::text;
using hudtest::word;
using screentest::GameLayoutScope;

class RightBlockTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // With no network monitor the block takes its offline paths, which the time-attack tests
        // rely on for reference kind 2. The old pointer is saved here and restored in TearDown().
        savedMonitor = cNetStatMonitor::_pInstance;
        cNetStatMonitor::_pInstance = nullptr;
    }
    void TearDown() override
    {
        block.destroy();
        cNetStatMonitor::_pInstance = savedMonitor;
    }
    void start(long mode)
    {
        block.initialize(mode);
        ASSERT_TRUE(block.loaded);
    }
    // Finds a swap to this momlist at branch position 0, 0 anywhere in the queue. A swap stays
    // there until GameLayoutScope::frame() has run, so a test asks before that call and reads
    // currentMomlistId() after it.
    bool queued(uint32_t momlist) const
    {
        for (const cVeloObject::sMomSwap& s : block.swapQueue())
            if (s == cVeloObject::sMomSwap{0, 0, momlist})
                return true;
        return false;
    }

    GameLayoutScope scope;
    cNetStatMonitor* savedMonitor = nullptr;
    cVelo2DRightBlock block{VELO_GAMEPATH(cVelo2DRightBlock::kSTEM)};
};

TEST_F(RightBlockTest, AdvantageInTenthsOfAMetreWithinTheCounter)
{
    struct Case
    {
        float metres;
        long tenths;
    };
    // Tenths are cut toward zero, so 12.34 gives 123, -7.77 gives -77 and -0.05 gives 0. Values
    // beyond the counter stop at 99999 either way. Infinity and NaN need handling before the cast,
    // since C++ leaves converting them to an integer undefined.
    const Case cases[] = {
        {12.34f, 123},
        {-0.05f, 0},
        {-7.77f, -77},
        {1.0e9f, 99999},
        {-1.0e9f, -99999},
        {std::numeric_limits<float>::infinity(), 99999},
        {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    start(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.metres);
        EXPECT_EQ(cVelo2DRightBlock::advantageTenths(c.metres), c.tenths);
        block.advantage = c.metres;
        // A step of 0 writes the new value to the counter without advancing the texts' cycle.
        block.tick(0.0f);
        EXPECT_EQ(counterValue(block, 10), c.tenths);
    }
}

TEST_F(RightBlockTest, LeadingMomlistSwitchesBeyondPlusMinus4Point2Only)
{
    start(2);
    // The threshold itself does not count: the lead changes strictly above 4.2, or strictly below
    // -4.2 on the way back.
    block.advantage = 4.2f;
    block.tick(0.0f);
    EXPECT_FALSE(block.ahead);
    EXPECT_TRUE(block.swapQueue().empty()) << "4.2 exactly does not switch";

    block.advantage = 4.21f;
    // The second tick sees the same lead. It must not queue the swap again, as the momlist would
    // then start over.
    block.tick(0.0f);
    block.tick(0.0f);
    EXPECT_TRUE(block.ahead);
    ASSERT_EQ(block.swapQueue().size(), 1u) << "queued once";
    EXPECT_TRUE(queued(1));
    GameLayoutScope::frame();
    EXPECT_EQ(block.currentMomlistId(), 1u);

    // Inside the band the last state holds, which keeps the display from flickering when two cars
    // run side by side. Even -4.2 leaves the block ahead.
    for (float a : {0.0f, -4.2f, 4.3f}) {
        block.advantage = a;
        block.tick(0.0f);
        EXPECT_TRUE(block.ahead) << a;
        EXPECT_TRUE(block.swapQueue().empty()) << a;
    }
    block.advantage = -4.21f;
    block.tick(0.0f);
    EXPECT_FALSE(block.ahead);
    EXPECT_TRUE(queued(2));
    GameLayoutScope::frame();
    EXPECT_EQ(block.currentMomlistId(), 2u);
}

TEST_F(RightBlockTest, ColourRampOfTheAdvantage)
{
    struct Case
    {
        float metres;
        float green, blue;
    };
    // The e in the rows is (metres + 3) / 3. Green is e + 0.25 and blue is e until green passes 1,
    // when blue goes straight to 1. At -1.5 e is 0.5, giving 0.75 and 0.5; at -0.5 e is 0.8333,
    // giving 1.0833 and 1. Above e = 1 both stay put.
    const Case cases[] = {
        {-4.0f, 0.25f, 0.0f},                           // e < 0
        {-3.0f, 0.25f, 0.0f},                           // e = 0
        {-1.5f, 0.75f, 0.5f},                           // e + 0.25 <= 1
        {-0.75f, 1.0f, 0.75f},                          // e + 0.25 = 1 exactly
        {-0.5f, 1.0833334f, 1.0f}, {0.0f, 1.25f, 1.0f}, // e = 1
        {3.0f, 1.25f, 1.0f},                            // e > 1
    };
    start(4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.metres);
        float g = 0, b = 0;
        cVelo2DRightBlock::rampColour(c.metres, false, g, b);
        EXPECT_FLOAT_EQ(g, c.green);
        EXPECT_FLOAT_EQ(b, c.blue);
        block.advantage = c.metres;
        block.tick(0.0f);
        // The colour has to reach each cell of the counter, not just the digits in use. Red stays
        // at 1 throughout, so the ramp moves green and blue only.
        for (uint32_t cell = 0; cell < hudtest::cellCount(block, 10); ++cell) {
            EXPECT_FLOAT_EQ(cellColour(block, 10, cell, 0), 1.0f);
            EXPECT_FLOAT_EQ(cellColour(block, 10, cell, 1), c.green);
            EXPECT_FLOAT_EQ(cellColour(block, 10, cell, 2), c.blue);
        }
    }
    float g = 0, b = 0;
    // With the flag set the distance no longer matters: 5 metres ahead gets the same colour as the
    // lowest end of the ramp.
    cVelo2DRightBlock::rampColour(5.0f, true, g, b);
    EXPECT_FLOAT_EQ(g, 0.25f);
    EXPECT_FLOAT_EQ(b, 0.0f);
}

TEST_F(RightBlockTest, NightWithoutTheOpponentsLightsShowsTheMinusPatternInEveryCell)
{
    // Another effect on the stem holds the data while its minus pattern is authored as 11.
    cVeloEffect keeper(VELO_GAMEPATH(cVelo2DRightBlock::kSTEM));
    // The keeper comes first and stays alive, so the block started later reads the altered pattern
    // 11 and the check cannot pass on the authored value.
    keeper.initialize(2);
    ASSERT_TRUE(keeper.setMomWord(10, hud::kCOUNTER_MINUS_PATTERN, 11));

    // The course code and the light setting are given before start(), because initialize() derives
    // the night state from bit 20 of the code.
    block.courseCode = 1u << 20;
    block.opponentLightAtStart = false;
    start(2);
    EXPECT_EQ(word(block, 10, hud::kCOUNTER_OVERRIDE_PATTERN), 11) << "minus pattern copied";
    EXPECT_EQ(block.night, 1);
    // Dimming follows the same band as the lead: 5.0 is beyond 4.2 and turns it on, 0.0 keeps it,
    // and -4.3 turns it off again.
    block.advantage = 5.0f;
    block.tick(0.0f);
    EXPECT_TRUE(block.dimmed);
    EXPECT_EQ(word(block, 10, hud::kCOUNTER_OVERRIDE), 1);
    EXPECT_FLOAT_EQ(cellColour(block, 10, 0, 1), 0.25f) << "orange-red";
    EXPECT_FLOAT_EQ(cellColour(block, 10, 0, 2), 0.0f);
    block.advantage = 0.0f;
    block.tick(0.0f);
    EXPECT_TRUE(block.dimmed) << "unchanged between the thresholds";
    block.advantage = -4.3f;
    block.tick(0.0f);
    EXPECT_FALSE(block.dimmed);
    EXPECT_EQ(word(block, 10, hud::kCOUNTER_OVERRIDE), 0);

    // The lights can change during the race. The next tick takes the override away and returns to
    // the ordinary ramp, whose green at 5 metres is 1.25.
    block.setEnableOpponentHeadLight(true);
    block.advantage = 5.0f;
    block.tick(0.0f);
    EXPECT_FALSE(block.dimmed) << "with the opponent's lights on the value shows";
    EXPECT_EQ(counterValue(block, 10), 50);
    EXPECT_FLOAT_EQ(cellColour(block, 10, 0, 1), 1.25f);
    keeper.destroy();
}

TEST_F(RightBlockTest, TheRampAndTheDashHoldFrameAfterFrame)
{
    // At night without the opponent's lights: a dimmed value keeps its dash in every frame, also
    // while its colour stays the same and the value that clears the dash is written anew.
    block.courseCode = 1u << 20;
    block.opponentLightAtStart = false;
    start(2);
    // All three distances are beyond 4.2, so the colour is the same each time while the value
    // differs. An update skipped because the colour is unchanged must not cost the dash.
    const float metres[] = {5.0f, 6.0f, 7.5f};
    for (const float m : metres) {
        block.advantage = m;
        block.tick(0.0f);
        // The counter goes on receiving the true value, 75 tenths for 7.5 metres, underneath the
        // dash. The override alone hides it.
        EXPECT_EQ(counterValue(block, 10), long(m * 10.0f));
        EXPECT_EQ(word(block, 10, hud::kCOUNTER_OVERRIDE), 1) << "dash at " << m;
        EXPECT_FLOAT_EQ(cellColour(block, 10, 0, 1), 0.25f);
    }
    // In daylight the ramp follows the advantage from frame to frame, back and forth.
    block.destroy();
    // The block was destroyed just before, so the second start() works out the night state again
    // from a code without bit 20.
    block.courseCode = 0;
    start(2);
    // The repeated -1.5 checks a frame without change, and the later rows jump up and back down.
    // At -2.25 e is 0.25, hence green 0.5 and blue 0.25.
    const struct
    {
        float metres, green, blue;
    } frames[] = {{-1.5f, 0.75f, 0.5f},
                  {-1.5f, 0.75f, 0.5f},
                  {0.5f, 1.25f, 1.0f},
                  {-3.5f, 0.25f, 0.0f},
                  {-2.25f, 0.5f, 0.25f}};
    for (const auto& f : frames) {
        block.advantage = f.metres;
        block.tick(0.0f);
        EXPECT_EQ(word(block, 10, hud::kCOUNTER_OVERRIDE), 0) << f.metres;
        for (uint32_t cell = 0; cell < 6; ++cell) {
            EXPECT_FLOAT_EQ(cellColour(block, 10, cell, 1), f.green)
                << f.metres << " cell " << cell;
            EXPECT_FLOAT_EQ(cellColour(block, 10, cell, 2), f.blue) << f.metres << " cell " << cell;
        }
    }
}

TEST_F(RightBlockTest, NamesAreEscapedExceptTheNarrowedRows)
{
    start(5);
    // This name gets size codes around it so that it fits its row. Those codes must stay unescaped
    // to work, whereas a dollar sign in an ordinary name is doubled and appears as text.
    block.setRivalName("Haruto Kirimizawa");
    EXPECT_STREQ(block.rivalName, "$X[14]$Y[16]Haruto Kirimizawa$X$Y");
    block.setRivalName("$C[00000000]gone");
    EXPECT_STREQ(block.rivalName, "$$C[00000000]gone");
    block.setDriverName(std::string(200, 'A').c_str());
    // Longer names are cut to 63 characters; the 200 given here must not run over the array.
    EXPECT_EQ(std::strlen(block.driverName), 63u);
    block.tick(0.0f);
    EXPECT_EQ(text(block, 11), "$$C[00000000]gone");
    EXPECT_EQ(text(block, 12), std::string(63, 'A'));

    // Classes count from 1 and patterns from 0, so class 16 gives 15. Class 17 shares that
    // pattern, and 0 has one of its own, 17.
    EXPECT_EQ(cVelo2DRightBlock::classPattern(1), 0);
    EXPECT_EQ(cVelo2DRightBlock::classPattern(16), 15);
    EXPECT_EQ(cVelo2DRightBlock::classPattern(17), 15);
    EXPECT_EQ(cVelo2DRightBlock::classPattern(0), 17);
    // The patterns are only stored here; the tick carries them to the layout, the driver's to item
    // 31 and the rival's to item 30.
    block.driverClassPattern = 6;
    block.rivalClassPattern = 9;
    block.tick(0.0f);
    EXPECT_EQ(block.getPatternList(31, 0), 6);
    EXPECT_EQ(block.getPatternList(30, 0), 9);
}

TEST_F(RightBlockTest, TextsCycleEvery180Frames)
{
    struct Case
    {
        bool japanese;
        long mode;
        const char* driver[3];
        const char* rival[3];
    };
    // In mode 4 the rival's texts cycle in both languages, but the driver's only in Japanese. In
    // mode 5 the third position goes on showing text 2, although text 3 is set and the index moves
    // on.
    const Case cases[] = {
        {false, 4, {"D1", "D1", "D1"}, {"R1", "R2", "R3"}},
        {true, 4, {"D1", "D2", "D3"}, {"R1", "R2", "R3"}},
        {true, 5, {"D1", "D2", "D2"}, {"R1", "R2", "R2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.japanese ? "japanese" : "english") + " mode "
                     + std::to_string(c.mode));
        screentest::Language language(c.japanese);
        start(c.mode);
        EXPECT_EQ(text(block, 20), "\x81\x40");
        block.setDriverText(1, "D1");
        block.setDriverText(2, "D2");
        block.setDriverText(3, "D3");
        block.setRivalText(1, "R1");
        block.setRivalText(2, "R2");
        block.setRivalText(3, "R3");
        // The cycle is put back to its beginning, so the frame counts below start from a known 0
        // in each row.
        block.cycleIndex = 0;
        block.cycleFrames = 0.0f;
        for (int k = 0; k < 3; ++k) {
            // A step of 181 is just over the limit and moves the index by one; the first pass uses
            // 0 to read the starting texts.
            block.tick(k == 0 ? 0.0f : 181.0f);
            EXPECT_EQ(block.cycleIndex, k);
            EXPECT_EQ(text(block, 21), c.driver[k]) << k;
            EXPECT_EQ(text(block, 20), c.rival[k]) << k;
        }
        // Stepping sets the frame count back to 0 and carries nothing over; with a remainder of 1
        // these 180 frames would already pass the limit. One more frame makes 181, and the index
        // wraps from 2 to 0.
        block.tick(180.0f);
        EXPECT_EQ(block.cycleIndex, 2) << "180 frames are not yet above 180";
        block.tick(1.0f);
        EXPECT_EQ(block.cycleIndex, 0);
        block.destroy();
    }
}

// Adds a started time-attack block with two references, each a total followed by four section
// times in milliseconds. Kind 2 lacks section 3 and kind 3, the own best, lacks section 1, so
// missing times can be tested on either side.
class TimeAttackTest : public RightBlockTest
{
protected:
    void SetUp() override
    {
        // The base set-up has to run first: it removes the network monitor that start() would
        // otherwise find.
        RightBlockTest::SetUp();
        start(3);
        block.references[2] = {90000, {30000, 30000, 30000, hud::kNO_TIME}};
        block.references[3] = {91000, {31000, hud::kNO_TIME, 30000, 30000}};
    }
};

TEST_F(TimeAttackTest, WithoutTheNetworkServiceReferenceKind2FromTheFirstFrame)
{
    EXPECT_EQ(block.referenceKind, 2);
    EXPECT_EQ(block.shownKind, 2);
    block.tick(0.0f);
    EXPECT_EQ(hudtest::layerPattern(block, 221, 0), 2);
    EXPECT_EQ(hudtest::layerPattern(block, 231, 0), 2);
    // Both directions are tried, since either one alone might ask for the kind that is already
    // selected.
    block.changeTATimeType(true);
    EXPECT_EQ(block.referenceKind, 2) << "the setters change nothing without the service";
    block.changeTATimeType(false);
    EXPECT_EQ(block.referenceKind, 2);

    // The counters take a time as digits, not milliseconds: 90000 ms is 1 minute 30.000 seconds
    // and is written as 130000.
    EXPECT_EQ(counterValue(block, 201), 130000);
    EXPECT_EQ(counterValue(block, 202), 131000);
    EXPECT_EQ(word(block, 211, hud::kCOUNTER_OVERRIDE), 1) << "no split passed: no time";
    EXPECT_EQ(word(block, 211, hud::kCOUNTER_OVERRIDE_PATTERN), 13);
    EXPECT_EQ(word(block, 212, hud::kCOUNTER_OVERRIDE), 1);

    // The totals are read again in each tick, so a time that disappears later puts its own counter
    // on the override and leaves the other one as it was.
    block.references[3].total = int32_t(hud::kNO_TIME);
    block.tick(0.0f);
    EXPECT_EQ(word(block, 202, hud::kCOUNTER_OVERRIDE), 1) << "an own best without time";
    EXPECT_EQ(word(block, 201, hud::kCOUNTER_OVERRIDE), 0);
}

// One split time with what it should cause: a momlist change and the signed differences to the
// selected reference and to the own best, negative when the split is faster.
struct SplitCase
{
    const char* name;
    long ms;
    uint32_t momlist; // 0: unchanged
    int32_t toReference, toBest;
};

TEST_F(TimeAttackTest, SplitDifferencesAndTheirMomlists)
{
    // Section 0 is 30000 for the reference and 31000 for the own best. A split of 29000 gives
    // -1000 and -2000 and beats both, and momlist 1 takes precedence over 2. At 30500 the results
    // are 500 and -500, so only the own best is beaten.
    const SplitCase cases[] = {
        {"faster than both: the selected reference wins", 29000, 1, -1000, -2000},
        {"faster than the own best only", 30500, 2, 500, -500},
        {"slower than both", 32000, 0, 2000, 1000},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Returns to momlist 0 before each row. Without it the row that expects no change would
        // find the momlist left by the row before.
        block.swapMomlist(0, 0, 0, 1);
        block.updateSectionTime(c.ms, 0);
        EXPECT_EQ(block.currentMomlistId(), c.momlist);
        EXPECT_EQ(block.differences[2], c.toReference);
        EXPECT_EQ(block.differences[3], c.toBest);
        EXPECT_EQ(block.differences[0], hud::kNO_TIME) << "reference 0 has no time";
        block.tick(0.0f);
        EXPECT_EQ(block.shownDifference[0], c.toReference);
        EXPECT_EQ(block.shownDifference[1], c.toBest);
        for (long code : {211L, 212L}) {
            const int32_t d = code == 211 ? c.toReference : c.toBest;
            EXPECT_EQ(word(block, code, hud::kCOUNTER_OVERRIDE), 0);
            // The sign is taken off before the conversion and put back after it, so the digits are
            // formed from a positive time.
            EXPECT_EQ(counterValue(block, code), d < 0 ? -hud::timeDigits(-d) : hud::timeDigits(d));
            for (uint32_t cell = 0; cell < 10; ++cell) {
                EXPECT_FLOAT_EQ(cellColour(block, code, cell, 0), 1.0f);
                // A faster split is pure red, with green and blue at 0; an equal or slower one is
                // white.
                EXPECT_FLOAT_EQ(cellColour(block, code, cell, 1), d < 0 ? 0.0f : 1.0f);
                EXPECT_FLOAT_EQ(cellColour(block, code, cell, 2), d < 0 ? 0.0f : 1.0f);
            }
        }
    }
}

TEST_F(TimeAttackTest, ASectionWithoutReferenceTimeShowsNoTime)
{
    // Each section is compared by itself. In section 1 the reference matches at 0 while the own
    // best has no entry, and a missing entry must give no time, not a difference against the
    // marker value.
    block.updateSectionTime(30000, 0);
    block.updateSectionTime(30000, 1);
    EXPECT_EQ(block.differences[3], hud::kNO_TIME) << "own best misses section 1";
    EXPECT_EQ(block.differences[2], 0);
    block.updateSectionTime(30000, 2);
    block.updateSectionTime(30000, 3);
    block.tick(0.0f);
    EXPECT_EQ(block.shownDifference[0], hud::kNO_TIME) << "reference 2 misses section 3";
    EXPECT_EQ(word(block, 211, hud::kCOUNTER_OVERRIDE), 1);
    // The refused sections must leave lastSection alone, as it decides which section's differences
    // are on display.
    block.updateSectionTime(1, 4);
    block.updateSectionTime(1, -1);
    EXPECT_EQ(block.lastSection, 3) << "sections outside 0 to 3 are ignored";
}

TEST_F(TimeAttackTest, DriverTextsCycleOnlyInJapanese)
{
    block.setDriverText(1, "car");
    block.setDriverText(3, "shop");
    {
        screentest::Language english(false);
        // In English the index itself stands still, so changing to Japanese afterwards begins from
        // text 1.
        block.tick(181.0f);
        EXPECT_EQ(block.cycleIndex, 0);
        EXPECT_EQ(text(block, 21), "car");
    }
    screentest::Language japanese(true);
    // Text 2 was never set. The cycle still moves to its position but leaves the previous text
    // standing, so the row never goes blank; the next step reaches "shop".
    block.tick(181.0f);
    EXPECT_EQ(block.cycleIndex, 1);
    EXPECT_EQ(text(block, 21), "car") << "text 2 empty";
    block.tick(181.0f);
    EXPECT_EQ(text(block, 21), "shop");
}

TEST(RightBlockTables, RivalFacesAndIndexes)
{
    EXPECT_STREQ(cVelo2DRightBlock::rivalFaceFile(0), "RAC_K_000_rival_face_borunlake1_m.efo");
    EXPECT_STREQ(cVelo2DRightBlock::rivalFaceFile(3), "RAC_K_000_rival_face_tervo1_m.efo");
    EXPECT_STREQ(cVelo2DRightBlock::rivalFaceFile(11), "RAC_K_000_rival_face_borun1_m.efo");
    EXPECT_STREQ(cVelo2DRightBlock::rivalFaceFile(25), "RAC_K_000_rival_face_karvelo6_m.efo");
    // The table covers 0 to 25, and both neighbours of that range return null instead of reading
    // outside it.
    EXPECT_EQ(cVelo2DRightBlock::rivalFaceFile(26), nullptr);
    EXPECT_EQ(cVelo2DRightBlock::rivalFaceFile(-1), nullptr);
    cVelo2DRightBlock block(VELO_GAMEPATH(cVelo2DRightBlock::kSTEM));
    // This block is never initialized, so the range check works without a layout. The stored index
    // remains 0 after both refusals, and callers learn of them from the return value.
    EXPECT_FALSE(block.setRivalIndex(26));
    EXPECT_FALSE(block.setRivalIndex(-1));
    EXPECT_EQ(block.rivalIndex, 0);
    EXPECT_TRUE(block.setRivalIndex(25));
    EXPECT_EQ(block.rivalIndex, 25);
}

} // namespace
