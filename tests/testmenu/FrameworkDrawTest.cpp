// Drawing without a screen: the blink of TAB-marked text, alignment, line splitting, colours,
// and the formatter the captions go through.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testmenu/TclDraw.h"
#include "testmenu/TclFormat.h"
#include "testmenu/TclStandardDraw.h"

namespace {

// One call to the put callback, kept so that a whole drawing can be compared with an expected
// list.
struct Put
{
    long x, y;
    unsigned long colour;
    std::string text;
    // EXPECT_EQ on two vectors of Put needs this.
    bool operator==(const Put& other) const
    {
        return x == other.x && y == other.y && colour == other.colour && text == other.text;
    }
};

// Passed to PutLines as its callback; data is the vector the test handed in with it. The text is
// copied into a string, so the entry does not depend on the caller's buffer afterwards.
void record(long x, long y, unsigned long colour, const char* text, void* data)
{
    static_cast<std::vector<Put>*>(data)->push_back({x, y, colour, text});
}

std::string textString(const TCL_DRAW& draw, const char* text)
{
    // One more than the longest text, for the terminating zero.
    char buffer[TCL_DRAW::kTEXT_MAX + 1];
    draw.GetTextString(buffer, sizeof buffer, text);
    return buffer;
}

} // namespace

// Each TAB switches the blanking on or off and takes no column itself. Blanked characters become
// spaces, so the text after them keeps its place: with blinking on, BC turns into two spaces and D
// stays in the fourth column.
TEST(TclDrawing, TabPairsBlankTheirTextOnlyWhileBlinking)
{
    TCL_DRAW draw;
    EXPECT_EQ(TCL_DRAW::m_this, &draw);
    struct Case
    {
        const char* text;
        long blink;
        const char* shown;
    };
    const Case cases[] = {
        {"\tCLEARED\t", 0, "CLEARED"},
        {"\tCLEARED\t", 1, "       "},
        {"A\tBC\tD\tE", 1, "A  D "}, // an unpaired TAB blanks to the end
        {"A\tBC\tD\tE", 0, "ABCDE"},
        {"", 1, ""},
        {nullptr, 1, ""},
    };
    for (const Case& c : cases) {
        // One case passes a null text, which must not reach the trace message as a null pointer.
        SCOPED_TRACE(c.text ? c.text : "null");
        draw.SetBlink(c.blink);
        EXPECT_EQ(textString(draw, c.text), c.shown);
    }
    // The destination's size bounds the copy.
    char small[4];
    draw.SetBlink(0);
    // A size of 4 leaves room for three characters and the terminating zero.
    draw.GetTextString(small, sizeof small, "ABCDEFG");
    EXPECT_STREQ(small, "ABC");
}

TEST(TclDrawing, EngineRegistersItselfWhileItLives)
{
    {
        // The inner block ends this object's life before the last check, which expects the global
        // pointer to be cleared and not left dangling.
        TclStandardDraw draw;
        EXPECT_EQ(TCL_DRAW::m_this, &draw);
    }
    EXPECT_EQ(TCL_DRAW::m_this, nullptr);
}

// The right alignment ends the text at the given column: 30 - 14 = 16. Both centred forms ignore
// the given x of 30 and use the middle of the grid, and no alignment changes the row.
TEST(TclDrawing, TextLocatorForEachAlignment)
{
    TCL_DRAW draw;
    const TCL_LOCATOR loc(30, 7);
    struct Case
    {
        TCL_TEXT_ALIGN align;
        int32_t x;
    };
    // "GAME TEST MODE" is 14 characters on the 53-column grid: 26 - 7.
    const Case cases[] = {{TCL_TEXT_ALIGN_LEFT, 30},
                          {TCL_TEXT_ALIGN_CENTER, 19},
                          {TCL_TEXT_ALIGN_RIGHT, 16},
                          {TCL_TEXT_ALIGN_CENTER_VALUE, 19}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.align));
        const TCL_LOCATOR placed = draw.GetTextLocator(loc, "GAME TEST MODE", c.align);
        EXPECT_EQ(placed.x, c.x);
        EXPECT_EQ(placed.y, 7);
    }
}

