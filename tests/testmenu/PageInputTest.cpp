// The INPUT TEST page on the simulated I/O board: the raw analogue bytes and every switch line
// as the panel is scripted, TEST from each of its sources, the gear lever, leaving only with
// TEST and SERVICE together, input-test mode exactly while the page is open, and the rows the
// state text takes when drawn.
#include "testmenu/TclDraw.h"
#include "testmenu/TclMenuInputTest.h"
#include "testmenu/TclSystem.h"
#include "platform/baseboard/bcCmd.h"
#include "tests/testmenu/PageTestSupport.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace page_input_test {

using namespace page_test;

// Splits at newlines and drops them. A final newline adds no empty entry and an empty text gives
// an empty vector, so the size is the number of rows.
std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Pads the label to 25 columns and adds one space, so the value starts at column 26; the
// substr(26) calls below rely on that. A label longer than 25 characters would be cut.
std::string row(const char* label, const char* value)
{
    std::string line(label);
    line.resize(25, ' ');
    return line + " " + value;
}

// Records what the items draw.
class CaptureDraw : public TCL_DRAW
{
public:
    struct Call
    {
        TCL_LOCATOR loc;
        std::string text;
        uint32_t colour;
    };
    // Calls stay in drawing order across renders, so a test can tell a render that drew nothing by
    // the unchanged size.
    std::vector<Call> calls;
    void DrawText(const TCL_LOCATOR& loc, const char* text, uint32_t colour, TCL_TEXT_ALIGN,
                  uint32_t) override
    {
        calls.push_back({loc, text, colour});
    }
};

class PageInput : public ::testing::Test
{
protected:
    // Declared before the runner, which is given its address: members are built in this order and
    // destroyed in reverse.
    Board board;
    Runner run{&board};
    TCL_MENU_INPUT_TEST_TRV page;

    // A fatal failure here skips the test body, so the tests can use the simulated board without
    // checking the pointer again.
    void SetUp() override { ASSERT_NE(Board::sim(), nullptr); }
    // The mode is static state that outlives the fixture. A test that stops with the page still
    // open would otherwise hand it on to the next one.
    void TearDown() override { TclSystem::setInputTest(false); }

    // The state text after one frame with the panel as scripted.
    std::vector<std::string> stateLines()
    {
        // The frame has to run before the caption is read, so that the text reflects what was just
        // scripted.
        run.frame(0);
        return linesOf(page.GetStateItem().GetCaption());
    }
};

TEST_F(PageInput, AtRestTheTextShowsTheRawRestingBytesNeutralAndEverySwitchOff)
{
    Board::sim()->setAnalog(0, 0x7F40); // a raw reading: only the upper byte shows
    // The low byte is cut off, not rounded: 0x1DFF shows as 1DH, not 1EH.
    Board::sim()->setAnalog(1, 0x1DFF);
    Board::sim()->setAnalog(2, 0x0C00);
    const std::vector<std::string> expected = {
        row("STEERING", "7FH"),           row("GAS", "1DH"),          row("BRAKE", "0CH"),
        row("GEAR POSITION", " N "),      row("UP    BUTTON", "OFF"), row("DOWN  BUTTON", "OFF"),
        row("RIGHT BUTTON", "OFF"),       row("LEFT  BUTTON", "OFF"), row("START BUTTON", "OFF"),
        row("VIEW CHANGE BUTTON", "OFF"), row("TEST", "OFF"),         row("SERVICE", "OFF"),
    };
    EXPECT_EQ(stateLines(), expected);
}

