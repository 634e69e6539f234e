// The OUTPUT TEST page on the simulated I/O board: all outputs off five times on entry and on
// exit, each lamp line flipping its bit and the bytes reaching the board with the next frame,
// the diagnostics of a flip, and nothing sent without a detected board.
#include "testmenu/TclMenuOutputTest.h"
#include "tests/testmenu/PageTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace page_output_test {

using namespace page_test;

struct Lamp
{
    const char* caption;
    int index;   // item index on the page
    int byte;    // output byte
    uint8_t bit; // mask in it
};
constexpr Lamp kLAMPS[] = {
    {"START BUTTON", 1, 0, 0x80}, {"VIEW CHANGE BUTTON", 2, 0, 0x40}, {"UP BUTTON", 3, 0, 0x02},
    {"DOWN BUTTON", 4, 0, 0x01},  {"RIGHT BUTTON", 5, 1, 0x40},       {"LEFT BUTTON", 6, 1, 0x80},
};
constexpr int kEXIT = 8;

class PageOutput : public ::testing::Test
{
protected:
    Board board;
    Runner run{&board};
    TCL_MENU_OUTPUT_TEST_TRV page;

    void SetUp() override
    {
        ASSERT_NE(Board::sim(), nullptr);
        run.frames(3); // the input device's first lamp write is behind us
    }
    uint32_t writes() const { return Board::sim()->outputWrites(); }
    Bytes lastOutput() const { return Board::sim()->lastOutput(); }

    // One frame with the board polled first, counting only what the tick itself sends.
    uint32_t tickWrites(uint32_t levels)
    {
        board.poll();
        const uint32_t before = writes();
        run.test().OnTick(levels);
        const uint32_t sent = writes() - before;
        board.post();
        return sent;
    }
};

TEST_F(PageOutput, EntryAndExitSwitchEverythingOffFiveTimes)
{
    ASSERT_GE(run.test().AddMenu(&page), 0);
    EXPECT_EQ(tickWrites(0), 5u) << "entry: five rounds of all off";
    EXPECT_EQ(lastOutput(), (Bytes{0, 0}));
    // "%-20s   %3s" of the cursor caption (mark and caption) and the state.
    for (const Lamp& lamp : kLAMPS) {
        std::string line = std::string("  ") + lamp.caption;
        line.resize(20, ' ');
        EXPECT_EQ(captionOf(page, lamp.index), line + "   OFF") << lamp.caption;
    }
    EXPECT_EQ(page.GetCursor(), kEXIT);

    // Light two lamps and leave with them on.
    ASSERT_TRUE(moveTo(run, page, 1));
    run.decide();
    ASSERT_TRUE(moveTo(run, page, 6));
    run.decide();
    run.frame(0);
    EXPECT_EQ(lastOutput(), (Bytes{0x80, 0x80}));
    ASSERT_TRUE(moveTo(run, page, kEXIT));
    run.frame(TCL_KEY_TEST); // asks to close
    EXPECT_EQ(tickWrites(0), 5u) << "exit: five rounds of all off, no last copy of the lamps";
    EXPECT_EQ(lastOutput(), (Bytes{0, 0}));
    EXPECT_EQ(run.menus(), 0);
    EXPECT_FALSE(page.IsOpen());
    const uint32_t after = writes();
    run.frames(3);
    EXPECT_EQ(writes(), after) << "a closed page sends nothing";
}

TEST_F(PageOutput, EachLampLineFlipsItsBitAndTheBoardGetsItWithTheNextFrame)
{
    run.open(page);
    for (const Lamp& lamp : kLAMPS) {
        SCOPED_TRACE(lamp.caption);
        ASSERT_TRUE(moveTo(run, page, lamp.index));
        testing::internal::CaptureStdout();
        run.decide();
        const std::string diagnostics = testing::internal::GetCapturedStdout();
        EXPECT_NE(diagnostics.find("m_pGeneralOut("), std::string::npos);
        EXPECT_NE(diagnostics.find(" m_pGeneralOut[0]: ("), std::string::npos);
        Bytes expected{0, 0};
        expected[lamp.byte] = lamp.bit;
        EXPECT_EQ(Bytes(page.GetOutput(), page.GetOutput() + 2), expected);
        EXPECT_NE(captionOf(page, lamp.index).find("ON "), std::string::npos);
        run.frame(0);
        EXPECT_EQ(lastOutput(), expected) << "the lamp reaches the board";
        run.decide();
        run.frame(0);
        EXPECT_EQ(lastOutput(), (Bytes{0, 0})) << "a second TEST switches it off";
        EXPECT_NE(captionOf(page, lamp.index).find("OFF"), std::string::npos);
    }
}

TEST_F(PageOutput, WithoutADetectedBoardNothingIsSentAndTheLinesStillFlip)
{
    const int32_t nodes = Jvs::_nDetectNodes;
    Jvs::_nDetectNodes = 0;
    Runner bare; // no input poll either: nothing else talks to the board
    const uint32_t before = writes();
    bare.open(page);
    ASSERT_TRUE(moveTo(bare, page, 5));
    bare.decide();
    EXPECT_EQ(page.GetOutput()[1], 0x40);
    EXPECT_NE(captionOf(page, 5).find("ON "), std::string::npos);
    bare.frames(3);
    ASSERT_TRUE(moveTo(bare, page, kEXIT));
    bare.decide();
    bare.frame(0);
    EXPECT_EQ(bare.menus(), 0);
    EXPECT_EQ(writes(), before) << "no output without a detected board";
    Jvs::_nDetectNodes = nodes;
}

} // namespace page_output_test