// The row moves on once for each line drawn and not for each break, so ONE and TWO land on rows 9
// and 10 despite the two breaks between them. Spaces at the start of a line are kept, since the
// root guide centres its lines with them. A text with no line to draw still gives one put.
TEST(TclDrawing, LinesSplitAtLineBreaksWithoutEmptyRows)
{
    struct Case
    {
        const char* name;
        const char* text;
        std::vector<Put> puts;
    };
    const Case cases[] = {
        {"one line", "EXIT", {{4, 9, 7, "EXIT"}}},
        {"two breaks in a row draw the next line on the next row",
         "ONE\n\nTWO",
         {{4, 9, 7, "ONE"}, {4, 10, 7, "TWO"}}},
        {"the root guide",
         "SELECT WITH SERVICE BUTTON\n          AND\n     PRESS TEST BUTTON",
         {{4, 9, 7, "SELECT WITH SERVICE BUTTON"},
          {4, 10, 7, "          AND"},
          {4, 11, 7, "     PRESS TEST BUTTON"}}},
        {"leading and trailing breaks", "\nA\n", {{4, 9, 7, "A"}}},
        {"only breaks: put once as it is", "\n\n", {{4, 9, 7, "\n\n"}}},
        {"empty: put once", "", {{4, 9, 7, ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Put> puts;
        // Starts at column 4, row 9 with colour 7. The return value must match the number of
        // callbacks made.
        const int count = TclStandardDraw::PutLines(4, 9, c.text, 7, &record, &puts);
        EXPECT_EQ(puts, c.puts);
        EXPECT_EQ(count, int(c.puts.size()));
    }
    // A text longer than the engine takes is cut, never overrun.
    const std::string huge(5000, 'x');
    std::vector<Put> puts;
    TclStandardDraw::PutLines(0, 0, huge.c_str(), 7, &record, &puts);
    ASSERT_EQ(puts.size(), 1u);
    EXPECT_EQ(puts[0].text.size(), TCL_DRAW::kTEXT_MAX);
}

// Only the one disabled value turns grey; the last two checks show that neither another colour nor
// 0 is taken for it.
TEST(TclDrawing, DisabledColourIsGreyAnyOtherWhite)
{
    EXPECT_EQ(TclStandardDraw::OverlayColourFor(TCL_DRAW::kCOLOR_DISABLED), 8u);
    EXPECT_EQ(TclStandardDraw::OverlayColourFor(TCL_DRAW::kCOLOR_NORMAL), 7u);
    EXPECT_EQ(TclStandardDraw::OverlayColourFor(0x808080FEu), 7u);
    EXPECT_EQ(TclStandardDraw::OverlayColourFor(0u), 7u);
}

// Each conversion is checked against the type of its argument. One that is unknown, malformed or
// given the wrong type is copied out as plain text, so a bad caption shows its format and never
// reads an argument as something it is not.
TEST(TclFormatting, ReadsOnlyTheConversionsItAccepts)
{
    struct Case
    {
        const char* name;
        const char* format;
        std::vector<TclFormatArg> args;
        std::string out;
    };
    char buffer[64];
    const Case cases[] = {
        {"integer with width", "V%3d|", {5}, "V  5|"},
        {"zero padded", "%02d:%02d", {5, 42}, "05:42"},
        {"left text", "[%-6s]", {"abc"}, "[abc   ]"},
        {"percent sign", "100%%", {}, "100%"},
        {"a text where an integer stands is not read", "%d", {"abc"}, "%d"},
        {"an integer where a text stands is not read", "%s", {5}, "%s"},
        {"unknown conversions stay", "%n%p%f", {5, 5, 5}, "%n%p%f"},
        {"a three-digit width is refused", "%100d", {5}, "%100d"},
        {"a trailing percent stays", "5%", {5}, "5%"},
        {"length modifiers are taken", "%luM%2luS|%lld", {2, 5, -7}, "2M 5S|-7"},
        {"a third l is refused", "%lllu", {5}, "%lllu"},
        {"a modifier on a padded form", "%-+5ld|", {5}, "+5   |"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // This form takes the arguments as an array with a count; the calls below pass them
        // directly.
        TclFormat(buffer, sizeof buffer, c.format, c.args.data(), c.args.size());
        EXPECT_EQ(std::string(buffer), c.out);
    }
    // Arguments run out: the rest is copied.
    TclFormat(buffer, sizeof buffer, "%d %d %s", 1);
    EXPECT_STREQ(buffer, "1 %d %s");
    // Null format and null text.
    TclFormat(buffer, sizeof buffer, nullptr);
    EXPECT_STREQ(buffer, "(null)");
    TclFormat(buffer, sizeof buffer, "%s", static_cast<const char*>(nullptr));
    EXPECT_STREQ(buffer, "(null)");
    // The output is cut to its buffer.
    char small[5];
    // The return value is the 4 characters written, not the 7 the whole text would need, which is
    // where it differs from snprintf.
    EXPECT_EQ(TclFormat(small, sizeof small, "%s", "ABCDEFG"), 4u);
    EXPECT_STREQ(small, "ABCD");
}