TEST_F(PageInput, EachSwitchShowsOnItsOwnLine)
{
    struct Case
    {
        const char* name;
        size_t player;
        uint8_t bits;   // first switch byte of that player
        uint8_t system; // the system byte
        uint32_t push;  // baseboard push switches
        int line;       // row of the text that turns "ON "
    };
    const Case cases[] = {
        {"UP", 0, 0x20, 0, 0, 4},
        {"DOWN", 0, 0x10, 0, 0, 5},
        {"RIGHT", 0, 0x04, 0, 0, 6},
        {"LEFT", 0, 0x08, 0, 0, 7},
        {"START", 0, 0x80, 0, 0, 8},
        {"VIEW CHANGE", 0, 0x02, 0, 0, 9},
        {"TEST system byte", 0, 0, 0x80, 0, 10},
        {"TEST push switch", 0, 0, 0, 0x01, 10},
        {"SERVICE P1", 0, 0x40, 0, 0, 11},
        {"SERVICE push switch", 0, 0, 0, 0x02, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The simulated board outlives each pass, so both players' bytes are cleared first;
        // otherwise the previous case's switch would still read ON. The system byte and push
        // switches are overwritten by every case.
        Board::sim()->setSwitchByte(0, 0, 0);
        Board::sim()->setSwitchByte(1, 0, 0);
        Board::sim()->setSwitchByte(c.player, 0, c.bits);
        Board::sim()->setSystem(c.system);
        Jvs::getBaseboard()->setPushSwitches(c.push);
        const std::vector<std::string> lines = stateLines();
        // Fatal, because the checks below index up to row 11.
        ASSERT_EQ(lines.size(), 12u);
        // Rows 0 to 2 are analogue values and row 3 is the gear lever, so the switches start at
        // row 4. Checking all eight also catches a switch that lights a second row.
        for (int i = 4; i < 12; ++i)
            EXPECT_EQ(lines[i].substr(26), i == c.line ? "ON " : "OFF") << "row " << i;
        // The UP and DOWN cases set 0x20 and 0x10 for player 0. The lever uses the same bits of
        // player 1, so it must stay neutral.
        EXPECT_EQ(lines[3].substr(26), " N ");
    }
}

TEST_F(PageInput, GearLeverPositionsDownWinning)
{
    struct Case
    {
        uint8_t p2;
        const char* shown;
    };
    // 0x30 is both lever bits at once, 0x20 | 0x10, and shows DOWN.
    for (const Case& c :
         {Case{0x20, "UP  "}, Case{0x10, "DOWN"}, Case{0x30, "DOWN"}, Case{0x00, " N "}}) {
        Board::sim()->setSwitchByte(1, 0, c.p2);
        EXPECT_EQ(stateLines()[3], row("GEAR POSITION", c.shown)) << int(c.p2);
    }
}

TEST_F(PageInput, TestAloneStaysAndTestWithServiceLeaves)
{
    run.open(page);
    EXPECT_TRUE(TclSystem::isInputTest()) << "input-test mode while the page is open";
    run.press(TCL_KEY_TEST);
    run.press(TCL_KEY_SERVICE);
    run.frames(70, TCL_KEY_TEST); // held well past the repeat delay
    run.frame(0);
    EXPECT_EQ(run.menus(), 1) << "TEST or SERVICE alone never leaves";

    // SERVICE held, then TEST.
    run.frame(TCL_KEY_SERVICE);
    // SERVICE is already down from the frame before, so only TEST is newly pressed here; the
    // second half swaps the roles.
    run.frame(TCL_KEY_SERVICE | TCL_KEY_TEST);
    run.frame(0);
    EXPECT_EQ(run.menus(), 0);
    EXPECT_FALSE(TclSystem::isInputTest()) << "input-test mode ends with the page";

    // TEST held, then SERVICE.
    run.open(page);
    EXPECT_TRUE(TclSystem::isInputTest());
    run.frame(TCL_KEY_TEST);
    run.frame(TCL_KEY_TEST | TCL_KEY_SERVICE);
    run.frame(0);
    EXPECT_EQ(run.menus(), 0);
}

// FilterWord reports the decision in the TCL_PUSH_TEST bit. It is set when TEST and SERVICE are
// both present, each as a level or a push, and cleared otherwise, even if the input had it.
TEST_F(PageInput, TheDecideBitFollowsBothSwitches)
{
    struct Case
    {
        uint32_t in;
        bool decide;
    };
    const Case cases[] = {
        {TCL_PUSH_TEST, false},
        {TCL_PUSH_TEST | TCL_KEY_TEST, false},
        {TCL_PUSH_SERVICE | TCL_KEY_SERVICE, false},
        {TCL_KEY_SERVICE | TCL_KEY_TEST, true},
        {TCL_PUSH_SERVICE | TCL_PUSH_TEST, true},
        {TCL_KEY_TEST | TCL_PUSH_SERVICE, true},
        {TCL_EVENT_ENTER | TCL_KEY_UP | TCL_PUSH_UP, false},
    };
    for (const Case& c : cases) {
        const uint32_t out = TCL_MENU_INPUT_TEST_TRV::FilterWord(c.in);
        EXPECT_EQ((out & TCL_PUSH_TEST) != 0, c.decide) << std::hex << c.in;
        // The decide bit is masked out of both sides, since it alone may differ from the input.
        EXPECT_EQ(out & ~uint32_t(TCL_PUSH_TEST), c.in & ~uint32_t(TCL_PUSH_TEST))
            << "other bits pass unchanged";
    }
}

TEST_F(PageInput, TheStateTextTakesTheRowsOfThePreviousDraw)
{
    CaptureDraw draw;
    TCL_ITEM_INPUT_TEST_TRV item;
    const TCL_LOCATOR start(10, 5);
    // The rows are counted before the buffer is filled: the first render returns 5 + 0, the second
    // 5 + 12 = 17.
    EXPECT_EQ(item.OnRender(start).y, 5) << "the first draw counts the still empty buffer";
    EXPECT_EQ(item.OnRender(start).y, 17) << "then twelve rows";
    ASSERT_EQ(draw.calls.size(), 2u);
    EXPECT_EQ(draw.calls[1].colour, TCL_DRAW::kCOLOR_NORMAL);
    EXPECT_EQ(linesOf(draw.calls[1].text).size(), 12u);

    item.SetDisabled(1);
    item.OnRender(start);
    EXPECT_EQ(draw.calls.back().colour, TCL_DRAW::kCOLOR_DISABLED);
    item.SetVisible(0);
    EXPECT_EQ(item.OnRender(start).y, 5) << "hidden: no rows, nothing drawn";
    // Two normal renders and the disabled one make three; the hidden render added none.
    EXPECT_EQ(draw.calls.size(), 3u);
}

} // namespace page_input_test
